#include "ChildProcess.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

static bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

static QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

ChildResult inChild(const std::function<QByteArray()>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {{}, "no pipe"};
    const pid_t child = ::fork();
    if (child < 0)
        return {{}, "no child process"};
    if (child == 0) {
        ::close(pipeEnds[0]);
        // _exit: the child runs none of the parent's exit handlers or destructors.
        ::_exit(writeAll(pipeEnds[1], body()) ? 0 : 2);
    }
    ::close(pipeEnds[1]);
    ChildResult result;
    result.report = readAll(pipeEnds[0]);
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.refused = WIFEXITED(status) && WEXITSTATUS(status) == kChildRefused;
    if (!result.refused && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        result.failure = "the child failed, status " + QByteArray::number(status);
    return result;
}
