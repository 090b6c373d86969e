#pragma once

#include "EntryList.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QColor>
#include <QHash>

#include <limits>
#include <memory>

// The rows of one list control: a view over shared entries, one column, uniform rows, never
// sorted. An entry is decoded for the screen only when a row is asked for; the entries stay bytes.
// Rows beyond the row limit are not shown. Cell colours are kept only for the rows that have them.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit EntryListModel(int rowLimit = std::numeric_limits<int>::max(),
                            QObject* parent = nullptr);

    // Shows the entries, up to the row limit, in one reset; cell colours belong to the old rows
    // and are dropped with them.
    void setEntries(std::shared_ptr<const ListEntries> entries);
    const std::shared_ptr<const ListEntries>& entries() const { return m_entries; }
    // Publishes, in one insertion, up to count rows that the entries have gained at their end.
    void appended(int count);

    // The model's own list, which a control empties, binds to a listing and appends to.
    void clearList();
    void bindList(std::shared_ptr<const ListingStore> store, ListingColumn column);
    // False, and nothing added, at the row limit or while showing entries set by setEntries.
    bool appendToList(const QByteArray& text);

    int rowLimit() const { return m_rowLimit; }
    // The bytes of a shown row; empty for a row that is not shown.
    QByteArray entryAt(int row) const;

    void setCellColours(int row, QColor background, QColor foreground);
    void clearCellColours();
    // Colours of rows without colours of their own; invalid colours leave the view's palette.
    void setDefaultColours(QColor background, QColor foreground);
    // How many rows keep colours of their own.
    qsizetype colouredRows() const { return m_cellColours.size(); }
    // A row's own colour, else the default one.
    QColor background(int row) const;
    QColor foreground(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct CellColours {
        QColor background;
        QColor foreground;
    };

    int available() const;
    void rowsRecoloured(int first, int last);

    std::shared_ptr<const ListEntries> m_entries;
    std::shared_ptr<EntryList> m_own; // the list clearList and bindList built; null otherwise
    int m_rowLimit;
    int m_rows = 0;
    QHash<int, CellColours> m_cellColours;
    CellColours m_defaults;
};
