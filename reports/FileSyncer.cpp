/*
 * The writer's calls only update shared counters under a mutex and wake the worker, which makes
 * its file calls with the mutex released.
 */
#include "FileSyncer.h"

#include "ReplacingFile.h"

// Small enough that the disk starts early, large enough that starting costs nothing.
static constexpr qint64 kWriteBackStep = 8 * 1024 * 1024;

FileSyncer::FileSyncer(ReplacingFile& file) : m_file(file), m_thread([this] { run(); }) {}

FileSyncer::~FileSyncer()
{
    {
        std::lock_guard lock(m_mutex);
        // Leaves m_complete alone, so run() skips finish() unless complete() came first.
        m_ended = true;
    }
    m_changed.notify_one();
}

void FileSyncer::wrote(qsizetype bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_written += bytes;
    }
    m_changed.notify_one();
}

void FileSyncer::complete()
{
    {
        std::lock_guard lock(m_mutex);
        m_complete = true;
        m_ended = true;
    }
    m_changed.notify_one();
}

void FileSyncer::run()
{
    qint64 started = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_ended || m_written - started >= kWriteBackStep; });
        if (m_ended)
            break;
        // Set before unlocking, so bytes reported during the call count towards the next step:
        // started at 9 MiB, it next starts at 17.
        started = m_written;
        lock.unlock();
        m_file.startWriteBack();
        lock.lock();
    }
    if (m_complete) {
        lock.unlock();
        m_file.finish();
    }
}
