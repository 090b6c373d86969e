// Taking the runs of folders still to read, reading them and publishing what was read.
#include "ReaderPool.h"

#include "ReaderPoolLimits.h"
#include "StatBatch.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace readerpool;

namespace {

// Sub-folders one reader takes at once, at most.
constexpr std::uint32_t kBatch = 8;

} // namespace

// Opens something with `open`. Where the open-file limit is reached (the rest of the program
// holds more of it than was left, or the system's limit is), gives back a kept descriptor and
// tries again; -1 with `starved` set when the walk holds none it could give.
template <class Open> int ReaderPool::openCounted(Open&& open, bool& starved)
{
    for (;;) {
        const int fd = open();
        if (fd >= 0 && m_starved.load(std::memory_order_relaxed)) {
            std::lock_guard lock(m_mutex);
            m_starved = false;
        }
        if (fd >= 0 || (errno != EMFILE && errno != ENFILE))
            return fd;
        std::unique_lock lock(m_mutex);
        const bool evicted = evictKept();
        unlockAndSettle(lock); // closes the evicted descriptor before the next try
        if (!evicted) {
            starved = true;
            return -1;
        }
    }
}
FolderRecord* ReaderPool::root()
{
    auto* record = new FolderRecord;
    record->mount = m_settings.mounts ? m_settings.mounts->start() : nullptr;
    takeDescriptors(1); // the budget has at least two, and nothing else runs yet
    int fd = -1;
    for (const auto since = Clock::now();;) {
        bool starved = false;
        fd = openCounted(
            [&] {
                return ::open(m_settings.rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            },
            starved);
        const bool cancelled = m_settings.cancel && m_settings.cancel->load();
        if (!starved || cancelled || Clock::now() - since >= kDescriptorPatience) {
            m_lost += starved ? 1 : 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // for the rest of the program
    }
    if (fd >= 0) {
        if (record->mount)
            entersMount(*record, fd); // only learns which folder it is
        readInto(*record, fd, m_own, m_settings.cancel);
    }

    std::lock_guard lock(m_mutex);
    m_root = record;
    link(record);
    const std::uint32_t count = record->folders.count();
    record->children.resize(count);
    record->unopened = count;
    if (fd >= 0 && count > 0 && keepDescriptor())
        record->fd = fd;
    else if (fd >= 0)
        ::close(fd);
    giveDescriptors(1);
    if (count > 0) {
        m_pending.push_back({record, 0, count});
        ++record->holds;
    }
    for (int i = 0; i < m_settings.threads; ++i)
        startReader();
    m_lastLook = Clock::now();
    m_lastUsage = usage();
    return record;
}
// Takes the first pending folders nobody has taken (`wanted`, or any when null) and the
// descriptors to read them: 1 when it did, 0 when there is nothing to take, -1 when there are no
// descriptors for it. The lock is held.
int ReaderPool::takeWork(std::vector<Taken>& work, const Pending* wanted)
{
    work.clear();
    std::size_t at = m_pending.size();
    while (at > 0 && m_pending[at - 1].take != 0)
        --at;
    if (at == 0)
        return 0;
    Pending* first = &m_pending[at - 1];
    const bool forAssembler = m_waitParent == first->parent && m_waitIndex == first->from;
    if (wanted ? (first->parent != wanted->parent || first->from != wanted->from)
               : (!forAssembler && (m_ahead >= kMaxAhead || m_aheadBytes >= kMaxAheadBytes)))
        return 0;
    // One descriptor for each sub-folder in turn, and one for the parent when it must be
    // opened again.
    FolderRecord* parent = first->parent;
    Taken taken;
    taken.held = parent->fd >= 0 ? 1 : 2;
    if (!takeDescriptors(taken.held))
        return -1;
    // A few sub-folders at once where there are many, so the lock is taken less often; one
    // when the assembler waits for it. (More at once keeps the sub-folders of the first ones
    // from the other readers for longer: slower, measured.)
    const std::uint32_t left = first->to - first->from;
    const std::uint32_t count =
        wanted || forAssembler ? 1 : std::clamp<std::uint32_t>(left / 4, 1, kBatch);
    const std::uint32_t take = ++m_takes == 0 ? ++m_takes : m_takes; // 0 is nobody's
    if (count == left) {
        first->take = take;
        taken.run = *first;
    } else {
        taken.run = {parent, first->from, first->from + count, take};
        first->from += count;
        ++parent->holds;
        m_pending.insert(m_pending.begin() + std::ptrdiff_t(at), taken.run);
    }
    prepareBase(taken);
    work.push_back(std::move(taken));
    return 1;
}

bool ReaderPool::assemblerWaitsFor(const Pending& read) const
{
    return m_waitParent == read.parent && m_waitIndex >= read.from && m_waitIndex < read.to;
}

// The folder to open a taken run's sub-folders from: its parent's kept descriptor, or where the
// parent must be opened again from: the nearest kept folder above it (a copy of its descriptor,
// as a kept one may be closed once the lock is released) or the start folder, and the names
// down from there. The lock is held.
void ReaderPool::prepareBase(Taken& taken)
{
    FolderRecord* at = taken.run.parent;
    if (at->fd >= 0) {
        ++at->users; // not closed while this reader opens from it
        taken.base = at->fd;
        return;
    }
    taken.ownBase = true;
    for (; at && at->fd < 0; at = at->parent)
        if (at->parent)
            taken.chain.push_back(at->parent->folders.terminatedName(at->index));
    taken.base = at ? ::fcntl(at->fd, F_DUPFD_CLOEXEC, 0) : -1;
    for (; taken.base < 0 && at; at = at->parent) // no descriptor for the copy: from the start
        if (at->parent)
            taken.chain.push_back(at->parent->folders.terminatedName(at->index));
}

// Opens a parent whose descriptor was not kept, level by level from where prepareBase found:
// never a long path. -1 when it cannot be opened (`starved` when for want of a descriptor).
int ReaderPool::openBase(Taken& taken, bool& starved)
{
    int base = taken.base;
    if (base < 0)
        base = openCounted(
            [&] {
                return ::open(m_settings.rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            },
            starved);
    for (auto level = taken.chain.rbegin(); level != taken.chain.rend() && base >= 0; ++level) {
        const int next =
            openCounted([&] { return FolderReader::openSubfolder(base, *level); }, starved);
        ::close(base);
        base = next;
    }
    return base;
}

FolderRecord* ReaderPool::newRecord(FolderRecord* parent, std::uint32_t i) const
{
    auto* record = new FolderRecord;
    record->mount = MountCrossings::below(parent->mount, parent->folders.name(i));
    record->parent = parent;
    return record;
}

bool ReaderPool::readWork(std::unique_lock<SpinningMutex>& lock, std::vector<Taken>& work,
                          Scratch& scratch, const std::atomic_bool* cancel)
{
    unlockAndSettle(lock);
    bool starved = false;
    for (Taken& taken : work) {
        FolderRecord* parent = taken.run.parent;
        const std::uint32_t from = taken.run.from;
        const std::uint32_t to = taken.run.to;
        taken.end = from;
        if (starved)
            continue; // put back whole
        const int base = taken.ownBase ? openBase(taken, starved) : taken.base;
        taken.base = base;
        taken.records.reserve(to - from);
        for (std::uint32_t i = from; i < to && !starved; ++i) {
            int fd = -1;
            if (base >= 0 && !stopping())
                fd = openCounted(
                    [&] {
                        return FolderReader::openSubfolder(base, parent->folders.terminatedName(i));
                    },
                    starved);
            if (starved)
                break;
            FolderRecord* record = newRecord(parent, i);
            if (fd >= 0 && record->mount && !entersMount(*record, fd)) {
                ::close(fd);
                fd = -1;
            }
            if (fd >= 0)
                readInto(*record, fd, scratch, cancel);
            record->children.resize(record->folders.count());
            if (fd >= 0 && record->folders.count() > 0 && keepDescriptor())
                record->fd = fd;
            else if (fd >= 0)
                ::close(fd);
            taken.records.push_back(record);
            taken.end = i + 1;
            countRead(scratch, 1, 0);
        }
    }

    lock.lock();
    const bool givenUp = starved && giveUpOnDescriptors();
    for (Taken& taken : work)
        finishTaken(taken, starved, givenUp);
    work.clear();
    return starved;
}

// Hands a read run to the assembler, and what of it was not read back to the pending list (or,
// when no descriptor is to be had at all, lists those folders without their contents). The
// lock is held.
void ReaderPool::finishTaken(Taken& taken, bool starved, bool givenUp)
{
    FolderRecord* parent = taken.run.parent;
    const std::uint32_t from = taken.run.from;
    const std::uint32_t to = taken.run.to;
    int held = taken.held;
    if (!taken.ownBase)
        --parent->users;
    if (taken.ownBase && taken.base >= 0) {
        // Kept for the parent's other sub-folders, when there is room.
        if (parent->fd < 0 && parent->unopened > taken.end - from && keepDescriptor()) {
            parent->fd = taken.base;
        } else {
            m_deferred.closes.push_back(taken.base); // its descriptor comes back once closed
            --held;
        }
    }
    giveDescriptors(held);
    std::vector<Pending>& after = m_after; // what comes after the read folders' own sub-folders
    after.clear();
    if (starved && !givenUp) {
        // The rest waits, and this reader holds nothing meanwhile.
        if (taken.end == from) {
            m_pending[positionOf(taken.run.take)].take = 0;
            return;
        }
        if (taken.end < to) {
            after.push_back({parent, taken.end, to});
            ++parent->holds;
            taken.run.to = taken.end;
        }
    } else if (starved) {
        for (std::uint32_t i = taken.end; i < to; ++i)
            taken.records.push_back(newRecord(parent, i)); // listed without what they hold
        m_lost.fetch_add(to - taken.end, std::memory_order_relaxed);
    }
    publish(taken.records, taken.run, after);
}

// Where a taken run is: near the end, since runs are taken from there.
std::size_t ReaderPool::positionOf(std::uint32_t take) const
{
    std::size_t at = m_pending.size();
    while (m_pending[--at].take != take) {
    }
    return at;
}

// Hands the records of a read run to the assembler; their sub-folders take the run's place
// among the runs to read, in depth-first order, followed by `after`.
void ReaderPool::publish(const std::vector<FolderRecord*>& records, const Pending& read,
                         std::vector<Pending>& after)
{
    FolderRecord* parent = read.parent;
    // The one hold of the pending read on the parent becomes one per record.
    parent->holds += std::uint32_t(records.size()) - 1;
    parent->unopened -= std::uint32_t(records.size());
    if (parent->unopened == 0)
        closeKept(parent);
    const bool waited = assemblerWaitsFor(read);
    std::uint32_t available = 0;
    std::size_t ahead = 0;
    std::size_t aheadBytes = 0;
    for (std::size_t k = records.size(); k-- > 0;) { // last first: the array runs backwards
        FolderRecord* record = records[k];
        const std::uint32_t i = read.from + std::uint32_t(k);
        record->index = i;
        record->top = parent == m_root ? i : parent->top;
        link(record);
        const bool wanted = record->top <= m_keepTop;
        if (wanted) {
            record->counted = true;
            ++ahead;
            aheadBytes += recordBytes(*record);
        } else {
            closeKept(record);
        }
        const std::uint32_t count = record->folders.count();
        record->unopened = count;
        if (count > 0 && wanted) {
            after.push_back({record, 0, count});
            ++record->holds;
            available += count;
        }
    }
    // Counted before the assembler may take any of them.
    m_ahead.fetch_add(ahead, std::memory_order_relaxed);
    m_aheadBytes.fetch_add(aheadBytes, std::memory_order_relaxed);
    // Last: from here on the assembler may take them without the lock.
    for (std::size_t k = 0; k < records.size(); ++k)
        std::atomic_ref(parent->children[read.from + k])
            .store(records[k], std::memory_order_release);
    // `after` now holds, from its back, the records' sub-folders in depth-first order and then
    // what follows them: in the array's own order.
    const std::size_t at = positionOf(read.take);
    if (after.empty()) {
        m_pending.erase(m_pending.begin() + std::ptrdiff_t(at));
    } else {
        m_pending[at] = after.front();
        m_pending.insert(m_pending.begin() + std::ptrdiff_t(at) + 1, after.begin() + 1,
                         after.end());
    }
    wakeReaders(available);
    m_deferred.assembler = m_deferred.assembler || waited;
}
