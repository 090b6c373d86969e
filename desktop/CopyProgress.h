#pragma once

#include "Dialogs.h"

#include <QProgressDialog>

#include <atomic>

class QProgressBar;

// A progress dialog that stays up when cancelled (Cancel, Escape, the window's close button),
// so that its window stays blocked until the job has really ended.
class StayingProgressDialog final : public QProgressDialog {
public:
    explicit StayingProgressDialog(QWidget* parent);

protected:
    void reject() override { emit canceled(); }
    void closeEvent(QCloseEvent* event) override;
};

// Runs a job (a copy) on a worker thread behind a modal progress dialog with a Cancel button,
// over the window that asked for it. The UI thread keeps handling events meanwhile, so the job
// can put questions to the user.
class CopyProgress final : private JobProgress {
public:
    explicit CopyProgress(const ProgressRequest& request);

    // Returns when the job has ended, finished or cancelled.
    void run(const Job& job);

private:
    bool report(qint64 done, qint64 total) override; // on the worker thread
    void showLatest();

    StayingProgressDialog m_dialog;
    QProgressBar* m_bar;
    std::atomic<qint64> m_done = 0;
    std::atomic<qint64> m_total = 0;
    std::atomic<bool> m_updatePending = false;
    std::atomic<bool> m_cancelled = false;
};
