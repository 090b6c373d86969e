#include "FlexGrid.h"

#include "EnterKey.h"
#include "EntryListModel.h"
#include "ListingStore.h"
#include "MenuKey.h"
#include "SidewaysScrolling.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <limits>

static constexpr double kTwipsPerPixel = 15.0;

// Every move of the current cell, from the mouse, the keyboard, focus or code, passes through
// setCurrentIndex; announcing it here lets LeaveCell see the old cell still current.
class FlexGrid::CurrentRowWatch : public QItemSelectionModel {
public:
    CurrentRowWatch(EntryListModel* model, FlexGrid* grid)
        : QItemSelectionModel(model, grid), m_grid(grid)
    {
    }

    void setCurrentIndex(const QModelIndex& index,
                         QItemSelectionModel::SelectionFlags command) override
    {
        if (currentIndex().isValid() && index.row() != currentIndex().row())
            emit m_grid->LeaveCell();
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    FlexGrid* m_grid;
};

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent), m_model(new EntryListModel(std::numeric_limits<int>::max(), this))
{
    setModel(m_model);
    QItemSelectionModel* initial = selectionModel();
    setSelectionModel(new CurrentRowWatch(m_model, this));
    delete initial;

    // The range to rowSel() is selected from code; the user's clicks move only the current cell.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    // By column, one column wider than the view could not be scrolled at all.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    m_colWidthTwips = int(horizontalHeader()->defaultSectionSize() * kTwipsPerPixel);
    // Fixed, uniform rows keep a reset and the first paint cheap at millions of rows.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    fitToFont();

    m_model->setDefaultColours(palette().color(QPalette::Base), palette().color(QPalette::Text));
    clear();
}

void FlexGrid::fitToFont()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    fitSidewaysStep(*this);
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToFont();
}

void FlexGrid::listReset()
{
    // The model's reset drops the current cell without a LeaveCell, and the cell colours with
    // the rows.
    m_rowSel = -1;
    m_clickRow = -1;
}

void FlexGrid::clear()
{
    m_model->clearList();
    listReset();
}

void FlexGrid::bind(std::shared_ptr<const ListingStore> store, ListingColumn column)
{
    m_model->bindList(std::move(store), column);
    listReset();
}

void FlexGrid::addItem(const QByteArray& text)
{
    m_model->appendToList(text);
}

int FlexGrid::rows() const
{
    return m_model->rowCount();
}

int FlexGrid::row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FlexGrid::moveWithoutScrolling(int r)
{
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(m_model->index(r), QItemSelectionModel::NoUpdate);
    setAutoScroll(scrolls);
}

bool FlexGrid::setRow(int r)
{
    if (r < 0 || r >= rows())
        return false;
    if (r == row())
        setRowSel(r);
    else
        moveWithoutScrolling(r);
    return true;
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    m_rowSel = current.isValid() ? current.row() : -1;
    m_currentRowSelected = false;
    showRowSel();
}

void FlexGrid::setRowSel(int r)
{
    if (r < 0 || r >= rows() || row() < 0)
        return;
    m_rowSel = r;
    m_currentRowSelected = false;
    showRowSel();
}

void FlexGrid::showCurrentRowSelected()
{
    if (row() < 0)
        return;
    m_currentRowSelected = true;
    showRowSel();
}

void FlexGrid::showRowSel()
{
    // The current cell keeps its own colours, unless asked to show as selected; the rest of the
    // range shows as selected.
    QItemSelection range;
    const int current = row();
    if (current >= 0) {
        const int low = std::min(current, m_rowSel);
        const int high = std::max(current, m_rowSel);
        if (m_currentRowSelected) {
            range.select(m_model->index(low), m_model->index(high));
        } else {
            if (low < current)
                range.select(m_model->index(low), m_model->index(current - 1));
            if (current < high)
                range.select(m_model->index(current + 1), m_model->index(high));
        }
    }
    // Most moves have no range to show; skipping the empty selection keeps a walk over every row
    // cheap.
    if (!range.isEmpty() || selectionModel()->hasSelection())
        selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

int FlexGrid::topRow() const
{
    return std::max(rowAt(0), 0);
}

void FlexGrid::setTopRow(int r)
{
    if (r < 0 || r >= rows())
        return;
    executeDelayedItemsLayout();
    scrollTo(m_model->index(r), QAbstractItemView::PositionAtTop);
}

void FlexGrid::scrollToRow(int r)
{
    if (r < 0 || r >= rows())
        return;
    executeDelayedItemsLayout();
    const int across = horizontalScrollBar()->value();
    scrollTo(m_model->index(r), QAbstractItemView::EnsureVisible);
    horizontalScrollBar()->setValue(across);
}

QByteArray FlexGrid::text() const
{
    return m_model->entryAt(row());
}

QByteArray FlexGrid::textAt(int r) const
{
    return m_model->entryAt(r);
}

void FlexGrid::setCellColours(QColor background, QColor foreground)
{
    const int current = row();
    if (current >= 0)
        m_model->setCellColours(current, background, foreground);
}

QColor FlexGrid::cellBackColor() const
{
    const QColor colour = m_model->background(row());
    return colour.isValid() ? colour : palette().color(QPalette::Base);
}

QColor FlexGrid::cellForeColor() const
{
    const QColor colour = m_model->foreground(row());
    return colour.isValid() ? colour : palette().color(QPalette::Text);
}

void FlexGrid::setColWidth(int twips)
{
    if (twips < 0)
        return;
    m_colWidthTwips = twips;
    // The default size outlives the resets of clear() and bind(); an explicit section size would
    // not.
    horizontalHeader()->setDefaultSectionSize(qRound(twips / kTwipsPerPixel));
}

void FlexGrid::setAreaBelowRows(QColor colour)
{
    // Cells paint their own background, so the viewport's shows only where there are no cells.
    QPalette area = viewport()->palette();
    area.setColor(QPalette::Base, colour);
    viewport()->setPalette(area);
}

void FlexGrid::setNormalColours(QColor background, QColor foreground)
{
    m_model->setDefaultColours(background, foreground);
}

void FlexGrid::keyboardSearch(const QString&) {}

void FlexGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The cell is as wide as the column, so the table would scroll back to its left edge.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

void FlexGrid::wheelEvent(QWheelEvent* event)
{
    if (!scrollSidewaysWithShift(*this, *event))
        QTableView::wheelEvent(event);
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    if (isEnterKey(*event)) {
        event->accept();
        // The keyboard moved only the current cell: Enter clicks it, then acts on it.
        if (row() >= 0) {
            emit Click();
            emit DblClick();
        }
        return;
    }
    if (!isMenuKey(*event)) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    // A grid's menu opens with no current row too; its commands then do nothing.
    const QRect current = visualRect(currentIndex());
    emit MouseDown(Qt::RightButton, current.isValid() ? current.center() : QPoint(0, 0));
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    emit MouseDown(event->button(), position);
    m_clickRow = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return;
    m_clickRow = index.row();
    moveWithoutScrolling(index.row());
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging from a pressed cell stretches the selected range to the row under the pointer.
    if (m_clickRow < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const int r = rowAt(event->position().toPoint().y());
    if (r >= 0)
        setRowSel(r);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_clickRow < 0)
        return;
    m_clickRow = -1;
    emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() == row()) {
        m_clickRow = -1; // the release that ends a double-click is no second Click
        emit DblClick();
        return;
    }
    // Anywhere else, or with another button, the second press of a double-click is a press.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    mousePressEvent(&press);
}
