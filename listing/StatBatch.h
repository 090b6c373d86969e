#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// Files of one folder whose sizes are still to be learnt: their names and inode numbers, stat'ed
// together, in inode order (which on ext4 reads each inode table block once, when the cache is
// cold), and summed. A big folder's batches are stat'ed by idle readers while its own reader
// goes on reading the folder.
class StatBatch {
public:
    static constexpr std::size_t kFiles = 1024;

    explicit StatBatch(int fd = -1) : m_fd(fd) {}
    // Empty again, for a folder open at `fd`; what it allocated is kept for the next one.
    void reset(int fd)
    {
        m_fd = fd;
        m_names.clear();
        m_entries.clear();
        m_bytes = 0;
    }

    void add(const char* name, std::size_t length, std::uint64_t inode);
    bool full() const { return m_entries.size() >= kFiles; }
    bool empty() const { return m_entries.empty(); }

    // Stats every file and sums their sizes (a file that cannot be stat'ed counts 0); stops at
    // once when `stop` is set.
    void run(const std::atomic_bool* stop);
    unsigned __int128 bytes() const { return m_bytes; }

    // For the pool: 0 waiting, 1 being stat'ed, 2 done.
    std::atomic<int> state{0};

private:
    struct Entry {
        std::uint64_t inode;
        std::uint32_t name; // offset in m_names
    };
    int m_fd;
    std::vector<char> m_names; // NUL-terminated, one after the other
    std::vector<Entry> m_entries;
    unsigned __int128 m_bytes = 0;
};
