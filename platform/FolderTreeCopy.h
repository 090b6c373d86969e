#pragma once

#include "CopyResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <vector>

enum class ReplaceAnswer { Replace, Skip, Cancel };

// Copies the folder `source` with everything below it to destinationFolder/<name of source>.
// Names stay the file system's bytes; regular files keep their contents and permission bits;
// symbolic links are re-created as links and never followed; an existing folder is merged
// into, and anything else in the way is replaced only when the replace question says so.
// Missing destination folders are created. A copy into the source itself or below it is
// refused before anything is written.
//
// run() works on the calling thread and calls both callbacks there, so it can run on a worker
// thread as long as the callbacks can be called from it.
class FolderTreeCopy {
public:
    using ReplaceQuestion = std::function<ReplaceAnswer(const QByteArray& existingPath)>;
    // Called after each item and while large files are copied; false cancels.
    using Progress = std::function<bool(qint64 itemsDone, qint64 itemsTotal)>;

    FolderTreeCopy(const QByteArray& source, const QByteArray& destinationFolder);

    // Without a question, nothing that exists is replaced.
    void setReplaceQuestion(ReplaceQuestion askReplace) { m_askReplace = std::move(askReplace); }
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    CopyResult run();

private:
    enum class Target { Free, Merge, Replace, Skip };

    qint64 countBelow(int folderFd);
    void copyEntry(int sourceFolderFd, const QByteArray& sourceFolder, int targetFolderFd,
                   const QByteArray& targetFolder, const QByteArray& name);
    void copyFolder(int sourceFd, const QByteArray& sourcePath, mode_t mode, int targetFolderFd,
                    const QByteArray& targetPath, const QByteArray& name);
    void copyFile(int sourceFolderFd, const QByteArray& sourcePath, mode_t mode, int targetFolderFd,
                  const QByteArray& targetPath, const QByteArray& name);
    void copyLink(int sourceFolderFd, const QByteArray& sourcePath, int targetFolderFd,
                  const QByteArray& targetPath, const QByteArray& name);
    bool copyContents(int from, qint64 size, const QByteArray& sourcePath, int to,
                      const QByteArray& targetPath);
    QByteArray temporaryName();
    Target clearTarget(int targetFolderFd, const QByteArray& name, const QByteArray& targetPath,
                       bool forFolder);
    void fail(const QByteArray& path, int error);
    void fail(const QByteArray& path, const QString& error);
    void itemsDone(qint64 count);
    bool keepGoing();

    QByteArray m_source;
    QByteArray m_destination;
    ReplaceQuestion m_askReplace;
    Progress m_progress;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_counted = 0;
    quint64 m_temporaries = 0;
    bool m_cancelled = false;
    QList<CopyFailure> m_failures;
    std::vector<char> m_buffer;
};
