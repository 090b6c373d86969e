#pragma once

#include "EntryList.h"

#include <QColor>
#include <QTableView>

#include <memory>

class EntryListModel;
class ListingStore;

// The grid edition's grid: one column (column 0), no header rows or columns, 32-bit rows, so it
// holds millions of entries. It has a current row (the row of the current cell), a selected range
// of rows from the current row to rowSel(), and colours per cell, kept only for the cells that
// have them. The hover text is the widget's toolTip, which the window sets. It scrolls both ways,
// each scroll bar shown as needed; sideways by pixels, as its one column is wider than the view.
class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    // Cells cleared, no rows, cell colours dropped, no current row; raises no LeaveCell.
    void clear();
    void addItem(const QByteArray& text);
    // Shows that column of the listing; addItem appends after it. Drops the cell colours and the
    // current row as clear() does.
    void bind(std::shared_ptr<const ListingStore> store, ListingColumn column);

    int rows() const;
    // The current row, -1 when the grid has none.
    int row() const;
    // False (the grid's "invalid row value") for r outside 0..rows()-1, and nothing changes.
    // Otherwise raises LeaveCell while the old cell is still current (if there was one and it
    // differs), then moves; the selected range becomes the one row. Does not scroll.
    bool setRow(int r);
    // The far end of the selected range of rows; setRowSel(row()) reduces it to one row. Ignored
    // for an invalid row or when there is no current row.
    void setRowSel(int r);
    // -1 when there is no current row.
    int rowSel() const { return m_rowSel; }
    int topRow() const;
    // Scrolls so that r is the first visible row, as far as the grid can; ignored for an
    // invalid row.
    void setTopRow(int r);
    // Scrolls as little as needed to show row r; the sideways position stays. Ignored for an
    // invalid row.
    void scrollToRow(int r);
    // Shows the current row as the grid's selected row, highlighted and selected to assistive
    // tools, until the current row or the selected range changes.
    void showCurrentRowSelected();

    // Bytes of the current cell, empty when there is none.
    QByteArray text() const;
    QByteArray textAt(int r) const;
    // Colours of the current cell; ignored when there is none.
    void setCellColours(QColor background, QColor foreground);
    QColor cellBackColor() const;
    QColor cellForeColor() const;

    // Width of column 0, in twips (15 to the pixel); negative widths are ignored.
    void setColWidth(int twips);
    int colWidth() const { return m_colWidthTwips; }
    // The colour of the empty area below the last row (and right of the column).
    void setAreaBelowRows(QColor colour);
    // Colours of cells without colours of their own. They start as the palette's.
    void setNormalColours(QColor background, QColor foreground);

    EntryListModel* entryModel() const { return m_model; }

    // Type-ahead would decode every row per key press; the grid has none.
    void keyboardSearch(const QString& search) override;
    // Brings the row into view up and down only: how far the user scrolled sideways stays.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // A left click by the user on a cell, after the current row has moved to it; or Enter on the
    // current row, just before its DblClick.
    void Click();
    // A left double-click on the current row, or Enter on it; it follows the Click on that row.
    void DblClick();
    // Any button press on the viewport, before the current row moves. Only the left button
    // moves it. The menu key counts as a right press on the current row.
    void MouseDown(Qt::MouseButton button, QPoint viewportPosition);
    // Just before the current cell changes, while the old one is still current: for mouse,
    // keyboard and setRow alike.
    void LeaveCell();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class CurrentRowWatch;

    void listReset();
    void moveWithoutScrolling(int r);
    void showRowSel();
    void fitToFont();

    EntryListModel* m_model;
    int m_rowSel = -1;
    bool m_currentRowSelected = false; // the current row shows in the selected range
    int m_clickRow = -1;               // the row a left press landed on, until its release
    int m_colWidthTwips = 0;
};
