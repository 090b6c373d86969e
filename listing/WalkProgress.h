#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

// What a running walk has read so far, for a display on another thread: the readers count as
// they read (ahead of what is listed in order), and the walk names the folder it has been
// waiting for when that takes over a second (a huge folder, or a mount that does not answer).
class WalkProgress {
public:
    // One reading thread's counts, on a cache line of its own: a reader adds what it read after
    // every folder without contending with the others, so one that is then stuck in a read (a
    // mount that does not answer) has told everything it read before.
    struct alignas(64) ReaderCounts {
        std::atomic<std::int64_t> folders{0};
        std::atomic<std::int64_t> files{0};
        // Only the reader writes its counts: no read-modify-write is needed.
        void add(std::int64_t foldersRead, std::int64_t filesRead)
        {
            folders.store(folders.load(std::memory_order_relaxed) + foldersRead,
                          std::memory_order_relaxed);
            files.store(files.load(std::memory_order_relaxed) + filesRead,
                        std::memory_order_relaxed);
        }
    };
    struct Totals {
        std::int64_t folders = 0;
        std::int64_t files = 0;
    };

    // The counts of a new reader; they live as long as the progress.
    ReaderCounts& addReader()
    {
        std::lock_guard lock(m_mutex);
        return m_readers.emplace_back();
    }
    Totals read() const
    {
        std::lock_guard lock(m_mutex);
        Totals totals;
        for (const ReaderCounts& reader : m_readers) {
            totals.folders += reader.folders.load(std::memory_order_relaxed);
            totals.files += reader.files.load(std::memory_order_relaxed);
        }
        return totals;
    }

    QByteArray slowFolder() const
    {
        std::lock_guard lock(m_mutex);
        return m_slowFolder;
    }
    void setSlowFolder(QByteArray path)
    {
        std::lock_guard lock(m_mutex);
        m_slowFolder = std::move(path);
    }

private:
    mutable std::mutex m_mutex;
    std::deque<ReaderCounts> m_readers; // a deque: a reader's counts never move
    QByteArray m_slowFolder;
};
