#pragma once

#include "ListEntries.h"

#include <QList>

#include <memory>

class ListingStore;

enum class ListingColumn { None, FolderPaths, FolderSizes, FilePaths, FileNames };

// The contents of one listing list: one column of a listing, if bound, followed by the entries
// appended to it ("NO FOLDER FOUND"). Copies share the listing, so a copy is a cheap snapshot.
class EntryList final : public ListEntries {
public:
    void clear();
    void bind(std::shared_ptr<const ListingStore> store, ListingColumn column);
    void append(const QByteArray& text) { m_appended.append(text); }

    qsizetype count() const override;
    QByteArray at(qsizetype i) const override;
    void forEach(qsizetype begin, qsizetype end,
                 const std::function<void(QByteArrayView)>& each) const override;

    const std::shared_ptr<const ListingStore>& store() const { return m_store; }
    ListingColumn column() const { return m_column; }

private:
    qsizetype boundCount() const;

    std::shared_ptr<const ListingStore> m_store;
    ListingColumn m_column = ListingColumn::None;
    QList<QByteArray> m_appended;
};
