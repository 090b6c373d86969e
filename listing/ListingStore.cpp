/*
 * Keeps a tree of entries as packed names with parent indexes, and rebuilds full paths from them
 * by climbing to the root. addNode() hands out the index that appendFile() or appendFolder() then
 * puts in its list, so a parent has to be added before its children. Adding checks no limit
 * itself: hasRoomFor() has to be asked first. Runs of paths go through forEachPath(), which reuses
 * the folder part while the parent stays the same.
 */
#include "ListingStore.h"

#include <algorithm>
#include <cstring>
#include <limits>

ListingStore::ListingStore(QByteArrayView rootPath, StoreCapacity capacity) : m_capacity(capacity)
{
    // The root's name is the whole start path, and its record names itself as parent, so climbs
    // stop by comparing with kRoot.
    m_names.append(rootPath.data(), std::size_t(rootPath.size()));
    m_nodes.push_back({std::uint32_t(m_names.size()), kRoot});
}

// With `entries` at 2, the root and one entry make two nodes and a second entry still fits; at
// three nodes the answer is false.
bool ListingStore::hasRoomFor(QByteArrayView name) const
{
    // The root is node 0 and no entry.
    return m_names.size() + std::size_t(name.size()) <= m_capacity.nameBytes &&
           m_names.size() + std::size_t(name.size()) <= std::numeric_limits<std::uint32_t>::max() &&
           m_nodes.size() <= m_capacity.entries;
}

ListingStore::Node ListingStore::addNode(Node parent, QByteArrayView name)
{
    m_names.append(name.data(), std::size_t(name.size()));
    m_nodes.push_back({std::uint32_t(m_names.size()), parent});
    return Node(m_nodes.size() - 1);
}

void ListingStore::appendFolder(Node node, FolderBytes bytes)
{
    // Bits 64 to 95 go here and the low 64 beside them; a larger high part is capped, not wrapped.
    const FolderBytes high = std::min<FolderBytes>(bytes >> 64, UINT32_MAX);
    m_folders.push_back({node, std::uint32_t(high), std::uint64_t(bytes)});
}

QByteArrayView ListingStore::name(Node node) const
{
    const std::uint32_t begin = node == kRoot ? 0 : m_nodes[node - 1].nameEnd;
    return QByteArrayView(m_names.data() + begin, m_nodes[node].nameEnd - begin);
}

QByteArray ListingStore::path(Node node) const
{
    // Measure the chain up to the root, then fill the path from its end backwards.
    const QByteArrayView root = name(kRoot);
    const bool rootEndsWithSeparator = root.endsWith('/');
    qsizetype length = root.size();
    for (Node n = node; n != kRoot; n = m_nodes[n].parent)
        length += name(n).size() + 1;
    // For root "/" and a node "usr" below it: 1 + 4 - 1 = 4 bytes, "/usr", as the root brings its
    // own separator.
    if (node != kRoot && rootEndsWithSeparator)
        --length;

    QByteArray result(length, Qt::Uninitialized);
    char* end = result.data() + length;
    for (Node n = node; n != kRoot; n = m_nodes[n].parent) {
        const QByteArrayView part = name(n);
        end -= part.size();
        std::memcpy(end, part.data(), std::size_t(part.size()));
        // Skipped in the same case as the length above; otherwise the parts would run one byte
        // into the root's.
        if (m_nodes[n].parent != kRoot || !rootEndsWithSeparator)
            *--end = '/';
    }
    std::memcpy(result.data(), root.data(), std::size_t(root.size()));
    return result;
}

template <class NodeOf>
void ListingStore::forEachPath(qsizetype begin, qsizetype end, NodeOf nodeOf,
                               const std::function<void(QByteArrayView)>& each) const
{
    // `path` holds the path of `folder` and a separator; each entry's name goes after it.
    QByteArray path;
    Node folder = kRoot;
    // Marks that no folder path is built yet: `folder` starts as the root, so a first entry
    // directly below it would otherwise pass as a match with `path` still empty.
    qsizetype folderLength = -1;
    for (qsizetype i = begin; i < end; ++i) {
        const Node node = nodeOf(i);
        const Node parent = m_nodes[node].parent;
        if (parent != folder || folderLength < 0) {
            path = this->path(parent);
            // A root such as "/" already ends with the separator that is appended next.
            if (parent == kRoot && path.endsWith('/'))
                path.chop(1);
            path.append('/');
            folder = parent;
            folderLength = path.size();
        }
        // The name goes over the previous one; one resize and a copy, the folder part stays.
        const QByteArrayView own = name(node);
        path.resize(folderLength + own.size());
        if (!own.isEmpty())
            std::memcpy(path.data() + folderLength, own.data(), std::size_t(own.size()));
        each(path);
    }
}

void ListingStore::forEachFilePath(qsizetype begin, qsizetype end,
                                   const std::function<void(QByteArrayView)>& each) const
{
    forEachPath(
        begin, end, [this](qsizetype i) { return m_files[std::size_t(i)]; }, each);
}

void ListingStore::forEachFolderPath(qsizetype begin, qsizetype end,
                                     const std::function<void(QByteArrayView)>& each) const
{
    // Each change of parent between neighbouring folders rebuilds the folder part; only siblings
    // that follow one another share it.
    forEachPath(
        begin, end, [this](qsizetype i) { return m_folders[std::size_t(i)].node; }, each);
}

std::size_t ListingStore::memoryBytes() const
{
    // Counts capacity rather than size, so slack from growing is included until shrinkToFit().
    return m_names.capacity() + m_nodes.capacity() * sizeof(NodeRecord) +
           m_files.capacity() * sizeof(Node) + m_folders.capacity() * sizeof(FolderEntry);
}

void ListingStore::shrinkToFit()
{
    // The blocks may move, so views taken from name() earlier must not be used afterwards.
    m_names.shrink_to_fit();
    m_nodes.shrink_to_fit();
    m_files.shrink_to_fit();
    m_folders.shrink_to_fit();
}
