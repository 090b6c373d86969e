#include "FolderTreeCopy.h"

#include "DisplayText.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

// Closes a descriptor when its scope ends.
struct FolderCopyFd {
    int fd;
    explicit FolderCopyFd(int descriptor) : fd(descriptor) {}
    FolderCopyFd(const FolderCopyFd&) = delete;
    FolderCopyFd& operator=(const FolderCopyFd&) = delete;
    ~FolderCopyFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

static constexpr size_t kChunkSize = 1 << 20;
static constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

static QString errorText(int error)
{
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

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

static int makeFolders(const QByteArray& path)
{
    if (mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const QByteArray up = parentOf(path);
    if (up == path)
        return ENOENT;
    if (const int error = makeFolders(up))
        return error;
    return mkdir(path.constData(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

// The names in a folder, sorted by their bytes. The folder's stream is closed before the
// caller descends, so only one descriptor per level stays open.
static QList<QByteArray> namesIn(int folderFd, int& error)
{
    QList<QByteArray> names;
    error = 0;
    const int own = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = own >= 0 ? fdopendir(own) : nullptr;
    if (!dir) {
        error = errno;
        if (own >= 0)
            ::close(own);
        return names;
    }
    rewinddir(dir); // the duplicate shares the offset of a folder read before
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.append(QByteArray(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

static CopyResult notStarted(const QString& error)
{
    return {CopyResult::Outcome::NotStarted, error, {}};
}

FolderTreeCopy::FolderTreeCopy(const QByteArray& source, const QByteArray& destinationFolder)
    : m_source(source), m_destination(destinationFolder)
{
}

CopyResult FolderTreeCopy::run()
{
    m_done = m_total = m_counted = 0;
    m_cancelled = false;
    m_failures.clear();

    const QByteArray source = withoutTrailingSlashes(m_source);
    const QString sourceText = displayText(source);
    FolderCopyFd sourceFd(::open(source.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat sourceStatus {};
    if (sourceFd.fd < 0 || fstat(sourceFd.fd, &sourceStatus) != 0) {
        return notStarted(QStringLiteral("The folder '%1' cannot be read: %2.")
                              .arg(sourceText, errorText(errno)));
    }
    QByteArray name = source.mid(source.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        const QByteArray real = resolvedPath(source);
        name = real.mid(real.lastIndexOf('/') + 1);
    }

    const QByteArray destination = withoutTrailingSlashes(m_destination);
    const QString destinationText = displayText(destination);
    const QString intoItself =
        QStringLiteral("The folder '%1' cannot be copied into itself.").arg(sourceText);
    if (leadsInto(destination, sourceStatus))
        return notStarted(intoItself);
    if (const int error = makeFolders(destination)) {
        return notStarted(QStringLiteral("The folder '%1' cannot be created: %2.")
                              .arg(destinationText, errorText(error)));
    }
    FolderCopyFd destinationFd(::open(destination.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (destinationFd.fd < 0) {
        return notStarted(QStringLiteral("The folder '%1' cannot be opened: %2.")
                              .arg(destinationText, errorText(errno)));
    }
    struct stat existing {};
    if (fstatat(destinationFd.fd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(existing, sourceStatus)) {
        return notStarted(intoItself);
    }

    m_total = 1 + countBelow(sourceFd.fd);
    if (keepGoing()) {
        copyFolder(sourceFd.fd, source, sourceStatus.st_mode, destinationFd.fd,
                   joined(destination, name), name);
    }
    return {m_cancelled ? CopyResult::Outcome::Cancelled : CopyResult::Outcome::Finished,
            {},
            m_failures};
}

qint64 FolderTreeCopy::countBelow(int folderFd)
{
    int error = 0; // an unreadable folder is reported when the copy reaches it
    qint64 count = 0;
    for (const QByteArray& name : namesIn(folderFd, error)) {
        ++count;
        // Counting a large tree takes a while: let the user cancel it.
        if (++m_counted % 1024 == 0 && !keepGoing())
            break;
        struct stat status {};
        if (fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(status.st_mode)) {
            FolderCopyFd sub(openat(folderFd, name.constData(), kOpenFolder));
            if (sub.fd >= 0)
                count += countBelow(sub.fd);
        }
        if (m_cancelled)
            break;
    }
    return count;
}

void FolderTreeCopy::copyEntry(int sourceFolderFd, const QByteArray& sourceFolder,
                               int targetFolderFd, const QByteArray& targetFolder,
                               const QByteArray& name)
{
    const QByteArray sourcePath = joined(sourceFolder, name);
    const QByteArray targetPath = joined(targetFolder, name);
    struct stat status {};
    if (fstatat(sourceFolderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        fail(sourcePath, errno);
        itemsDone(1);
    } else if (S_ISDIR(status.st_mode)) {
        FolderCopyFd sourceFd(openat(sourceFolderFd, name.constData(), kOpenFolder));
        if (sourceFd.fd < 0) {
            fail(sourcePath, errno);
            itemsDone(1);
            return;
        }
        copyFolder(sourceFd.fd, sourcePath, status.st_mode, targetFolderFd, targetPath, name);
    } else if (S_ISREG(status.st_mode)) {
        copyFile(sourceFolderFd, sourcePath, status.st_mode, targetFolderFd, targetPath, name);
    } else if (S_ISLNK(status.st_mode)) {
        copyLink(sourceFolderFd, sourcePath, targetFolderFd, targetPath, name);
    } else {
        fail(sourcePath, QStringLiteral("Not a file, folder or link"));
        itemsDone(1);
    }
}

void FolderTreeCopy::copyFolder(int sourceFd, const QByteArray& sourcePath, mode_t mode,
                                int targetFolderFd, const QByteArray& targetPath,
                                const QByteArray& name)
{
    const Target target = clearTarget(targetFolderFd, name, targetPath, true);
    if (m_cancelled)
        return;
    const bool create = target == Target::Free || target == Target::Replace;
    if ((target == Target::Replace && unlinkat(targetFolderFd, name.constData(), 0) != 0) ||
        (create && mkdirat(targetFolderFd, name.constData(), 0700) != 0)) {
        fail(targetPath, errno);
        itemsDone(1 + countBelow(sourceFd));
        return;
    }
    FolderCopyFd targetFd(
        target == Target::Skip ? -1 : openat(targetFolderFd, name.constData(), kOpenFolder));
    if (targetFd.fd < 0) {
        if (target != Target::Skip)
            fail(targetPath, errno);
        itemsDone(1 + countBelow(sourceFd));
        return;
    }
    itemsDone(1);

    int error = 0;
    const QList<QByteArray> names = namesIn(sourceFd, error);
    if (error)
        fail(sourcePath, error);
    for (const QByteArray& child : names) {
        if (m_cancelled)
            break;
        copyEntry(sourceFd, sourcePath, targetFd.fd, targetPath, child);
    }
    // Last, so that a folder without write permission for its owner could still be filled.
    if (create && fchmod(targetFd.fd, mode & 0777) != 0)
        fail(targetPath, errno);
}

void FolderTreeCopy::copyFile(int sourceFolderFd, const QByteArray& sourcePath, mode_t mode,
                              int targetFolderFd, const QByteArray& targetPath,
                              const QByteArray& name)
{
    // O_NONBLOCK: should the file have been swapped for a pipe meanwhile, opening must not hang.
    FolderCopyFd from(
        openat(sourceFolderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (from.fd < 0 || fstat(from.fd, &status) != 0) {
        fail(sourcePath, errno);
        itemsDone(1);
        return;
    }
    const Target target = clearTarget(targetFolderFd, name, targetPath, false);
    if (target != Target::Free && target != Target::Replace) {
        itemsDone(1);
        return;
    }
    // A file being replaced stays in place until its copy is complete.
    QByteArray written = name;
    int to = -1;
    do {
        if (target == Target::Replace)
            written = temporaryName();
        to = openat(targetFolderFd, written.constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (to < 0 && errno == EEXIST && target == Target::Replace);
    if (to < 0) {
        fail(targetPath, errno);
        itemsDone(1);
        return;
    }
    bool complete = copyContents(from.fd, status.st_size, sourcePath, to, targetPath);
    if (complete && fchmod(to, mode & 0777) != 0)
        fail(targetPath, errno); // the contents are there: keep them
    if (::close(to) != 0 && complete) {
        fail(targetPath, errno);
        complete = false;
    }
    if (complete && written != name &&
        renameat(targetFolderFd, written.constData(), targetFolderFd, name.constData()) != 0) {
        fail(targetPath, errno);
        complete = false;
    }
    if (!complete)
        unlinkat(targetFolderFd, written.constData(), 0); // no half-written file
    itemsDone(1);
}

void FolderTreeCopy::copyLink(int sourceFolderFd, const QByteArray& sourcePath, int targetFolderFd,
                              const QByteArray& targetPath, const QByteArray& name)
{
    QByteArray linkTarget(PATH_MAX, Qt::Uninitialized);
    const ssize_t length =
        readlinkat(sourceFolderFd, name.constData(), linkTarget.data(), size_t(linkTarget.size()));
    if (length < 0) {
        fail(sourcePath, errno);
        itemsDone(1);
        return;
    }
    linkTarget.truncate(length);
    const Target target = clearTarget(targetFolderFd, name, targetPath, false);
    if (target == Target::Free) {
        if (symlinkat(linkTarget.constData(), targetFolderFd, name.constData()) != 0)
            fail(targetPath, errno);
    } else if (target == Target::Replace) {
        QByteArray made;
        int result = -1;
        do {
            made = temporaryName();
            result = symlinkat(linkTarget.constData(), targetFolderFd, made.constData());
        } while (result != 0 && errno == EEXIST);
        if (result != 0 ||
            renameat(targetFolderFd, made.constData(), targetFolderFd, name.constData()) != 0) {
            fail(targetPath, errno);
            unlinkat(targetFolderFd, made.constData(), 0);
        }
    }
    itemsDone(1);
}

bool FolderTreeCopy::copyContents(int from, qint64 size, const QByteArray& sourcePath, int to,
                                  const QByteArray& targetPath)
{
    m_buffer.resize(kChunkSize);
    for (qint64 copied = 0;;) {
        const ssize_t got = ::read(from, m_buffer.data(), m_buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(sourcePath, errno);
            return false;
        }
        if (got == 0)
            return true;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, m_buffer.data() + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                fail(targetPath, errno);
                return false;
            }
            written += put;
        }
        copied += got;
        // A cancel stops a large file between chunks, but never throws away a complete one.
        if (copied < size && !keepGoing())
            return false;
    }
}

QByteArray FolderTreeCopy::temporaryName()
{
    return ".tavrolin-" + QByteArray::number(getpid()) + '-' + QByteArray::number(++m_temporaries) +
           ".part";
}

FolderTreeCopy::Target FolderTreeCopy::clearTarget(int targetFolderFd, const QByteArray& name,
                                                   const QByteArray& targetPath, bool forFolder)
{
    struct stat existing {};
    if (fstatat(targetFolderFd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return Target::Free;
        fail(targetPath, errno);
        return Target::Skip;
    }
    if (S_ISDIR(existing.st_mode)) {
        if (forFolder)
            return Target::Merge;
        fail(targetPath, EISDIR); // a folder is never deleted to make room for a file
        return Target::Skip;
    }
    switch (m_askReplace ? m_askReplace(targetPath) : ReplaceAnswer::Skip) {
    case ReplaceAnswer::Replace:
        return Target::Replace;
    case ReplaceAnswer::Skip:
        return Target::Skip;
    case ReplaceAnswer::Cancel:
        m_cancelled = true;
        return Target::Skip;
    }
    return Target::Skip;
}

void FolderTreeCopy::fail(const QByteArray& path, int error)
{
    fail(path, errorText(error));
}

void FolderTreeCopy::fail(const QByteArray& path, const QString& error)
{
    m_failures.append({path, error});
}

void FolderTreeCopy::itemsDone(qint64 count)
{
    m_done += count;
    keepGoing();
}

bool FolderTreeCopy::keepGoing()
{
    if (!m_cancelled && m_progress && !m_progress(m_done, m_total))
        m_cancelled = true;
    return !m_cancelled;
}
