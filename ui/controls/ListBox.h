#pragma once

#include "EntryList.h"

#include <QListView>

#include <memory>

class EntryListModel;
class ListingStore;

// The list edition's list box: 16-bit positions and counts, so at most 32,767 entries; one
// selected entry at most. Entries stay bytes; they are decoded only for the screen. The hover
// text is the widget's toolTip, which the window sets. Scroll bars both ways, as needed.
class ListBox : public QListView {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 32767;

    // `rowLimit` above kMaxEntries lets a box show more lines (the grid edition's search results).
    explicit ListBox(QWidget* parent = nullptr, int rowLimit = kMaxEntries);

    // No entries, no selection; raises no Click.
    void clear();
    // False, and nothing added, when the box already holds kMaxEntries entries or shows
    // read-only entries (showEntries).
    bool addItem(const QByteArray& text);
    // Shows that column of the listing, cut to the first kMaxEntries entries; addItem appends
    // after it. Raises no Click.
    void bind(std::shared_ptr<const ListingStore> store, ListingColumn column);
    // Shows entries someone else keeps (the search results), cut to the row limit.
    void showEntries(std::shared_ptr<const ListEntries> entries);

    int listCount() const;
    // Bytes of entry i; empty for an invalid i.
    QByteArray entry(int i) const;
    QString entryText(int i) const;
    // The selected position, -1 for none.
    int listIndex() const { return m_listIndex; }
    // -1 clears the selection; false and no change for i outside -1..listCount()-1.
    bool setListIndex(int i);
    // Entry i's rectangle in viewport pixels, empty for an invalid i. Entries scrolled out of
    // view lie outside the viewport. Rectangles of neighbours touch: entry i's lower edge
    // y() + height() is entry i + 1's y().
    QRect itemRect(int i) const;

    EntryListModel* entryModel() const { return m_model; }

signals:
    // The selected position changed, by mouse, keyboard or setListIndex: once per change.
    void Click();
    // A double-click on the selected entry, or Enter on the focused one; it follows the Click
    // that selected it.
    void DblClick();
    // Any button press on the viewport, before the selection changes. Only a left press on an
    // entry changes the selection. The menu key counts as a right press on the selected entry.
    void MouseDown(Qt::MouseButton button, QPoint viewportPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    void listReset();

    EntryListModel* m_model;
    int m_listIndex = -1;
};
