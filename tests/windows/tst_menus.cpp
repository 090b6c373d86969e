/*
 * Tests the pop-up menus and the go-to commands of both window editions, list and grid, on a real
 * listing of a temporary tree. A test builds a WindowFixture, lists the tree, shows the window,
 * then drives it with mouse and key events. MenuRecorder takes the place of the modal pop-up, so a
 * menu's item can be chosen without blocking, and the fixture's recorded dialogs and shell
 * requests show what the item did. Several tests take rows from the function of the same name
 * ending in _data, which QTest runs first. The home folder is shared by the whole run, so tests
 * that write into it remove what they wrote.
 */
#include "WindowFixture.h"

#include "DisplayText.h"
#include "EntryListModel.h"
#include "FlexGrid.h"
#include "FolderBox.h"
#include "ListBox.h"
#include "PathBox.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// Stands in for the modal pop-up: records which menu would open where.
struct MenuRecorder {
    // The window keeps a callback that holds this recorder's address, so a recorder has to stay
    // where it was built while the window can still open menus. Tests create it after the listing
    // and any setup clicks, so that only the events under test are recorded.
    explicit MenuRecorder(MainWindowCore& window)
    {
        // Nothing is shown and the call returns at once. A real pop-up would run its own event
        // loop and stop the test until somebody closed it.
        window.setPopUpOpener([this](QMenu& menu, QPoint at) {
            opened.append(menu.objectName());
            positions.append(at);
            last = &menu;
        });
    }

    // Chooses the item named `name` in the menu that opened last.
    void choose(const QString& name) const
    {
        // Items are looked up by object name, as their captions differ between the editions. If no
        // menu has opened, or it has no such item, the check fails and returns from choose() only;
        // the calling test goes on with its next line.
        QAction* item = last ? last->findChild<QAction*>(name) : nullptr;
        QVERIFY2(item, qPrintable(name));
        // The command runs inside this call, so a dialog answer it needs has to be queued
        // beforehand, and its results can be checked straight afterwards.
        item->trigger();
    }

    // Object names in the order of opening. Comparing the whole list shows both that the right
    // menu opened and that no other one did.
    QStringList opened;
    // Global coordinates, one for each name in opened. The tests compare them with the pressed
    // point after mapToGlobal.
    QList<QPoint> positions;
    // Null until a menu has opened. The menu belongs to the window, so the pointer is good only
    // while the window lives.
    QMenu* last = nullptr;
};

// Gives the point in viewport coordinates, which is what press() and QTest::mouseClick on the
// viewport take. For a row that is scrolled away the point lies outside the viewport, so such a
// row has to be scrolled into view first.
QPoint entryCentre(const QAbstractItemView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

// The events go to the viewport because that is the widget which receives the mouse in a
// QAbstractItemView; the point is in its coordinates.
void press(QAbstractItemView* view, Qt::MouseButton button, QPoint at)
{
    QTest::mousePress(view->viewport(), button, {}, at);
    QTest::mouseRelease(view->viewport(), button, {}, at);
}

// The position of `path` in the folder-path or the file-path list.
int positionOf(const MainWindowCore& window, bool folders, const QByteArray& path)
{
    // Searches by the raw bytes of the path and gives the first match, or -1. Callers use the
    // result as a row in the list of folder names too, which relies on the names and the paths
    // being in the same order.
    if (auto* list = qobject_cast<const Tavrolin*>(&window)) {
        const ListBox* paths = folders ? controlsOf(*list).List1() : controlsOf(*list).List3();
        for (int i = 0; i < paths->listCount(); ++i)
            if (paths->entry(i) == path)
                return i;
        return -1;
    }
    // The cast is unchecked: a window that is not a Tavrolin is taken to be the grid edition.
    const auto& grid = static_cast<const TavrolinMSF&>(window);
    const FlexGrid* paths =
        folders ? controlsOf(grid).MSFlexGrid1() : controlsOf(grid).MSFlexGrid3();
    for (int i = 0; i < paths->rows(); ++i)
        if (paths->textAt(i) == path)
            return i;
    return -1;
}

// One menu entry as the captions test compares it: the object name that code looks it up by, and
// the text the user reads.
struct MenuItemRow {
    QString name;
    QString caption; // "-" for a separator
    bool operator==(const MenuItemRow&) const = default;
};

// QCOMPARE finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuItemRow. A failure then prints an entry as OpenFolder "Open the Selected Folder". The
// returned buffer is allocated with new[] and QTest frees it.
char* toString(const MenuItemRow& row)
{
    return QTest::toString(row.name + QStringLiteral(" \"") + row.caption + u'"');
}

// Keeps the menu's order, so the comparison also catches items that have swapped places. A
// separator is written as "-" whatever text its action carries.
QList<MenuItemRow> itemsOf(const QMenu* menu)
{
    QList<MenuItemRow> items;
    for (const QAction* action : menu->actions())
        items.append(
            {action->objectName(), action->isSeparator() ? QStringLiteral("-") : action->text()});
    return items;
}

// What a go-to command may change in the grid edition.
struct GridState {
    // Both belong to the grid the command moves. The top row is kept as well, since a refused
    // number must not scroll the grid either.
    int row, topRow;
    QString label;
    QByteArray text1, text2;
    // The text of Label8, which turns from "Show File Names only" to "Hide File Names only" when
    // GoToFile widens the window. Comparing it shows that a refusal has not widened a maximized
    // window.
    QString caption8;
    bool operator==(const GridState&) const = default;
};

} // namespace

// Lets the rows travel through QTest's data table, which stores its cells by meta-type. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(MenuItemRow)

class TestMenus : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this once before the first data function. That order matters, as captions_data()
    // already builds its expected captions from the path of m_home.
    void initTestCase()
    {
        // An ampersand in the home folder's name checks that captions show the path as it is.
        useTestHome(m_home);
    }

    void captions_data();
    void captions();
    void listRightClick_data();
    void listRightClick();
    void rightClickHitsOnlyWhatIsInView();
    void fileListsFollowEachOther_data();
    void fileListsFollowEachOther();
    void noMenuOnTheOtherLists_data();
    void noMenuOnTheOtherLists();
    void gridRightClickKeepsTheCurrentRow_data();
    void gridRightClickKeepsTheCurrentRow();
    void gridCommandsOnAnEmptyGrid();
    void menuKeyOpensTheMenu_data();
    void menuKeyOpensTheMenu();
    void commands_data();
    void commands();

    void commandsRightAfterListing_data();
    void commandsRightAfterListing();

    void goTo_data();
    void goTo();
    void goToFileWidensANormalWindow_data();
    void goToFileWidensANormalWindow();
    void goToBoxesTakeAnyText();

private:
    // QTemporaryDir replaces the six X's with random characters and deletes the folder together
    // with the test object. Until then what one test leaves there is visible to the next, and
    // gridCommandsOnAnEmptyGrid() expects to find the output folder empty.
    QTemporaryDir m_home{QDir::tempPath() + QStringLiteral("/home&menus-XXXXXX")};
};

// The expected menus are written out in full, in order. Wording, capitals and spacing differ
// between the editions, down to the titles PopUpMenu2 and PopupMenu2, and are compared exactly, so
// a caption changed in one window has to be changed in its own table here.
void TestMenus::captions_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("folderTitle");
    QTest::addColumn<QList<MenuItemRow>>("folderItems");
    QTest::addColumn<QString>("fileTitle");
    QTest::addColumn<QList<MenuItemRow>>("fileItems");
    // The captions show "&&" where the menu shows one ampersand.
    QString output = m_home.path() + QStringLiteral("/Kelvarin");
    // In a menu text a single ampersand marks the next letter as the shortcut and is not drawn. A
    // home named home&menus-ab12cd therefore has to appear in the caption as home&&menus-ab12cd.
    output.replace(QStringLiteral("&"), QStringLiteral("&&"));
    QTest::newRow("list edition")
        << Edition::List << "PopUpMenu2"
        << QList<MenuItemRow>{{QStringLiteral("OpenFolder"),
                               QStringLiteral("Open the Selected Folder")},
                              {QStringLiteral("LocateThisFolder"),
                               QStringLiteral("Locate This Folder")},
                              {QStringLiteral("ShowSerialNo2"),
                               QStringLiteral("Show List Serial Number")},
                              {QStringLiteral("ShowFolderPath"),
                               QStringLiteral("Show Selected Folder Path")},
                              {QStringLiteral("dash2"), QStringLiteral("-")},
                              {QStringLiteral("SaveList2Contents"),
                               QStringLiteral("Save Contents of This List")},
                              {QStringLiteral("CopyFolders"),
                               QStringLiteral("Copy this Folder to ") + output}}
        << "Popup Menu"
        << QList<MenuItemRow>{
               {QStringLiteral("OpenThisFile"), QStringLiteral("Open The Selected File")},
               {QStringLiteral("LocateThisFile"), QStringLiteral("Locate The Selected File")},
               {QStringLiteral("ShowSerialNo"), QStringLiteral("Show List Serial Number")},
               {QStringLiteral("AbsoluteFileName"), QStringLiteral("Show Absolute FileName")},
               {QStringLiteral("dash1"), QStringLiteral("-")},
               {QStringLiteral("SaveList3Contents"), QStringLiteral("Save Contents of This List")},
               {QStringLiteral("SaveFile_3"), QStringLiteral("Save This File to ") + output}};
    // Here only the file item names the output folder. The copy item's caption carries no path, so
    // the doubled ampersand is tested once in this edition and twice in the list edition.
    QTest::newRow("grid edition")
        << Edition::Grid << "PopupMenu2"
        << QList<MenuItemRow>{{QStringLiteral("OpenFolder"),
                               QStringLiteral("Open the Selected Folder")},
                              {QStringLiteral("LocateThisFolder"),
                               QStringLiteral("Locate the Selected Folder")},
                              {QStringLiteral("ShowSerialNo2"),
                               QStringLiteral("Show Item Serial Number")},
                              {QStringLiteral("ShowFolderPath"),
                               QStringLiteral("ShowSelected Folder Path")},
                              {QStringLiteral("dash3"), QStringLiteral("-")},
                              {QStringLiteral("SaveMSFlexGrid2Contents"),
                               QStringLiteral("SaveContents of this List")},
                              {QStringLiteral("CopyFolders"),
                               QStringLiteral("Copy Selected Folder/ Sub-folders")}}
        << "PopupMenu"
        << QList<MenuItemRow>{
               {QStringLiteral("OpenThisFile"), QStringLiteral("Open the Selected File")},
               {QStringLiteral("LocateThisFile"), QStringLiteral("Locate the Selected File")},
               {QStringLiteral("ShowSerialNo3"), QStringLiteral("Show Item Serial Number")},
               {QStringLiteral("FolderPathName"), QStringLiteral("Show Absolute File Name")},
               {QStringLiteral("dash1"), QStringLiteral("-")},
               {QStringLiteral("SaveMSFlexGrid3Contents"),
                QStringLiteral("Save Contents of this List")},
               {QStringLiteral("SaveFileTo_MSF3"), QStringLiteral("Save this File to ") + output}};
}

// Needs no listing and no visible window: the menus and their captions are complete once the
// window has been built.
void TestMenus::captions()
{
    QFETCH(Edition, edition);
    QFETCH(QString, folderTitle);
    QFETCH(QList<MenuItemRow>, folderItems);
    QFETCH(QString, fileTitle);
    QFETCH(QList<MenuItemRow>, fileItems);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    const auto ui = controlsOf(window);
    // Ties the accessor to the object name. MenuRecorder identifies menus by that name, so the
    // other tests depend on the two agreeing.
    QCOMPARE(ui.mnuPopUp2(), window.findChild<QMenu*>(QStringLiteral("mnuPopUp2")));
    QCOMPARE(ui.mnuPopUp(), window.findChild<QMenu*>(QStringLiteral("mnuPopUp")));
    QCOMPARE(ui.mnuPopUp2()->title(), folderTitle);
    QCOMPARE(itemsOf(ui.mnuPopUp2()), folderItems);
    QCOMPARE(ui.mnuPopUp()->title(), fileTitle);
    QCOMPARE(itemsOf(ui.mnuPopUp()), fileItems);
    // Label4(1) names the same folder.
    QVERIFY(ui.Label4(1)->text().contains(m_home.path() + QStringLiteral("/Kelvarin")));
}

// Where a press lands in a list: on an entry's centre, on the line it shares with the next
// entry, one pixel below that line, or below the last entry.
enum class Spot { Centre, SharedEdge, BelowSharedEdge, BelowLast };
Q_DECLARE_METATYPE(Spot)

void TestMenus::listRightClick_data()
{
    // Entries count from 0 here, while the row names and the labels count from 1. The tree used by
    // the test gives both lists six entries, so 5 is the last one.
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("leftClickFirst"); // -1: none; -2: clear the selection first
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("entry");
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<QString>("menu"); // empty: none opens
    QTest::addColumn<int>("selected");

    const Qt::MouseButton right = Qt::RightButton;
    // The two lists differ here: with nothing selected, a right-click in List2 neither selects nor
    // opens a menu, while the same click in List3, a few rows down, does both.
    QTest::newRow("List2 without a selection")
        << "List2" << -2 << right << 2 << Spot::Centre << "" << -1;
    QTest::newRow("List2 after a click")
        << "List2" << 0 << right << 2 << Spot::Centre << "mnuPopUp2" << 2;
    QTest::newRow("List2 on the selected entry")
        << "List2" << 2 << right << 2 << Spot::Centre << "mnuPopUp2" << 2;
    QTest::newRow("List2 left button")
        << "List2" << 0 << Qt::LeftButton << 2 << Spot::Centre << "" << 2;
    // The middle button must be ignored altogether, so the selection stays on entry 0 from the
    // left click made beforehand.
    QTest::newRow("List2 middle button")
        << "List2" << 0 << Qt::MiddleButton << 2 << Spot::Centre << "" << 0;
    QTest::newRow("List3 on an entry")
        << "List3" << -1 << right << 3 << Spot::Centre << "mnuPopUp" << 3;
    QTest::newRow("List3 without a selection")
        << "List3" << -2 << right << 3 << Spot::Centre << "mnuPopUp" << 3;
    // A press in the empty space under the entries must not fall back to the nearest one: no menu
    // opens and entry 1 stays selected.
    QTest::newRow("List3 below the last entry")
        << "List3" << 1 << right << 5 << Spot::BelowLast << "" << 1;
    // The first pixel row of an entry still counts as the entry above it. With entries 16 pixels
    // high from the top, entry 2 covers 32 to 47; a press at 48 selects entry 2, and one at 49
    // selects entry 3, which is what the next row checks.
    QTest::newRow("List3 on the line of entries 3 and 4")
        << "List3" << -1 << right << 2 << Spot::SharedEdge << "mnuPopUp" << 2;
    QTest::newRow("List3 just below that line")
        << "List3" << -1 << right << 2 << Spot::BelowSharedEdge << "mnuPopUp" << 3;
    QTest::newRow("List3 left button")
        << "List3" << -1 << Qt::LeftButton << 4 << Spot::Centre << "" << 4;
    // No click comes first in this row, so the 0 expected here is the selection that the listing
    // itself left on the first file.
    QTest::newRow("List3 middle button")
        << "List3" << -1 << Qt::MiddleButton << 4 << Spot::Centre << "" << 0;
}

// Sets up a starting selection, presses once at a chosen spot, then checks the menu, the selection
// and the controls that follow it.
void TestMenus::listRightClick()
{
    QFETCH(QString, list);
    QFETCH(int, leftClickFirst);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, entry);
    QFETCH(Spot, spot);
    QFETCH(QString, menu);
    QFETCH(int, selected);

    WindowFixture fixture(Edition::List);
    // Six folders, f and its five subfolders, and six files, the five x and f/y. Both lists thus
    // have the same length, and one table of entry numbers serves for either.
    for (const char* name : {"a", "b", "c", "d", "e"})
        fixture.tree.file(QByteArray("f/") + name + "/x", 1);
    fixture.tree.file("f/y", 1);
    fixture.list();
    auto& window = static_cast<Tavrolin&>(*fixture.window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MenuRecorder menus(window);

    const bool folders = list == QLatin1String("List2");
    const auto ui = controlsOf(window);
    ListBox* box = folders ? ui.List2() : ui.List3();
    QVERIFY(box->listCount() == 6);
    // Clearing goes through setListIndex because a click can only select. With -1 in
    // leftClickFirst neither branch runs, and the selection stays as the listing left it.
    if (leftClickFirst == -2)
        box->setListIndex(-1);
    else if (leftClickFirst >= 0)
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, entryCentre(box, leftClickFirst));
    // Label1(5) belongs to the folder list and Label1(6) to the file-path list.
    const QString labelBefore = ui.Label1(folders ? 5 : 6)->text();
    const int before = box->listIndex();

    const QRect item = box->itemRect(entry);
    QPoint at = item.center();
    // itemRect gives the entry's top and height, so top plus height is the first pixel past the
    // entry. That pixel is the shared line when another entry follows, and empty space after the
    // last one.
    if (spot == Spot::SharedEdge)
        at.setY(item.y() + item.height()); // the next entry's first pixel row
    else if (spot == Spot::BelowSharedEdge)
        at.setY(item.y() + item.height() + 1);
    else if (spot == Spot::BelowLast)
        at.setY(item.y() + item.height() + 10);
    // A point outside the viewport would test nothing, so a window too small for the six entries
    // shows up here and not as a puzzling selection.
    QVERIFY(box->viewport()->rect().contains(at));
    press(box, button, at);

    QCOMPARE(menus.opened, menu.isEmpty() ? QStringList() : QStringList{menu});
    QCOMPARE(box->listIndex(), selected);
    // Guarded because positions is empty when no menu opened, and reading its first element would
    // then be out of range.
    if (!menu.isEmpty())
        QCOMPARE(menus.positions[0], box->viewport()->mapToGlobal(at));
    // Covers the rows where the press selects nothing new. The label must then keep its text, and
    // the checks below are skipped: where nothing is selected the index is -1 and there is no path
    // to compare.
    if (selected == before) {
        QCOMPARE(ui.Label1(folders ? 5 : 6)->text(), labelBefore);
        return;
    }
    const QString selection = QStringLiteral("Selected: ") + QString::number(selected + 1);
    if (folders) {
        QCOMPARE(ui.Label1(5)->text(), selection);
        // List2 shows the folders while List1 holds their full paths, so the path box is checked
        // against the same row of List1.
        QCOMPARE(ui.Text1()->path(), ui.List1()->entry(selected));
        QCOMPARE(ui.List1()->listIndex(), 0); // the folder-path list is not coupled
    } else {
        // File paths and file names are two views of one selection, so both labels and List4 have
        // to move along with List3.
        QCOMPARE(ui.Label1(6)->text(), selection);
        QCOMPARE(ui.Label1(2)->text(), selection);
        QCOMPARE(ui.List4()->listIndex(), selected);
        QCOMPARE(ui.Text2()->path(), ui.List3()->entry(selected));
    }
}

// Guards the conversion from a point to an entry in a scrolled list: a press near the top must hit
// the entry shown there and not entry 0.
void TestMenus::rightClickHitsOnlyWhatIsInView()
{
    WindowFixture fixture(Edition::List);
    for (int i = 0; i < 80; ++i)
        fixture.tree.file("d/f" + QByteArray::number(i), 1);
    fixture.list();
    auto& window = static_cast<Tavrolin&>(*fixture.window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MenuRecorder menus(window);
    const auto ui = controlsOf(window);
    ui.List3()->verticalScrollBar()->setValue(ui.List3()->verticalScrollBar()->maximum());
    const int firstInView = ui.List3()->indexAt(QPoint(5, 2)).row();
    // Proves that the list really scrolled. With all 80 files in view the expected entry would be
    // 0, and the test would pass even if scrolling were ignored.
    QVERIFY(firstInView > 0);
    press(ui.List3(), Qt::RightButton, QPoint(5, 2));
    QCOMPARE(ui.List3()->listIndex(), firstInView);
    QCOMPARE(menus.opened, QStringList{QStringLiteral("mnuPopUp")});
}

void TestMenus::fileListsFollowEachOther_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("entry");
    QTest::newRow("file path 5") << "List3" << 4;
    QTest::newRow("file name 5") << "List4" << 4;
    QTest::newRow("file name 2") << "List4" << 1;
    QTest::newRow("file path 1") << "List3" << 0;
}

// Clicks in one of the two file lists and expects the other list, both labels, the path box and
// both tooltips to follow.
void TestMenus::fileListsFollowEachOther()
{
    QFETCH(QString, clicked);
    QFETCH(int, entry);
    WindowFixture fixture(Edition::List);
    for (int i = 0; i < 6; ++i)
        fixture.tree.file("d/f" + QByteArray::number(i), 1);
    fixture.list();
    auto& window = static_cast<Tavrolin&>(*fixture.window);
    window.setOuterWidthTwips(13560); // the file names in view
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // From another entry, so the click changes the selection.
    const auto ui = controlsOf(window);
    // A click on the entry already selected would change nothing and prove nothing. The present
    // rows use entries 4, 1 and 0 and so start from entry 2; a row for entry 2 would start from 3.
    ui.List3()->setListIndex(entry == 2 ? 3 : 2);
    ListBox* list = clicked == QLatin1String("List3") ? ui.List3() : ui.List4();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entryCentre(list, entry));

    const QString selection = QStringLiteral("Selected: ") + QString::number(entry + 1);
    // The path is taken from List3 whichever list was clicked, because List4 holds only the names.
    const QByteArray path = ui.List3()->entry(entry);
    QCOMPARE(ui.List3()->listIndex(), entry);
    QCOMPARE(ui.List4()->listIndex(), entry);
    QCOMPARE(ui.Label1(6)->text(), selection);
    QCOMPARE(ui.Label1(2)->text(), selection);
    QCOMPARE(ui.Text2()->path(), path);
    QCOMPARE(ui.List3()->toolTip(), displayText(path));
    QCOMPARE(ui.List4()->toolTip(), displayText(path));
}

// Covers the lists beside those that have a menu, with List5 in both editions.
void TestMenus::noMenuOnTheOtherLists_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("control");
    QTest::newRow("List1") << Edition::List << "List1";
    QTest::newRow("List4") << Edition::List << "List4";
    QTest::newRow("List5") << Edition::List << "List5";
    QTest::newRow("MSFlexGrid1") << Edition::Grid << "MSFlexGrid1";
    QTest::newRow("MSFlexGrid4") << Edition::Grid << "MSFlexGrid4";
    QTest::newRow("grid List5") << Edition::Grid << "List5";
}

void TestMenus::noMenuOnTheOtherLists()
{
    QFETCH(Edition, edition);
    QFETCH(QString, control);
    WindowFixture fixture(edition);
    fixture.tree.file("d/x", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    // The tree holds d/x, so a search for x gives List5 an entry to press on.
    controlsOf(window).srchFolder()->setText(QStringLiteral("x"));
    window.SearchFiles_Click(); // something in List5
    MenuRecorder menus(window);
    auto* view = window.findChild<QAbstractItemView*>(control);
    QVERIFY(view);
    // Without an entry under the pointer the absence of a menu would say nothing about the list
    // itself.
    QVERIFY(view->model()->rowCount() > 0);
    press(view, Qt::RightButton, entryCentre(view, 0));
    QVERIFY(menus.opened.isEmpty());
}

void TestMenus::gridRightClickKeepsTheCurrentRow_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("serialItem");
    QTest::newRow("file paths") << "MSFlexGrid3"
                                << "mnuPopUp"
                                << "ShowSerialNo3";
    QTest::newRow("folders") << "MSFlexGrid2"
                             << "mnuPopUp2"
                             << "ShowSerialNo2";
}

// Unlike the list edition, a right-click in a grid does not select: the menu opens at the pointer
// but acts on the row of the last left click.
void TestMenus::gridRightClickKeepsTheCurrentRow()
{
    QFETCH(QString, grid);
    QFETCH(QString, menu);
    QFETCH(QString, serialItem);
    WindowFixture fixture(Edition::Grid);
    // Fourteen folders with one file each give both grids more than eleven rows, so rows 2 and 11
    // exist in either of them and lie well apart.
    for (int i = 0; i < 14; ++i)
        fixture.tree.file("d" + QByteArray::number(i) + "/f", 1);
    fixture.list();
    auto& window = static_cast<TavrolinMSF&>(*fixture.window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MenuRecorder menus(window);
    auto* clicked = window.findChild<FlexGrid*>(grid);
    QTest::mouseClick(clicked->viewport(), Qt::LeftButton, {}, entryCentre(clicked, 2));
    const auto ui = controlsOf(window);
    const QByteArray text1 = ui.Text1()->path();
    const QByteArray text2 = ui.Text2()->path();

    const QPoint at = entryCentre(clicked, 11);
    press(clicked, Qt::RightButton, at);
    QCOMPARE(menus.opened, QStringList{menu});
    QCOMPARE(menus.positions[0], clicked->viewport()->mapToGlobal(at));
    // Row 2 is still current although row 11 was pressed. The serial number shown afterwards must
    // therefore be 3, which is 2 + 1, and not 12.
    QCOMPARE(clicked->row(), 2);
    QCOMPARE(ui.Text1()->path(), text1);
    QCOMPARE(ui.Text2()->path(), text2);
    menus.choose(serialItem);
    QCOMPARE(fixture.platform.dialogs.texts(),
             QStringList{QStringLiteral("List Serial Number of the Selected Item is 3")});

    // Left and middle presses open nothing.
    press(clicked, Qt::MiddleButton, at);
    // The count is still 1 from the right-click. The left click needs no check of its own: had it
    // opened a menu, the list compared after the right-click would have held two names.
    QCOMPARE(menus.opened.size(), 1);
}

void TestMenus::menuKeyOpensTheMenu_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("menu"); // empty: none opens
    // QTest insists that a cell has exactly the type of its column. The flag set is therefore
    // spelled out here, and a lone Qt::ShiftModifier is converted below.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("List2 menu key")
        << Edition::List << "List2" << int(Qt::Key_Menu) << none << "mnuPopUp2";
    QTest::newRow("List3 menu key")
        << Edition::List << "List3" << int(Qt::Key_Menu) << none << "mnuPopUp";
    QTest::newRow("List3 Shift+F10") << Edition::List << "List3" << int(Qt::Key_F10)
                                     << Qt::KeyboardModifiers(Qt::ShiftModifier) << "mnuPopUp";
    // F10 counts as a menu request only together with Shift.
    QTest::newRow("List3 F10 alone") << Edition::List << "List3" << int(Qt::Key_F10) << none << "";
    QTest::newRow("List4") << Edition::List << "List4" << int(Qt::Key_Menu) << none << "";
    QTest::newRow("MSFlexGrid2") << Edition::Grid << "MSFlexGrid2" << int(Qt::Key_Menu) << none
                                 << "mnuPopUp2";
    QTest::newRow("MSFlexGrid3 Shift+F10")
        << Edition::Grid << "MSFlexGrid3" << int(Qt::Key_F10)
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << "mnuPopUp";
    QTest::newRow("MSFlexGrid4") << Edition::Grid << "MSFlexGrid4" << int(Qt::Key_Menu) << none
                                 << "";
}

// The keyboard's menu request acts as a right-click on the selected entry.
void TestMenus::menuKeyOpensTheMenu()
{
    QFETCH(Edition, edition);
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, menu);
    WindowFixture fixture(edition);
    for (int i = 0; i < 5; ++i)
        fixture.tree.file("d" + QByteArray::number(i) + "/f", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MenuRecorder menus(window);
    auto* view = window.findChild<QAbstractItemView*>(control);
    QVERIFY(view);
    // The click makes entry 2 current, so the key has an entry to act on, and the path boxes
    // already show its path before they are read below.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entryCentre(view, 2));
    const auto ui = controlsOf(window);
    const QByteArray text1 = ui.Text1()->path();
    const QByteArray text2 = ui.Text2()->path();

    // Keys go to the view itself, which holds the focus, whereas mouse events go to its viewport.
    QTest::keyClick(view, Qt::Key(key), modifiers);
    QCOMPARE(menus.opened, menu.isEmpty() ? QStringList() : QStringList{menu});
    if (menu.isEmpty())
        return;
    // With no pointer involved, the menu is expected at the centre of the current entry, the same
    // spot a right-click on that entry would give.
    QCOMPARE(menus.positions[0], view->viewport()->mapToGlobal(entryCentre(view, 2)));
    QCOMPARE(view->currentIndex().row(), 2);
    QCOMPARE(ui.Text1()->path(), text1);
    QCOMPARE(ui.Text2()->path(), text2);
}

// Runs the items of both grid menus while no row exists and expects no effect: no message, no
// question, no shell request and no file.
void TestMenus::gridCommandsOnAnEmptyGrid()
{
    WindowFixture fixture(Edition::Grid);
    fixture.tree.file("d/x", 1);
    fixture.list();
    auto& window = static_cast<TavrolinMSF&>(*fixture.window);
    const auto ui = controlsOf(window);
    ui.Dir1()->setPath(fixture.tree.path("d")); // empties the grids
    QCOMPARE(ui.MSFlexGrid3()->rows(), 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MenuRecorder menus(window);
    for (FlexGrid* grid : {ui.MSFlexGrid2(), ui.MSFlexGrid3()}) {
        // The grid opens its menu even when empty, unlike a press below the last entry of List3,
        // so it is the commands that have to cope with a missing row.
        press(grid, Qt::RightButton, QPoint(10, 10));
        QVERIFY(menus.last);
        for (QAction* item : menus.last->actions())
            item->trigger();
    }
    // last still points to the first menu if the second press opens nothing, so the loop alone
    // would not notice. This comparison does.
    QCOMPARE(menus.opened, (QStringList{QStringLiteral("mnuPopUp2"), QStringLiteral("mnuPopUp")}));
    QVERIFY(fixture.platform.dialogs.messages.isEmpty());
    QVERIFY(fixture.platform.dialogs.inputs.isEmpty());
    QVERIFY(fixture.platform.shell.requests.isEmpty());
    // Holds whether or not the output folder has been created, as the listing of a missing folder
    // is empty as well.
    QVERIFY(QDir(m_home.path() + QStringLiteral("/Kelvarin"))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                .isEmpty());
}

// One row per menu item: what choosing it gives, for a folder or file picked by a right-click
// (list edition) or a left click (grid edition), in Open mode, which none of them heeds.
void TestMenus::commands_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("picked"); // a path below the tree; empty: the 4th folder
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("shellKind"); // -1: no shell request
    QTest::addColumn<QByteArray>("shellPath");
    QTest::addColumn<QString>("message"); // the tree's root in capitals as %2, the position as %3
    QTest::addColumn<QByteArray>("written"); // a file expected in the output folder

    using Kind = RecordingShell::Kind;
    // The kinds travel as int so that -1, which is no kind at all, can mark a row where the shell
    // must not be asked.
    const int open = int(Kind::Open), reveal = int(Kind::Reveal);
    for (Edition edition : {Edition::List, Edition::Grid}) {
        const bool list = edition == Edition::List;
        const char* e = list ? "list" : "grid";
        // Starts a row with its edition and hands back the row so that the other seven cells can
        // be chained on. The edition goes into the name, as in "list OpenFolder", which keeps the
        // names distinct across the two passes of the loop.
        auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s %s", e, what) << edition;
        };
        row("OpenFolder") << "OpenFolder" << QByteArray("Data/Docs") << "" << open
                          << QByteArray("Data/Docs") << "" << QByteArray();
        row("LocateThisFolder") << "LocateThisFolder" << QByteArray("Data/Docs") << "" << reveal
                                << QByteArray("Data/Docs") << "" << QByteArray();
        // No path is given because only the position counts: the fourth folder is row 3, shown as
        // 4.
        row("ShowSerialNo2 on the 4th folder")
            << "ShowSerialNo2" << QByteArray() << "" << -1 << QByteArray()
            << "List Serial Number of the Selected Item is 4" << QByteArray();
        row("ShowFolderPath") << "ShowFolderPath" << QByteArray("Data/Docs") << "" << -1
                              << QByteArray() << "Selected Folder Path is:\r\n\r\n%2/DATA/DOCS"
                              << QByteArray();
        // In Turkish the capital of i keeps its dot. The expected text has that letter, so
        // capitals made without regard to the locale would fail here.
        row("ShowFolderPath in Turkish")
            << "ShowFolderPath" << QByteArray("Data/Fi\xc5\x9f") << "tr_TR" << -1 << QByteArray()
            << QString::fromUtf8("Selected Folder Path is:\r\n\r\n%2/DATA/F\xc4\xb0\xc5\x9e")
            << QByteArray();
        // The name is in two parts: the fixed beginning from the command, then the word "saved"
        // that commands() types into the dialog.
        row("SaveContents of the folders")
            << (list ? "SaveList2Contents" : "SaveMSFlexGrid2Contents") << QByteArray("Data/Docs")
            << "" << -1 << QByteArray() << "" << QByteArray("Folder List WithPath saved.txt");
        // The expected file lies two levels down, so the row passes only if the copy takes
        // subfolders and their files along.
        row("CopyFolders") << "CopyFolders" << QByteArray("Data/Docs") << "" << -1 << QByteArray()
                           << "" << QByteArray("Docs/a/z");
        // A media file is used on purpose: it must go to the shell, and commands() checks at the
        // end that the media panel has stayed hidden.
        row("OpenThisFile on an mp3") << "OpenThisFile" << QByteArray("Data/song.mp3") << "" << open
                                      << QByteArray("Data/song.mp3") << "" << QByteArray();
        row("LocateThisFile") << "LocateThisFile" << QByteArray("Data/Report.txt") << "" << reveal
                              << QByteArray("Data/Report.txt") << "" << QByteArray();
        // The row cannot know where the file stands in the list, so the test puts the found
        // position plus 1 in place of %3.
        row("ShowSerialNo") << (list ? "ShowSerialNo" : "ShowSerialNo3")
                            << QByteArray("Data/Report.txt") << "" << -1 << QByteArray()
                            << "List Serial Number of the Selected Item is %3" << QByteArray();
        // Despite the item's name the message gives the file name alone, without its folder. The
        // text before it differs slightly between the editions.
        row("file name in capitals") << (list ? "AbsoluteFileName" : "FolderPathName")
                                     << QByteArray("Data/Report.txt") << "" << -1 << QByteArray()
                                     << (list ? "Aboslute File Name is:\r\n\r\nREPORT.TXT"
                                              : "Aboslute FileName is:\r\n\r\nREPORT.TXT")
                                     << QByteArray();
        row("SaveContents of the files")
            << (list ? "SaveList3Contents" : "SaveMSFlexGrid3Contents")
            << QByteArray("Data/Report.txt") << "" << -1 << QByteArray() << ""
            << QByteArray("Files List WithPath saved.txt");
        row("SaveFile") << (list ? "SaveFile_3" : "SaveFileTo_MSF3")
                        << QByteArray("Data/Report.txt") << "" << -1 << QByteArray() << ""
                        << QByteArray("Report.txt");
    }
}

// One body serves both editions: it finds the row of the picked path, opens the menu over it,
// chooses the item, then compares messages, shell requests and written files with the table.
void TestMenus::commands()
{
    QFETCH(Edition, edition);
    QFETCH(QString, item);
    QFETCH(QByteArray, picked);
    QFETCH(QString, locale);
    QFETCH(int, shellKind);
    QFETCH(QByteArray, shellPath);
    QFETCH(QString, message);
    QFETCH(QByteArray, written);

    WindowFixture fixture(edition);
    for (const char* folder : {"Data/Docs/a", "Data/Fi\xc5\x9f", "Data/b", "Data/c"})
        fixture.tree.folder(folder);
    fixture.tree.file("Data/Report.txt", 5);
    fixture.tree.file("Data/song.mp3", 1);
    fixture.tree.file("Data/Docs/a/z", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    const auto ui = controlsOf(window);
    ui.Option1()->setChecked(true); // Open mode
    QVERIFY(QDir().mkpath(m_home.path() + QStringLiteral("/Kelvarin")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MenuRecorder menus(window);
    // A default-constructed QLocale is a copy of the current default, taken before the row's
    // locale replaces it.
    const QLocale before;
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale));
    // A failing QVERIFY or QCOMPARE returns early. The guard restores the locale on that path too;
    // otherwise the capitals expected in later rows would follow Turkish rules.
    auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(before); });

    // The item's name alone decides the menu, and with it the list and the path column to search.
    // This works because no item name occurs in both menus of an edition.
    const bool folderMenu = ui.mnuPopUp2()->findChild<QAction*>(item) != nullptr;
    const QByteArray path = picked.isEmpty() ? QByteArray() : fixture.tree.path(picked);
    // The index is found in the path list but used in the list that has the menu, for folders
    // List2 or MSFlexGrid2. An empty path stands for index 3, the fourth folder.
    const int position = picked.isEmpty() ? 3 : positionOf(window, folderMenu, path);
    QVERIFY(position >= 0);
    auto* list = qobject_cast<Tavrolin*>(&window);
    auto* grid = qobject_cast<TavrolinMSF*>(&window);
    QAbstractItemView* view = nullptr;
    if (list)
        view = folderMenu ? controlsOf(*list).List2() : controlsOf(*list).List3();
    else
        view = folderMenu ? controlsOf(*grid).MSFlexGrid2() : controlsOf(*grid).MSFlexGrid3();
    // The clicks below need the entry inside the viewport.
    view->scrollTo(view->model()->index(position, 0));
    if (grid) // the grid's menu acts on the row of the last left click
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entryCentre(view, position));
    // In the list edition the right-click itself selects the entry under it. In the grid it lands
    // near the corner, away from the picked row's centre, as the row is already set by the left
    // click.
    press(view, Qt::RightButton,
          qobject_cast<Tavrolin*>(&window) ? entryCentre(view, position) : QPoint(3, 3));
    QCOMPARE(menus.opened,
             QStringList{folderMenu ? QStringLiteral("mnuPopUp2") : QStringLiteral("mnuPopUp")});

    // The save commands ask for a name, so the answer is queued before the item is chosen.
    // scriptUsedUp() later confirms that the question really came.
    if (item.contains(QLatin1String("Contents")))
        fixture.platform.dialogs.type(QStringLiteral("saved"));
    const QByteArray text1 = ui.Text1()->path();
    const QByteArray text2 = ui.Text2()->path();
    menus.choose(item);

    QList<RecordingShell::Request> requests;
    // With -1 the list stays empty, so the comparison below also proves that the other commands
    // ask nothing of the shell.
    if (shellKind >= 0)
        requests.append({RecordingShell::Kind(shellKind), fixture.tree.path(shellPath)});
    QCOMPARE(fixture.platform.shell.requests, requests);
    if (!message.isEmpty()) {
        // The root is put in capitals by the default locale, which is still the row's own. In the
        // Turkish row this also changes an i in the temporary folder's name, just as the window
        // does.
        const QString root = displayText(fixture.tree.root());
        message.replace(QStringLiteral("%2"), QLocale().toUpper(root))
            .replace(QStringLiteral("%3"), QString::number(position + 1));
        QCOMPARE(fixture.platform.dialogs.texts(), QStringList{message});
        const MessageRequest& shown = fixture.platform.dialogs.messages[0];
        QCOMPARE(shown.icon, MessageIcon::None);
        QCOMPARE(shown.buttons, MessageButtons::Ok);
        QCOMPARE(shown.title, QStringLiteral("Tavrolin"));
        // The text before the path has no slash, so the first one starts the path. The dialog must
        // get exactly that stretch, capitals included, as its path.
        if (item == QLatin1String("ShowFolderPath"))
            QCOMPARE(shown.paths, QStringList{message.mid(message.indexOf(u'/'))});
    }
    if (!written.isEmpty()) {
        QVERIFY(fixture.platform.dialogs.scriptUsedUp());
        const QString target =
            m_home.path() + QStringLiteral("/Kelvarin/") + QString::fromUtf8(written);
        QVERIFY2(QFile::exists(target), qPrintable(target));
        const QString top = m_home.path() + QStringLiteral("/Kelvarin/") +
                            QString::fromUtf8(written.left(written.indexOf('/')));
        // The removal is checked as well because both editions write the same names into one home:
        // a file left by the list row would let the grid row pass without writing anything.
        QVERIFY(QFileInfo(top).isDir() ? QDir(top).removeRecursively() : QFile::remove(top));
        QCOMPARE(fixture.platform.dialogs.messages.last().icon, MessageIcon::Information);
    }
    // The commands change no path box, and the media panel stays hidden.
    QCOMPARE(ui.Text1()->path(), text1);
    QCOMPARE(ui.Text2()->path(), text2);
    auto* panel = window.findChild<QWidget*>(edition == Edition::List ? QStringLiteral("Frame6")
                                                                      : QStringLiteral("Frame7"));
    QVERIFY(panel->isHidden());
}

// Right after a listing the first folder and file are selected but not clicked, so the path
// boxes may still be empty: the commands act on the selected entries all the same.
void TestMenus::commandsRightAfterListing_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("shellKind");
    QTest::addColumn<bool>("folder");
    using Kind = RecordingShell::Kind;
    // The last cell says whether the item belongs to the folder menu. It selects both the view to
    // press in and the list from which the expected path is read.
    for (Edition edition : {Edition::List, Edition::Grid}) {
        const char* e = edition == Edition::List ? "list" : "grid";
        QTest::addRow("%s OpenFolder", e) << edition << "OpenFolder" << int(Kind::Open) << true;
        QTest::addRow("%s LocateThisFolder", e)
            << edition << "LocateThisFolder" << int(Kind::Reveal) << true;
        QTest::addRow("%s OpenThisFile", e)
            << edition << "OpenThisFile" << int(Kind::Open) << false;
        QTest::addRow("%s LocateThisFile", e)
            << edition << "LocateThisFile" << int(Kind::Reveal) << false;
        // No shell request: the folder or file is copied into the output folder.
        QTest::addRow("%s CopyFolders", e) << edition << "CopyFolders" << -1 << true;
        QTest::addRow("%s save the file", e)
            << edition << (edition == Edition::List ? "SaveFile_3" : "SaveFileTo_MSF3") << -1
            << false;
    }
}

// Goes straight from the listing to the right-click, with no left click between them, so a command
// that took its path from the path boxes could find them empty.
void TestMenus::commandsRightAfterListing()
{
    QFETCH(Edition, edition);
    QFETCH(QString, item);
    QFETCH(int, shellKind);
    QFETCH(bool, folder);
    WindowFixture fixture(edition);
    fixture.tree.file("d/x.txt", 1);
    fixture.tree.file("d/y.txt", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MenuRecorder menus(window);
    auto* view = window.findChild<QAbstractItemView*>(
        edition == Edition::List
            ? (folder ? QStringLiteral("List2") : QStringLiteral("List3"))
            : (folder ? QStringLiteral("MSFlexGrid2") : QStringLiteral("MSFlexGrid3")));
    press(view, Qt::RightButton, entryCentre(view, 0));
    QCOMPARE(menus.opened.size(), 1);
    const QString output = m_home.path() + QStringLiteral("/Kelvarin");
    QVERIFY(QDir().mkpath(output));
    menus.choose(item);
    // Read from row 0 of the path list, not from a path box, since the boxes are just what may be
    // empty here. Folder names and folder paths sit in separate lists, hence List1 and MSFlexGrid1
    // for folders.
    QByteArray expected;
    if (auto* list = qobject_cast<Tavrolin*>(&window))
        expected =
            folder ? controlsOf(*list).List1()->entry(0) : controlsOf(*list).List3()->entry(0);
    else
        expected = folder ? controlsOf(static_cast<TavrolinMSF&>(window)).MSFlexGrid1()->textAt(0)
                          : controlsOf(static_cast<TavrolinMSF&>(window)).MSFlexGrid3()->textAt(0);
    QVERIFY(!expected.isEmpty());
    if (shellKind < 0) {
        const QString copy =
            output + QLatin1Char('/') + QFileInfo(QFile::decodeName(expected)).fileName();
        // The removal doubles as the check that the copy exists. For a folder isDir() has to come
        // first, because removeRecursively() also succeeds when there is nothing to remove, while
        // QFile::remove() fails on a missing file.
        QVERIFY2(folder ? QFileInfo(copy).isDir() && QDir(copy).removeRecursively()
                        : QFile::remove(copy),
                 qPrintable(copy));
        QCOMPARE(fixture.platform.shell.requests, {});
        return;
    }
    const QList<RecordingShell::Request> requests{{RecordingShell::Kind(shellKind), expected}};
    QCOMPARE(fixture.platform.shell.requests, requests);
}

enum class GoTo { Folder, FilePath, File };
Q_DECLARE_METATYPE(GoTo)

namespace {

// The controls that one go-to button works with, gathered so that a single test body serves the
// three buttons. The pointers belong to the window and are good only while it lives.
struct GoToPair {
    QPushButton* button;
    QLineEdit* box;
    FlexGrid* grid;
    QLabel* label;
    PathBox* pathBox;
    FlexGrid* pathGrid; // the grid whose row text the path box shows
};

// For folders and for files the grid that moves shows one column while the path comes from another
// grid: MSFlexGrid2 with MSFlexGrid1, and MSFlexGrid4 with MSFlexGrid3. For file paths both are
// MSFlexGrid3.
GoToPair pairOf(TavrolinMSF& window, GoTo which)
{
    switch (which) {
    case GoTo::Folder:
        return {controlsOf(window).GoToFolder(),  controlsOf(window).Text4(),
                controlsOf(window).MSFlexGrid2(), controlsOf(window).Label1(5),
                controlsOf(window).Text1(),       controlsOf(window).MSFlexGrid1()};
    case GoTo::FilePath:
        return {controlsOf(window).GoToFilePath(), controlsOf(window).Text3(),
                controlsOf(window).MSFlexGrid3(),  controlsOf(window).Label1(6),
                controlsOf(window).Text2(),        controlsOf(window).MSFlexGrid3()};
    // Leaves the switch for the return at the end, so the function returns a value on each path
    // without a default label, and compilers can still warn about an enumerator that has no case.
    case GoTo::File:
        break;
    }
    return {controlsOf(window).GoToFile(),    controlsOf(window).Text5(),
            controlsOf(window).MSFlexGrid4(), controlsOf(window).Label1(2),
            controlsOf(window).Text2(),       controlsOf(window).MSFlexGrid3()};
}

// Takes both path boxes whichever button is tested, so a command that writes into the wrong box is
// noticed too.
GridState stateOf(const TavrolinMSF& window, const GoToPair& pair)
{
    const auto ui = controlsOf(window);
    return {pair.grid->row(),   pair.grid->topRow(), pair.label->text(),
            ui.Text1()->path(), ui.Text2()->path(),  ui.Label8()->text()};
}

// A grid edition window with 40 folders and 60 files, shown so that its grids scroll.
struct GoToFixture : WindowFixture {
    // Gives 41 folders, as e counts beside d0 to d39, and 60 files, 40 named f and 20 in e.
    // goTo_data() has these two totals written in, so they have to change together. A failed check
    // here ends only the constructor, and the test goes on.
    GoToFixture() : WindowFixture(Edition::Grid)
    {
        for (int i = 0; i < 40; ++i)
            tree.file("d" + QByteArray::number(i) + "/f", 1);
        for (int i = 0; i < 20; ++i)
            tree.file("e/g" + QByteArray::number(i), 1);
        list();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The cast holds because the constructor always asks for the grid edition.
    TavrolinMSF& grid() { return static_cast<TavrolinMSF&>(*window); }
};

} // namespace

void TestMenus::goTo_data()
{
    QTest::addColumn<GoTo>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row"); // -1: the message, nothing changes

    const std::pair<GoTo, const char*> pairs[] = {
        {GoTo::Folder, "folder"}, {GoTo::FilePath, "file path"}, {GoTo::File, "file"}};
    for (const auto& [which, name] : pairs) {
        const int count = which == GoTo::Folder ? 41 : 60; // the folders and "e"
        // The user counts from 1 and rows from 0, so 12 gives row 11. Halves go to the even
        // neighbour: 2.5 becomes 2 and gives row 1, while 3.5 becomes 4 and gives row 3. The last
        // two texts do not fit a signed 32-bit integer and must be refused like any other number
        // out of range.
        const struct {
            const char* what;
            QString text;
            int row;
        } cases[] = {{"1", QStringLiteral("1"), 0},
                     {"the count", QString::number(count), count - 1},
                     {"12", QStringLiteral("12"), 11},
                     {"0", QStringLiteral("0"), -1},
                     {"-1", QStringLiteral("-1"), -1},
                     {"count + 1", QString::number(count + 1), -1},
                     {"2.5 to even", QStringLiteral("2.5"), 1},
                     {"3.5 to even", QStringLiteral("3.5"), 3},
                     {"blanks around", QStringLiteral(" 7 "), 6},
                     {"empty", QString(), -1},
                     {"letters", QStringLiteral("abc"), -1},
                     {"beyond 32 bits", QStringLiteral("99999999999"), -1},
                     {"2^31", QStringLiteral("2147483648"), -1}};
        for (const auto& c : cases)
            QTest::addRow("%s %s", name, c.what) << which << c.text << c.row;
    }
}

void TestMenus::goTo()
{
    QFETCH(GoTo, which);
    QFETCH(QString, text);
    QFETCH(int, row);
    GoToFixture fixture;
    TavrolinMSF& window = fixture.grid();
    window.showMaximized(); // keeps GoToFile from widening the window
    // Maximizing may take effect only after some events have been handled, so the test waits for
    // it before it records the starting state.
    QTRY_VERIFY(window.isMaximized());
    const GoToPair pair = pairOf(window, which);
    const GridState before = stateOf(window, pair);
    pair.box->setText(text);
    QTest::mouseClick(pair.button, Qt::LeftButton);
    // The box keeps what was typed, blanks included, whether the number is accepted or refused.
    QCOMPARE(pair.box->text(), text);

    if (row < 0) {
        // The limit in the message is the grid's own row count, so 42 typed for the folders is
        // answered with "between 1 and 41 only."
        QCOMPARE(fixture.platform.dialogs.texts(),
                 QStringList{QStringLiteral("You can enter cell number between 1 and ") +
                             QString::number(pair.grid->rows()) + QStringLiteral(" only.")});
        QCOMPARE(fixture.platform.dialogs.messages[0].icon, MessageIcon::Exclamation);
        QCOMPARE(fixture.platform.dialogs.messages[0].title, QStringLiteral("Tavrolin"));
        QCOMPARE(stateOf(window, pair), before);
        return;
    }
    QVERIFY(fixture.platform.dialogs.messages.isEmpty());
    QCOMPARE(pair.grid->row(), row);
    // The row comes to the top, or the grid scrolls as far as it can.
    const QScrollBar* scroll = pair.grid->verticalScrollBar();
    // Row 0 can always be at the top, but row 59 of 60 cannot, as the rows above it fill the view.
    // There the top row is smaller and the scroll bar has to be at its end.
    QVERIFY2(pair.grid->topRow() == row ||
                 (pair.grid->topRow() < row && scroll->value() == scroll->maximum()),
             qPrintable(QString::number(pair.grid->topRow())));
    QCOMPARE(pair.label->text(), QStringLiteral("Selected: ") + QString::number(row + 1));
    QCOMPARE(pair.pathBox->path(), pair.pathGrid->textAt(row));
    QCOMPARE(pair.grid->cellForeColor(), QColor(Qt::white)); // highlighted as by a click
    // The path box reads from MSFlexGrid3, so going to a file name has to move that grid to the
    // same row as well.
    if (which == GoTo::File)
        QCOMPARE(controlsOf(window).MSFlexGrid3()->row(), row);
}

void TestMenus::goToFileWidensANormalWindow_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QString>("text");
    QTest::newRow("normal, a number") << false << "13";
    // A refused number widens the window just as an accepted one does; only a maximized window
    // keeps its size.
    QTest::newRow("normal, refused") << false << "0";
    QTest::newRow("maximized, a number") << true << "13";
    QTest::newRow("maximized, refused") << true << "abc";
}

// Compares the window before and after GoToFile_Click(), called directly. The caption of Label8
// has to agree with the width: "Hide" once the file names are in view, "Show" while the window is
// left alone.
void TestMenus::goToFileWidensANormalWindow()
{
    QFETCH(bool, maximized);
    QFETCH(QString, text);
    GoToFixture fixture;
    TavrolinMSF& window = fixture.grid();
    if (maximized) {
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
    }
    const QSize before = window.size();
    const auto ui = controlsOf(window);
    ui.Text5()->setText(text);
    window.GoToFile_Click();
    if (maximized) {
        QCOMPARE(window.size(), before);
        QCOMPARE(ui.Label8()->text(), QStringLiteral("Show File Names only"));
    } else {
        // This is the outer width, frame included, whereas size() and height() leave the frame
        // out. 904 pixels are 13560 twips at 15 twips to the pixel, the width
        // fileListsFollowEachOther() sets to bring the file names into view.
        QCOMPARE(window.frameGeometry().width(), 904);
        QCOMPARE(window.height(), before.height());
        QCOMPARE(ui.Label8()->text(), QStringLiteral("Hide File Names only"));
    }
}

// Feeds 318 texts, 18 fixed and 300 random, to each of the three boxes. Each text must either be
// refused with nothing changed or move the grid completely; no partial result is allowed.
void TestMenus::goToBoxesTakeAnyText()
{
    // None of these fixed texts may count as a number, and a check below relies on there being 18
    // of them. The text with the zero character is written as two literals, since a 2 directly
    // after the escape would be read as part of it.
    QStringList inputs = {QString(),
                          QStringLiteral("   "),
                          QString(10000, u'x'),
                          QString(10000, u'9'),
                          QStringLiteral("\x01\x02\x1b"),
                          QStringLiteral("1\x00"
                                         "2"),
                          QString(QChar(0xd800)),
                          QString(QChar(0xdc00)) + u'3',
                          QStringLiteral("\u200f3"),
                          QStringLiteral("3\u202e"),
                          QStringLiteral("../../x"),
                          QStringLiteral("CON"),
                          QStringLiteral("nan"),
                          QStringLiteral("inf"),
                          QStringLiteral("-inf"),
                          QStringLiteral("1e400"),
                          QStringLiteral("0x10"),
                          QStringLiteral("1,5")};
    // Random texts from a fixed seed, drawn mostly from characters that make numbers.
    QRandomGenerator random(20261218);
    const QString pieces = QStringLiteral("0123456789.-+eE ,x\t\u200f\u00a0");
    // Controls, direction marks, surrogate halves, a byte-order mark, non-characters.
    const char16_t units[] = {0x00,   0x07,   0x0a,   0x0d,   0x1b,   0x7f,   0x85,
                              0x200e, 0x200f, 0x202a, 0x202e, 0x2066, 0xd800, 0xdbff,
                              0xdc00, 0xdfff, 0xfeff, 0xfffd, 0xfffe, 0xffff};
    for (int i = 0; i < 300; ++i) {
        QString text;
        // The upper bound is exclusive, so the lengths run from 1 to 11.
        const int length = random.bounded(1, 12);
        for (int j = 0; j < length; ++j) {
            // About one character in eight comes from the odd units, the others from the
            // number-like pieces. That leaves enough plain numbers to reach the accepting branch.
            if (random.bounded(8) == 0)
                text += QChar(char16_t(units[random.bounded(int(std::size(units)))]));
            else
                text += pieces[random.bounded(int(pieces.size()))];
        }
        inputs.append(text);
    }

    GoToFixture fixture;
    TavrolinMSF& window = fixture.grid();
    // In a normal window GoToFile would widen the window even for a refused text and change
    // Label8, and the comparison with the earlier state would fail.
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    ScriptedDialogs& dialogs = fixture.platform.dialogs;
    int moved = 0;
    for (GoTo which : {GoTo::Folder, GoTo::FilePath, GoTo::File}) {
        const GoToPair pair = pairOf(window, which);
        const QString refusal = QStringLiteral("You can enter cell number between 1 and ") +
                                QString::number(pair.grid->rows()) + QStringLiteral(" only.");
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            const QString& text = inputs[i];
            const GridState before = stateOf(window, pair);
            // Cleared before each attempt, so that the presence of a message alone tells a refusal
            // from an accepted number.
            dialogs.messages.clear();
            pair.box->setText(text);
            pair.button->click();
            const QString what = QStringLiteral("input %1").arg(i);
            if (!dialogs.messages.isEmpty()) {
                QCOMPARE(dialogs.texts(), QStringList{refusal});
                QVERIFY2(stateOf(window, pair) == before, qPrintable(what));
            } else {
                // Taken as a number: the grid shows that entry as if it were clicked.
                ++moved;
                // The inputs from index 18 on are the random ones. A fixed text added above has to
                // raise this number too.
                QVERIFY2(i >= 18, qPrintable(what)); // none of the hostile texts is a number
                // The test does not work out which number a random text means. It takes the row
                // the grid moved to and checks that the label and the path box agree with it.
                const int row = pair.grid->row();
                QVERIFY2(row >= 0, qPrintable(what));
                QCOMPARE(pair.label->text(),
                         QStringLiteral("Selected: ") + QString::number(row + 1));
                QCOMPARE(pair.pathBox->path(), pair.pathGrid->textAt(row));
            }
        }
    }
    // If no text had been accepted, the checks in the accepting branch would never have run and
    // the test would pass for nothing.
    QVERIFY(moved > 0); // the random texts reach the accepting path too
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the moc file has to
// be included here, after the class definition.
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
