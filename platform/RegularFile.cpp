/*
 * Checks the type twice: stat() keeps pipes and devices from being opened, and fstat() on the
 * descriptor catches an item swapped in between. When fd is -1 and error is 0, mode holds the
 * refused type, which itemKindText puts into words.
 */
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString itemKindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    // A regular file would get this text too, so rule it out first.
    return QStringLiteral("not a regular file");
}

OpenedFile openRegularFile(const QByteArray& path)
{
    OpenedFile opened;
    struct stat item {};
    if (::stat(path.constData(), &item) != 0) {
        opened.error = errno;
        return opened;
    }
    opened.mode = item.st_mode;
    if (!S_ISREG(item.st_mode))
        return opened;
    // Non-blocking, so that a pipe that took the file's place cannot make the open wait.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        opened.error = errno;
        return opened;
    }
    if (::fstat(fd, &item) != 0)
        opened.error = errno;
    opened.mode = item.st_mode;
    if (opened.error != 0 || !S_ISREG(item.st_mode)) {
        ::close(fd);
        return opened;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The caller now owns the descriptor and must close it, as OpenedFile has no destructor.
    opened.fd = fd;
    return opened;
}
