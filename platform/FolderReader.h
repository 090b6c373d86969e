#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

struct stat;

// Reads a folder's entries with getdents64 into one reused buffer. One reader serves one thread
// at a time; give each thread its own. The name passed on is NUL-terminated and valid until the
// callback returns; "." and ".." are left out.
class FolderReader {
public:
    // Opens a sub-folder without following a symbolic link; -1 when it cannot be read.
    static int openSubfolder(int parentFd, const char* name);
    // Whether an entry of the folder open at `fd` is a folder: its d_type says so, or, where the
    // file system leaves the type unknown, lstat does. A symbolic link is never a folder.
    static bool isFolder(int fd, const char* name, unsigned char type);
    // The same rule; where it needed lstat, `status` holds the result and `statted` is set, so
    // that a caller who needs the entry's size does not ask again.
    static bool isFolder(int fd, const char* name, unsigned char type, struct stat& status,
                         bool& statted);

    // Set when a read that leaves room for another entry is known to be a folder's last, which
    // saves the read that would only report the end.
    void setShortReadEndsFolder(bool ends) { m_shortReadEnds = ends; }

    // Calls onEntry(name, length, d_type) for each entry, or onEntry(name, length, d_type,
    // inode) where it takes the inode number too. False when the folder could not be read to its
    // end, or `cancel` was set meanwhile (checked before each entry, so even a folder of a
    // million entries stops at once); the entries before that have been passed on.
    template <class OnEntry>
    bool forEach(int fd, OnEntry&& onEntry, const std::atomic_bool* cancel = nullptr);

private:
    long readChunk(int fd);

    std::vector<char> m_buffer = std::vector<char>(64 * 1024);
    bool m_shortReadEnds = false;
};

struct DirentHeader {
    unsigned long long inode;
    long long offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

template <class OnEntry>
bool FolderReader::forEach(int fd, OnEntry&& onEntry, const std::atomic_bool* cancel)
{
    for (;;) {
        const long got = readChunk(fd);
        if (got <= 0)
            return got == 0;
        for (long at = 0; at < got;) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                return false;
            const auto* entry = reinterpret_cast<const DirentHeader*>(m_buffer.data() + at);
            at += entry->length;
            const char* name = entry->name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if constexpr (std::is_invocable_v<OnEntry&, const char*, std::size_t, unsigned char,
                                              std::uint64_t>)
                onEntry(name, __builtin_strlen(name), entry->type, std::uint64_t(entry->inode));
            else
                onEntry(name, __builtin_strlen(name), entry->type);
        }
        // A record takes at most 24 bytes and a 256-byte name.
        if (m_shortReadEnds && std::size_t(got) + 512 <= m_buffer.size())
            return true;
    }
}
