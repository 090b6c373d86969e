/*
 * Tests a list box, a grid, a path box and a status band with its labels by driving the widgets
 * through Qt Test and comparing what they report. Listings are built in memory, bound to a control
 * by column, and read back as rows, bytes or text. The record helpers turn signals into strings,
 * so one comparison covers which events came, in what order, and the position reported at that
 * moment. Tests that use the mouse, the wheel or pixels first show the widget and wait for its
 * window, because positions and scroll ranges need a finished layout.
 */
#include "EntryListModel.h"
#include "FittingLabel.h"
#include "FlexGrid.h"
#include "ListBox.h"
#include "ListingStore.h"
#include "PathBox.h"
#include "StatusBand.h"
#include "StatusTextFit.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <cstdlib>
#include <limits>
#include <memory>

// A listing of /data as the walk builds it: folders d0, d1, ... (d<i> holding i kB), then
// files f0, f1, ... directly below the root.
static std::shared_ptr<ListingStore> makeStore(int files, int folders = 0)
{
    // Names follow from the index, so a test can work out an entry without looking it up: file 0
    // has the path "/data/f0", and folder 1 holds 1024 bytes and is listed as "d1 (1kB)". Folders
    // and files are counted apart, so makeStore(30, 12) gives 30 rows in a file column and 12 in a
    // folder column.
    auto store = std::make_shared<ListingStore>("/data");
    for (int i = 0; i < folders; ++i)
        store->appendFolder(store->addNode(ListingStore::kRoot, "d" + QByteArray::number(i)),
                            std::uint64_t(i) * 1024);
    // Reserving ahead of the loop matters for the largest store built here, which holds a million
    // files.
    store->reserveFiles(std::size_t(files));
    for (int i = 0; i < files; ++i)
        store->appendFile(store->addNode(ListingStore::kRoot, "f" + QByteArray::number(i)));
    return store;
}

static QString buttonName(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("left");
    case Qt::RightButton:
        return QStringLiteral("right");
    case Qt::MiddleButton:
        return QStringLiteral("middle");
    default:
        return QStringLiteral("other");
    }
}

// Each event as it is raised, with the control's position at that moment.
static void record(ListBox& box, QStringList& events)
{
    // The lambdas hold references, so box and events must both be alive whenever a signal is
    // raised. The position is read inside the handler: "down left at -1" followed by "click 3"
    // shows that MouseDown comes before the selection moves and Click after it.
    QObject::connect(&box, &ListBox::MouseDown, &box, [&](Qt::MouseButton button, QPoint) {
        events << QStringLiteral("down %1 at %2").arg(buttonName(button)).arg(box.listIndex());
    });
    QObject::connect(&box, &ListBox::Click, &box,
                     [&] { events << QStringLiteral("click %1").arg(box.listIndex()); });
    QObject::connect(&box, &ListBox::DblClick, &box,
                     [&] { events << QStringLiteral("dblclick %1").arg(box.listIndex()); });
}

// The grid variant also records LeaveCell. Because row() is read while the signal is being
// handled, "leave 5" on a move from row 5 to row 1 proves that the signal is raised while the old
// row is still current; a grid that moved first would record "leave 1".
static void record(FlexGrid& grid, QStringList& events)
{
    QObject::connect(&grid, &FlexGrid::MouseDown, &grid, [&](Qt::MouseButton button, QPoint) {
        events << QStringLiteral("down %1 at %2").arg(buttonName(button)).arg(grid.row());
    });
    QObject::connect(&grid, &FlexGrid::LeaveCell, &grid,
                     [&] { events << QStringLiteral("leave %1").arg(grid.row()); });
    QObject::connect(&grid, &FlexGrid::Click, &grid,
                     [&] { events << QStringLiteral("click %1").arg(grid.row()); });
    QObject::connect(&grid, &FlexGrid::DblClick, &grid,
                     [&] { events << QStringLiteral("dblclick %1").arg(grid.row()); });
}

// The point is in viewport coordinates and follows the scroll position, so it has to be asked for
// again after scrolling. For a row out of view it lies outside the viewport, which the tests use
// to check whether a row has been scrolled into sight.
static QPoint rowCentre(const FlexGrid& grid, int r)
{
    return grid.visualRect(grid.model()->index(r, 0)).center();
}

static void showAndWait(QWidget& widget)
{
    // The fixed size bounds how many rows are visible. Tests that click below the last row need
    // the few rows they bind to end above the bottom of this height, and they check that before
    // clicking.
    widget.resize(320, 240);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per table row, so
// the two must be renamed together. The class has no fields, and each test builds its own
// controls.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    void modelRowsRolesAndColours();
    void modelsPassTheTester();

    void listBoxLimit_data();
    void listBoxLimit();
    void listBoxClickOncePerChange();
    void listBoxSetListIndexOutOfRange_data();
    void listBoxSetListIndexOutOfRange();
    void listBoxMouseAndKeyboard();
    void listBoxItemRect();
    void listBoxShowEntriesIsReadOnly();

    void bytesComeBackExact();

    void gridSetRowInvalid_data();
    void gridSetRowInvalid();
    void gridSetRowRaisesLeaveCellOnly();
    void gridMouse();
    void gridKeyboardRaisesLeaveCellOnly();
    void gridCellColoursAreSparse();
    void gridRowSel();
    void gridTopRow();
    void gridColWidth_data();
    void gridColWidth();
    void gridAreaBelowRows();
    void gridMillionRows();

    void scrollBarsAsNeeded_data();
    void scrollBarsAsNeeded();
    void wheelScrolls_data();
    void wheelScrolls();
    void gridKeepsItsSidewaysScroll();

    void statusTextFit_data();
    void statusTextFit();
    void bandDrawsInItsFreeWidth();
    void cutTextIsTheHoverText();

    void pathBox();
};

// Works on the model without a view. The model is limited to 4 rows, so the two folders plus three
// appended entries exceed the limit by one.
void TestControls::modelRowsRolesAndColours()
{
    auto list = std::make_shared<EntryList>();
    // The two folders become the first two entries. The entries appended further down follow them,
    // so "one" is entry 2, "two" is entry 3 and "three" is entry 4.
    list->bind(makeStore(5, 2), ListingColumn::FolderSizes);
    EntryListModel model(4);
    model.setEntries(list);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(1).data().toString(), QStringLiteral("d1 (1kB)"));
    QVERIFY(!model.index(1).data(Qt::ToolTipRole).isValid());

    // Entries that grew are shown only once published, and never past the row limit.
    list->append("one");
    list->append("two");
    list->append("three");
    QCOMPARE(model.rowCount(), 2);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Publishing three more entries would make 5 rows, but the limit of 4 leaves room for two. One
    // insertion is announced, with first row 2 and last row 3, the second and third arguments of
    // rowsInserted.
    model.appended(3);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(inserted.at(0).at(2).toInt(), 3);
    // The model is full, so publishing more must not announce an insertion. A view told of rows
    // that rowCount() does not report would lose step with the model.
    model.appended(1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.entryAt(3), QByteArray("two"));
    // The list does hold an entry 4, "three", but it lies past the row limit. The model answers as
    // it does for -1, with an empty array.
    QCOMPARE(model.entryAt(4), QByteArray());
    QCOMPARE(model.entryAt(-1), QByteArray());

    // Without colours of its own a row takes the defaults; invalid defaults leave the palette.
    QVERIFY(!model.index(0).data(Qt::BackgroundRole).isValid());
    model.setDefaultColours(Qt::white, Qt::black);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Colouring one row must announce exactly that row, so that a view repaints it and no others.
    // Both corners of the changed range are therefore row 2.
    model.setCellColours(2, Qt::green, Qt::white);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
    QCOMPARE(model.index(2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    QCOMPARE(model.index(2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(model.index(3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(model.index(3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    model.setCellColours(9, Qt::red, Qt::red); // not a row: nothing kept
    QCOMPARE(changed.count(), 1);

    // Clearing drops the colours set for single rows and keeps the defaults, so row 2 falls back
    // to white.
    model.clearCellColours();
    QCOMPARE(model.background(2), QColor(Qt::white));
    model.setCellColours(1, Qt::red, Qt::white);
    // Setting entries drops row colours too, even when it is the same list again. Colours belong
    // to row numbers, and after a refill those may stand for other entries.
    model.setEntries(list);
    QCOMPARE(model.background(1), QColor(Qt::white));
}

// Takes a control through binding, appending, clearing and binding again while Qt's model tester
// watches. It works for both controls because they offer the same bind, addItem, clear and
// entryModel calls.
template <typename Control> static void exerciseModel(Control& control)
{
    // The tester is created before the first change so that it sees all of them. It stays attached
    // to one model object, so the control has to keep that model through clear and bind for the
    // later steps to be watched.
    QAbstractItemModelTester tester(control.entryModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto store = makeStore(30, 12);
    control.bind(store, ListingColumn::FilePaths);
    // Added items follow the bound ones: 30 files plus 2 items make 32 rows. Clearing empties the
    // control and leaves the store as it was, as the 12 folders and 30 files bound from it later
    // show.
    control.addItem("appended 1");
    control.addItem("appended 2");
    QCOMPARE(control.model()->rowCount(), 32);
    control.clear();
    QCOMPARE(control.model()->rowCount(), 0);
    control.addItem("NO FOLDER FOUND");
    // Binding replaces what the control holds, including an item added by hand. The count is 12
    // folders, not 13.
    control.bind(store, ListingColumn::FolderSizes);
    QCOMPARE(control.model()->rowCount(), 12);
    control.entryModel()->setDefaultColours(Qt::white, Qt::black);
    control.entryModel()->setCellColours(3, Qt::green, Qt::white);
    control.entryModel()->clearCellColours();
    control.bind(store, ListingColumn::FileNames);
    QCOMPARE(control.model()->rowCount(), 30);
}

void TestControls::modelsPassTheTester()
{
    ListBox box;
    exerciseModel(box);
    // A failed check inside exerciseModel returns from that helper and not from this test, so the
    // result is asked for here before going on.
    if (QTest::currentTestFailed())
        return;
    auto results = std::make_shared<EntryList>();
    results->append("# 00001. f0");
    box.showEntries(results);
    QCOMPARE(box.listCount(), 1);

    FlexGrid grid;
    exerciseModel(grid);
}

// The limit is 32767 entries. A bind of 40000 files fills the list, so the one add is refused;
// 32765 files leave room for 2 of 3 adds; and of 32768 adds to an empty list the last one is
// refused.
void TestControls::listBoxLimit_data()
{
    QTest::addColumn<int>("boundFiles");
    QTest::addColumn<int>("adds");
    QTest::addColumn<int>("acceptedAdds");

    QTest::newRow("bind cuts 40000 files to the limit") << 40000 << 1 << 0;
    QTest::newRow("bind below the limit, then fill it") << 32765 << 3 << 2;
    QTest::newRow("addItem alone up to the limit") << 0 << 32768 << 32767;
}

void TestControls::listBoxLimit()
{
    QFETCH(int, boundFiles);
    QFETCH(int, adds);
    QFETCH(int, acceptedAdds);

    ListBox box;
    box.bind(makeStore(boundFiles), ListingColumn::FileNames);
    int accepted = 0;
    for (int i = 0; i < adds; ++i) {
        // Comparing the count before and after each add ties the return value to the effect: true
        // means exactly one more entry, false means none.
        const int before = box.listCount();
        if (box.addItem("added " + QByteArray::number(i))) {
            ++accepted;
            QCOMPARE(box.listCount(), before + 1);
        } else {
            QCOMPARE(box.listCount(), before);
        }
    }
    QCOMPARE(accepted, acceptedAdds);
    QCOMPARE(box.listCount(), ListBox::kMaxEntries);
    // The last position is 32766. When the bind fills the list it holds file "f32766". Otherwise
    // it holds the last accepted add, numbered from 0: "added 1" after two accepted adds, "added
    // 32766" after 32767.
    const QByteArray last = boundFiles >= ListBox::kMaxEntries
                                ? "f32766"
                                : "added " + QByteArray::number(acceptedAdds - 1);
    QCOMPARE(box.entry(ListBox::kMaxEntries - 1), last);
    QCOMPARE(box.entry(ListBox::kMaxEntries), QByteArray());
    // The highest position can still be selected, and the limit itself is one past it.
    QVERIFY(box.setListIndex(ListBox::kMaxEntries - 1));
    QVERIFY(!box.setListIndex(ListBox::kMaxEntries));
}

// Selecting from code raises Click, but only when the position changes. Repeating 2 or -1 is
// accepted, returns true and adds no event, while going to -1 from an entry counts as a change.
void TestControls::listBoxClickOncePerChange()
{
    ListBox box;
    box.bind(makeStore(6), ListingColumn::FileNames);
    QStringList events;
    record(box, events);

    QVERIFY(box.setListIndex(2));
    QVERIFY(box.setListIndex(2));
    QVERIFY(box.setListIndex(5));
    QVERIFY(box.setListIndex(-1));
    QVERIFY(box.setListIndex(-1));
    QVERIFY(box.setListIndex(0));
    QCOMPARE(events, QStringList({QStringLiteral("click 2"), QStringLiteral("click 5"),
                                  QStringLiteral("click -1"), QStringLiteral("click 0")}));

    // Emptying or refilling the list drops the selection without a Click.
    box.clear();
    QCOMPARE(box.listIndex(), -1);
    // Clearing has already left the position at -1, so asking for -1 again is valid on an empty
    // list and stays silent. The next event recorded is the "click 0" of the new item.
    QVERIFY(box.setListIndex(-1));
    box.addItem("x");
    QVERIFY(box.setListIndex(0));
    box.bind(makeStore(3), ListingColumn::FilePaths);
    QCOMPARE(box.listIndex(), -1);
    QCOMPARE(events, QStringList({QStringLiteral("click 2"), QStringLiteral("click 5"),
                                  QStringLiteral("click -1"), QStringLiteral("click 0"),
                                  QStringLiteral("click 0")}));

    // A Click handler that selects the same position again ends the exchange.
    int clicks = 0;
    // The handler calls back into setListIndex while Click is being raised. The position has
    // already been updated by then, so the nested call finds nothing to change and raises nothing;
    // otherwise the two would call each other without end.
    connect(&box, &ListBox::Click, &box, [&] {
        ++clicks;
        box.setListIndex(box.listIndex());
    });
    QVERIFY(box.setListIndex(1));
    QCOMPARE(clicks, 1);
}

// Valid positions run from -1 to the count less one. With 4 entries, -2 and 4 are the nearest
// values on either side that are refused; an empty list refuses 0 as well.
void TestControls::listBoxSetListIndexOutOfRange_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("index");

    QTest::newRow("below -1") << 4 << -2;
    QTest::newRow("the count") << 4 << 4;
    QTest::newRow("past the count") << 4 << 100;
    QTest::newRow("lowest int") << 4 << std::numeric_limits<int>::min();
    QTest::newRow("empty list, 0") << 0 << 0;
}

void TestControls::listBoxSetListIndexOutOfRange()
{
    QFETCH(int, entries);
    QFETCH(int, index);

    ListBox box;
    box.bind(makeStore(entries), ListingColumn::FileNames);
    // Starting from a real selection shows that a refused call leaves it alone. With no entries
    // there is nothing to select, and the position stays -1.
    const int selected = entries > 0 ? 1 : -1;
    if (selected >= 0)
        QVERIFY(box.setListIndex(selected));
    QSignalSpy clicks(&box, &ListBox::Click);
    QVERIFY(!box.setListIndex(index));
    QCOMPARE(box.listIndex(), selected);
    // The view's selection model is checked as well as listIndex(), since the highlighted entry
    // and the reported position could otherwise drift apart.
    QCOMPARE(box.selectionModel()->selectedIndexes().size(), selected >= 0 ? 1 : 0);
    QCOMPARE(clicks.count(), 0);
}

void TestControls::listBoxMouseAndKeyboard()
{
    ListBox box;
    box.bind(makeStore(8), ListingColumn::FileNames);
    showAndWait(box);
    QStringList events;
    record(box, events);
    QWidget* viewport = box.viewport();

    // The first click goes from no selection to entry 3, which is a change. The second hits the
    // same entry, so it gives a MouseDown and no Click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, box.itemRect(3).center());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, box.itemRect(3).center());
    QCOMPARE(events, QStringList({QStringLiteral("down left at -1"), QStringLiteral("click 3"),
                                  QStringLiteral("down left at 3")}));

    // Only the left button selects; the window hit-tests other presses itself.
    events.clear();
    QTest::mouseClick(viewport, Qt::RightButton, {}, box.itemRect(1).center());
    QTest::mouseClick(viewport, Qt::MiddleButton, {}, box.itemRect(6).center());
    QCOMPARE(events,
             QStringList({QStringLiteral("down right at 3"), QStringLiteral("down middle at 3")}));

    // Below the last entry a left press selects nothing new.
    events.clear();
    const QPoint belowLast(5, box.itemRect(7).bottom() + 10);
    // Eight entries must end inside the viewport, or the press would land outside the control and
    // the check would prove nothing.
    QVERIFY(belowLast.y() < viewport->height());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, belowLast);
    QCOMPARE(events, QStringList({QStringLiteral("down left at 3")}));

    // Ctrl+click on the selected entry keeps it selected.
    events.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, box.itemRect(3).center());
    QCOMPARE(box.listIndex(), 3);
    QCOMPARE(events, QStringList({QStringLiteral("down left at 3")}));

    events.clear();
    box.setFocus();
    // Moves by keyboard raise Click as well, unlike in the grid: from 3 down to 4, up to 3, then
    // End to the last of 8 entries, position 7.
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::keyClick(&box, Qt::Key_End);
    QCOMPARE(events, QStringList({QStringLiteral("click 4"), QStringLiteral("click 3"),
                                  QStringLiteral("click 7")}));

    events.clear();
    // A double-click is made of two calls: mouseClick gives the press and release that select
    // entry 2, and mouseDClick then gives the double-click itself. The second part adds no
    // MouseDown when the left button is used.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, box.itemRect(2).center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, box.itemRect(2).center());
    QCOMPARE(events, QStringList({QStringLiteral("down left at 7"), QStringLiteral("click 2"),
                                  QStringLiteral("dblclick 2")}));

    // The second press of a right double-click is one more press, not a double-click.
    events.clear();
    QTest::mouseDClick(viewport, Qt::RightButton, {}, box.itemRect(2).center());
    QCOMPARE(events, QStringList({QStringLiteral("down right at 2")}));
}

void TestControls::listBoxItemRect()
{
    ListBox box;
    box.bind(makeStore(200), ListingColumn::FileNames);
    showAndWait(box);

    // The rectangles are in viewport coordinates: unscrolled, entry 0 starts at the origin and is
    // as wide as the viewport.
    const QRect first = box.itemRect(0);
    QCOMPARE(first.topLeft(), QPoint(0, 0));
    QVERIFY(first.height() > 0);
    QCOMPARE(first.width(), box.viewport()->width());
    for (int i = 0; i < 5; ++i) {
        const QRect rect = box.itemRect(i);
        // The rectangles meet without gap or overlap. The sum of y and height is the first pixel
        // row of the next entry, and one less than that still belongs to this one, as the two hit
        // tests confirm.
        QCOMPARE(rect.y() + rect.height(), box.itemRect(i + 1).y());
        QCOMPARE(box.indexAt(rect.center()).row(), i);
        QCOMPARE(box.indexAt(QPoint(rect.x(), rect.y() + rect.height() - 1)).row(), i);
    }
    QVERIFY(box.itemRect(-1).isEmpty());
    QVERIFY(box.itemRect(200).isEmpty());

    // Entries scrolled out of view lie outside the viewport.
    QVERIFY(box.itemRect(199).top() > box.viewport()->height());
    box.scrollToBottom();
    QVERIFY(box.itemRect(0).bottom() < 0);
    QVERIFY(box.viewport()->rect().contains(box.itemRect(199).center()));
}

void TestControls::listBoxShowEntriesIsReadOnly()
{
    auto results = std::make_shared<EntryList>();
    results->append("# 00003. f2");
    results->append("# 00010. f9");
    ListBox box;
    box.addItem("old");
    // Showing a list replaces the old content, so "old" is gone and the count is 2. The control
    // then shows a list that others may share, and addItem refuses to change it.
    box.showEntries(results);
    QCOMPARE(box.listCount(), 2);
    QCOMPARE(box.entryText(1), QStringLiteral("# 00010. f9"));
    QVERIFY(!box.addItem("more"));
    QCOMPARE(box.listCount(), 2);
    // Clearing lets go of the shown list, so items can be added again, and the new one is the
    // single entry.
    box.clear();
    QVERIFY(box.addItem("more"));
    QCOMPARE(box.listCount(), 1);
}

void TestControls::bytesComeBackExact()
{
    // The name has bytes that are not valid UTF-8. Converting it to text puts replacement
    // characters in their place, which cannot be turned back, so a control that kept only the text
    // would lose the real file name.
    const QByteArray latin1Name("caf\xe9 \xff\xfe.txt");
    auto store = std::make_shared<ListingStore>("/data");
    store->appendFile(store->addNode(ListingStore::kRoot, latin1Name));

    ListBox box;
    box.bind(store, ListingColumn::FilePaths);
    box.addItem(latin1Name);
    // The bytes must survive both ways in: as a bound path, joined to the root with a slash, and
    // as an added item. The text for display is the lossy UTF-8 conversion.
    QCOMPARE(box.entry(0), "/data/" + latin1Name);
    QCOMPARE(box.entry(1), latin1Name);
    QCOMPARE(box.entryText(1), QString::fromUtf8(latin1Name));

    FlexGrid grid;
    grid.bind(store, ListingColumn::FileNames);
    grid.addItem(latin1Name + "2");
    QVERIFY(grid.setRow(0));
    QCOMPARE(grid.text(), latin1Name);
    QCOMPARE(grid.textAt(1), latin1Name + "2");
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QString::fromUtf8(latin1Name));
}

// Rows run from 0 to the count less one. Unlike the list box, where -1 clears the selection, the
// grid refuses -1.
void TestControls::gridSetRowInvalid_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("target");

    QTest::newRow("-1") << 10 << -1;
    QTest::newRow("the row count") << 10 << 10;
    QTest::newRow("past the row count") << 10 << 11;
    QTest::newRow("highest int") << 10 << std::numeric_limits<int>::max();
    QTest::newRow("empty grid, row 0") << 0 << 0;
}

void TestControls::gridSetRowInvalid()
{
    QFETCH(int, rows);
    QFETCH(int, target);

    FlexGrid grid;
    grid.bind(makeStore(rows), ListingColumn::FilePaths);
    // With 10 rows the current row is 4, and a refused call must leave row and rowSel there. The
    // recorder is attached after this first move, so the expected event list is empty.
    const int current = rows > 0 ? 4 : -1;
    if (current >= 0)
        QVERIFY(grid.setRow(current));
    QStringList events;
    record(grid, events);
    QVERIFY(!grid.setRow(target));
    QCOMPARE(grid.row(), current);
    QCOMPARE(grid.rowSel(), current);
    QCOMPARE(events, QStringList());
}

void TestControls::gridSetRowRaisesLeaveCellOnly()
{
    FlexGrid grid;
    grid.bind(makeStore(10), ListingColumn::FilePaths);
    QStringList events;
    record(grid, events);

    QCOMPARE(grid.row(), -1);
    QVERIFY(grid.setRow(2)); // no cell to leave yet
    // From row 2 to 5 the grid leaves 2, setting 5 again leaves nothing, and from 5 to 0 it leaves
    // 5. No Click appears, since moving the row from code does not count as one.
    QVERIFY(grid.setRow(5));
    QVERIFY(grid.setRow(5));
    QVERIFY(grid.setRow(0));
    QCOMPARE(events, QStringList({QStringLiteral("leave 2"), QStringLiteral("leave 5")}));
    QCOMPARE(grid.row(), 0);
    QCOMPARE(grid.text(), QByteArray("/data/f0"));

    // Emptying and refilling leave no current row and raise nothing.
    events.clear();
    grid.clear();
    QCOMPARE(grid.row(), -1);
    QCOMPARE(grid.rows(), 0);
    QCOMPARE(grid.text(), QByteArray());
    grid.addItem("a");
    grid.addItem("b");
    QCOMPARE(grid.rows(), 2);
    // The current row is -1 after the clear, so this move leaves no cell. The bind that follows
    // then drops row 1 as the current row without a LeaveCell.
    QVERIFY(grid.setRow(1));
    grid.bind(makeStore(3), ListingColumn::FileNames);
    QCOMPARE(grid.row(), -1);
    QCOMPARE(events, QStringList());
}

void TestControls::gridMouse()
{
    FlexGrid grid;
    grid.bind(makeStore(6), ListingColumn::FileNames);
    showAndWait(grid);
    QVERIFY(grid.setRow(5));
    QStringList events;
    record(grid, events);
    QWidget* viewport = grid.viewport();

    // The order is fixed: MouseDown while row 5 is current, LeaveCell for row 5, then Click with
    // row 1 current. A MouseDown handler can therefore still read the row the user comes from.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(grid, 1));
    QCOMPARE(events, QStringList({QStringLiteral("down left at 5"), QStringLiteral("leave 5"),
                                  QStringLiteral("click 1")}));

    // A click on the current row raises Click again, but no LeaveCell.
    events.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(grid, 1));
    QCOMPARE(events, QStringList({QStringLiteral("down left at 1"), QStringLiteral("click 1")}));

    // Other buttons never move the current cell.
    events.clear();
    QTest::mouseClick(viewport, Qt::RightButton, {}, rowCentre(grid, 4));
    QTest::mouseClick(viewport, Qt::MiddleButton, {}, rowCentre(grid, 3));
    QCOMPARE(events,
             QStringList({QStringLiteral("down right at 1"), QStringLiteral("down middle at 1")}));
    QCOMPARE(grid.row(), 1);

    // Below the last row there is no cell to click.
    events.clear();
    // Three row heights below the middle of row 5, the last of six, is clear of the rows. The
    // press is still reported, but the current row stays 1.
    const QPoint belowLast(5, rowCentre(grid, 5).y() + 3 * grid.rowHeight(5));
    QVERIFY(belowLast.y() < viewport->height());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, belowLast);
    QCOMPARE(events, QStringList({QStringLiteral("down left at 1")}));

    events.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(grid, 3));
    // As in the list box, the click brings the events of the first press and the double-click adds
    // just DblClick. With the right button, the double-click is reported as one more MouseDown.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowCentre(grid, 3));
    QCOMPARE(events, QStringList({QStringLiteral("down left at 1"), QStringLiteral("leave 1"),
                                  QStringLiteral("click 3"), QStringLiteral("dblclick 3")}));

    events.clear();
    QTest::mouseDClick(viewport, Qt::RightButton, {}, rowCentre(grid, 0));
    QCOMPARE(events, QStringList({QStringLiteral("down right at 3")}));
}

void TestControls::gridKeyboardRaisesLeaveCellOnly()
{
    FlexGrid grid;
    grid.bind(makeStore(50), ListingColumn::FileNames);
    showAndWait(grid);
    QVERIFY(grid.setRow(0));
    QStringList events;
    record(grid, events);

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Up);
    // The file names all begin with f, so a type-ahead search would find a match and could move
    // the row, adding another "leave". The one "leave 1" after "leave 2" belongs to Ctrl+End,
    // which goes from row 1 to row 49.
    QTest::keyClick(&grid, Qt::Key_F); // no type-ahead
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(events, QStringList({QStringLiteral("leave 0"), QStringLiteral("leave 1"),
                                  QStringLiteral("leave 2"), QStringLiteral("leave 1")}));
    QCOMPARE(grid.row(), 49);
    QCOMPARE(grid.rowSel(), 49);
    // The keyboard scrolls the current row into view.
    QVERIFY(grid.viewport()->rect().contains(rowCentre(grid, 49)));
}

void TestControls::gridCellColoursAreSparse()
{
    FlexGrid grid;
    grid.bind(makeStore(10), ListingColumn::FileNames);
    grid.setNormalColours(Qt::white, Qt::black);
    const QColor info(255, 255, 225);

    QVERIFY(grid.setRow(3));
    // Colours are set and read for the current cell, so setRow decides which cell is meant. Row 3
    // gets its own pair, and row 4, which has none, reports the normal colours.
    grid.setCellColours(QColor(0, 128, 0), Qt::white);
    QCOMPARE(grid.cellBackColor(), QColor(0, 128, 0));
    QCOMPARE(grid.cellForeColor(), QColor(Qt::white));
    QVERIFY(grid.setRow(4));
    QCOMPARE(grid.cellBackColor(), QColor(Qt::white));
    QCOMPARE(grid.cellForeColor(), QColor(Qt::black));

    // The model pointer is used again after clear(), so the grid must keep the same model object.
    const QAbstractItemModel* model = grid.model();
    QCOMPARE(model->index(3, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(model->index(4, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // New normal colours reach every cell without colours of its own.
    grid.setNormalColours(info, Qt::black);
    QCOMPARE(model->index(4, 0).data(Qt::BackgroundRole).value<QColor>(), info);
    QCOMPARE(model->index(3, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 0));

    grid.clear();
    grid.addItem("a");
    grid.addItem("b");
    grid.addItem("c");
    grid.addItem("d");
    // Row 3 was green before the clear. If its colour were kept by row number, the new "d" would
    // inherit it; instead it shows the current normal background.
    QVERIFY(grid.setRow(3));
    QCOMPARE(grid.cellBackColor(), info);

    // Without a current cell nothing is coloured.
    grid.clear();
    // There is no current cell after a clear, so the call must be dropped. The check on row 0
    // shows that the colour is not held back for the next item.
    grid.setCellColours(Qt::red, Qt::red);
    grid.addItem("a");
    QCOMPARE(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), info);
}

void TestControls::gridRowSel()
{
    FlexGrid grid;
    grid.bind(makeStore(20), ListingColumn::FileNames);
    QCOMPARE(grid.rowSel(), -1);
    grid.setRowSel(3); // no current row: nothing to stretch
    QCOMPARE(grid.rowSel(), -1);
    showAndWait(grid);

    const auto selectedRows = [&] {
        QList<int> rows;
        for (const QModelIndex& index : grid.selectionModel()->selectedIndexes())
            rows << index.row();
        // The selection model does not promise an order, so the rows are sorted before they are
        // compared.
        std::sort(rows.begin(), rows.end());
        return rows;
    };

    QVERIFY(grid.setRow(4));
    QCOMPARE(grid.rowSel(), 4);
    // The range runs from the current row to rowSel in either direction, and the current row
    // itself is not highlighted: from row 4 to 7 gives 5, 6 and 7, and from row 4 to 2 gives 2 and
    // 3.
    grid.setRowSel(7);
    QCOMPARE(grid.rowSel(), 7);
    QCOMPARE(grid.row(), 4);
    QCOMPARE(selectedRows(), QList<int>({5, 6, 7})); // the current cell keeps its own colours
    grid.setRowSel(2);
    QCOMPARE(selectedRows(), QList<int>({2, 3}));
    // The grid has 20 rows, so 25 is ignored and the range keeps its end at 2. Setting the end to
    // the current row then empties the highlight.
    grid.setRowSel(25);
    QCOMPARE(grid.rowSel(), 2);
    grid.setRowSel(grid.row());
    QCOMPARE(grid.rowSel(), 4);
    QCOMPARE(selectedRows(), QList<int>());

    // Moving the current row makes the range the one row again.
    grid.setRowSel(9);
    QVERIFY(grid.setRow(6));
    QCOMPARE(grid.rowSel(), 6);
    QCOMPARE(selectedRows(), QList<int>());
    grid.setRowSel(8);
    // Row 6 is already current, so there is no move here. Setting it must still collapse the
    // range, which had just been stretched to 8.
    QVERIFY(grid.setRow(6));
    QCOMPARE(grid.rowSel(), 6);

    // Dragging from a pressed cell stretches the range; the release is the click.
    QSignalSpy clicks(&grid, &FlexGrid::Click);
    QWidget* viewport = grid.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(grid, 1));
    // A move event has no button as its cause and reports the left one as held, which is what
    // tells a drag from plain hovering. The press has made row 1 current, and the drag moves the
    // end of the range to 3 while row 1 stays current.
    QMouseEvent drag(QEvent::MouseMove, rowCentre(grid, 3),
                     viewport->mapToGlobal(rowCentre(grid, 3)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &drag);
    QCOMPARE(grid.row(), 1);
    QCOMPARE(grid.rowSel(), 3);
    // The release is over row 3, yet it raises a single Click and does not move the current row
    // from 1.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(grid, 3));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(grid.row(), 1);
}

void TestControls::gridTopRow()
{
    FlexGrid grid;
    grid.bind(makeStore(1000), ListingColumn::FileNames);
    showAndWait(grid);
    QCOMPARE(grid.topRow(), 0);
    QVERIFY(grid.setRow(3));

    grid.setTopRow(500);
    QCOMPARE(grid.topRow(), 500);
    QCOMPARE(grid.row(), 3); // scrolling moves no cell

    // Near the end the grid scrolls as far as it can: the last row comes to the bottom.
    grid.setTopRow(999);
    // Row 999 cannot be at the top, because the last row stops at the bottom of the viewport. The
    // top row therefore ends up below 999 by about the number of rows in view.
    QVERIFY(grid.topRow() > 500);
    QVERIFY(grid.topRow() < 999);
    QVERIFY(grid.viewport()->rect().contains(rowCentre(grid, 999)));

    // Both values lie outside the 1000 rows and are ignored, not brought into range: with -1 taken
    // as 0, the grid would have jumped back to the start.
    grid.setTopRow(1000);
    grid.setTopRow(-1);
    QVERIFY(grid.topRow() > 500);
    grid.setTopRow(0);
    QCOMPARE(grid.topRow(), 0);

    // Right after a refill, before any paint.
    grid.bind(makeStore(400), ListingColumn::FilePaths);
    // The scroll range has to match the new 400 rows at once. If it waited for the next layout,
    // this call could be held to an outdated range.
    grid.setTopRow(120);
    QCOMPARE(grid.topRow(), 120);
}

void TestControls::gridColWidth_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");

    // The expected widths follow from 15 twips to the pixel, rounded to the nearest: 20000 / 15 is
    // 1333.3 and gives 1333, while 10000 / 15 is 666.7 and gives 667.
    QTest::newRow("20000 twips") << 20000 << 1333;
    QTest::newRow("10000 twips") << 10000 << 667;
    QTest::newRow("15 twips") << 15 << 1;
    QTest::newRow("0 twips") << 0 << 0;
}

void TestControls::gridColWidth()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);

    FlexGrid grid;
    grid.bind(makeStore(3), ListingColumn::FilePaths);
    grid.setColWidth(twips);
    // The width comes back in twips exactly as it was set. Working it out from the pixels would
    // not do: 667 pixels times 15 is 10005, not 10000.
    QCOMPARE(grid.colWidth(), twips);
    QCOMPARE(grid.columnWidth(0), pixels);

    // The width is the grid's, not the rows': emptying and refilling keep it.
    grid.clear();
    grid.addItem("x");
    QCOMPARE(grid.columnWidth(0), pixels);
    grid.bind(makeStore(5), ListingColumn::FileNames);
    QCOMPARE(grid.columnWidth(0), pixels);

    // A negative width is ignored and the former one stays, while 0 is a valid width.
    grid.setColWidth(-1);
    QCOMPARE(grid.colWidth(), twips);
}

void TestControls::gridAreaBelowRows()
{
    FlexGrid grid;
    grid.setNormalColours(Qt::white, Qt::black);
    const QColor info(255, 255, 225);
    grid.setAreaBelowRows(info);
    grid.addItem("a");
    grid.addItem("b"); // row 1, which is not current, shows its colours plainly
    showAndWait(grid);
    // 1500 twips make a column of 100 pixels. The sample points at x 80 and x 200 therefore lie
    // inside and to the right of it, both within the 320 pixels of the window.
    grid.setColWidth(15 * 100);

    const QImage image = grid.viewport()->grab().toImage();
    const QPoint insideRow(80, rowCentre(grid, 1).y());
    // Four row heights down is well below the two rows. That area, and the one beside the column,
    // should both have the colour set for the area below the rows.
    const QPoint belowRows(80, grid.rowHeight(0) * 4);
    const QPoint rightOfColumn(200, rowCentre(grid, 1).y());
    // The image is in device pixels and the points are in widget coordinates, so they are
    // multiplied by the ratio before a pixel is read.
    const qreal ratio = image.devicePixelRatio();
    QCOMPARE(image.pixelColor(insideRow * ratio), QColor(Qt::white));
    QCOMPARE(image.pixelColor(belowRows * ratio), info);
    QCOMPARE(image.pixelColor(rightOfColumn * ratio), info);
}

void TestControls::gridMillionRows()
{
    // The count is far above the 32767 entries at which the list box stops, so the grid must not
    // share that limit.
    const int count = 1'000'000;
    FlexGrid grid;
    showAndWait(grid);
    grid.bind(makeStore(count), ListingColumn::FilePaths);
    QCOMPARE(grid.rows(), count);
    QVERIFY(grid.setRow(count - 1));
    QCOMPARE(grid.text(), QByteArray("/data/f999999"));
    grid.setTopRow(count - 1);
    // Grabbing the viewport makes the grid paint at the far end of the listing, where row
    // positions are largest.
    QVERIFY(!grid.viewport()->grab().isNull());
    QVERIFY(grid.viewport()->rect().contains(rowCentre(grid, count - 1)));
    // An item added after a bind of a million files gets row 1000000, the one after the last file,
    // "f999999".
    grid.addItem("after the listing");
    QCOMPARE(grid.rows(), count + 1);
    QCOMPARE(grid.textAt(count), QByteArray("after the listing"));
}

void TestControls::pathBox()
{
    const QByteArray path("/data/caf\xe9/\xff.txt");
    PathBox box;
    // The path has bytes that are not valid UTF-8. The box shows the converted text but gives back
    // the bytes it was set with.
    box.setPath(path);
    QCOMPARE(box.path(), path);
    QCOMPARE(box.text(), QString::fromUtf8(path));

    // Once the user types, the box holds what is shown.
    box.setFocus();
    // The cursor is put at the end so that the typed letter follows the path.
    box.end(false);
    QTest::keyClicks(&box, QStringLiteral("x"));
    QCOMPARE(box.path(), (QString::fromUtf8(path) + QStringLiteral("x")).toUtf8());
    // With the x removed the text is again the one shown for the set path, and the box gives back
    // the original bytes. The text alone would yield the encoded replacement characters, so the
    // bytes must outlast the edit.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.path(), path);

    // Text set from code counts like typed text: the path becomes its UTF-8 form, and the bytes
    // set earlier no longer apply.
    box.setText(QStringLiteral("/typed/by code"));
    QCOMPARE(box.path(), QByteArray("/typed/by code"));

    box.setPath(path);
    box.clearPath();
    QCOMPARE(box.path(), QByteArray());
    QCOMPARE(box.text(), QString());
}

enum class Control { List, Grid };
// Makes the enum known to the meta-type system, so that it can be a column of a test table and be
// fetched by type.
Q_DECLARE_METATYPE(Control)

// A list box or a grid of `entries` entries, each `width` characters long, shown at 170 by 200
// pixels (the grid's column 10,000 twips wide, as a listing sets it).
static std::unique_ptr<QAbstractItemView> shownControl(Control control, int entries, int width)
{
    // Entries are runs of the letter x, so their width can be measured again from the character
    // count alone. The result is null when the window does not appear, which is why callers check
    // it before use.
    auto store = std::make_shared<ListingStore>("/");
    store->reserveFiles(std::size_t(entries));
    for (int i = 0; i < entries; ++i)
        store->appendFile(store->addNode(ListingStore::kRoot, QByteArray(width, 'x')));
    std::unique_ptr<QAbstractItemView> view;
    if (control == Control::List) {
        auto* box = new ListBox;
        box->bind(store, ListingColumn::FileNames);
        view.reset(box);
    } else {
        auto* grid = new FlexGrid;
        grid->setColWidth(10000);
        grid->bind(store, ListingColumn::FileNames);
        view.reset(grid);
    }
    view->resize(170, 200);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

void TestControls::scrollBarsAsNeeded_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideways");
    QTest::addColumn<bool>("upAndDown");

    // A grid's column is wider than the grid whatever its entries hold.
    QTest::newRow("list, short and few") << Control::List << 3 << 4 << false << false;
    QTest::newRow("list, long names") << Control::List << 3 << 200 << true << false;
    QTest::newRow("list, many") << Control::List << 300 << 4 << false << true;
    QTest::newRow("list, long and many") << Control::List << 300 << 200 << true << true;
    QTest::newRow("grid, few") << Control::Grid << 3 << 4 << true << false;
    QTest::newRow("grid, many") << Control::Grid << 300 << 4 << true << true;
}

void TestControls::scrollBarsAsNeeded()
{
    QFETCH(Control, control);
    QFETCH(int, entries);
    QFETCH(int, width);
    QFETCH(bool, sideways);
    QFETCH(bool, upAndDown);

    const auto view = shownControl(control, entries, width);
    QVERIFY(view);
    // The sideways bar may appear only after a delayed layout, so this check is retried until it
    // holds or times out. The other bar is compared once, after that.
    QTRY_COMPARE(view->horizontalScrollBar()->isVisible(), sideways);
    QCOMPARE(view->verticalScrollBar()->isVisible(), upAndDown);
    if (!sideways)
        return;
    // Scrolled to its end, the view shows the far end of the widest entry or of the column.
    const int contentsWidth = control == Control::Grid
                                  ? 667
                                  : view->fontMetrics().horizontalAdvance(QString(width, u'x'));
    // The furthest scroll position plus the visible width must reach the end of the contents. With
    // a viewport of 150 pixels, for example, the grid's 667-pixel column needs a maximum of at
    // least 517.
    QVERIFY(view->horizontalScrollBar()->maximum() + view->viewport()->width() >= contentsWidth);
}

void TestControls::wheelScrolls_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("right"); // -1 left, 0 not sideways, 1 right
    QTest::addColumn<int>("down");

    // Two controls times seven turns give 14 rows, named like "list, wheel down". A negative angle
    // means down or right, so an upright turn of -120 expects 1 in the down column, or 1 in the
    // right column while Shift is held.
    for (Control control : {Control::List, Control::Grid}) {
        const char* name = control == Control::List ? "list" : "grid";
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
        const struct {
            const char* what;
            QPoint angle;
            Qt::KeyboardModifiers modifiers;
            int right, down;
        } turns[] = {
            {"wheel down", {0, -120}, none, 0, 1},
            {"wheel up", {0, 120}, none, 0, -1},
            {"side wheel right", {-120, 0}, none, 1, 0},
            {"side wheel left", {120, 0}, none, -1, 0},
            {"Shift, wheel down", {0, -120}, shift, 1, 0},
            {"Shift, wheel up", {0, 120}, shift, -1, 0},
            {"Shift, side wheel", {-120, 0}, shift, 1, 0},
        };
        for (const auto& turn : turns)
            QTest::addRow("%s, %s", name, turn.what)
                << control << turn.angle << turn.modifiers << turn.right << turn.down;
    }
}

void TestControls::wheelScrolls()
{
    QFETCH(Control, control);
    QFETCH(QPoint, angle);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, right);
    QFETCH(int, down);

    // 300 entries of 200 letters overflow in both directions, so both bars have a range to move
    // in.
    const auto view = shownControl(control, 300, 200);
    QVERIFY(view);
    QScrollBar* sideways = view->horizontalScrollBar();
    QScrollBar* upAndDown = view->verticalScrollBar();
    QTRY_VERIFY(sideways->maximum() > 0 && upAndDown->maximum() > 0);
    // From the middle, so that every direction has room.
    sideways->setValue(sideways->maximum() / 2);
    upAndDown->setValue(upAndDown->maximum() / 2);
    const int x = sideways->value();
    const int y = upAndDown->value();

    const QPointF at(40, 40);
    // The pixel delta is left empty and the phase is none, as for an ordinary notched wheel, so
    // the control has just the angle to go by.
    QWheelEvent turn(at, view->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                     modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &turn);

    // The difference of the two comparisons gives the direction of the move as 1, 0 or -1. A turn
    // that should scroll one way must leave the other bar exactly where it was, which the 0
    // checks.
    QCOMPARE((sideways->value() > x) - (sideways->value() < x), right);
    QCOMPARE((upAndDown->value() > y) - (upAndDown->value() < y), down);
    // A step sideways is a few characters, also with Shift (which would turn it into a page).
    if (right != 0)
        QVERIFY(std::abs(sideways->value() - x) < view->viewport()->width() / 2);
}

void TestControls::gridKeepsItsSidewaysScroll()
{
    const auto view = shownControl(Control::Grid, 300, 200);
    QVERIFY(view);
    auto& grid = static_cast<FlexGrid&>(*view);
    QScrollBar* sideways = grid.horizontalScrollBar();
    QTRY_VERIFY(sideways->maximum() > 0);
    // Starting from the far right makes a jump back visible: bringing the current cell into view
    // could otherwise scroll the wide column to its left edge.
    sideways->setValue(sideways->maximum());
    const int x = sideways->value();

    // Moving through the rows, going to one and clicking one keep the part of the column read.
    QVERIFY(grid.setRow(0));
    grid.setFocus();
    // 41 rows do not fit into a height of 200 pixels, so reaching row 40 has to scroll down, as
    // the top row above 0 confirms.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.row(), 40);
    QVERIFY(grid.topRow() > 0);
    grid.setTopRow(200);
    QCOMPARE(grid.topRow(), 200);
    // Row 202 is two rows below the top one, so it is in view vertically and clicking it needs no
    // scrolling.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowCentre(grid, 202));
    QCOMPARE(grid.row(), 202);
    QCOMPARE(sideways->value(), x);
}

void TestControls::statusTextFit_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<double>("roomShare"); // of the width both take in the full font
    QTest::addColumn<bool>("smaller");
    QTest::addColumn<bool>("leftCut");
    QTest::addColumn<bool>("rightCut");

    const QString total = QStringLiteral("Total Files with path: 1000000");
    const QString selection = QStringLiteral("Selected: 1000000");
    // The shares are of the width needed at 9 points. Down to about 0.8 a smaller font is enough
    // and nothing is cut; below that the font is at its smallest, and text has to go.
    QTest::newRow("room to spare") << total << selection << 1.5 << false << false << false;
    QTest::newRow("just room") << total << selection << 1.0 << false << false << false;
    QTest::newRow("a smaller font") << total << selection << 0.9 << true << false << false;
    QTest::newRow("near the smallest font") << total << selection << 0.85 << true << false << false;
    // Below 80 % the longer text gives way; the shorter keeps its whole width.
    QTest::newRow("the longer is cut") << total << selection << 0.7 << true << true << false;
    QTest::newRow("the longer is cut, on the right")
        << selection << total << 0.7 << true << false << true;
    QTest::newRow("both are cut") << total << total << 0.3 << true << true << true;
    // The shorter stays whole while the longer keeps two fifths of the room.
    QTest::newRow("the shorter stays whole")
        << QStringLiteral("Total Folders: 100000") << QStringLiteral("Selected: 100000") << 0.68
        << true << true << false;
    QTest::newRow("both long, both are cut")
        << QStringLiteral("Total Folders: 100000") << QStringLiteral("Selected: 10000000000")
        << 0.55 << true << true << true;
    QTest::newRow("one text, the whole room")
        << QString() << total << 1.0 << false << false << false;
    QTest::newRow("one text, cut") << total << QString() << 0.5 << true << true << false;
    QTest::newRow("no room") << total << selection << 0.0 << true << true << true;
}

void TestControls::statusTextFit()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(double, roomShare);
    QFETCH(bool, smaller);
    QFETCH(bool, leftCut);
    QFETCH(bool, rightCut);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    const QFontMetrics metrics(font);
    // The space between the texts counts only when both are there. A single text may use the whole
    // room, which is why it fits at a share of exactly 1.0.
    const int gap = left.isEmpty() || right.isEmpty() ? 0 : metrics.horizontalAdvance(u' ');
    const int full = metrics.horizontalAdvance(left) + gap + metrics.horizontalAdvance(right);
    // The room does not start at the origin, so a result that forgot the offset would fail the
    // position checks. The width is rounded down to whole pixels.
    const QRect room(10, 2, int(full * roomShare), 16);
    const auto [l, r] = fitStatusTexts(font, room, left, right);

    QCOMPARE(l.font, r.font);
    QCOMPARE(l.font.pointSizeF() < 9, smaller);
    // The smallest font is 80 % of the given one, here 7.2 points. The small margin allows for
    // floating-point rounding.
    QVERIFY(l.font.pointSizeF() >= 0.8 * 9 - 0.001);
    QCOMPARE(l.cut, leftCut);
    QCOMPARE(r.cut, rightCut);
    // Only the smallest font cuts.
    if (l.cut || r.cut)
        QCOMPARE(l.font.pointSizeF(), 0.8 * 9);
    for (const auto& [fitted, text] : {std::pair{l, left}, std::pair{r, right}}) {
        // A text is marked as cut exactly when what is shown differs from what was asked for. An
        // empty text is shown as it is and so counts as whole, except when the other rules of the
        // row say otherwise.
        QCOMPARE(fitted.shown == text, !fitted.cut);
        QVERIFY(QFontMetrics(fitted.font).horizontalAdvance(fitted.shown) <= fitted.rect.width());
        QCOMPARE(fitted.rect.top(), room.top());
        QCOMPARE(fitted.rect.height(), room.height());
    }
    // From the room's left, up to its right end, the one beside the other.
    QCOMPARE(l.rect.left(), room.left());
    QCOMPARE(r.rect.right(), room.right());
    // A rectangle's right edge is its left plus its width less one, so this holds even for an
    // empty text of zero width at the start of the room.
    QVERIFY(l.rect.right() < r.rect.left());
    if (l.cut != r.cut) {
        // The cut one has all the rest of the room.
        const FittedText& whole = l.cut ? r : l;
        QCOMPARE(whole.rect.width(), QFontMetrics(whole.font).horizontalAdvance(whole.shown));
        // The two rectangles and the gap should fill the room; 2 pixels are allowed for rounding.
        QVERIFY(l.rect.width() + r.rect.width() + gap >= room.width() - 2);
    }
}

// A band of a file-path panel's design: the selection label starts far right, where its text
// would not fit, and the total beside it is short.
struct BandFixture {
    // The members are initialised in the order declared, so holder exists before the children are
    // given its address, and this body runs once all of them are made. The children belong to
    // holder and are deleted with it.
    BandFixture()
    {
        holder.resize(319, 20);
        QPalette white = total->palette();
        // White text stands out from the band's dark colour, so whiteColumns can find drawn
        // letters by lightness alone.
        white.setColor(QPalette::WindowText, Qt::white);
        for (FittingLabel* label : {total, selection})
            label->setPalette(white);
        band->setGeometry(0, 0, 319, 20);
        // The band goes beneath the two labels, which are its siblings and not its children. The
        // coordinates of all three are therefore those of holder.
        band->lower();
        total->setGeometry(6, 2, 242, 16);
        selection->setGeometry(250, 2, 69, 16);
        selection->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        band->holdLabels(total, selection);
    }
    QWidget holder;
    StatusBand* band = new StatusBand(QColor(0, 128, 128), &holder);
    FittingLabel* total = new FittingLabel(QStringLiteral("Total Files with path: 12"), &holder);
    FittingLabel* selection = new FittingLabel(QStringLiteral("Selected: 1000000"), &holder);
};

// Counts the pixel columns from `from` up to but not including `to` that have at least one light
// pixel. The inner loop stops at the first one, so a tall letter stroke counts once per column.
static int whiteColumns(const QImage& image, int from, int to)
{
    int columns = 0;
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).lightness() > 200) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

void TestControls::bandDrawsInItsFreeWidth()
{
    BandFixture fixture;
    fixture.holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.holder));

    // The selection is drawn whole in the window's font, reaching left beyond its own label.
    const FittedText drawn = fixture.selection->fitted();
    QCOMPARE(drawn.shown, fixture.selection->text());
    QCOMPARE(drawn.font, fixture.selection->font());
    QVERIFY(drawn.rect.left() < fixture.selection->x());
    // The label keeps the geometry it was given. Only the rectangle used for drawing reaches
    // further left than its x of 250.
    QCOMPARE(fixture.selection->geometry(), QRect(250, 2, 69, 16));
    QImage image = fixture.holder.grab().toImage();
    image.setDevicePixelRatio(1);
    // Looks just at the strip between the start of the drawn text and the label's own left edge.
    // Light pixels there show that the text really is painted outside the label.
    QVERIFY(whiteColumns(image, drawn.rect.left(), fixture.selection->x()) > 10);

    // A longer total takes the room back; the band draws again when a text changes.
    fixture.total->setText(QStringLiteral("Total Files with path: 2147483647"));
    fixture.selection->setText(QStringLiteral("Selected: 2147483647"));
    // The new fit may come with a later event, so the check is retried. With both texts longer
    // there is no room at full size, and the font has to shrink.
    QTRY_VERIFY(fixture.selection->fitted().font.pointSizeF() < drawn.font.pointSizeF());
    QVERIFY(!fixture.total->fitted().rect.intersects(fixture.selection->fitted().rect));
}

void TestControls::cutTextIsTheHoverText()
{
    BandFixture fixture;
    fixture.holder.resize(200, 60);
    // The narrower band of 180 pixels cannot hold the long total beside the selection even in the
    // smallest font, so the longer total is cut and the short selection stays whole.
    fixture.band->setGeometry(0, 0, 180, 20);
    fixture.selection->setGeometry(110, 2, 69, 16);
    fixture.total->setText(QStringLiteral("Total Files with path: 2147483647"));
    fixture.selection->setText(QStringLiteral("Selected: 12"));
    // And a label of its own, not on a band.
    auto* alone =
        new FittingLabel(QStringLiteral("Search found 2147483647 files"), &fixture.holder);
    alone->setGeometry(0, 30, 80, 16);
    fixture.holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.holder));

    QVERIFY(fixture.total->fitted().cut);
    QVERIFY(!fixture.selection->fitted().cut);
    QVERIFY(alone->fitted().cut);
    QVERIFY(alone->fitted().font.pointSizeF() >= 0.8 * alone->font().pointSizeF() - 0.01);
    const auto hoverAt = [](QWidget* widget, QPoint at) {
        // The tooltip event is sent directly, so there is no waiting for the pointer to rest. The
        // answer is read from the one tooltip the application shows, and is empty while none is
        // visible.
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The pointer over a text that is cut shows it whole; over a whole text, nothing.
    QCOMPARE(hoverAt(fixture.band, fixture.selection->fitted().rect.center()), QString());
    QCOMPARE(hoverAt(fixture.band, fixture.total->fitted().rect.center()), fixture.total->text());
    QCOMPARE(hoverAt(alone, QPoint(10, 8)), alone->text());
    QCOMPARE(alone->hoverText(), alone->text());
    QCOMPARE(fixture.selection->hoverText(), QString());
    // The labels on a band let the pointer through to it.
    QCOMPARE(fixture.holder.childAt(fixture.total->geometry().center()), fixture.band);
}

// Widgets need a QApplication, which this macro creates before running the tests. The moc file is
// included because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
