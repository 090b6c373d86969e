#include "ListBox.h"

#include "EnterKey.h"
#include "EntryListModel.h"
#include "ListingStore.h"
#include "MenuKey.h"
#include "SidewaysScrolling.h"

#include <QEvent>
#include <QMouseEvent>

ListBox::ListBox(QWidget* parent, int rowLimit)
    : QListView(parent), m_model(new EntryListModel(rowLimit, this))
{
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setModel(m_model);
    fitSidewaysStep(*this);
    clear();
}

void ListBox::listReset()
{
    // The model's reset drops the selection without telling the view, so no Click follows.
    m_listIndex = -1;
}

void ListBox::clear()
{
    m_model->clearList();
    listReset();
}

void ListBox::bind(std::shared_ptr<const ListingStore> store, ListingColumn column)
{
    m_model->bindList(std::move(store), column);
    listReset();
}

void ListBox::showEntries(std::shared_ptr<const ListEntries> entries)
{
    m_model->setEntries(std::move(entries));
    listReset();
}

bool ListBox::addItem(const QByteArray& text)
{
    return m_model->appendToList(text);
}

int ListBox::listCount() const
{
    return m_model->rowCount();
}

QByteArray ListBox::entry(int i) const
{
    return m_model->entryAt(i);
}

QString ListBox::entryText(int i) const
{
    return m_model->index(i).data().toString();
}

bool ListBox::setListIndex(int i)
{
    if (i < -1 || i >= listCount())
        return false;
    if (i == m_listIndex)
        return true;
    if (i == -1)
        selectionModel()->clear();
    else
        selectionModel()->setCurrentIndex(m_model->index(i), QItemSelectionModel::ClearAndSelect);
    return true;
}

QRect ListBox::itemRect(int i) const
{
    if (i < 0 || i >= listCount())
        return {};
    return visualRect(m_model->index(i));
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    const int now = rows.isEmpty() ? -1 : rows.first().row();
    if (now == m_listIndex)
        return;
    m_listIndex = now;
    emit Click();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const
{
    // A list box keeps its entry selected: Ctrl+click or Ctrl+Space on it changes nothing.
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & QItemSelectionModel::Deselect)
        return QItemSelectionModel::NoUpdate;
    return command;
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    if (isEnterKey(*event)) {
        event->accept();
        // The focused entry is selected first, as a click would select it.
        const QModelIndex focused = currentIndex();
        if (focused.isValid() && setListIndex(focused.row()))
            emit DblClick();
        return;
    }
    if (!isMenuKey(*event)) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_listIndex >= 0)
        emit MouseDown(Qt::RightButton, itemRect(m_listIndex).center());
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    emit MouseDown(event->button(), position);
    // Only a left press on an entry selects: other buttons leave the selection to the window's
    // own hit test, and a press below the last entry keeps the selection as it is.
    if (event->button() == Qt::LeftButton && indexAt(position).isValid())
        QListView::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() == m_listIndex) {
        emit DblClick();
        return;
    }
    // Anywhere else, or with another button, the second press of a double-click is a press.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    mousePressEvent(&press);
}

void ListBox::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitSidewaysStep(*this);
}

void ListBox::wheelEvent(QWheelEvent* event)
{
    if (!scrollSidewaysWithShift(*this, *event))
        QListView::wheelEvent(event);
}
