#include "DeadMount.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

QByteArray mountDeadFileSystem(const QByteArray& folder)
{
    // Kept open until the process ends: closing it would end the connection, and every waiting
    // request with it.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0)
        return QByteArray("no /dev/fuse: ") + std::strerror(errno);
    const QByteArray options = "fd=" + QByteArray::number(fuse) +
                               ",rootmode=40000,user_id=" + QByteArray::number(::getuid()) +
                               ",group_id=" + QByteArray::number(::getgid());
    if (::mount("tavrolin-dead", folder.constData(), "fuse", MS_NOSUID | MS_NODEV,
                options.constData()) != 0)
        return QByteArray("cannot mount FUSE: ") + std::strerror(errno);
    return {};
}
