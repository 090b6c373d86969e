#pragma once

#include "FolderReader.h"
#include "FolderRecord.h"
#include "SpinningMutex.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

// Reads the folders of one walk on a fixed set of threads and hands them to one assembler in
// depth-first order. Folders still to be read are kept in that order, and readers always take
// the first one nobody has taken, so they work just ahead of the assembler; when the assembler
// needs a folder nobody has taken yet it reads it itself (with no threads it reads them all).
// How far the readers may run ahead is bounded, so memory stays small whatever the tree.
class ReaderPool {
public:
    struct Settings {
        QByteArray rootPath;
        int threads = 0;          // reader threads besides the assembler's
        int keptDescriptors = 16; // descriptors kept for folders with sub-folders still to open
        bool shortReadEndsFolder = false;
        const MountCrossings* mounts = nullptr;
        const std::atomic_bool* cancel = nullptr;
    };

    explicit ReaderPool(Settings settings);
    // Stops the readers and frees every record and descriptor.
    ~ReaderPool();
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // The start folder, read on the calling thread; its sub-folders are then read ahead.
    FolderRecord* root();
    // The record of sub-folder `i` of `parent`, waiting for it or reading it now; null when the
    // walk was cancelled. The assembler holds it until done().
    FolderRecord* take(FolderRecord* parent, std::uint32_t i);
    // The assembler has finished with a record and everything below it.
    void done(FolderRecord* record);
    // Frees a record's file names once they are in the store.
    void filesUsed(FolderRecord* record);
    // From now on only folders inside the start folder's sub-folder `top` are read: the ones
    // after it are no longer needed.
    void keepOnly(std::uint32_t top);

private:
    // A run of sub-folders of one parent in depth-first order: still to be taken, or being read
    // by one reader.
    struct Pending {
        FolderRecord* parent;
        std::uint32_t from;
        std::uint32_t to;
        bool reading;
    };
    using PendingList = std::list<Pending>;

    void readerLoop();
    bool stopping() const;
    // Takes the first pending folder (`wanted`, or any when null); the lock is held.
    bool takeFirst(PendingList::iterator& taken, const Pending* wanted);
    bool assemblerWaitsFor(const Pending& read) const;
    void readTaken(std::unique_lock<SpinningMutex>& lock, PendingList::iterator taken,
                   FolderReader& reader);
    void readInto(FolderRecord& record, int fd, FolderReader& reader);
    void publish(std::vector<FolderRecord*>& records, std::vector<int>& fds,
                 PendingList::iterator taken);
    void link(FolderRecord* record);
    void freeIfUnused(FolderRecord* record);
    void closeKept(FolderRecord* record);
    void wakeReaders(std::uint32_t folders);
    void freeDone();
    bool untrack(FolderRecord* record);

    Settings m_settings;
    SpinningMutex m_mutex;
    std::condition_variable_any m_work;         // readers: something to take, or stop
    std::condition_variable_any m_published;    // assembler: the record it waits for
    const FolderRecord* m_waitParent = nullptr; // what the assembler waits for, if it does
    std::uint32_t m_waitIndex = 0;
    PendingList m_pending;
    FolderRecord* m_records = nullptr; // every live record
    FolderRecord* m_root = nullptr;
    std::uint32_t m_keepTop = UINT32_MAX;
    int m_kept = 0;                      // descriptors kept open
    std::atomic<std::size_t> m_ahead{0}; // records read and not yet taken
    std::atomic<std::size_t> m_aheadBytes{0};
    int m_idleReaders = 0;
    int m_waking = 0; // idle readers notified and not yet awake
    bool m_stop = false;
    std::vector<std::thread> m_threads;
    FolderReader m_ownReader;          // the assembler's, for the folders it reads itself
    std::vector<FolderRecord*> m_done; // done by the assembler, to be freed at the next lock
};
