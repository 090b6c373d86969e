#include "FolderTreeCopy.h"

#include "DisplayText.h"
#include "FolderReader.h"
#include "FolderStack.h"
#include "MakeFolders.h"
#include "ReplacingFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using Level = FolderStack::Level;

static constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
static constexpr int kSource = 0;
static constexpr int kTarget = 1;
// Files copied into a folder are put in place a batch at a time: the disk writes one while the
// next is copied, so a sync waits for little (a third of the time for small files).
static constexpr std::size_t kBatchFiles = 256;
static constexpr qint64 kBatchBytes = 64 * 1024 * 1024;

static QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

static QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

static QByteArray parentOf(const QByteArray& path)
{
    const QByteArray trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : trimmed.left(slash);
}

static QByteArray resolvedPath(const QByteArray& path)
{
    char buffer[PATH_MAX];
    return realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

static bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path`, or the nearest of its parents that exists, is `folder` or lies below it.
// Folders are compared by device and inode, so neither a symbolic link nor a bind mount hides
// the source on the way up.
static bool leadsInto(const QByteArray& path, const struct stat& folder)
{
    QByteArray existing = path;
    QByteArray at = resolvedPath(existing);
    while (at.isEmpty()) {
        const QByteArray up = parentOf(existing);
        if (up == existing)
            return false;
        existing = up;
        at = resolvedPath(existing);
    }
    for (;;) {
        struct stat status {};
        if (stat(at.constData(), &status) == 0 && sameFile(status, folder))
            return true;
        if (at == "/")
            return false;
        at = parentOf(at);
    }
}

// Folders kept open on the way down: a share of the open-file limit, two descriptors a folder.
static int keptLevels(int descriptors)
{
    if (descriptors <= 0) {
        rlimit limit{};
        descriptors = ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                          ? 256
                          : int(std::clamp<rlim_t>(limit.rlim_cur / 4, 4, 1024));
    }
    return std::max(1, descriptors / 2);
}

static bool outOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

static CopyResult notStarted(const QString& error)
{
    return {CopyResult::Outcome::NotStarted, error, {}, 0, 0};
}

// One run of a folder-tree copy: the folders on the way down, the counts and the failures.
class CopyRun {
public:
    explicit CopyRun(const FolderTreeCopy& settings)
        : m_settings(settings), m_folders(2, keptLevels(settings.m_keptDescriptors))
    {
    }

    CopyResult run();

private:
    enum class Target { Free, Merge, Replace, Declined, Failed };

    qint64 countBelow(int folderFd);
    void enter();
    void nextFolder();
    void leave();
    void copyItem(Level& level, const QByteArray& name);
    void copyFile(Level& level, const QByteArray& name, const struct stat& status);
    void copyLink(Level& level, const QByteArray& name, const struct stat& status);
    void placeCopiedFiles();
    bool openTargetFolder(int parentFd, const QByteArray& name, int sourceFd, Level& level);
    void finishFolder(Level& level);
    Target clearTarget(int folderFd, const QByteArray& name, bool forFolder);

    template <class Open> int openRetrying(const Open& open);
    QByteArray pathOf(int side, const QByteArray& name) const;
    void fail(int side, const QByteArray& name, const QString& error, qint64 notCopied = 1);
    void fail(int side, const QByteArray& name, int error, qint64 notCopied = 1)
    {
        fail(side, name, qt_error_string(error), notCopied);
    }
    void itemsDone(qint64 count);
    bool keepGoing();

    const FolderTreeCopy& m_settings;
    QByteArray m_source;      // without trailing slashes
    QByteArray m_destination; // without trailing slashes
    QByteArray m_name;        // of the copy in the destination
    FolderStack m_folders;
    FolderReader m_reader;
    std::optional<ReplaceAnswer> m_everyTime; // after "Yes to All" or "No to All"
    struct CopiedFile {
        std::unique_ptr<ReplacingFile> file; // complete, not yet synced nor in place
        QByteArray name;
    };
    std::vector<CopiedFile> m_copied; // in the top folder
    qint64 m_copiedBytes = 0;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_counted = 0;
    bool m_cancelled = false;
    CopyResult m_result;
};

FolderTreeCopy::FolderTreeCopy(const QByteArray& source, const QByteArray& destinationFolder)
    : m_source(source), m_destination(destinationFolder)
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
    struct StartCloser {
        Level& level;
        ~StartCloser()
        {
            if (level.fd[kSource] >= 0)
                ::close(level.fd[kSource]);
        }
    } closer{start};

    m_name = m_source.mid(m_source.lastIndexOf('/') + 1);
    if (m_name.isEmpty() || m_name == "." || m_name == "..") {
        const QByteArray real = resolvedPath(m_source);
        m_name = real.mid(real.lastIndexOf('/') + 1);
    }
    m_destination = withoutTrailingSlashes(m_settings.m_destination);
    const QString destinationText = displayText(m_destination);
    const QString intoItself =
        QStringLiteral("The folder '%1' cannot be copied into itself.").arg(sourceText);
    if (leadsInto(m_destination, sourceStatus))
        return notStarted(intoItself);
    if (const int error = makeFolders(m_destination)) {
        return notStarted(QStringLiteral("The folder '%1' cannot be created: %2.")
                              .arg(destinationText, qt_error_string(error)));
    }
    const int destinationFd = ::open(m_destination.constData(), kOpenFolder & ~O_NOFOLLOW);
    if (destinationFd < 0) {
        return notStarted(QStringLiteral("The folder '%1' cannot be opened: %2.")
                              .arg(destinationText, qt_error_string(errno)));
    }
    struct DestinationCloser {
        int fd;
        ~DestinationCloser() { ::close(fd); }
    } destinationCloser{destinationFd};
    struct stat existing {};
    if (fstatat(destinationFd, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(existing, sourceStatus)) {
        return notStarted(intoItself);
    }

    m_total = 1 + countBelow(sourceFd);
    if (keepGoing()) {
        start.name = m_name;
        start.mode = sourceStatus.st_mode;
        if (openTargetFolder(destinationFd, m_name, sourceFd, start)) {
            m_folders.push(std::move(start));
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

template <class Open> int CopyRun::openRetrying(const Open& open)
{
    const int fd = open();
    // Out of descriptors: those kept for later are given up, and opened again when needed.
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && m_folders.releaseKept())
        return open();
    return fd;
}

qint64 CopyRun::countBelow(int folderFd)
{
    // A descriptor of its own, so that reading it leaves the caller's position alone.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return 0; // an unreadable folder is reported when the copy reaches it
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
    if (!openTargetFolder(level.fd[kTarget], name, child.fd[kSource], child)) {
        ::close(child.fd[kSource]);
        return;
    }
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
        const qint64 left = qint64(above.folders.size());
        if (left > 0) {
            fail(kSource, {}, error, left);
            itemsDone(left);
        }
        above.folders.clear();
    }
}

void CopyRun::finishFolder(Level& level)
{
    level.done = true;
    // Last, so that a folder without write permission for its owner could still be filled.
    if (level.made && ::fchmod(level.fd[kTarget], level.mode & 0777) != 0)
        fail(kTarget, {}, errno);
}

bool CopyRun::openTargetFolder(int parentFd, const QByteArray& name, int sourceFd, Level& level)
{
    // Everything below a folder that is not copied is done with it, and not copied if it failed.
    const auto notCopied = [&](bool failed, int error) {
        const qint64 below = m_cancelled ? 0 : countBelow(sourceFd);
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
    if (level.made && ::mkdirat(parentFd, name.constData(), 0700) != 0)
        return notCopied(true, errno);
    level.fd[kTarget] =
        openRetrying([&] { return ::openat(parentFd, name.constData(), kOpenFolder); });
    if (level.fd[kTarget] < 0)
        return notCopied(true, errno);
    return true;
}

void CopyRun::copyItem(Level& level, const QByteArray& name)
{
    struct stat status {};
    if (::fstatat(level.fd[kSource], name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        fail(kSource, name, errno);
    } else if (S_ISDIR(status.st_mode)) {
        level.folders.push_back(name); // made a folder meanwhile: entered next
        return;
    } else if (S_ISREG(status.st_mode)) {
        copyFile(level, name, status);
    } else if (S_ISLNK(status.st_mode)) {
        copyLink(level, name, status);
    } else {
        fail(kSource, name, QStringLiteral("Not a file, folder or link"));
    }
    itemsDone(1);
}

void CopyRun::copyFile(Level& level, const QByteArray& name, const struct stat& status)
{
    // O_NONBLOCK: should the file have been swapped for a pipe meanwhile, opening must not hang.
    const int from = openRetrying([&] {
        return ::openat(level.fd[kSource], name.constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    });
    if (from < 0) {
        fail(kSource, name, errno);
        return;
    }
    struct FromCloser {
        int fd;
        ~FromCloser() { ::close(fd); }
    } closer{from};
    struct stat opened {};
    if (::fstat(from, &opened) != 0) {
        fail(kSource, name, errno);
        return;
    }
    if (!S_ISREG(opened.st_mode)) {
        fail(kSource, name, QStringLiteral("Not a file, folder or link"));
        return;
    }
    const Target target = clearTarget(level.fd[kTarget], name, false);
    if (target != Target::Free && target != Target::Replace)
        return;
    for (bool retried = false;; retried = true) {
        auto copy = std::make_unique<ReplacingFile>(level.fd[kTarget], name,
                                                    ReplacingFile::ReadOnlyTarget::Replace);
        copy->takeAttributesFrom(status);
        if (copy->open() && copy->copyFrom(from, opened, [this](qint64) { return keepGoing(); }) &&
            copy->finish(ReplacingFile::DataSync::Later)) {
            m_copied.push_back({std::move(copy), name});
            m_copiedBytes += qint64(opened.st_blocks) * 512;
            if (m_copied.size() >= kBatchFiles || m_copiedBytes >= kBatchBytes)
                placeCopiedFiles();
            return;
        }
        if (!retried && outOfDescriptors(copy->error()) && m_folders.releaseKept())
            continue;
        if (copy->error() != ECANCELED)
            fail(kTarget, name, copy->errorText());
        return;
    }
}

void CopyRun::placeCopiedFiles()
{
    if (m_copied.empty())
        return;
    // Each file's data went out to the disk while the next ones were copied; each is synced
    // and then renamed into place, so a crash never leaves a short file under the name. The
    // folders' own entries are not synced, which only decides whether a copy is there after a
    // crash.
    for (CopiedFile& copied : m_copied) {
        if (!copied.file->commit(false))
            fail(kTarget, copied.name, copied.file->errorText());
    }
    m_copied.clear();
    m_copiedBytes = 0;
}

void CopyRun::copyLink(Level& level, const QByteArray& name, const struct stat& status)
{
    QByteArray linkText(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(level.fd[kSource], name.constData(), linkText.data(),
                                        std::size_t(linkText.size()));
    if (length < 0) {
        fail(kSource, name, errno);
        return;
    }
    if (length >= linkText.size()) {
        fail(kSource, name, QStringLiteral("Changed while it was read"));
        return;
    }
    linkText.truncate(length);
    const Target target = clearTarget(level.fd[kTarget], name, false);
    if (target != Target::Free && target != Target::Replace)
        return;
    if (const int error = placeSymlink(linkText, level.fd[kTarget], name))
        fail(kTarget, name, error);
}

CopyRun::Target CopyRun::clearTarget(int folderFd, const QByteArray& name, bool forFolder)
{
    struct stat existing {};
    if (::fstatat(folderFd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return Target::Free;
        fail(kTarget, name, errno);
        return Target::Failed;
    }
    if (S_ISDIR(existing.st_mode)) {
        if (forFolder)
            return Target::Merge;
        fail(kTarget, name, EISDIR); // a folder is never deleted to make room for a file
        return Target::Failed;
    }
    ReplaceAnswer answer = ReplaceAnswer::Skip;
    if (m_everyTime)
        answer = *m_everyTime;
    else if (m_settings.m_askReplace)
        answer = m_settings.m_askReplace(pathOf(kTarget, name));
    switch (answer) {
    case ReplaceAnswer::ReplaceAll:
        m_everyTime = ReplaceAnswer::Replace;
        return Target::Replace;
    case ReplaceAnswer::Replace:
        return Target::Replace;
    case ReplaceAnswer::SkipAll:
        m_everyTime = ReplaceAnswer::Skip;
        return Target::Declined;
    case ReplaceAnswer::Skip:
        return Target::Declined;
    case ReplaceAnswer::Cancel:
        m_cancelled = true;
        return Target::Declined;
    }
    return Target::Declined;
}

QByteArray CopyRun::pathOf(int side, const QByteArray& name) const
{
    // Before the start folder is entered, its own target is the one asked about.
    QByteArray path = side == kSource ? m_source : joined(m_destination, m_name);
    if (m_folders.empty() && side == kTarget)
        return name.isEmpty() ? path : joined(m_destination, name);
    for (std::size_t i = 1; i < m_folders.depth(); ++i)
        path += '/' + m_folders.at(i).name;
    return name.isEmpty() ? path : path + '/' + name;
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

bool CopyRun::keepGoing()
{
    if (!m_cancelled && m_settings.m_progress && !m_settings.m_progress(m_done, m_total))
        m_cancelled = true;
    return !m_cancelled;
}
