#include "ReplacingFile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

bool ReplacingFile::open()
{
    // Effective rights, so a process that dropped its privileges is refused as it would be.
    if (::faccessat(AT_FDCWD, m_target.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return fail(errno);

    // A short name of our own: the target's name may already be as long as names can be.
    const QByteArray folder = folderOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + "/.tavrolin-" +
                                QByteArray::number(QRandomGenerator::global()->generate(), 16) +
                                ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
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

bool ReplacingFile::commit()
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    if (!flush())
        return false;
    if (m_attributes) {
        const timespec times[2] = {m_attributes->st_atim, m_attributes->st_mtim};
        if (::fchmod(m_fd, m_attributes->st_mode & 0777) != 0 || ::futimens(m_fd, times) != 0)
            return fail(errno);
    }
    if (::fsync(m_fd) != 0)
        return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    syncFolder(folderOf(m_target));
    return true;
}
