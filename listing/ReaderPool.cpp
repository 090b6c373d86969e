#include "ReaderPool.h"

#include "FolderReader.h"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How far readers may run ahead of the assembler, in records and in their bytes.
constexpr std::size_t kMaxAhead = 4096;
constexpr std::size_t kMaxAheadBytes = 16u << 20;
// Sub-folders one reader takes at once, at most.
constexpr std::uint32_t kBatch = 8;

std::size_t recordBytes(const FolderRecord& record)
{
    return record.folders.bytes() + record.files.bytes() + sizeof(FolderRecord);
}

} // namespace

ReaderPool::ReaderPool(Settings settings) : m_settings(std::move(settings))
{
    m_ownReader.setShortReadEndsFolder(m_settings.shortReadEndsFolder);
}

ReaderPool::~ReaderPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        freeDone();
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    while (FolderRecord* record = m_records) {
        m_records = record->next;
        if (record->fd >= 0)
            ::close(record->fd);
        delete record;
    }
}

bool ReaderPool::stopping() const
{
    return m_stop || (m_settings.cancel && m_settings.cancel->load(std::memory_order_relaxed));
}

FolderRecord* ReaderPool::root()
{
    auto* record = new FolderRecord;
    record->mount = m_settings.mounts ? m_settings.mounts->start() : nullptr;
    const int fd = ::open(m_settings.rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        readInto(*record, fd, m_ownReader);

    std::lock_guard lock(m_mutex);
    m_root = record;
    link(record);
    const std::uint32_t count = record->folders.count();
    record->children.resize(count);
    record->unopened = count;
    if (fd >= 0 && count > 0) {
        record->fd = fd;
        ++m_kept;
    } else if (fd >= 0) {
        ::close(fd);
    }
    if (count > 0) {
        m_pending.push_back({record, 0, count, false});
        ++record->holds;
    }
    // Started here, so they carry the calling thread's capabilities.
    for (int i = 0; i < m_settings.threads; ++i)
        m_threads.emplace_back([this] { readerLoop(); });
    return record;
}

void ReaderPool::readerLoop()
{
    FolderReader reader;
    reader.setShortReadEndsFolder(m_settings.shortReadEndsFolder);
    std::unique_lock lock(m_mutex);
    while (!stopping()) {
        PendingList::iterator taken;
        if (!takeFirst(taken, nullptr)) {
            ++m_idleReaders;
            m_work.wait(lock);
            --m_idleReaders;
            m_waking = std::max(0, m_waking - 1);
            continue;
        }
        readTaken(lock, taken, reader);
    }
}

bool ReaderPool::takeFirst(PendingList::iterator& taken, const Pending* wanted)
{
    auto first = m_pending.begin();
    while (first != m_pending.end() && first->reading)
        ++first;
    if (first == m_pending.end())
        return false;
    if (wanted ? (first->parent != wanted->parent || first->from != wanted->from)
               : (m_ahead >= kMaxAhead || m_aheadBytes >= kMaxAheadBytes))
        return false;
    // A few sub-folders at once where there are many, so the lock is taken less often; one
    // when the assembler waits for it.
    const std::uint32_t left = first->to - first->from;
    const std::uint32_t count = wanted ? 1 : std::clamp<std::uint32_t>(left / 4, 1, kBatch);
    if (count == left) {
        first->reading = true;
        taken = first;
    } else {
        taken = m_pending.insert(first, {first->parent, first->from, first->from + count, true});
        first->from += count;
        ++first->parent->holds;
    }
    return true;
}

bool ReaderPool::assemblerWaitsFor(const Pending& read) const
{
    return m_waitParent == read.parent && m_waitIndex >= read.from && m_waitIndex < read.to;
}

void ReaderPool::readTaken(std::unique_lock<SpinningMutex>& lock, PendingList::iterator taken,
                           FolderReader& reader)
{
    FolderRecord* parent = taken->parent;
    const std::uint32_t from = taken->from;
    const std::uint32_t to = taken->to;
    // The parent's descriptor is not closed meanwhile: these sub-folders count as unopened.
    int base = parent->fd;
    bool ownBase = false;
    std::vector<const char*> chain;
    FolderRecord* kept = parent;
    if (base < 0) {
        // Reopen the parent by the names from the nearest kept folder above it (or the start).
        for (; kept && kept->fd < 0; kept = kept->parent)
            if (kept->parent)
                chain.push_back(kept->parent->folders.terminatedName(kept->index));
        base = kept ? ::fcntl(kept->fd, F_DUPFD_CLOEXEC, 0) : -1;
        ownBase = true;
    }
    lock.unlock();

    if (ownBase) {
        if (!kept)
            base = ::open(m_settings.rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (auto level = chain.rbegin(); level != chain.rend() && base >= 0; ++level) {
            const int next = FolderReader::openSubfolder(base, *level);
            ::close(base);
            base = next;
        }
    }
    std::vector<FolderRecord*> records;
    std::vector<int> fds;
    for (std::uint32_t i = from; i < to; ++i) {
        auto* record = new FolderRecord;
        record->mount = MountCrossings::below(parent->mount, parent->folders.name(i));
        const bool enter = base >= 0 && !(record->mount && record->mount->loop);
        const int fd =
            enter ? FolderReader::openSubfolder(base, parent->folders.terminatedName(i)) : -1;
        if (fd >= 0)
            readInto(*record, fd, reader);
        record->children.resize(record->folders.count());
        records.push_back(record);
        fds.push_back(fd);
    }

    lock.lock();
    if (ownBase && base >= 0) {
        // Kept for the parent's other sub-folders, when there is room.
        if (parent->fd < 0 && parent->unopened > to - from && m_kept < m_settings.keptDescriptors) {
            parent->fd = base;
            ++m_kept;
        } else {
            ::close(base);
        }
    }
    publish(records, fds, taken);
}

void ReaderPool::readInto(FolderRecord& record, int fd, FolderReader& reader)
{
    reader.forEach(
        fd,
        [&](const char* name, std::size_t length, unsigned char type) {
            struct stat status {};
            bool haveStatus = false;
            if (type == DT_UNKNOWN) {
                haveStatus = ::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
                type = haveStatus && S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
            }
            if (type == DT_DIR) {
                record.folders.add(name, length);
                return;
            }
            if (!haveStatus)
                haveStatus = ::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
            record.fileBytes += haveStatus ? std::uint64_t(status.st_size) : 0;
            record.files.add(name, length);
        },
        m_settings.cancel);
}

void ReaderPool::publish(std::vector<FolderRecord*>& records, std::vector<int>& fds,
                         PendingList::iterator taken)
{
    FolderRecord* parent = taken->parent;
    // The one hold of the pending read on the parent becomes one per record.
    parent->holds += std::uint32_t(records.size()) - 1;
    parent->unopened -= std::uint32_t(records.size());
    if (parent->unopened == 0)
        closeKept(parent);
    const bool waited = assemblerWaitsFor(*taken);
    std::uint32_t available = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        FolderRecord* record = records[k];
        const std::uint32_t i = taken->from + std::uint32_t(k);
        record->parent = parent;
        record->index = i;
        record->top = parent == m_root ? i : parent->top;
        link(record);
        const bool wanted = record->top <= m_keepTop;
        if (wanted) {
            record->counted = true;
            m_ahead.fetch_add(1, std::memory_order_relaxed);
            m_aheadBytes.fetch_add(recordBytes(*record), std::memory_order_relaxed);
        }
        const std::uint32_t count = record->folders.count();
        record->unopened = count;
        if (fds[k] >= 0 && count > 0 && wanted && m_kept < m_settings.keptDescriptors) {
            record->fd = fds[k];
            ++m_kept;
        } else if (fds[k] >= 0) {
            ::close(fds[k]);
        }
        if (count > 0 && wanted) {
            m_pending.insert(taken, {record, 0, count, false});
            ++record->holds;
            available += count;
        }
        // Last: from here on the assembler may take it without the lock.
        std::atomic_ref(parent->children[i]).store(record, std::memory_order_release);
    }
    m_pending.erase(taken);
    wakeReaders(available);
    if (waited)
        m_published.notify_one();
}

FolderRecord* ReaderPool::take(FolderRecord* parent, std::uint32_t i)
{
    // Most often the record is there already: taken without the lock the readers share.
    std::atomic_ref slot(parent->children[i]);
    if (FolderRecord* record = slot.load(std::memory_order_acquire)) {
        slot.store(nullptr, std::memory_order_relaxed);
        if (untrack(record)) {
            std::lock_guard lock(m_mutex);
            wakeReaders(std::uint32_t(m_idleReaders));
        }
        return record;
    }
    std::unique_lock lock(m_mutex);
    freeDone();
    for (;;) {
        if (FolderRecord* record = slot.load(std::memory_order_acquire)) {
            slot.store(nullptr, std::memory_order_relaxed);
            if (untrack(record))
                wakeReaders(std::uint32_t(m_idleReaders));
            return record;
        }
        if (stopping())
            return nullptr;
        const Pending wanted{parent, i, 0, false};
        PendingList::iterator taken;
        if (takeFirst(taken, &wanted)) {
            readTaken(lock, taken, m_ownReader);
            continue;
        }
        // Woken when the record is published; the timeout only serves to notice a cancel.
        m_waitParent = parent;
        m_waitIndex = i;
        m_published.wait_for(lock, std::chrono::milliseconds(10));
        m_waitParent = nullptr;
    }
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
        std::lock_guard lock(m_mutex);
        freeDone();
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
    std::lock_guard lock(m_mutex);
    m_keepTop = top;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        FolderRecord* parent = it->parent;
        if (!it->reading && (parent == m_root || parent->top > top)) {
            it = m_pending.erase(it);
            --parent->holds;
        } else {
            ++it;
        }
    }
    for (FolderRecord* record = m_records; record; record = record->next) {
        if (record == m_root || record->top <= top)
            continue;
        untrack(record);
        closeKept(record);
    }
    m_work.notify_all();
}

// Wakes one idle reader per folder that became available, not all of them: a crowd woken for
// one folder would only fight over the lock.
void ReaderPool::wakeReaders(std::uint32_t folders)
{
    for (std::uint32_t i = 0; i < (folders + 1) / 2 && int(i) < m_idleReaders - m_waking; ++i) {
        ++m_waking;
        m_work.notify_one();
    }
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
        delete record;
        if (parent)
            --parent->holds;
        record = parent;
    }
}

void ReaderPool::closeKept(FolderRecord* record)
{
    if (record->fd >= 0) {
        ::close(record->fd);
        record->fd = -1;
        --m_kept;
    }
}
