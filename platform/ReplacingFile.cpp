#include "ReplacingFile.h"

#include "FileData.h"
#include "FolderPaths.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

static constexpr qsizetype kBufferSize = 64 * 1024;
static constexpr int kAttempts = 100;

static int openFolderOf(const QByteArray& path)
{
    // As a path only: creating, renaming and linking in it need no read permission on it.
    return ::open(parentOf(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

static QByteArray nameBeside(const char* suffix)
{
    // A short name of our own: the target's name may already be as long as names can be.
    return ".tavrolin-" + QByteArray::number(QRandomGenerator::global()->generate(), 16) + suffix;
}

void syncFolder(int folderFd)
{
    if (::fsync(folderFd) == 0 || errno != EBADF)
        return;
    // Opened as a path only: a descriptor that can be synced.
    const int readable = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return;
    ::fsync(readable);
    ::close(readable);
}

ReplacingFile::ReplacingFile(QByteArray target, ReadOnlyTarget readOnly)
    : m_target(std::move(target)), m_name(pathOfFile(m_target).toByteArray()), m_readOnly(readOnly)
{
}

ReplacingFile::ReplacingFile(int folderFd, QByteArray name, ReadOnlyTarget readOnly)
    : m_target(name), m_name(std::move(name)), m_readOnly(readOnly), m_folderFd(folderFd)
{
}

ReplacingFile::~ReplacingFile()
{
    discard();
    if (m_writeBackFd >= 0)
        ::close(m_writeBackFd);
    if (m_ownsFolder)
        ::close(m_folderFd);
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
        ::unlinkat(m_folderFd, m_temporary.constData(), 0);
        m_temporary.clear();
    }
}

QString ReplacingFile::errorText() const
{
    if (m_error == ENOSPC && m_shortage) {
        // Rounded so that the figures never suggest the file would fit.
        return QStringLiteral("not enough free space: the file needs %1 kB, %2 kB are free")
            .arg((m_shortage->needed + 1023) / 1024)
            .arg(m_shortage->free / 1024);
    }
    return qt_error_string(m_error);
}

bool ReplacingFile::open()
{
    if (m_folderFd < 0) {
        m_folderFd = openFolderOf(m_target);
        if (m_folderFd < 0)
            return fail(errno);
        m_ownsFolder = true;
    }
    // Effective rights, so a process that dropped its privileges is refused as it would be.
    if (m_readOnly == ReadOnlyTarget::Refuse &&
        ::faccessat(m_folderFd, m_name.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return fail(errno);
    struct stat existing {};
    if (::fstatat(m_folderFd, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        // Found now, not after every file of a set has been written.
        if (S_ISDIR(existing.st_mode))
            return fail(EISDIR);
        if (S_ISREG(existing.st_mode))
            m_replaced = existing;
    }

    // Private until its permission bits are those of the file it replaces or copies.
    const mode_t mode = m_replaced || m_attributes ? 0600 : 0666;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QByteArray name = nameBeside(".tmp");
        const int fd = ::openat(m_folderFd, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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

bool ReplacingFile::hasRoomFor(const struct stat& source)
{
    struct statvfs space {};
    if (::fstatvfs(m_fd, &space) != 0)
        return true; // unknown: the writing itself will tell
    // What the source takes on its disk, not its length: a sparse file needs only its data.
    const qint64 needed = qint64(source.st_blocks) * 512;
    const qint64 free = qint64(space.f_bavail) * qint64(space.f_frsize);
    if (needed <= free)
        return true;
    m_shortage = SpaceShortage{needed, free};
    return false;
}

bool ReplacingFile::copyFrom(int source, const struct stat& status, const Progress& progress)
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    if (!flush())
        return false;
    if (cloneFileData(source, m_fd))
        return true;
    if (!hasRoomFor(status))
        return fail(ENOSPC);
    if (const int error = copyFileData(source, m_fd, status.st_size, progress))
        return fail(error);
    return true;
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
        // Never the set-ID bits: the new file belongs to whoever wrote it.
        return ::fchmod(m_fd, m_replaced->st_mode & 0777) == 0;
    }
    return true;
}

bool ReplacingFile::finish(DataSync sync)
{
    if (m_finished)
        return sync == DataSync::Later || syncLater();
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    if (!flush() || !keepAttributes())
        return fail(errno);
    // The data and what it takes to read it back: enough that a crash never leaves a short file
    // under the name.
    if (sync == DataSync::Now && ::fdatasync(m_fd) != 0)
        return fail(errno);
    if (sync == DataSync::Later) {
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE); // on its way meanwhile
        m_syncPending = true;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (m_writeBackFd >= 0) {
        ::close(m_writeBackFd);
        m_writeBackFd = -1;
    }
    if (::close(fd) != 0)
        return fail(errno);
    m_finished = true;
    return true;
}

bool ReplacingFile::syncLater()
{
    if (!m_syncPending)
        return true;
    // Any descriptor of the file syncs its data: none is kept open meanwhile.
    const int fd = ::openat(m_folderFd, m_temporary.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return fail(error);
    }
    ::close(fd);
    m_syncPending = false;
    return true;
}

bool ReplacingFile::commit(bool syncFolder)
{
    ReplacingFile* const self[] = {this};
    return replaceTogether(self, syncFolder) == 0;
}

namespace {

// The old file of one target, kept under a second name while the set is put in place.
struct KeptOldFile {
    int folderFd = -1;
    QByteArray name; // empty: no old file, or one that could not be kept
    bool existed = false;
};

void unlinkKept(std::span<KeptOldFile> kept)
{
    for (KeptOldFile& old : kept) {
        if (!old.name.isEmpty())
            ::unlinkat(old.folderFd, old.name.constData(), 0);
        old.name.clear();
    }
}

} // namespace

int replaceTogether(std::span<ReplacingFile* const> files, bool syncFolders)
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
        const ReplacingFile& file = *files[i];
        kept[i].folderFd = file.m_folderFd;
        struct stat existing {};
        kept[i].existed = ::fstatat(file.m_folderFd, file.m_name.constData(), &existing,
                                    AT_SYMLINK_NOFOLLOW) == 0;
        if (!kept[i].existed)
            continue;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const QByteArray name = nameBeside(".old");
            if (::linkat(file.m_folderFd, file.m_name.constData(), file.m_folderFd,
                         name.constData(), 0) == 0) {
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
        if (::renameat(file.m_folderFd, file.m_temporary.constData(), file.m_folderFd,
                       file.m_name.constData()) == 0) {
            file.m_temporary.clear();
            continue;
        }
        const int error = errno;
        for (std::size_t j = 0; j < i; ++j) {
            const ReplacingFile& placed = *files[j];
            if (!kept[j].name.isEmpty()) {
                if (::renameat(placed.m_folderFd, kept[j].name.constData(), placed.m_folderFd,
                               placed.m_name.constData()) == 0)
                    kept[j].name.clear();
            } else if (!kept[j].existed) {
                ::unlinkat(placed.m_folderFd, placed.m_name.constData(), 0);
            }
        }
        unlinkKept(kept);
        return failAll(error);
    }
    unlinkKept(kept);
    if (syncFolders) {
        int synced = -1;
        for (ReplacingFile* file : files) {
            if (file->m_folderFd != synced)
                syncFolder(file->m_folderFd);
            synced = file->m_folderFd;
        }
    }
    return 0;
}

int placeSymlink(const QByteArray& linkText, int folderFd, const QByteArray& name)
{
    struct stat existing {};
    if (::fstatat(folderFd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(existing.st_mode))
        return EISDIR;
    QByteArray made;
    for (int attempt = 0;; ++attempt) {
        made = nameBeside(".lnk");
        if (::symlinkat(linkText.constData(), folderFd, made.constData()) == 0)
            break;
        if (errno != EEXIST || attempt == kAttempts)
            return errno;
    }
    if (::renameat(folderFd, made.constData(), folderFd, name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folderFd, made.constData(), 0);
        return error;
    }
    return 0;
}

int placeSymlink(const QByteArray& linkText, const QByteArray& target)
{
    const int folderFd = openFolderOf(target);
    if (folderFd < 0)
        return errno;
    const int error = placeSymlink(linkText, folderFd, pathOfFile(target).toByteArray());
    ::close(folderFd);
    return error;
}
