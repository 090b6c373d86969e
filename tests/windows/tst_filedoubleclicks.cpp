#include "WindowFixture.h"

#include "FlexGrid.h"
#include "ListBox.h"
#include "MediaPlayerPanel.h"
#include "PathBox.h"
#include "PlayerControls.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// A user's double-click on a row: the click, then the double-click, as a window system sends them.
void doubleClickRow(QAbstractItemView* view, int row)
{
    const QPoint point = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
}

void clickRow(QAbstractItemView* view, int row)
{
    const QPoint point = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

// The file-path and file-name controls of either edition.
std::pair<QAbstractItemView*, QAbstractItemView*> fileControls(MainWindowCore& window)
{
    if (auto* list = dynamic_cast<Tavrolin*>(&window))
        return {controlsOf(*list).List3(), controlsOf(*list).List4()};
    auto& grid = static_cast<TavrolinMSF&>(window);
    return {controlsOf(grid).MSFlexGrid3(), controlsOf(grid).MSFlexGrid4()};
}

// Shown, wide enough for the file-name list, in Open mode.
void openForTheUser(MainWindowCore& window)
{
    window.resize(910, window.height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    controlsOf(window).Option1()->setChecked(true);
}

} // namespace

class TestFileDoubleClicks : public QObject {
    Q_OBJECT
private slots:
    void firstFileRightAfterAListing_data();
    void firstFileRightAfterAListing();
    void resultActsOnItsOwnLine_data();
    void resultActsOnItsOwnLine();
};

void TestFileDoubleClicks::firstFileRightAfterAListing_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<bool>("inNameList");
    QTest::addColumn<QByteArray>("file");
    for (const Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        for (const bool inNameList : {false, true}) {
            const char* control = inNameList ? "file names" : "file paths";
            QTest::addRow("%s, %s: open", name, control)
                << edition << inNameList << QByteArray("d/note.txt");
            QTest::addRow("%s, %s: play", name, control)
                << edition << inNameList << QByteArray("d/clip.wav");
        }
    }
}

// The listing leaves the first file selected but Text2 empty; a double-click on that file still
// acts on its path, and Text2 shows it.
void TestFileDoubleClicks::firstFileRightAfterAListing()
{
    QFETCH(Edition, edition);
    QFETCH(bool, inNameList);
    QFETCH(QByteArray, file);
    WindowFixture fixture(edition);
    fixture.tree.file(file, 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    openForTheUser(window);
    const QByteArray path = fixture.tree.path(file);
    const auto ui = controlsOf(window);
    QVERIFY(ui.Text2()->path().isEmpty());

    auto* panel = window.findChild<MediaPlayerPanel*>();
    const QRect placed = panel->geometry();
    const auto [paths, names] = fileControls(window);
    doubleClickRow(inNameList ? names : paths, 0);

    QCOMPARE(ui.Text2()->path(), path);
    if (file.endsWith(".wav")) {
        QVERIFY(fixture.platform.shell.requests.isEmpty());
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->path(), path);
        // Where the window's layout put it, with the player's rows inside.
        QCOMPARE(panel->geometry(), placed);
        QCOMPARE(panel->nameLabel()->text(), QStringLiteral("clip.wav"));
        for (QWidget* row :
             {static_cast<QWidget*>(panel->closeLabel(0)),
              static_cast<QWidget*>(panel->nameLabel()), static_cast<QWidget*>(panel->controls()),
              static_cast<QWidget*>(panel->closeLabel(1))})
            QVERIFY(row->isVisible() && panel->contentsRect().contains(row->geometry()));
    } else {
        const QList<RecordingShell::Request> expected{{RecordingShell::Kind::Open, path}};
        QCOMPARE(fixture.platform.shell.requests, expected);
        QVERIFY(!panel->isVisible());
    }
}

void TestFileDoubleClicks::resultActsOnItsOwnLine_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::newRow("list edition") << Edition::List;
    QTest::newRow("grid edition") << Edition::Grid;
}

// A result line is selected, the user picks another file in the lists, then double-clicks the
// same line again: its click changes no selection, yet the line's own file is opened and shown.
void TestFileDoubleClicks::resultActsOnItsOwnLine()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("a/wanted.txt", 1);
    fixture.tree.file("b/other.txt", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    openForTheUser(window);
    const auto ui = controlsOf(window);
    ui.Label9Com()->click();
    ui.srchFolder()->setText(QStringLiteral("wanted"));
    ui.SearchFiles()->click();
    QCOMPARE(ui.List5()->listCount(), 1);
    const QByteArray wanted = fixture.tree.path("a/wanted.txt");
    const QByteArray other = fixture.tree.path("b/other.txt");

    clickRow(ui.List5(), 0);
    QCOMPARE(ui.Text2()->path(), wanted);
    auto* paths = fileControls(window).first;
    int otherRow = 0;
    while (paths->model()->index(otherRow, 0).data().toString() != QString::fromUtf8(other))
        ++otherRow;
    clickRow(paths, otherRow);
    QCOMPARE(ui.Text2()->path(), other);

    doubleClickRow(ui.List5(), 0);
    QCOMPARE(ui.Text2()->path(), wanted);
    const QList<RecordingShell::Request> expected{{RecordingShell::Kind::Open, wanted}};
    QCOMPARE(fixture.platform.shell.requests, expected);
}

QTEST_MAIN(TestFileDoubleClicks)
#include "tst_filedoubleclicks.moc"
