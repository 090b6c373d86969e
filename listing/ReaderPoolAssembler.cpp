// The assembler's side of the reader pool: taking the records in order, waiting for them, and
// giving them back.
#include "ReaderPool.h"

#include "ReaderPoolLimits.h"

#include <algorithm>

using namespace readerpool;

namespace {

// A folder the assembler waits for this long is named in the progress.
constexpr auto kSlowFolder = std::chrono::seconds(1);
// How long the assembler looks for a record before it takes the lock and sleeps: about 20 us.
constexpr int kAssemblerSpins = 500;

} // namespace

FolderRecord* ReaderPool::take(FolderRecord* parent, std::uint32_t i)
{
    // Most often the record is there already: taken without the lock the readers share. Else
    // most often a reader is reading it now (the next folder down a chain of single sub-folders,
    // say): waiting a little for it here costs less than sleeping and being woken.
    std::atomic_ref slot(parent->children[i]);
    for (int spin = 0;; ++spin) {
        if (FolderRecord* record = slot.load(std::memory_order_acquire)) {
            slot.store(nullptr, std::memory_order_relaxed);
            if (untrack(record)) {
                std::unique_lock lock(m_mutex);
                wakeReaders(std::uint32_t(m_idleReaders));
                unlockAndSettle(lock);
            }
            return record;
        }
        if (m_settings.threads == 0 || spin == kAssemblerSpins)
            break;
        SpinningMutex::pause();
    }
    std::unique_lock lock(m_mutex);
    freeDone();
    const auto since = Clock::now();
    bool named = false;
    bool woken = false; // a reader was woken for it since the last wait
    for (;;) {
        FolderRecord* record = slot.load(std::memory_order_acquire);
        const bool cancelled = m_settings.cancel && m_settings.cancel->load();
        if (record || cancelled) {
            if (record) {
                slot.store(nullptr, std::memory_order_relaxed);
                if (untrack(record))
                    wakeReaders(std::uint32_t(m_idleReaders));
            }
            unlockAndSettle(lock);
            if (named)
                m_settings.progress->setSlowFolder({});
            return record;
        }
        const Pending wanted{parent, i, 0};
        if (m_settings.threads == 0 && takeWork(m_ownWork, &wanted) > 0) {
            const bool starved = readWork(lock, m_ownWork, m_own, m_settings.cancel);
            if (starved)
                m_published.wait_for(lock, std::chrono::milliseconds(10));
            continue;
        }
        // A reader takes it, past the bound on reading ahead if need be. Woken when the
        // record is published; the timeout serves to notice a cancel.
        m_waitParent = parent;
        m_waitIndex = i;
        // Again every round: a wake-up may have gone to a reader that had stopped waiting
        // meanwhile. Made without the lock, and the record looked for again after it.
        if (!woken && m_idleReaders > 0) {
            m_waking += m_idleReaders > m_waking;
            ++m_deferred.wakes;
        }
        if (m_deferred.owes()) {
            unlockAndSettle(lock);
            lock.lock();
            woken = true;
            continue;
        }
        woken = false;
        m_published.wait_for(lock, std::chrono::milliseconds(10));
        if (m_settings.threads > 0)
            addReadersWhenBlocked();
        m_waitParent = nullptr;
        if (!named && m_settings.progress && Clock::now() - since >= kSlowFolder) {
            named = true;
            lock.unlock();
            m_settings.progress->setSlowFolder(pathOf(parent, i));
            lock.lock();
        }
    }
}

// The path of sub-folder `i` of `parent`, for the screen; the records above it are held.
QByteArray ReaderPool::pathOf(const FolderRecord* parent, std::uint32_t i) const
{
    std::vector<QByteArrayView> names{parent->folders.name(i)};
    for (const FolderRecord* at = parent; at->parent; at = at->parent)
        names.push_back(at->parent->folders.name(at->index));
    QByteArray path = m_settings.rootPath;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.endsWith('/'))
            path += '/';
        path += *name;
    }
    return path;
}

// No longer counted as read ahead. True when the records read ahead just fell to half the bound:
// readers that stopped at the bound are woken then, all at once, rather than one per record
// taken, which would keep them waking and sleeping.
bool ReaderPool::untrack(FolderRecord* record)
{
    if (!record->counted)
        return false;
    record->counted = false;
    const std::size_t bytes = recordBytes(*record);
    const std::size_t before = m_ahead.fetch_sub(1, std::memory_order_relaxed);
    const std::size_t bytesBefore = m_aheadBytes.fetch_sub(bytes, std::memory_order_relaxed);
    return before == kMaxAhead / 2 + 1 ||
           (bytesBefore >= kMaxAheadBytes / 2 && bytesBefore - bytes < kMaxAheadBytes / 2);
}

// No lock: once taken, only the assembler reads a record's names.
void ReaderPool::filesUsed(FolderRecord* record)
{
    record->files.release();
}

// Records are freed in batches, to take the lock less often.
void ReaderPool::done(FolderRecord* record)
{
    m_done.push_back(record);
    if (m_done.size() >= 256) {
        std::unique_lock lock(m_mutex);
        freeDone();
        unlockAndSettle(lock);
    }
}

void ReaderPool::freeDone()
{
    for (FolderRecord* record : m_done) {
        record->done = true;
        freeIfUnused(record);
    }
    m_done.clear();
}

void ReaderPool::keepOnly(std::uint32_t top)
{
    std::unique_lock lock(m_mutex);
    m_keepTop = top;
    std::erase_if(m_pending, [&](const Pending& run) {
        const bool unneeded = run.take == 0 && (run.parent == m_root || run.parent->top > top);
        if (unneeded)
            --run.parent->holds;
        return unneeded;
    });
    for (FolderRecord* record = m_records; record; record = record->next) {
        if (record == m_root || record->top <= top)
            continue;
        untrack(record);
        if (record->users == 0)
            closeKept(record);
    }
    m_deferred.wakeAll = true;
    unlockAndSettle(lock);
}
