#pragma once

#include "FolderTreeCopy.h"

#include <QProgressDialog>

#include <atomic>

class QProgressBar;

// Runs a folder copy on a worker thread behind a modal progress dialog with a Cancel button.
// The UI thread keeps handling events meanwhile, so the copy can put questions to the user.
class CopyProgress {
public:
    explicit CopyProgress(const QString& labelText);

    // Returns when the copy has ended, finished or cancelled.
    CopyResult run(FolderTreeCopy& copy);

private:
    bool report(qint64 itemsDone, qint64 itemsTotal); // on the worker thread
    void showLatest();

    QProgressDialog m_dialog;
    QProgressBar* m_bar;
    std::atomic<qint64> m_done = 0;
    std::atomic<qint64> m_total = 0;
    std::atomic<bool> m_updatePending = false;
    std::atomic<bool> m_cancelled = false;
};
