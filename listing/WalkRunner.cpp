#include "WalkRunner.h"

#include <mutex>
#include <thread>

// What the runner and its walk's thread share; the thread keeps it alive after the runner goes.
struct WalkRunner::Job {
    std::atomic_bool cancel{false};
    std::shared_ptr<WalkProgress> progress = std::make_shared<WalkProgress>();
    std::mutex mutex;
    WalkRunner* owner; // null once the runner is gone; guarded by `mutex`
    WalkResult result;
};

WalkRunner::WalkRunner(QObject* parent) : QObject(parent)
{
    m_progressTimer.setInterval(kProgressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, &WalkRunner::reportProgress);
}

WalkRunner::~WalkRunner()
{
    if (m_job) {
        std::lock_guard lock(m_job->mutex);
        m_job->owner = nullptr;
        m_job->cancel = true;
    }
}

void WalkRunner::start(const QByteArray& startFolder, std::optional<std::int32_t> fileLimit)
{
    Q_ASSERT(!m_job);
    auto job = std::make_shared<Job>();
    job->owner = this;
    m_job = job;
    std::thread([job, walk = m_walk, startFolder, fileLimit] {
        WalkOptions options;
        options.fileLimit = fileLimit;
        options.cancel = &job->cancel;
        options.progress = job->progress;
        WalkResult result = walk(startFolder, options);
        std::lock_guard lock(job->mutex);
        if (job->owner) {
            job->result = std::move(result);
            // Posted while the lock is held, so the runner cannot go meanwhile; a posted call
            // to a runner deleted later is dropped with it.
            QMetaObject::invokeMethod(
                job->owner, [owner = job->owner, job] { owner->deliver(job); },
                Qt::QueuedConnection);
        }
    }).detach();
    m_progressTimer.start();
}

void WalkRunner::stop()
{
    if (m_job)
        m_job->cancel = true;
}

// Read on this thread from counters the readers keep: nothing here waits for the walk.
void WalkRunner::reportProgress()
{
    if (!m_job)
        return;
    const WalkProgress::Totals read = m_job->progress->read();
    emit progress(read.folders, read.files, m_job->progress->slowFolder());
}

void WalkRunner::deliver(const std::shared_ptr<Job>& job)
{
    if (job != m_job)
        return;
    m_progressTimer.stop();
    reportProgress(); // what was read in all, for the display while the listing is shown
    m_result = std::move(job->result);
    m_job.reset();
    emit finished();
}
