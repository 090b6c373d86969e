#include "CopyRun.h"

#include <unistd.h>

// Files copied into a folder are put in place a batch at a time: the disk writes one while the
// next is copied, so a sync waits for little (a third of the time for small files).
static constexpr std::size_t kBatchFiles = 256;
static constexpr qint64 kBatchBytes = 64 * 1024 * 1024;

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
