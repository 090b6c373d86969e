/*
 * Serves a shared list of byte entries to a view as flat rows and keeps sparse colour overrides
 * beside it. The published row count is held apart from the entries' own count, so entries may
 * grow first and be announced afterwards. Replacing the list goes through one reset, which
 * recounts the rows. Appending works only on a list the model built itself, because only that one
 * is also held through a writable pointer.
 */
#include "EntryListModel.h"

#include "PathText.h"

#include <algorithm>

EntryListModel::EntryListModel(int rowLimit, QObject* parent)
    : QAbstractListModel(parent), m_rowLimit(std::max(rowLimit, 0))
{
}

int EntryListModel::available() const
{
    if (!m_entries)
        return 0;
    // Compared in the wide type before narrowing: the result never exceeds the row limit, so it
    // fits an int.
    return int(std::min<qsizetype>(m_entries->count(), m_rowLimit));
}

void EntryListModel::setEntries(std::shared_ptr<const ListEntries> entries)
{
    beginResetModel();
    // Dropping the writable pointer makes appendToList refuse from here on; clearList and bindList
    // set it again after this call.
    m_own.reset();
    m_entries = std::move(entries);
    m_rows = available();
    m_cellColours.clear();
    endResetModel();
}

void EntryListModel::clearList()
{
    auto own = std::make_shared<EntryList>();
    setEntries(own);
    // Must follow setEntries, which resets this pointer. Both pointers then share one list, so an
    // append shows up in the entries being viewed.
    m_own = std::move(own);
}

void EntryListModel::bindList(std::shared_ptr<const ListingStore> store, ListingColumn column)
{
    auto own = std::make_shared<EntryList>();
    own->bind(std::move(store), column);
    setEntries(own);
    m_own = std::move(own);
}

bool EntryListModel::appendToList(const QByteArray& text)
{
    if (!m_own || m_rows >= m_rowLimit)
        return false;
    m_own->append(text);
    // The list has to grow first, since the new row is found by comparing its count with the
    // published one.
    appended(1);
    return true;
}

void EntryListModel::appended(int count)
{
    // With a limit of 100, 98 rows published and 103 entries, a count of 5 gives min(5, 100 - 98)
    // = 2, and rows 98 to 99 are inserted.
    const int added = std::min(count, available() - m_rows);
    if (added <= 0)
        return;
    beginInsertRows(QModelIndex(), m_rows, m_rows + added - 1);
    m_rows += added;
    endInsertRows();
}

QByteArray EntryListModel::entryAt(int row) const
{
    if (row < 0 || row >= m_rows)
        return {};
    return m_entries->at(row);
}

void EntryListModel::rowsRecoloured(int first, int last)
{
    emit dataChanged(index(first), index(last), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void EntryListModel::setCellColours(int row, QColor background, QColor foreground)
{
    if (row < 0 || row >= m_rows)
        return;
    // Only colours that differ from the default are kept: moving through a grid gives every
    // cell it leaves its normal colours, and those must not pile up row by row.
    if (background == m_defaults.background && foreground == m_defaults.foreground) {
        // The view is told only if the row really had colours to lose.
        if (m_cellColours.remove(row))
            rowsRecoloured(row, row);
        return;
    }
    m_cellColours.insert(row, {background, foreground});
    rowsRecoloured(row, row);
}

void EntryListModel::clearCellColours()
{
    if (m_cellColours.isEmpty())
        return;
    // The hash has no order, so the lowest and highest rows are searched for. Colours on rows 3
    // and 40 give one signal for 3 to 40, unchanged rows between included.
    const auto [first, last] =
        std::minmax_element(m_cellColours.keyBegin(), m_cellColours.keyEnd());
    // Copied out before the clear, which invalidates the iterators.
    const int firstRow = *first;
    const int lastRow = *last;
    m_cellColours.clear();
    rowsRecoloured(firstRow, lastRow);
}

void EntryListModel::setDefaultColours(QColor background, QColor foreground)
{
    m_defaults = {background, foreground};
    if (m_rows > 0)
        rowsRecoloured(0, m_rows - 1);
}

QColor EntryListModel::background(int row) const
{
    const auto own = m_cellColours.constFind(row);
    return own != m_cellColours.cend() ? own->background : m_defaults.background;
}

QColor EntryListModel::foreground(int row) const
{
    const auto own = m_cellColours.constFind(row);
    return own != m_cellColours.cend() ? own->foreground : m_defaults.foreground;
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    // Also rejects rows at or past the published count, so the entries are read only at published
    // rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // No ToolTipRole: the hover text is the control's own and shows the selected entry, not the
    // one under the pointer. Screen readers read DisplayRole.
    switch (role) {
    case Qt::DisplayRole:
        return displayText(m_entries->at(index.row()));
    case Qt::BackgroundRole: {
        const QColor colour = background(index.row());
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor colour = foreground(index.row());
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    default:
        return {};
    }
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
