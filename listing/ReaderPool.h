#pragma once

#include "FolderReader.h"
#include "FolderRecord.h"
#include "SpinningMutex.h"
#include "StatBatch.h"
#include "WalkProgress.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

// Reads the folders of one walk on a set of threads (more are started while they wait on the
// disk) and hands them to one assembler in depth-first order. Folders still to be read are kept
// in that order, and readers always take the first one nobody has taken, so they work just ahead
// of the assembler. With reader threads the assembler never reads a folder itself, so it can
// always stop, even while a read never returns (a dead mount); with none it reads them all. How
// far the readers may run ahead is bounded, so memory stays small whatever the tree, and so is
// every descriptor the walk holds.
//
// Made with std::make_shared: each reader thread keeps the pool alive, so a reader stuck in a
// read is left behind by finish() and frees what it used when (if ever) the read returns.
class ReaderPool : public std::enable_shared_from_this<ReaderPool> {
public:
    struct Settings {
        QByteArray rootPath;
        int threads = 0;    // reader threads besides the assembler's
        int maxThreads = 0; // as many as there may be while they wait on the disk
        // Descriptors the walk may hold at once (at least 2): the readers' own, and the ones
        // kept for folders whose sub-folders are still to be opened.
        int descriptors = 16;
        bool shortReadEndsFolder = false;
        std::shared_ptr<const MountCrossings> mounts; // may be null
        std::shared_ptr<WalkProgress> progress;       // may be null
        // Read on the assembler's thread only (the caller's flag need not outlive the walk).
        const std::atomic_bool* cancel = nullptr;
    };

    explicit ReaderPool(Settings settings);
    // Frees every record and descriptor; the readers are gone by then (finish()).
    ~ReaderPool();
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // The start folder, read on the calling thread; its sub-folders are then read ahead.
    FolderRecord* root();
    // The record of sub-folder `i` of `parent`, waiting for it or (with no reader threads)
    // reading it now; null when the walk was cancelled. The assembler holds it until done().
    FolderRecord* take(FolderRecord* parent, std::uint32_t i);
    // The assembler has finished with a record and everything below it.
    void done(FolderRecord* record);
    // Frees a record's file names once they are in the store.
    void filesUsed(FolderRecord* record);
    // From now on only folders inside the start folder's sub-folder `top` are read: the ones
    // after it are no longer needed.
    void keepOnly(std::uint32_t top);
    // Stops the readers and waits briefly for them; one that does not come back (stuck in a
    // read) is left running. The pool is not used afterwards.
    void finish();
    // Folders that could not be opened because no descriptor was to be had.
    std::int64_t lostFolders() const { return m_lost.load(); }

private:
    // A run of sub-folders of one parent: still to be taken, or being read by one reader.
    struct Pending {
        FolderRecord* parent;
        std::uint32_t from;
        std::uint32_t to;
        std::uint32_t take = 0; // 0 while nobody has taken it, else the take that reads it
    };
    using Clock = std::chrono::steady_clock;

    // What one reading thread reuses from folder to folder.
    struct Scratch {
        FolderReader reader;
        std::unique_ptr<StatBatch> batch;             // the files of the folder being read, to stat
        WalkProgress::ReaderCounts* counts = nullptr; // null without a progress
    };
    static void countRead(Scratch& scratch, std::int64_t folders, std::int64_t files);

    // A run one reader has taken, and what it read of it.
    struct Taken {
        Pending run;
        int held = 0;         // descriptors taken from the budget for it
        bool ownBase = false; // the parent is opened again for it (else its kept descriptor)
        int base = -1;        // the parent's descriptor, or where to open it again from
        std::vector<const char*> chain; // names from there down to the parent, bottom first
        std::vector<FolderRecord*> records;
        std::uint32_t end = 0; // the sub-folders before it are read
    };

    void readerLoop();
    void startReader();
    void addReadersWhenBlocked();
    struct Usage {
        std::chrono::microseconds cpu{0}; // the process's processor time
        long blocksRead = 0;              // reads the file systems made from their disks
    };
    static Usage usage();
    bool stopping() const;
    int takeWork(std::vector<Taken>& work, const Pending* wanted);
    bool assemblerWaitsFor(const Pending& read) const;
    // Reads taken runs; true when it ran out of descriptors and put (some of them) back.
    bool readWork(std::unique_lock<SpinningMutex>& lock, std::vector<Taken>& work, Scratch& scratch,
                  const std::atomic_bool* cancel);
    void finishTaken(Taken& taken, bool starved, bool givenUp);
    void prepareBase(Taken& taken);
    int openBase(Taken& taken, bool& starved);
    FolderRecord* newRecord(FolderRecord* parent, std::uint32_t i) const;
    void readInto(FolderRecord& record, int fd, Scratch& scratch, const std::atomic_bool* cancel);
    void handOut(StatBatch* batch);
    unsigned __int128 collect(std::vector<std::unique_ptr<StatBatch>>& batches,
                              const std::atomic_bool* cancel);
    bool entersMount(FolderRecord& record, int fd) const;
    std::size_t positionOf(std::uint32_t take) const;
    void publish(const std::vector<FolderRecord*>& records, const Pending& read,
                 std::vector<Pending>& after);
    void link(FolderRecord* record);
    void freeIfUnused(FolderRecord* record);
    void closeKept(FolderRecord* record);
    void wakeReaders(std::uint32_t folders);
    // System calls owed by what was done under the lock, made once it is released.
    struct Deferred {
        std::vector<int> closes; // each gives its descriptor back to the budget once closed
        std::vector<FolderRecord*> deletes; // unlinked, used by nobody
        int wakes = 0;                      // idle readers to wake
        bool wakeAll = false;               // every idle reader: descriptors came back
        bool assembler = false;             // the record it waits for is there
        bool owes() const
        {
            return !closes.empty() || !deletes.empty() || wakes > 0 || wakeAll || assembler;
        }
    };
    void unlockAndSettle(std::unique_lock<SpinningMutex>& lock);
    void settleLocked();
    void settle(Deferred& owed);
    void freeDone();
    bool untrack(FolderRecord* record);
    QByteArray pathOf(const FolderRecord* parent, std::uint32_t i) const;

    // Descriptors: every open one the walk holds is counted against the budget.
    bool takeDescriptors(int count);
    void giveDescriptors(int count); // the lock is held
    int wakeForDescriptors(int given);
    bool keepDescriptor(); // a read folder's descriptor becomes a kept one
    template <class Open> int openCounted(Open&& open, bool& starved);
    void shrinkBudget();        // the lock is held
    bool closeUnusedKept();     // the lock is held
    bool evictKept();           // the lock is held
    bool giveUpOnDescriptors(); // the lock is held

    Settings m_settings;
    SpinningMutex m_mutex;
    std::condition_variable_any m_work;         // readers: something to take, or stop
    std::condition_variable_any m_published;    // assembler: the record it waits for
    std::condition_variable_any m_exited;       // finish(): a reader has ended
    const FolderRecord* m_waitParent = nullptr; // what the assembler waits for, if it does
    std::uint32_t m_waitIndex = 0;
    // The runs still to be read or being read, in depth-first order from the back: the next to
    // read is the last one nobody has taken, and the runs found in a folder take its place, so
    // what changes is near the end of one array.
    std::vector<Pending> m_pending;
    std::uint32_t m_takes = 0;
    std::vector<Pending> m_after;      // finishTaken's, kept from one to the next
    std::deque<StatBatch*> m_statJobs; // a big folder's files for any reader to stat
    FolderRecord* m_records = nullptr; // every live record
    FolderRecord* m_root = nullptr;
    std::uint32_t m_keepTop = UINT32_MAX;
    int m_budget; // under the lock
    std::atomic<int> m_freeDescriptors;
    std::atomic<int> m_kept{0}; // descriptors kept open for folders
    std::atomic<int> m_keptMax;
    std::atomic_bool m_starved{false};       // a reader found no descriptor, and none opened since
    Clock::time_point m_starvedSince;        // under the lock
    std::atomic<int> m_descriptorWaiters{0}; // readers that found no descriptor
    Deferred m_deferred;                     // under the lock
    std::atomic<std::size_t> m_ahead{0};     // records read and not yet taken
    std::atomic<std::size_t> m_aheadBytes{0};
    std::atomic<std::int64_t> m_lost{0};
    int m_idleReaders = 0;
    int m_waking = 0; // idle readers notified and not yet awake
    std::atomic_bool m_stop{false};
    int m_running = 0; // reader threads not yet ended
    std::vector<std::thread> m_threads;
    std::vector<char> m_ended;    // per reader thread, under the lock
    Clock::time_point m_lastLook; // when addReadersWhenBlocked last looked
    Usage m_lastUsage;
    Scratch m_own; // the assembler's, for the folders it reads itself
    std::vector<Taken> m_ownWork;
    std::vector<FolderRecord*> m_done; // done by the assembler, to be freed at the next lock
};
