// The reader pool's life: its readers' threads and their loop, waking them, and what is owed
// once the lock is released (closing, waking, freeing records).
#include "ReaderPool.h"

#include "ReaderPoolLimits.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

using namespace readerpool;

namespace {

// How long finish() waits for readers to notice the stop before leaving them behind.
constexpr auto kReaderGrace = std::chrono::milliseconds(200);
// How often the assembler, while it waits, looks whether the readers wait on the disk, and how
// many reads from the disk meanwhile say that they do.
constexpr long kDiskReads = 16;
constexpr auto kLookEvery = std::chrono::milliseconds(20);

} // namespace

ReaderPool::ReaderPool(Settings settings)
    : m_settings(std::move(settings)), m_budget(std::max(2, m_settings.descriptors)),
      m_freeDescriptors(m_budget), m_keptMax(keptMaxFor(m_budget))
{
    m_own.reader.setShortReadEndsFolder(m_settings.shortReadEndsFolder);
    if (m_settings.progress)
        m_own.counts = &m_settings.progress->addReader();
}

ReaderPool::~ReaderPool()
{
    for (int fd : m_deferred.closes)
        ::close(fd);
    for (FolderRecord* record : m_deferred.deletes)
        delete record;
    while (FolderRecord* record = m_records) {
        m_records = record->next;
        if (record->fd >= 0)
            ::close(record->fd);
        delete record;
    }
}

bool ReaderPool::stopping() const
{
    return m_stop.load(std::memory_order_relaxed);
}
// Started on the assembler's thread, so readers carry its capabilities. The lock is held.
void ReaderPool::startReader()
{
    const std::size_t i = m_threads.size();
    m_ended.push_back(0);
    ++m_running;
    m_threads.emplace_back([self = shared_from_this(), i] {
        self->readerLoop();
        std::lock_guard ended(self->m_mutex);
        self->m_ended[i] = 1;
        --self->m_running;
        self->m_exited.notify_all();
    });
}

ReaderPool::Usage ReaderPool::usage()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return {std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec),
            usage.ru_inblock};
}

// While the assembler waits: when the busy readers used far less processor time than they had
// and the process read from the disk meanwhile (they wait on the disk, the cache being cold),
// more readers keep more requests in flight, up to maxThreads. (Processor time alone would
// take readers that other programs keep off the processors for readers that wait on the disk.)
// The lock is held.
void ReaderPool::addReadersWhenBlocked()
{
    const auto now = Clock::now();
    const auto wall = now - m_lastLook;
    if (wall < kLookEvery || int(m_threads.size()) >= m_settings.maxThreads)
        return;
    const Usage used = usage();
    const int busy = int(m_threads.size()) - m_idleReaders;
    const bool blocked = busy >= m_settings.threads / 2 &&
                         (used.cpu - m_lastUsage.cpu) * 2 < wall * busy &&
                         used.blocksRead - m_lastUsage.blocksRead >= kDiskReads;
    m_lastLook = now;
    m_lastUsage = used;
    if (!blocked)
        return;
    for (int i = 0; i < 4 && int(m_threads.size()) < m_settings.maxThreads; ++i)
        startReader();
}

void ReaderPool::readerLoop()
{
    Scratch scratch;
    scratch.reader.setShortReadEndsFolder(m_settings.shortReadEndsFolder);
    if (m_settings.progress)
        scratch.counts = &m_settings.progress->addReader();
    std::unique_lock lock(m_mutex);
    std::vector<Taken> work;
    while (!stopping()) {
        // Files of a big folder that its reader has handed round come first: they hold up a
        // folder that is being read, which comes before anything still to be taken.
        if (!m_statJobs.empty()) {
            StatBatch* job = m_statJobs.front();
            m_statJobs.pop_front();
            job->state = 1;
            unlockAndSettle(lock);
            job->run(&m_stop);
            job->state = 2;
            job->state.notify_all();
            lock.lock();
            continue;
        }
        bool starved = false;
        const int took = takeWork(work, nullptr);
        if (took > 0) {
            starved = readWork(lock, work, scratch, &m_stop);
            if (!starved)
                continue;
        }
        if (m_deferred.owes()) { // nobody may wait on what this reader still owes
            unlockAndSettle(lock);
            lock.lock();
            continue;
        }
        ++m_idleReaders;
        if (starved) { // out of descriptors: looks again soon, or when one is given back
            ++m_descriptorWaiters;
            m_work.wait_for(lock, std::chrono::milliseconds(10));
        } else {
            if (took < 0) // woken when a descriptor is given back
                ++m_descriptorWaiters;
            m_work.wait(lock);
        }
        --m_idleReaders;
        m_waking = std::max(0, m_waking - 1);
    }
}

void ReaderPool::finish()
{
    std::unique_lock lock(m_mutex);
    m_stop = true;
    freeDone();
    settleLocked();
    m_work.notify_all();
    const auto deadline = Clock::now() + kReaderGrace;
    while (m_running > 0 && m_exited.wait_until(lock, deadline) != std::cv_status::timeout) {
    }
    const std::vector<char> ended = m_ended;
    lock.unlock();
    for (std::size_t i = 0; i < m_threads.size(); ++i) {
        if (ended[i])
            m_threads[i].join();
        else
            m_threads[i].detach(); // inside a read that has not returned
    }
    m_threads.clear();
}
// Wakes about one idle reader for every two folders that became available, not all of them: a
// crowd woken for one folder would only fight over the lock.
void ReaderPool::wakeReaders(std::uint32_t folders)
{
    const int wake = std::min(int(folders / 2), m_idleReaders - m_waking);
    if (wake > 0) {
        m_waking += wake;
        m_deferred.wakes += wake;
    }
}
// What was done under the lock leaves system calls to make (closing descriptors, waking
// threads); they are made once the lock is released, so that nobody waits on them for it.
void ReaderPool::unlockAndSettle(std::unique_lock<SpinningMutex>& lock)
{
    Deferred owed;
    std::swap(owed, m_deferred);
    lock.unlock();
    settle(owed);
}

// The same before a wait, which must not leave a wake-up owed; the lock is held.
void ReaderPool::settleLocked()
{
    Deferred owed;
    std::swap(owed, m_deferred);
    settle(owed);
}

void ReaderPool::settle(Deferred& owed)
{
    for (FolderRecord* record : owed.deletes)
        delete record;
    for (int fd : owed.closes)
        ::close(fd);
    if (!owed.closes.empty()) {
        const int given = int(owed.closes.size());
        m_freeDescriptors.fetch_add(given, std::memory_order_relaxed);
        owed.wakes += wakeForDescriptors(given);
    }
    if (owed.wakeAll)
        m_work.notify_all();
    else
        for (int i = 0; i < owed.wakes; ++i)
            m_work.notify_one();
    if (owed.assembler)
        m_published.notify_one();
}

void ReaderPool::link(FolderRecord* record)
{
    record->next = m_records;
    if (m_records)
        m_records->previous = record;
    m_records = record;
}

void ReaderPool::freeIfUnused(FolderRecord* record)
{
    while (record && record->done && record->holds == 0) {
        FolderRecord* parent = record->parent;
        (record->previous ? record->previous->next : m_records) = record->next;
        if (record->next)
            record->next->previous = record->previous;
        closeKept(record);
        m_deferred.deletes.push_back(record); // freed once the lock is released
        if (parent)
            --parent->holds;
        record = parent;
    }
}
