#include "ReaderPool.h"

#include "StatBatch.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// How far readers may run ahead of the assembler, in records and in their bytes.
constexpr std::size_t kMaxAhead = 4096;
constexpr std::size_t kMaxAheadBytes = 16u << 20;
// Sub-folders one reader takes at once, at most.
constexpr std::uint32_t kBatch = 8;
// How long finish() waits for readers to notice the stop before leaving them behind.
constexpr auto kReaderGrace = std::chrono::milliseconds(200);
// How long a reader waits for a descriptor that nothing in the walk can give back (the rest of
// the program holds them) before it gives the folder up.
constexpr auto kDescriptorPatience = std::chrono::seconds(1);
// A folder the assembler waits for this long is named in the progress.
constexpr auto kSlowFolder = std::chrono::seconds(1);
// How long the assembler looks for a record before it takes the lock and sleeps: about 20 us.
constexpr int kAssemblerSpins = 500;
// How often the assembler, while it waits, looks whether the readers wait on the disk, and how
// many reads from the disk meanwhile say that they do.
constexpr long kDiskReads = 16;
constexpr auto kLookEvery = std::chrono::milliseconds(20);
// A reader adds to the progress counters every this many folders, and before it waits.
constexpr std::int64_t kProgressFolders = 32;
// Files read are counted in the progress at least this often while a big folder is read.
constexpr std::uint32_t kProgressStep = 4096;

std::size_t recordBytes(const FolderRecord& record)
{
    return record.folders.bytes() + record.files.bytes() + sizeof(FolderRecord);
}

// Kept descriptors leave at least two to the readers, so one can always reopen a folder from
// the start folder and open a sub-folder of it.
int keptMaxFor(int descriptors)
{
    return std::clamp(descriptors / 2, 0, std::min(1024, descriptors - 2));
}

} // namespace

ReaderPool::ReaderPool(Settings settings)
    : m_settings(std::move(settings)), m_budget(std::max(2, m_settings.descriptors)),
      m_freeDescriptors(m_budget), m_keptMax(keptMaxFor(m_budget))
{
    m_own.reader.setShortReadEndsFolder(m_settings.shortReadEndsFolder);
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
        countProgress(m_own);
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
            if (scratch.foldersRead >= kProgressFolders)
                countProgress(scratch);
            if (!starved)
                continue;
        }
        countProgress(scratch);  // before it waits: the counts are whole while nothing is read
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
    countProgress(scratch);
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
            ++scratch.foldersRead;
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

// What a reader has read since it last told, added to the progress counters, which all the
// readers share: told every few folders rather than for each.
void ReaderPool::countProgress(Scratch& scratch)
{
    if (m_settings.progress && (scratch.foldersRead > 0 || scratch.filesRead > 0)) {
        m_settings.progress->foldersRead.fetch_add(scratch.foldersRead, std::memory_order_relaxed);
        m_settings.progress->filesRead.fetch_add(scratch.filesRead, std::memory_order_relaxed);
    }
    scratch.foldersRead = 0;
    scratch.filesRead = 0;
}

// Learns which folder `record` is; false when it is a mount point that shows one of the folders
// above it again (a bind mount of a folder inside itself): listed, but not entered.
bool ReaderPool::entersMount(FolderRecord& record, int fd) const
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return true;
    record.device = status.st_dev;
    record.inode = status.st_ino;
    if (!record.mount->mountPoint)
        return true;
    for (const FolderRecord* above = record.parent; above; above = above->parent)
        if (above->device == record.device && above->inode == record.inode)
            return false;
    return true;
}

// Reads a folder's entries. Its files are stat'ed in batches, in inode order within each; in a
// folder with more files than one batch holds, the batches are handed to the other readers while
// this one reads on, and stat'ed by this one too once the folder is read.
void ReaderPool::readInto(FolderRecord& record, int fd, Scratch& scratch,
                          const std::atomic_bool* cancel)
{
    std::vector<std::unique_ptr<StatBatch>> handedOut;
    std::unique_ptr<StatBatch>& batch = scratch.batch;
    if (!batch)
        batch = std::make_unique<StatBatch>();
    batch->reset(fd);
    std::uint32_t uncounted = 0;
    scratch.reader.forEach(
        fd,
        [&](const char* name, std::size_t length, unsigned char type, std::uint64_t inode) {
            struct stat status {};
            bool statted = false;
            if (FolderReader::isFolder(fd, name, type, status, statted)) {
                record.folders.add(name, length);
                return;
            }
            record.files.add(name, length);
            if (statted)
                record.fileBytes += std::uint64_t(status.st_size);
            else
                batch->add(name, length, inode);
            if (batch->full()) {
                if (m_settings.threads > 0) {
                    handOut(batch.get());
                    handedOut.push_back(std::move(batch));
                } else {
                    batch->run(cancel);
                    record.fileBytes += batch->bytes();
                }
                batch = std::make_unique<StatBatch>(fd);
            }
            if (++uncounted == kProgressStep && m_settings.progress) {
                m_settings.progress->filesRead.fetch_add(uncounted, std::memory_order_relaxed);
                uncounted = 0;
            }
        },
        cancel);
    scratch.filesRead += uncounted;
    batch->run(cancel);
    record.fileBytes += batch->bytes();
    if (!handedOut.empty())
        record.fileBytes += collect(handedOut, cancel);
}

void ReaderPool::handOut(StatBatch* batch)
{
    std::unique_lock lock(m_mutex);
    m_statJobs.push_back(batch);
    if (m_idleReaders > m_waking) {
        ++m_waking;
        ++m_deferred.wakes;
    }
    unlockAndSettle(lock);
}

// The sizes of the batches handed out: the ones nobody took are stat'ed here, the others waited
// for.
unsigned __int128 ReaderPool::collect(std::vector<std::unique_ptr<StatBatch>>& batches,
                                      const std::atomic_bool* cancel)
{
    std::vector<StatBatch*> mine;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& batch : batches) {
            if (batch->state == 0) {
                m_statJobs.erase(std::find(m_statJobs.begin(), m_statJobs.end(), batch.get()));
                batch->state = 1;
                mine.push_back(batch.get());
            }
        }
    }
    for (StatBatch* batch : mine) {
        batch->run(cancel);
        batch->state = 2;
    }
    unsigned __int128 bytes = 0;
    for (const auto& batch : batches) {
        for (int state; (state = batch->state.load()) != 2;)
            batch->state.wait(state);
        bytes += batch->bytes();
    }
    return bytes;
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

FolderRecord* ReaderPool::take(FolderRecord* parent, std::uint32_t i)
{
    // Most often the record is there already: taken without the lock the readers share.
    std::atomic_ref slot(parent->children[i]);
    if (FolderRecord* record = slot.load(std::memory_order_acquire)) {
        slot.store(nullptr, std::memory_order_relaxed);
        if (untrack(record)) {
            std::unique_lock lock(m_mutex);
            wakeReaders(std::uint32_t(m_idleReaders));
            unlockAndSettle(lock);
        }
        return record;
    }
    // Most often a reader is reading it now (the next folder down a chain of single
    // sub-folders, say): waiting a little for it here costs less than sleeping and being woken.
    for (int spin = 0; m_settings.threads > 0 && spin < kAssemblerSpins; ++spin) {
        if (FolderRecord* record = slot.load(std::memory_order_acquire)) {
            slot.store(nullptr, std::memory_order_relaxed);
            if (untrack(record)) {
                std::unique_lock lock(m_mutex);
                wakeReaders(std::uint32_t(m_idleReaders));
                unlockAndSettle(lock);
            }
            return record;
        }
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
            countProgress(m_own);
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
