#include "ReaderPool.h"

#include "FolderReader.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How far readers may run ahead of the assembler, in records and in their bytes.
constexpr std::size_t kMaxAhead = 4096;
constexpr std::size_t kMaxAheadBytes = 16u << 20;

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
    record->waiting = false;
    record->assembling = true;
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
    if (first->from + 1 == first->to) {
        first->reading = true;
        taken = first;
    } else {
        taken = m_pending.insert(first, {first->parent, first->from, first->from, true});
        ++first->from;
        ++first->parent->holds;
    }
    return true;
}

void ReaderPool::readTaken(std::unique_lock<std::mutex>& lock, PendingList::iterator taken,
                           FolderReader& reader)
{
    FolderRecord* parent = taken->parent;
    const std::uint32_t i = taken->from;
    const MountCrossings::Step* step =
        MountCrossings::below(parent->mount, parent->folders.name(i));
    const int fd = step && step->loop ? -1 : openForReading(lock, parent, i);
    lock.unlock();
    auto* record = new FolderRecord;
    record->mount = step;
    if (fd >= 0)
        readInto(*record, fd, reader);
    lock.lock();
    publish(record, fd, taken);
}

int ReaderPool::openForReading(std::unique_lock<std::mutex>& lock, FolderRecord* parent,
                               std::uint32_t i)
{
    const char* name = parent->folders.terminatedName(i);
    if (parent->fd >= 0) {
        // Not closed meanwhile: this sub-folder still counts as unopened.
        const int base = parent->fd;
        lock.unlock();
        const int fd = FolderReader::openSubfolder(base, name);
        lock.lock();
        return fd;
    }
    // Reopen the parent by the names from the nearest kept folder above it (or the start).
    std::vector<const char*> chain;
    FolderRecord* kept = parent;
    for (; kept && kept->fd < 0; kept = kept->parent)
        if (kept->parent)
            chain.push_back(kept->parent->folders.terminatedName(kept->index));
    int base = kept ? ::fcntl(kept->fd, F_DUPFD_CLOEXEC, 0) : -1;
    lock.unlock();
    if (!kept)
        base = ::open(m_settings.rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto step = chain.rbegin(); step != chain.rend() && base >= 0; ++step) {
        const int next = FolderReader::openSubfolder(base, *step);
        ::close(base);
        base = next;
    }
    const int fd = base >= 0 ? FolderReader::openSubfolder(base, name) : -1;
    lock.lock();
    if (base >= 0) {
        if (parent->fd < 0 && parent->unopened > 1 && m_kept < m_settings.keptDescriptors) {
            parent->fd = base;
            ++m_kept;
        } else {
            ::close(base);
        }
    }
    return fd;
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

void ReaderPool::publish(FolderRecord* record, int fd, PendingList::iterator taken)
{
    FolderRecord* parent = taken->parent;
    const std::uint32_t i = taken->from;
    record->parent = parent; // the hold the pending read had on the parent passes to the record
    record->index = i;
    record->top = parent == m_root ? i : parent->top;
    link(record);
    parent->children[i] = record;
    const bool wanted = record->top <= m_keepTop;
    if (wanted) {
        record->counted = true;
        ++m_ahead;
        m_aheadBytes += recordBytes(*record);
    }
    if (--parent->unopened == 0)
        closeKept(parent);

    const std::uint32_t count = record->folders.count();
    record->children.resize(count);
    record->unopened = count;
    if (fd >= 0 && count > 0 && wanted && m_kept < m_settings.keptDescriptors) {
        record->fd = fd;
        ++m_kept;
    } else if (fd >= 0) {
        ::close(fd);
    }
    if (count > 0 && wanted) {
        *taken = {record, 0, count, false};
        ++record->holds;
        if (m_idleReaders > 0)
            m_work.notify_all();
    } else {
        m_pending.erase(taken);
    }
    m_published.notify_one();
}

FolderRecord* ReaderPool::take(FolderRecord* parent, std::uint32_t i)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (FolderRecord* record = parent->children[i]) {
            parent->children[i] = nullptr;
            record->waiting = false;
            record->assembling = true;
            if (record->counted) {
                record->counted = false;
                --m_ahead;
                m_aheadBytes -= recordBytes(*record);
                if (m_idleReaders > 0)
                    m_work.notify_all();
            }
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
        // Woken by each record published; the timeout only serves to notice a cancel.
        m_published.wait_for(lock, std::chrono::milliseconds(10));
    }
}

void ReaderPool::filesUsed(FolderRecord* record)
{
    std::lock_guard lock(m_mutex);
    record->files.release();
}

void ReaderPool::done(FolderRecord* record)
{
    std::lock_guard lock(m_mutex);
    record->assembling = false;
    freeIfUnused(record);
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
        if (record->counted) {
            record->counted = false;
            --m_ahead;
            m_aheadBytes -= recordBytes(*record);
        }
        closeKept(record);
    }
    m_work.notify_all();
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
    while (record && !record->waiting && !record->assembling && record->holds == 0) {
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
