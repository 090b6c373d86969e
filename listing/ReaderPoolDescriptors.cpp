// The reader pool's descriptor budget: every descriptor the walk holds, kept or in use.
#include "ReaderPool.h"

#include "ReaderPoolLimits.h"

using namespace readerpool;

void ReaderPool::closeKept(FolderRecord* record)
{
    if (record->fd >= 0) {
        m_deferred.closes.push_back(record->fd); // its descriptor comes back once closed
        record->fd = -1;
        m_kept.fetch_sub(1, std::memory_order_relaxed);
    }
}
bool ReaderPool::takeDescriptors(int count)
{
    int free = m_freeDescriptors.load(std::memory_order_relaxed);
    while (free >= count && !m_freeDescriptors.compare_exchange_weak(free, free - count)) {
    }
    return free >= count;
}

void ReaderPool::giveDescriptors(int count)
{
    m_freeDescriptors.fetch_add(count, std::memory_order_relaxed);
    m_deferred.wakes += wakeForDescriptors(count);
}

// Readers that found no descriptor wait among the idle ones: one is woken for each descriptor
// given back, not all of them, who would only find that the others took it.
int ReaderPool::wakeForDescriptors(int given)
{
    int waiting = m_descriptorWaiters.load(std::memory_order_relaxed);
    int woken = 0;
    do {
        woken = std::min(waiting, given);
    } while (woken > 0 && !m_descriptorWaiters.compare_exchange_weak(waiting, waiting - woken));
    return woken;
}

// Takes one more descriptor from the budget for a folder to keep, within the share for kept
// ones; the descriptor the folder was opened with is given back by its reader.
bool ReaderPool::keepDescriptor()
{
    int kept = m_kept.load(std::memory_order_relaxed);
    do {
        if (kept >= m_keptMax.load(std::memory_order_relaxed))
            return false;
    } while (!m_kept.compare_exchange_weak(kept, kept + 1));
    if (takeDescriptors(1))
        return true;
    m_kept.fetch_sub(1, std::memory_order_relaxed);
    return false;
}
// The walk holds one descriptor fewer from now on; kept ones still leave two to the readers.
void ReaderPool::shrinkBudget()
{
    if (m_budget <= 2 || (m_budget - m_kept <= 2 && !closeUnusedKept()))
        return;
    --m_budget;
    m_freeDescriptors.fetch_sub(1, std::memory_order_relaxed);
    m_keptMax = keptMaxFor(m_budget);
}

bool ReaderPool::closeUnusedKept()
{
    for (FolderRecord* record = m_records; record; record = record->next) {
        if (record->fd >= 0 && record->users == 0) {
            closeKept(record); // its sub-folders are reached from further up then
            return true;
        }
    }
    return false;
}

bool ReaderPool::evictKept()
{
    if (!closeUnusedKept())
        return false;
    shrinkBudget();
    return true;
}

// A reader found no descriptor: it waits and tries again, unless no open in the whole walk has
// succeeded for a while, when the folders are listed without what they hold, and counted.
bool ReaderPool::giveUpOnDescriptors()
{
    shrinkBudget();
    const auto now = Clock::now();
    if (!m_starved) {
        m_starved = true;
        m_starvedSince = now;
    }
    return now - m_starvedSince >= kDescriptorPatience;
}
