#pragma once

#include "CopyResult.h"

#include <QByteArray>

#include <functional>

// The answer to "replace this item?"; the two "All" answers hold for the rest of the copy.
enum class ReplaceAnswer { Replace, ReplaceAll, Skip, SkipAll, Cancel };

// Copies the folder `source` with everything below it to destinationFolder/<name of source>.
// Names stay the file system's bytes; regular files keep their contents (holes included),
// permission bits and times, and each is put in place complete (ReplacingFile); symbolic links
// are re-created as links and never followed; an existing folder is merged into, and anything
// else in the way is replaced only when the replace question says so. Missing destination
// folders are created. A copy into the source itself or below it is refused before anything is
// written.
//
// Every folder is opened relative to its parent's descriptor, never by a path, so any depth is
// copied; descriptors are kept only for folders the copy will come back to, and at most a share
// of the open-file limit of them at once.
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
    // Descriptors kept for folders the copy comes back to; 0 (the default) takes a quarter of
    // the open-file limit, at most 1,024.
    void setKeptDescriptors(int count) { m_keptDescriptors = count; }

    CopyResult run();

private:
    friend class CopyRun;

    QByteArray m_source;
    QByteArray m_destination;
    ReplaceQuestion m_askReplace;
    Progress m_progress;
    int m_keptDescriptors = 0;
};
