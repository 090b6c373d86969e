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

// One id inside the child's user namespace and the id it stands for outside.
struct IdMapping {
    unsigned inside;
    unsigned outside;
};

// The first id of the user's range in /etc/subuid or /etc/subgid (`table`), or 0 when none.
unsigned subordinateId(const char* table)
{
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const passwd* user = ::getpwuid(::geteuid());
    const QByteArray name = user ? QByteArray(user->pw_name) : QByteArray();
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        if (fields.size() == 3 && fields[2].toUInt() > 0 &&
            (fields[0] == name || fields[0] == QByteArray::number(::geteuid())))
            return fields[1].toUInt();
    }
    return 0;
}

// Empty, or why `program` (newuidmap or newgidmap) did not give the child `ids`.
QByteArray runIdMapper(const QByteArray& program, pid_t child, const QList<IdMapping>& ids)
{
    QList<QByteArray> arguments{program, QByteArray::number(child)};
    for (const IdMapping& id : ids)
        arguments << QByteArray::number(id.inside) << QByteArray::number(id.outside) << "1";
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t mapper = 0;
    if (const int error = ::posix_spawnp(&mapper, argv[0], nullptr, nullptr, argv.data(), environ))
        return program + " (package uidmap) could not be run: " + std::strerror(error);
    int status = 0;
    while (::waitpid(mapper, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return arguments.join(' ') + " failed, status " + QByteArray::number(status);
    return {};
}

// Empty, or why the child's `kind` ("uid" or "gid") map could not be given `ids`, the first of
// which is the process's own id.
QByteArray giveIds(pid_t child, const QByteArray& kind, QList<IdMapping> ids)
{
    const bool root = ::geteuid() == 0;
    const QByteArray proc = "/proc/" + QByteArray::number(child);
    if (root || ids.size() == 1) {
        // Without privileges a group map is only taken once the namespace may not change groups.
        if (!root && kind == "gid") {
            if (const QByteArray failure = writeProcFile(proc + "/setgroups", "deny");
                !failure.isEmpty())
                return failure;
        }
        QByteArray lines;
        for (const IdMapping& id : ids)
            lines += QByteArray::number(id.inside) + ' ' + QByteArray::number(id.outside) + " 1\n";
        return writeProcFile(proc + '/' + kind + "_map", lines);
    }
    // An ordinary user may map only its own id; the set-user-id helper maps one of its
    // subordinate ids for each further one.
    const QByteArray table = "/etc/sub" + kind;
    const unsigned subordinate = subordinateId(table.constData());
    if (subordinate == 0)
        return "the user has no range of ids in " + table;
    for (qsizetype i = 1; i < ids.size(); ++i)
        ids[i].outside = subordinate + unsigned(i) - 1;
    return runIdMapper("new" + kind + "map", child, ids);
}

// From the parent: gives the child's new user namespace its user and group maps. Empty, or why
// they could not be given.
QByteArray mapIds(pid_t child, ChildSetup setup)
{
    const bool asRoot = setup == ChildSetup::RootWithSecondUser;
    QList<IdMapping> users{{asRoot ? 0 : ::geteuid(), ::geteuid()}};
    QList<IdMapping> groups{{asRoot ? 0 : ::getegid(), ::getegid()}};
    // Root maps the second id to itself; an ordinary user to one of its subordinate ids.
    if (setup == ChildSetup::RootWithSecondUser)
        users.append({secondUser(), secondUser()});
    if (setup == ChildSetup::PrivateMountsAndSecondGroup)
        groups.append({secondGroup(), secondGroup()});
    if (const QByteArray failure = giveIds(child, "uid", users); !failure.isEmpty())
        return failure;
    return giveIds(child, "gid", groups);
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

uid_t secondUser()
{
    return 4321;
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
