#include "ReplacingFile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

static constexpr qsizetype kBufferSize = 64 * 1024;

static QByteArray folderOf(const QByteArray& path)
{
    const qsizetype separator = path.lastIndexOf('/');
    if (separator < 0)
        return QByteArrayLiteral(".");
    return separator == 0 ? QByteArrayLiteral("/") : path.left(separator);
}

// The rename is only durable once the folder's entry is on disk too; a failure here loses
// nothing that is not already in place, so it is not reported.
static void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

ReplacingFile::ReplacingFile(QByteArray target) : m_target(std::move(target)) {}

ReplacingFile::~ReplacingFile()
{
    discard();
    if (m_writeBackFd >= 0)
        ::close(m_writeBackFd);
}

bool ReplacingFile::fail(int error)
{
    if (m_error == 0)
        m_error = error;
    discard();
    return false;
}

void ReplacingFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

static QByteArray nameBeside(const QByteArray& folder, const char* suffix)
{
    // A short name of our own: the target's name may already be as long as names can be.
    return folder + "/.tavrolin-" + QByteArray::number(QRandomGenerator::global()->generate(), 16) +
           suffix;
}

bool ReplacingFile::open()
{
    // Effective rights, so a process that dropped its privileges is refused as it would be.
    if (::faccessat(AT_FDCWD, m_target.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return fail(errno);
    struct stat existing {};
    if (::lstat(m_target.constData(), &existing) == 0) {
        // Found now, not after every file of a set has been written.
        if (S_ISDIR(existing.st_mode))
            return fail(EISDIR);
        if (S_ISREG(existing.st_mode))
            m_replaced = existing;
    }

    const QByteArray folder = folderOf(m_target);
    // Private until its permission bits are those of the file it replaces.
    const mode_t mode = m_replaced ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = nameBeside(folder, ".tmp");
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_fd = fd;
            // Its own descriptor, so that closing m_fd on a failure races with nothing.
            m_writeBackFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            m_temporary = name;
            m_buffer.reserve(kBufferSize);
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool ReplacingFile::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    if (m_buffer.size() + bytes.size() > kBufferSize && !flush())
        return false;
    if (bytes.size() >= kBufferSize)
        return writeAll(bytes);
    m_buffer.append(bytes);
    return true;
}

bool ReplacingFile::flush()
{
    if (!writeAll(m_buffer))
        return false;
    m_buffer.resize(0);
    return true;
}

bool ReplacingFile::writeAll(QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += written;
        left -= written;
    }
    return true;
}

void ReplacingFile::startWriteBack() const
{
    if (m_writeBackFd >= 0)
        ::sync_file_range(m_writeBackFd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool ReplacingFile::keepAttributes()
{
    if (m_attributes) {
        const timespec times[2] = {m_attributes->st_atim, m_attributes->st_mtim};
        return ::fchmod(m_fd, m_attributes->st_mode & 0777) == 0 && ::futimens(m_fd, times) == 0;
    }
    if (m_replaced) {
        // A group we do not belong to cannot be given; the permission bits still are.
        if (::fchown(m_fd, uid_t(-1), m_replaced->st_gid) != 0 && errno != EPERM)
            return false;
        return ::fchmod(m_fd, m_replaced->st_mode & 07777) == 0;
    }
    return true;
}

bool ReplacingFile::finish()
{
    if (m_finished)
        return true;
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    if (!flush())
        return false;
    if (!keepAttributes() || ::fsync(m_fd) != 0)
        return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    m_finished = true;
    return true;
}

bool ReplacingFile::commit()
{
    ReplacingFile* const self[] = {this};
    return replaceTogether(self) == 0;
}

namespace {

// The old file of one target, kept under a second name while the set is put in place.
struct KeptOldFile {
    QByteArray name; // empty: no old file, or one that could not be kept
    bool existed = false;
};

void unlinkKept(std::span<KeptOldFile> kept)
{
    for (KeptOldFile& old : kept) {
        if (!old.name.isEmpty())
            ::unlink(old.name.constData());
        old.name.clear();
    }
}

} // namespace

int replaceTogether(std::span<ReplacingFile* const> files)
{
    auto failAll = [&files](int error) {
        for (ReplacingFile* file : files)
            file->fail(error);
        return error;
    };
    for (ReplacingFile* file : files) {
        if (!file->finish())
            return failAll(file->error());
    }

    // A second name for each old file, so a rename that fails halfway can be undone. One file
    // needs none: its rename alone either happens or not.
    std::vector<KeptOldFile> kept(files.size());
    for (std::size_t i = 0; files.size() > 1 && i < files.size(); ++i) {
        const QByteArray& target = files[i]->m_target;
        struct stat existing {};
        kept[i].existed = ::lstat(target.constData(), &existing) == 0;
        if (!kept[i].existed)
            continue;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = nameBeside(folderOf(target), ".old");
            if (::link(target.constData(), name.constData()) == 0) {
                kept[i].name = name;
                break;
            }
            if (errno == EEXIST)
                continue;
            // File systems without hard links: that target cannot be given back.
            if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == ENOSYS)
                break;
            const int error = errno;
            unlinkKept(kept);
            return failAll(error);
        }
    }

    for (std::size_t i = 0; i < files.size(); ++i) {
        ReplacingFile& file = *files[i];
        if (::rename(file.m_temporary.constData(), file.m_target.constData()) == 0) {
            file.m_temporary.clear();
            continue;
        }
        const int error = errno;
        for (std::size_t j = 0; j < i; ++j) {
            const QByteArray& target = files[j]->m_target;
            if (!kept[j].name.isEmpty()) {
                if (::rename(kept[j].name.constData(), target.constData()) == 0)
                    kept[j].name.clear();
            } else if (!kept[j].existed) {
                ::unlink(target.constData());
            }
        }
        unlinkKept(kept);
        return failAll(error);
    }
    unlinkKept(kept);
    QByteArray synced;
    for (ReplacingFile* file : files) {
        const QByteArray folder = folderOf(file->m_target);
        if (folder != synced)
            syncFolder(folder);
        synced = folder;
    }
    return 0;
}

int placeSymlink(const QByteArray& linkText, const QByteArray& target)
{
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return EISDIR;
    QByteArray made;
    for (int attempt = 0;; ++attempt) {
        made = nameBeside(folderOf(target), ".lnk");
        if (::symlink(linkText.constData(), made.constData()) == 0)
            break;
        if (errno != EEXIST || attempt == 100)
            return errno;
    }
    if (::rename(made.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(made.constData());
        return error;
    }
    return 0;
}
