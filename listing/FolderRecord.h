#pragma once

#include "MountCrossings.h"
#include "PodBuffer.h"

#include <QByteArrayView>

#include <cstdint>

// Names packed in one buffer, in the order they were added.
class NameList {
public:
    std::uint32_t count() const { return std::uint32_t(m_ends.size()); }
    // Without the terminating NUL that `add` may have kept for opening by name.
    QByteArrayView name(std::uint32_t i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
        return QByteArrayView(m_bytes.data() + begin, m_ends[i] - begin - (m_terminated ? 1 : 0));
    }
    const char* terminatedName(std::uint32_t i) const
    {
        return m_bytes.data() + (i == 0 ? 0 : m_ends[i - 1]);
    }
    void keepTerminators() { m_terminated = true; }
    void add(const char* name, std::size_t length)
    {
        m_bytes.append(name, length + (m_terminated ? 1 : 0));
        m_ends.push_back(std::uint32_t(m_bytes.size()));
    }
    std::size_t bytes() const { return m_bytes.size() + m_ends.size() * sizeof(std::uint32_t); }
    void release()
    {
        m_bytes.release();
        m_ends.release();
    }

private:
    PodBuffer<char> m_bytes;
    PodBuffer<std::uint32_t> m_ends;
    bool m_terminated = false;
};

// One folder as a reader found it: its sub-folders and files in enumeration order and the bytes
// of its files. Records link to their parent's record, so a folder can be reopened by the names
// from a kept ancestor down. The reader pool owns them; its lock guards the bookkeeping fields.
struct FolderRecord {
    FolderRecord() { folders.keepTerminators(); }

    NameList folders;
    NameList files;
    unsigned __int128 fileBytes = 0; // the folder's own files, which no 64 bits may hold

    FolderRecord* parent = nullptr;
    std::uint32_t index = 0; // among the parent's sub-folders
    std::uint32_t top = 0;   // which of the start folder's sub-folders this one lies in
    const MountCrossings::Step* mount = nullptr; // on the way to a mount point below the start
    // Which folder this is (device and inode), known for the folders on the way to a mount point
    // only: a mount point showing one of them again is not entered.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    // Bookkeeping, under the pool's lock.
    int fd = -1;                // kept while sub-folders are still to be opened from it
    std::uint32_t users = 0;    // readers opening sub-folders from `fd` now
    std::uint32_t unopened = 0; // sub-folders not opened yet
    std::uint32_t holds = 0;    // child records and pending reads that need this one
    bool done = false;          // the assembler has finished with it
    bool counted = false;       // counted among the records read ahead
    // Each sub-folder's record once read, until taken; published with a release store, so the
    // assembler finds a record without the lock.
    PodBuffer<FolderRecord*> children;
    FolderRecord* previous = nullptr; // every live record, for the final clean-up
    FolderRecord* next = nullptr;
};
