#include "WalkRunner.h"

#include <mutex>
#include <thread>

// What the runner and its walk's thread share; the thread keeps it alive after the runner goes.
struct WalkRunner::Job {
    std::atomic_bool cancel{false};
    std::mutex mutex;
    WalkRunner* owner; // null once the runner is gone; guarded by `mutex`
    WalkResult result;
};

WalkRunner::WalkRunner(QObject* parent) : QObject(parent) {}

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
        options.progress = [&job](std::int64_t folders, std::int64_t files) {
            std::lock_guard lock(job->mutex);
            // Posted while the lock is held, so the runner cannot go meanwhile; a posted call
            // to a runner deleted later is dropped with it.
            if (job->owner)
                QMetaObject::invokeMethod(
                    job->owner,
                    [owner = job->owner, folders, files] { emit owner->progress(folders, files); },
                    Qt::QueuedConnection);
        };
        WalkResult result = walk(startFolder, options);
        std::lock_guard lock(job->mutex);
        if (job->owner) {
            job->result = std::move(result);
            QMetaObject::invokeMethod(
                job->owner, [owner = job->owner, job] { owner->deliver(job); },
                Qt::QueuedConnection);
        }
    }).detach();
}

void WalkRunner::deliver(const std::shared_ptr<Job>& job)
{
    if (job != m_job)
        return;
    m_result = std::move(job->result);
    m_job.reset();
    emit finished();
}
