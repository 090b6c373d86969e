/*
 * Gathers one folder's file names in a single buffer, then stats them in inode order and sums
 * their sizes.
 */
#include "StatBatch.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

void StatBatch::add(const char* name, std::size_t length, std::uint64_t inode)
{
    // An offset, taken before the name is appended, stays valid when m_names grows and moves; a
    // pointer would not.
    m_entries.push_back({inode, std::uint32_t(m_names.size())});
    m_names.insert(m_names.end(), name, name + length + 1);
}

void StatBatch::run(const std::atomic_bool* stop)
{
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b) { return a.inode < b.inode; });
    for (const Entry& entry : m_entries) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        struct stat status {};
        if (::fstatat(m_fd, m_names.data() + entry.name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            m_bytes += std::uint64_t(status.st_size);
    }
}
