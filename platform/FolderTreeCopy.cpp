/*
 * Counts a folder tree, then copies it in one depth-first pass. run() opens the source, refuses a
 * copy into itself, makes the destination and counts the entries for the progress total; its loop
 * then takes the folder on top of m_folders and enters the next sub-folder, or leaves when none is
 * left. enter() copies a folder's files and links before its sub-folders, and finishFolder() sets
 * the mode once nothing more is made in it. Failures below the start are collected in m_result
 * while the copy goes on; once m_cancelled is set, the loop only leaves folders.
 */
#include "FolderTreeCopy.h"

#include "CopyRun.h"
#include "DisplayText.h"
#include "FolderPaths.h"
#include "MakeFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

// Folders kept open on the way down: a share of the open-file limit, two descriptors a folder.
static int keptLevels(int descriptors)
{
    // With a limit of 1,024 open files this gives 256 descriptors, so 128 folders of two each; one
    // folder is kept even when the setting is 1.
    if (descriptors <= 0) {
        rlimit limit{};
        descriptors = ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                          ? 256
                          : int(std::clamp<rlim_t>(limit.rlim_cur / 4, 4, 1024));
    }
    return std::max(1, descriptors / 2);
}

static CopyResult notStarted(const QString& error)
{
    return {CopyResult::Outcome::NotStarted, error, {}, 0, 0};
}

FolderTreeCopy::FolderTreeCopy(const QByteArray& source, const QByteArray& destinationFolder)
    : m_source(source), m_destination(destinationFolder)
{
}

CopyRun::CopyRun(const FolderTreeCopy& settings)
    : m_settings(settings), m_folders(2, keptLevels(settings.m_keptDescriptors))
{
}

CopyResult FolderTreeCopy::run()
{
    return CopyRun(*this).run();
}

CopyResult CopyRun::run()
{
    m_source = withoutTrailingSlashes(m_settings.m_source);
    const QString sourceText = displayText(m_source);
    const int sourceFd = ::open(m_source.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat sourceStatus {};
    if (sourceFd < 0 || fstat(sourceFd, &sourceStatus) != 0) {
        const int error = errno;
        if (sourceFd >= 0)
            ::close(sourceFd);
        return notStarted(QStringLiteral("The folder '%1' cannot be read: %2.")
                              .arg(sourceText, qt_error_string(error)));
    }
    Level start;
    start.fd[kSource] = sourceFd; // closed with `start` or by the stack
    // Closes the source on the early returns below. It holds a reference, so it sees the -1 that
    // run() writes once the stack owns the descriptor.
    struct StartCloser {
        Level& level;
        ~StartCloser()
        {
            if (level.fd[kSource] >= 0)
                ::close(level.fd[kSource]);
        }
    } closer{start};

    m_name = pathOfFile(m_source).toByteArray();
    // A source such as "." has no name of its own to create: in the destination it would mean the
    // destination itself. The resolved path supplies the real name.
    if (m_name.isEmpty() || m_name == "." || m_name == "..")
        m_name = pathOfFile(resolvedPath(m_source)).toByteArray();
    m_destination = withoutTrailingSlashes(m_settings.m_destination);
    const QString destinationText = displayText(m_destination);
    const QString intoItself =
        QStringLiteral("The folder '%1' cannot be copied into itself.").arg(sourceText);
    // Checked before makeFolders(), which could otherwise create folders inside the source.
    if (leadsInto(m_destination, sourceStatus))
        return notStarted(intoItself);
    if (const int error = makeFolders(m_destination)) {
        return notStarted(QStringLiteral("The folder '%1' cannot be created: %2.")
                              .arg(destinationText, qt_error_string(error)));
    }
    // Unlike the folders below it, the destination may be given as a symbolic link, so O_NOFOLLOW
    // is taken out.
    const int destinationFd = ::open(m_destination.constData(), kOpenFolder & ~O_NOFOLLOW);
    if (destinationFd < 0) {
        return notStarted(QStringLiteral("The folder '%1' cannot be opened: %2.")
                              .arg(destinationText, qt_error_string(errno)));
    }
    struct DestinationCloser {
        int fd;
        ~DestinationCloser() { ::close(fd); }
    } destinationCloser{destinationFd};
    // Copying /a/b into /a passes the test above, yet the target /a/b would be the source itself.
    struct stat existing {};
    if (fstatat(destinationFd, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(existing, sourceStatus)) {
        return notStarted(intoItself);
    }

    // The 1 is the start folder: with two files and a sub-folder of three files in it, the total
    // is 1 + 6 = 7.
    m_total = 1 + countBelow(sourceFd);
    if (keepGoing()) {
        start.name = m_name;
        start.mode = sourceStatus.st_mode;
        if (openTargetFolder(destinationFd, m_name, sourceFd, start)) {
            m_folders.push(std::move(start));
            // Moving a Level copies its plain int descriptors, so without this the closer would
            // close one that the stack now owns.
            start.fd[kSource] = -1;
            itemsDone(1);
            enter();
        }
    }
    while (!m_folders.empty()) {
        if (m_cancelled || m_folders.top().folders.empty())
            leave(); // a cancelled copy still gives the folders it made their modes
        else
            nextFolder();
    }
    m_result.outcome = m_cancelled ? CopyResult::Outcome::Cancelled : CopyResult::Outcome::Finished;
    return m_result;
}

qint64 CopyRun::countBelow(int folderFd)
{
    // A descriptor of its own, so that reading it leaves the caller's position alone.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return 0; // an unreadable folder is reported when the copy reaches it
    // One side and no kept folders: counting holds only the start and the top open, and pop()
    // reopens the others on the way back.
    FolderStack folders(1, 0);
    qint64 count = 0;
    const auto enter = [&](Level level) {
        const int fd = level.fd[0];
        m_reader.forEach(fd, [&](const char* name, std::size_t length, unsigned char type) {
            ++count;
            if (FolderReader::isFolder(fd, name, type))
                level.folders.emplace_back(name, qsizetype(length));
            // Counting a large tree takes a while: let the user cancel it.
            if (++m_counted % 1024 == 0)
                keepGoing();
        });
        folders.push(std::move(level));
    };
    Level start;
    start.fd[0] = own;
    enter(std::move(start));
    while (!folders.empty() && !m_cancelled) {
        Level& top = folders.top();
        if (top.folders.empty()) {
            if (folders.pop() != 0 && !folders.empty())
                folders.top().folders.clear(); // out of reach: counts are a guide only
            continue;
        }
        Level child;
        child.name = std::move(top.folders.back());
        top.folders.pop_back();
        // A sub-folder that cannot be opened still counts as one entry, but nothing below it does.
        child.fd[0] = openRetrying(
            [&] { return FolderReader::openSubfolder(top.fd[0], child.name.constData()); });
        if (child.fd[0] >= 0)
            enter(std::move(child));
    }
    return count;
}

void CopyRun::enter()
{
    Level& level = m_folders.top();
    const int fd = level.fd[kSource];
    std::vector<QByteArray> others;
    std::vector<QByteArray> folders;
    ::lseek(fd, 0, SEEK_SET); // the start folder was read once to count it
    const bool complete =
        m_reader.forEach(fd, [&](const char* name, std::size_t length, unsigned char type) {
            (FolderReader::isFolder(fd, name, type) ? folders : others)
                .emplace_back(name, qsizetype(length));
        });
    if (!complete)
        fail(kSource, {}, errno);
    // Sub-folders are sorted backwards because nextFolder() takes the last one: a, b, c is stored
    // as c, b, a and entered as a, b, c.
    std::sort(others.begin(), others.end());
    std::sort(folders.begin(), folders.end(), std::greater<>());
    level.folders = std::move(folders);
    // Files and links first: a folder is not needed again once its last sub-folder is entered.
    for (const QByteArray& name : others) {
        if (m_cancelled)
            break;
        copyItem(m_folders.top(), name);
    }
    placeCopiedFiles(); // complete ones are kept, also when the copy was cancelled
}

void CopyRun::nextFolder()
{
    Level& level = m_folders.top();
    const QByteArray name = std::move(level.folders.back());
    level.folders.pop_back();
    struct stat status {};
    if (::fstatat(level.fd[kSource], name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        fail(kSource, name, errno);
        itemsDone(1);
        return;
    }
    if (!S_ISDIR(status.st_mode)) { // replaced meanwhile
        copyItem(level, name);
        placeCopiedFiles();
        return;
    }
    Level child;
    child.name = name;
    child.mode = status.st_mode;
    child.fd[kSource] = openRetrying(
        [&] { return FolderReader::openSubfolder(level.fd[kSource], name.constData()); });
    if (child.fd[kSource] < 0) {
        fail(kSource, name, errno);
        itemsDone(1);
        return;
    }
    // openTargetFolder() has already counted the folder as handled; `child` never reaches the
    // stack, so its source is closed here.
    if (!openTargetFolder(level.fd[kTarget], name, child.fd[kSource], child)) {
        ::close(child.fd[kSource]);
        return;
    }
    // This must come before push(), which closes the descriptors of a folder without sub-folders
    // left, while fchmod still needs the target's.
    if (level.folders.empty())
        finishFolder(level); // its last entry is made: it can take its mode now
    m_folders.push(std::move(child));
    itemsDone(1);
    enter();
}

void CopyRun::leave()
{
    Level& level = m_folders.top();
    if (!level.done)
        finishFolder(level);
    if (const int error = m_folders.pop(); error && !m_folders.empty()) {
        // Out of reach: the sub-folders it has left cannot be copied.
        Level& above = m_folders.top();
        // Each sub-folder left counts as one; what is below it can no longer be counted.
        const qint64 left = qint64(above.folders.size());
        if (left > 0) {
            fail(kSource, {}, error, left);
            itemsDone(left);
        }
        above.folders.clear();
    }
}

// `done` is set first, so leave() does not try a failed fchmod again. A folder that was merged
// into keeps its own mode; a new one gets the permission bits alone, so a source mode of 02755
// gives 0755.
void CopyRun::finishFolder(Level& level)
{
    level.done = true;
    // Last, so that a folder without write permission for its owner could still be filled.
    if (level.made && ::fchmod(level.fd[kTarget], level.mode & 0777) != 0)
        fail(kTarget, {}, errno);
}

// Opens or makes the target of one source folder and puts its descriptor in `level`. On false the
// caller must not enter the folder: it has been counted as handled with everything below it, so
// that for five entries below, progress moves by the same 6 that went into the total. After a
// cancel nothing below is counted.
bool CopyRun::openTargetFolder(int parentFd, const QByteArray& name, int sourceFd, Level& level)
{
    // Everything below a folder that is not copied is done with it, and not copied if it failed.
    const auto notCopied = [&](bool failed, int error) {
        const qint64 below = m_cancelled ? 0 : countBelow(sourceFd);
        // An errno is listed as one failure that covers 1 + below entries. Target::Failed brings
        // none, so only the entries below are added here. A declined folder adds to neither
        // number.
        if (failed && error)
            fail(kTarget, name, error, 1 + below);
        else if (failed)
            m_result.notCopied += below;
        itemsDone(1 + below);
        return false;
    };
    const Target target = clearTarget(parentFd, name, true);
    if (m_cancelled || target == Target::Declined)
        return notCopied(false, 0);
    if (target == Target::Failed)
        return notCopied(true, 0);
    if (target == Target::Replace && ::unlinkat(parentFd, name.constData(), 0) != 0)
        return notCopied(true, errno);
    level.made = target != Target::Merge;
    // Only the owner can use the folder while it is filled; finishFolder() sets the source's mode.
    if (level.made && ::mkdirat(parentFd, name.constData(), 0700) != 0)
        return notCopied(true, errno);
    level.fd[kTarget] =
        openRetrying([&] { return ::openat(parentFd, name.constData(), kOpenFolder); });
    if (level.fd[kTarget] < 0)
        return notCopied(true, errno);
    return true;
}

// Level 0 is the start, whose name `path` already holds, so the loop begins at 1. The early return
// serves the start's own target: for /x/p copied to /y it is /y/p, where joining the name to
// `path` would give /y/p/p.
QByteArray CopyRun::pathOf(int side, const QByteArray& name) const
{
    // Before the start folder is entered, its own target is the one asked about.
    QByteArray path = side == kSource ? m_source : joined(m_destination, m_name);
    if (m_folders.empty() && side == kTarget)
        return name.isEmpty() ? path : joined(m_destination, name);
    for (std::size_t i = 1; i < m_folders.depth(); ++i)
        path = joined(path, m_folders.at(i).name);
    return name.isEmpty() ? path : joined(path, name);
}

void CopyRun::fail(int side, const QByteArray& name, const QString& error, qint64 notCopied)
{
    ++m_result.failureCount;
    m_result.notCopied += notCopied;
    if (m_result.failures.size() < CopyResult::kFailuresListed)
        m_result.failures.append({pathOf(side, name), error});
}

void CopyRun::itemsDone(qint64 count)
{
    m_done += count;
    keepGoing();
}

// A cancel is final: m_cancelled stays set and the callback is not asked again from here.
bool CopyRun::keepGoing()
{
    if (!m_cancelled && m_settings.m_progress && !m_settings.m_progress(m_done, m_total))
        m_cancelled = true;
    return !m_cancelled;
}
