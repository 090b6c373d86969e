#include "WindowFixture.h"

#include "FlexGrid.h"
#include "ListBox.h"
#include "PathBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int kFolders = 60;

// The folder-size, file-path and file-name lists of either edition.
std::array<QAbstractItemView*, 3> listingViews(MainWindowCore& window)
{
    if (auto* list = dynamic_cast<Tavrolin*>(&window))
        return {controlsOf(*list).List2(), controlsOf(*list).List3(), controlsOf(*list).List4()};
    auto& grid = static_cast<TavrolinMSF&>(window);
    return {controlsOf(grid).MSFlexGrid2(), controlsOf(grid).MSFlexGrid3(),
            controlsOf(grid).MSFlexGrid4()};
}

void clickRow(QAbstractItemView* view, int row)
{
    const QPoint point = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

// Far more folders and files than the lists show at once, listed; the window shown at its design
// size with the search section.
void prepare(WindowFixture& fixture)
{
    for (int i = 0; i < kFolders; ++i)
        fixture.tree.file(QByteArrayLiteral("f%1/n%1.txt").replace("%1", QByteArray::number(i)), 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    QVERIFY(fixture.showExposed());
    controlsOf(window).Label9Com()->click();
}

// Runs a search for `text` and clicks its only result line; the row it chose in `view`.
int chooseOnlyResult(MainWindowCore& window, QPushButton* search, const QString& text,
                     QAbstractItemView* view)
{
    const auto ui = controlsOf(window);
    ui.srchFolder()->setText(text);
    search->click();
    if (ui.List5()->listCount() != 1)
        return -1;
    clickRow(ui.List5(), 0);
    return view->currentIndex().row();
}

// The name of the entry near the end of `view`, far below the rows shown first, as a search text
// that finds that entry alone: a folder's name and the blank before its size, a file's name up to
// its ending.
QString nameNearTheEnd(QAbstractItemView* view)
{
    const QString entry = view->model()->index(view->model()->rowCount() - 3, 0).data().toString();
    return entry.left(entry.indexOf(QLatin1Char(entry.startsWith(QLatin1Char('f')) ? ' ' : '.')) +
                      1);
}

bool rowInView(QAbstractItemView* view, int row)
{
    const QRect shown = view->visualRect(view->model()->index(row, 0));
    return shown.top() >= 0 && shown.bottom() < view->viewport()->height();
}

bool selectedToAssistiveTools(QAbstractItemView* view, int row)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row, 0);
    return cell && cell->state().selected;
}

// The colour the row is drawn in, left of its text.
QColor drawnColour(QAbstractItemView* view, int row)
{
    const QRect shown = view->visualRect(view->model()->index(row, 0));
    return view->viewport()->grab().toImage().pixelColor(shown.left() + 1, shown.center().y());
}

bool drawnHighlighted(QAbstractItemView* view, int row)
{
    const QColor drawn = drawnColour(view, row);
    return drawn == view->palette().color(QPalette::Active, QPalette::Highlight) ||
           drawn == view->palette().color(QPalette::Inactive, QPalette::Highlight);
}

} // namespace

class TestResultRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestHome(m_home); }
    void folderResultShowsAsTheSelectedRow_data() { editionRows(); }
    void folderResultShowsAsTheSelectedRow();
    void fileResultScrollsIntoView_data() { editionRows(); }
    void fileResultScrollsIntoView();
    void selectedRowGivesWayToAClick();

private:
    QTemporaryDir m_home;
};

// The folder a result line names is the folder list's selected row: highlighted, in view and
// selected to a screen reader.
void TestResultRows::folderResultShowsAsTheSelectedRow()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    prepare(fixture);
    MainWindowCore& window = *fixture.window;
    QAbstractItemView* folders = listingViews(window)[0];
    const QString name = nameNearTheEnd(folders);
    const auto ui = controlsOf(window);
    const int row = chooseOnlyResult(window, ui.SearchFolders(), name, folders);
    QCOMPARE(row, folders->model()->rowCount() - 3);
    QCOMPARE(ui.Text1()->path(), fixture.tree.path(name.trimmed().toUtf8()));
    QVERIFY(rowInView(folders, row));
    QVERIFY(selectedToAssistiveTools(folders, row));
    QVERIFY(drawnHighlighted(folders, row));
}

// The file a result line names is scrolled into view in the file-path and file-name lists.
void TestResultRows::fileResultScrollsIntoView()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    prepare(fixture);
    MainWindowCore& window = *fixture.window;
    const auto views = listingViews(window);
    const int row = chooseOnlyResult(window, controlsOf(window).SearchFiles(),
                                     nameNearTheEnd(views[2]), views[1]);
    QCOMPARE(row, views[1]->model()->rowCount() - 3);
    QVERIFY(rowInView(views[1], row));
    QCOMPARE(views[2]->currentIndex().row(), row);
    QVERIFY(rowInView(views[2], row));
}

// Once the user clicks another folder, that one shows the click's colours and the result's row
// is no longer selected.
void TestResultRows::selectedRowGivesWayToAClick()
{
    WindowFixture fixture(Edition::Grid);
    prepare(fixture);
    auto& window = static_cast<TavrolinMSF&>(*fixture.window);
    const auto ui = controlsOf(window);
    FlexGrid* folders = ui.MSFlexGrid2();
    const int chosen =
        chooseOnlyResult(window, ui.SearchFolders(), nameNearTheEnd(folders), folders);
    QVERIFY(chosen >= 0);
    const int clicked = folders->rowAt(folders->viewport()->height() / 2);
    QVERIFY(clicked >= 0 && clicked != chosen);
    clickRow(folders, clicked);
    QCOMPARE(folders->row(), clicked);
    QVERIFY(!selectedToAssistiveTools(folders, chosen));
    QVERIFY(!selectedToAssistiveTools(folders, clicked));
    QCOMPARE(drawnColour(folders, clicked), QColor(0, 128, 0));
    QCOMPARE(drawnColour(folders, chosen), QColor(Qt::white));
}

QTEST_MAIN(TestResultRows)
#include "tst_resultrows.moc"
