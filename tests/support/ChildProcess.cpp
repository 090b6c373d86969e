#include "ChildProcess.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The exit status of a child whose report is the reason it could not go on.
constexpr int kChildFailed = 3;

// The child's end of its report pipe.
int g_reportFd = -1;

bool writeAll(int fd, const QByteArray& bytes)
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

QByteArray readAll(int fd)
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

QByteArray withErrno(const QByteArray& what)
{
    return what + ": " + std::strerror(errno);
}

// Empty, or why `text` could not be written to the file at `path`.
QByteArray writeProcFile(const QByteArray& path, const QByteArray& text)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return withErrno("opening " + path);
    const bool written = ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
    const QByteArray failure = written ? QByteArray() : withErrno("writing " + path);
    ::close(fd);
    return failure;
}

QByteArray idMapLine(unsigned inside, unsigned outside)
{
    return QByteArray::number(inside) + ' ' + QByteArray::number(outside) + " 1\n";
}

// The first group id of the user's range in /etc/subgid, or 0 when there is none.
gid_t subordinateGroup()
{
    QFile table(QStringLiteral("/etc/subgid"));
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    const passwd* user = ::getpwuid(::geteuid());
    const QByteArray name = user ? QByteArray(user->pw_name) : QByteArray();
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        if (fields.size() == 3 && fields[2].toUInt() > 0 &&
            (fields[0] == name || fields[0] == QByteArray::number(::geteuid())))
            return fields[1].toUInt();
    }
    return 0;
}

// Empty, or why newgidmap did not map the child's own group and secondGroup().
QByteArray mapGroupsWithNewgidmap(pid_t child)
{
    const gid_t subordinate = subordinateGroup();
    if (subordinate == 0)
        return "the user has no range of group ids in /etc/subgid";
    QList<QByteArray> arguments = {"newgidmap",
                                   QByteArray::number(child),
                                   QByteArray::number(::getegid()),
                                   QByteArray::number(::getegid()),
                                   "1",
                                   QByteArray::number(secondGroup()),
                                   QByteArray::number(subordinate),
                                   "1"};
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t mapper = 0;
    if (const int error = ::posix_spawnp(&mapper, argv[0], nullptr, nullptr, argv.data(), environ))
        return "newgidmap (package uidmap) could not be run: " + QByteArray(std::strerror(error));
    int status = 0;
    while (::waitpid(mapper, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "newgidmap refused to map group " + QByteArray::number(secondGroup()) + " to " +
               QByteArray::number(subordinate) + ", status " + QByteArray::number(status);
    return {};
}

// From the parent: gives the child's new user namespace its user and group maps. Empty, or why
// they could not be given.
QByteArray mapIds(pid_t child, ChildSetup setup)
{
    const QByteArray proc = "/proc/" + QByteArray::number(child);
    const bool root = ::geteuid() == 0;
    QByteArray failure = writeProcFile(proc + "/uid_map", idMapLine(::geteuid(), ::geteuid()));
    if (!failure.isEmpty())
        return failure;
    QByteArray groups = idMapLine(::getegid(), ::getegid());
    if (setup == ChildSetup::PrivateMountsAndSecondGroup) {
        // An ordinary user may map only its own group; the set-user-id helper maps a second.
        if (!root)
            return mapGroupsWithNewgidmap(child);
        groups += idMapLine(secondGroup(), secondGroup());
    }
    // Without privileges a group map is only taken once the namespace may not change groups.
    if (!root && !(failure = writeProcFile(proc + "/setgroups", "deny")).isEmpty())
        return failure;
    return writeProcFile(proc + "/gid_map", groups);
}

// In the child: a new user and mount namespace, mapped by the parent through the two pipes.
void enterNamespaces(int ready, int mapped)
{
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        childFailsWithErrno("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
    char byte = 0;
    if (::write(ready, "u", 1) != 1 || ::read(mapped, &byte, 1) != 1)
        ::_exit(kChildFailed); // the parent holds the reason
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        childFailsWithErrno("making every mount private");
}

} // namespace

void childFails(const QByteArray& why)
{
    writeAll(g_reportFd, why);
    ::_exit(kChildFailed);
}

void childFailsWithErrno(const QByteArray& what)
{
    childFails(withErrno(what));
}

gid_t secondGroup()
{
    return ::getegid() == 4321 ? 4322 : 4321;
}

ChildResult inChild(const std::function<QByteArray()>& body, ChildSetup setup)
{
    int report[2];
    int ready[2];
    int mapped[2];
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(ready, O_CLOEXEC) != 0 ||
        ::pipe2(mapped, O_CLOEXEC) != 0)
        return {{}, withErrno("pipe")};
    const pid_t child = ::fork();
    if (child < 0)
        return {{}, withErrno("fork")};
    if (child == 0) {
        ::close(report[0]);
        ::close(ready[0]);
        ::close(mapped[1]);
        g_reportFd = report[1];
        if (setup != ChildSetup::Plain)
            enterNamespaces(ready[1], mapped[0]);
        // _exit: the child runs none of the parent's exit handlers or destructors.
        ::_exit(writeAll(report[1], body()) ? 0 : 2);
    }
    ::close(report[1]);
    ::close(ready[1]);
    ::close(mapped[0]);
    QByteArray mapFailure;
    char byte = 0;
    if (setup != ChildSetup::Plain && ::read(ready[0], &byte, 1) == 1) {
        mapFailure = mapIds(child, setup);
        if (mapFailure.isEmpty() && ::write(mapped[1], "m", 1) != 1)
            mapFailure = withErrno("telling the child it is mapped");
    }
    ::close(ready[0]);
    ::close(mapped[1]);

    ChildResult result;
    result.report = readAll(report[0]);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!mapFailure.isEmpty()) {
        result.failure = "the child's user namespace could not be mapped: " + mapFailure;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kChildFailed) {
        result.failure = result.report;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.failure = "the child failed, status " + QByteArray::number(status);
    }
    if (!result.failure.isEmpty())
        result.report.clear();
    return result;
}
