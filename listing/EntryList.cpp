/*
 * Presents one column of a shared listing and the entries appended to it as a single indexed
 * sequence. Indexes below boundCount() are read from the store; the others, less that count, from
 * m_appended. Appended entries outlast a new bind() and go only with clear().
 */
#include "EntryList.h"

#include "ListingStore.h"
#include "PathText.h"

#include <algorithm>

void EntryList::clear()
{
    m_store.reset();
    m_column = ListingColumn::None;
    m_appended.clear();
}

void EntryList::bind(std::shared_ptr<const ListingStore> store, ListingColumn column)
{
    m_store = std::move(store);
    // Tests the member, as the parameter has been moved from. Without a store the column is None,
    // which lets the other methods use m_store unchecked for any other column.
    m_column = m_store ? column : ListingColumn::None;
}

qsizetype EntryList::boundCount() const
{
    switch (m_column) {
    case ListingColumn::None:
        return 0;
    case ListingColumn::FolderPaths:
    case ListingColumn::FolderSizes:
        return m_store->folderCount();
    case ListingColumn::FilePaths:
    case ListingColumn::FileNames:
        return m_store->fileCount();
    }
    return 0;
}

qsizetype EntryList::count() const
{
    return boundCount() + m_appended.size();
}

QByteArray EntryList::at(qsizetype i) const
{
    const qsizetype bound = boundCount();
    if (i >= bound)
        return m_appended.at(i - bound);
    switch (m_column) {
    case ListingColumn::FolderPaths:
        return m_store->folderPath(i);
    case ListingColumn::FolderSizes:
        return folderSizeEntry(m_store->folderName(i), m_store->folderBytes(i));
    case ListingColumn::FilePaths:
        return m_store->filePath(i);
    case ListingColumn::FileNames:
        return m_store->fileName(i).toByteArray();
    case ListingColumn::None:
        break;
    }
    return {};
}

// Needs 0 <= begin and end <= count(). With 5 stored and 2 appended entries, the range 3 to 7
// visits stored 3 and 4, then begin becomes 5 and appended 0 and 1 follow.
void EntryList::forEach(qsizetype begin, qsizetype end,
                        const std::function<void(QByteArrayView)>& each) const
{
    const qsizetype stored = boundCount();
    const qsizetype bound = std::min(end, stored);
    if (begin < bound) {
        switch (m_column) {
        case ListingColumn::FolderPaths:
            m_store->forEachFolderPath(begin, bound, each);
            break;
        case ListingColumn::FilePaths:
            m_store->forEachFilePath(begin, bound, each);
            break;
        case ListingColumn::FileNames:
            for (qsizetype i = begin; i < bound; ++i)
                each(m_store->fileName(i));
            break;
        case ListingColumn::FolderSizes:
        case ListingColumn::None:
            // Size entries are composed one by one in at(). None has no stored entries, so it does
            // not get this far.
            for (qsizetype i = begin; i < bound; ++i)
                each(at(i));
            break;
        }
        begin = bound;
    }
    for (qsizetype i = begin; i < end; ++i)
        each(m_appended.at(i - stored));
}
