#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "PodBuffer.h"

#include <cstdint>
#include <functional>

// File bytes summed over a folder's tree, in 128 bits: no total of real files wraps (a file may
// hold up to 2^63 - 1 bytes, a listing up to 2^31 - 1 of them).
using FolderBytes = unsigned __int128;

// How much one listing store can hold: names up to 4 GiB (a node keeps a 32-bit end offset), and
// as many entries as a 32-bit signed count and grid row can number. Tests give smaller ones.
struct StoreCapacity {
    std::uint64_t nameBytes = 0xFFFFFFFFu;
    std::uint32_t entries = 0x7FFFFFFFu;
};

// The result of one walk: every folder and file below a parent folder. Each name is stored once,
// as the file system's bytes, with the index of its parent; full paths are rebuilt on demand.
// The folder and file lists keep the walk's order and are position-parallel with their derived
// lists (folder names with sizes, file names).
class ListingStore {
public:
    using Node = std::uint32_t;
    static constexpr Node kRoot = 0;

    explicit ListingStore(QByteArrayView rootPath, StoreCapacity capacity = {});

    // Building; the walk is the only writer.
    // False once another entry with this name would not fit; the walk then stops adding.
    bool hasRoomFor(QByteArrayView name) const;
    Node addNode(Node parent, QByteArrayView name);
    void appendFile(Node node) { m_files.push_back(node); }
    void appendFolder(Node node, FolderBytes bytes);
    void reserveFiles(std::size_t count) { m_files.reserve(count); }

    qsizetype folderCount() const { return qsizetype(m_folders.size()); }
    qsizetype fileCount() const { return qsizetype(m_files.size()); }

    QByteArray folderPath(qsizetype i) const { return path(m_folders[std::size_t(i)].node); }
    QByteArrayView folderName(qsizetype i) const { return name(m_folders[std::size_t(i)].node); }
    FolderBytes folderBytes(qsizetype i) const
    {
        const FolderEntry& entry = m_folders[std::size_t(i)];
        return FolderBytes(entry.bytesHigh) << 64 | entry.bytesLow;
    }
    QByteArray filePath(qsizetype i) const { return path(m_files[std::size_t(i)]); }
    QByteArrayView fileName(qsizetype i) const { return name(m_files[std::size_t(i)]); }

    // Calls `each` with the paths of files (or folders) [begin, end) in order, each valid during
    // its call only. The files of a folder follow each other, so their folder's path is built
    // once for all of them.
    void forEachFilePath(qsizetype begin, qsizetype end,
                         const std::function<void(QByteArrayView)>& each) const;
    void forEachFolderPath(qsizetype begin, qsizetype end,
                           const std::function<void(QByteArrayView)>& each) const;

    QByteArray rootPath() const { return name(kRoot).toByteArray(); }
    QByteArrayView name(Node node) const;
    QByteArray path(Node node) const;

    // Heap bytes held, for the benchmark's bytes per entry.
    std::size_t memoryBytes() const;
    // Gives back the slack that growing left behind.
    void shrinkToFit();

private:
    struct NodeRecord {
        std::uint32_t nameEnd; // names are packed in node order: a name runs from the previous end
        Node parent;
    };
    // 16 bytes: 96 bits of size hold any listing's total.
    struct FolderEntry {
        Node node;
        std::uint32_t bytesHigh;
        std::uint64_t bytesLow;
    };

    template <class NodeOf>
    void forEachPath(qsizetype begin, qsizetype end, NodeOf nodeOf,
                     const std::function<void(QByteArrayView)>& each) const;

    StoreCapacity m_capacity;
    PodBuffer<char> m_names;
    PodBuffer<NodeRecord> m_nodes;
    PodBuffer<Node> m_files;
    PodBuffer<FolderEntry> m_folders;
};
