#include "WindowFixture.h"

#include "FlexGrid.h"
#include "FolderBox.h"
#include "ListBox.h"
#include "PathBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The lists a row acts from, in either edition.
enum class Role { FolderSizes, FilePaths, FileNames, Results };
// How Open came to be chosen, if it was.
enum class ModeChange { None, Click, AssistiveTool };

QAbstractItemView* control(MainWindowCore& window, Role role)
{
    if (role == Role::Results)
        return controlsOf(window).List5();
    if (auto* list = dynamic_cast<Tavrolin*>(&window)) {
        const std::array<QAbstractItemView*, 3> lists{
            controlsOf(*list).List2(), controlsOf(*list).List3(), controlsOf(*list).List4()};
        return lists[std::size_t(role)];
    }
    auto& grid = static_cast<TavrolinMSF&>(window);
    const std::array<QAbstractItemView*, 3> grids{controlsOf(grid).MSFlexGrid2(),
                                                  controlsOf(grid).MSFlexGrid3(),
                                                  controlsOf(grid).MSFlexGrid4()};
    return grids[std::size_t(role)];
}

// What a row's handlers leave behind: the shell requests, messages, path boxes, selection labels
// and the rows of the folder-size, file-path and file-name lists.
struct Outcome {
    QList<RecordingShell::Request> requests;
    QStringList messages;
    QByteArray folderPath;
    QByteArray filePath;
    QStringList selectionLabels;
    QList<int> rows;
    QString fileNameToggle;
    bool operator==(const Outcome&) const = default;
};

char* toString(const Outcome& outcome)
{
    QStringList requests;
    for (const RecordingShell::Request& request : outcome.requests)
        requests
            << QStringLiteral("%1 %2").arg(int(request.kind)).arg(QString::fromUtf8(request.path));
    QStringList rows;
    for (int row : outcome.rows)
        rows << QString::number(row);
    const QString text =
        QStringLiteral("requests [%1] messages [%2] Text1 %3 Text2 %4 labels [%5] rows [%6] %7")
            .arg(requests.join(QStringLiteral(", ")), outcome.messages.join(QStringLiteral(", ")),
                 QString::fromUtf8(outcome.folderPath), QString::fromUtf8(outcome.filePath),
                 outcome.selectionLabels.join(QStringLiteral(", ")), rows.join(QLatin1Char(' ')),
                 outcome.fileNameToggle);
    return qstrdup(text.toUtf8().constData());
}

// Paths are kept relative to the fixture's tree, so that two fixtures compare.
Outcome outcomeOf(WindowFixture& fixture)
{
    const QByteArray root = fixture.tree.root() + '/';
    const auto relative = [&root](QByteArray path) {
        return path.startsWith(root) ? path.mid(root.size()) : path;
    };
    MainWindowCore& window = *fixture.window;
    Outcome outcome;
    for (RecordingShell::Request request : fixture.platform.shell.requests) {
        request.path = relative(request.path);
        outcome.requests << request;
    }
    outcome.messages = fixture.platform.dialogs.texts();
    const auto ui = controlsOf(window);
    outcome.folderPath = relative(ui.Text1()->path());
    outcome.filePath = relative(ui.Text2()->path());
    outcome.selectionLabels = QStringList{fixture.label(5), fixture.label(6), fixture.label(2)};
    for (Role role : {Role::FolderSizes, Role::FilePaths, Role::FileNames})
        outcome.rows << control(window, role)->currentIndex().row();
    outcome.fileNameToggle = ui.Label8()->text();
    return outcome;
}

// A tree of four files in three folders, listed, the window shown wide enough for the file
// names; for the results, the search section shown holding every file.
void prepare(WindowFixture& fixture, Role role)
{
    for (const char* file : {"a/one.txt", "a/two.txt", "b/three.txt", "b/c/four.txt"})
        fixture.tree.file(file, 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    window.resize(910, window.height());
    QVERIFY(fixture.showExposed());
    if (role != Role::Results)
        return;
    const auto ui = controlsOf(window);
    ui.Label9Com()->click();
    ui.srchFolder()->setText(QStringLiteral(".txt"));
    ui.SearchFiles()->click();
    QCOMPARE(ui.List5()->model()->rowCount(), 4);
}

// A control by its name, or by its role ("folder sizes", "file paths") in either edition.
QWidget* controlNamed(MainWindowCore& window, const QString& name)
{
    if (name == QStringLiteral("folder sizes"))
        return control(window, Role::FolderSizes);
    if (name == QStringLiteral("file paths"))
        return control(window, Role::FilePaths);
    return window.findChild<QWidget*>(name);
}

void doubleClickRow(QAbstractItemView* view, int row)
{
    const QPoint point = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
}

} // namespace

Q_DECLARE_METATYPE(Role)
Q_DECLARE_METATYPE(ModeChange)

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestHome(m_home); }
    void enterOnARowDoesWhatADoubleClickDoes_data();
    void enterOnARowDoesWhatADoubleClickDoes();
    void heldEnterActsOnce_data() { editionRows(); }
    void heldEnterActsOnce();
    void enterInAGoToBoxPressesItsButton_data();
    void enterInAGoToBoxPressesItsButton();
    void enterInTheSearchBoxRepeatsTheLastSearch_data();
    void enterInTheSearchBoxRepeatsTheLastSearch();
    void focusComesBackAfterAListing_data();
    void focusComesBackAfterAListing();
    void tabLandsOnTheCheckedMode_data();
    void tabLandsOnTheCheckedMode();
    void arrowsChooseTheOtherMode_data();
    void arrowsChooseTheOtherMode();

private:
    QTemporaryDir m_home;
};

void TestKeyboard::enterOnARowDoesWhatADoubleClickDoes_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<Role>("role");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("keypad");
    const std::pair<Role, const char*> roles[] = {{Role::FolderSizes, "folder sizes"},
                                                  {Role::FilePaths, "file paths"},
                                                  {Role::FileNames, "file names"},
                                                  {Role::Results, "results"}};
    for (const Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        for (const auto& [role, roleName] : roles) {
            // Row 0 is where the focus lands: the first entry the listing selected (a grid's
            // current row, never clicked), or a result line not yet selected. Row 2 is reached
            // with the arrow keys, which in a grid move the current row without a click.
            for (const int row : {0, 2}) {
                QTest::addRow("%s, %s, row %d, Return", name, roleName, row)
                    << edition << role << row << false;
                QTest::addRow("%s, %s, row %d, keypad Enter", name, roleName, row)
                    << edition << role << row << true;
            }
        }
    }
}

// Enter acts on the focused row with the double-click's own handler, after selecting that row as
// a click does: the same requests, path boxes and selection labels as the pointer gives.
void TestKeyboard::enterOnARowDoesWhatADoubleClickDoes()
{
    QFETCH(Edition, edition);
    QFETCH(Role, role);
    QFETCH(int, row);
    QFETCH(bool, keypad);

    WindowFixture byPointer(edition);
    prepare(byPointer, role);
    doubleClickRow(control(*byPointer.window, role), row);
    const Outcome expected = outcomeOf(byPointer);
    QCOMPARE(expected.requests.size(), 1);

    WindowFixture byKeys(edition);
    prepare(byKeys, role);
    QAbstractItemView* view = control(*byKeys.window, role);
    view->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(view->currentIndex().row(), 0);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QVERIFY(byKeys.platform.shell.requests.isEmpty());
    QTest::keyClick(view, keypad ? Qt::Key_Enter : Qt::Key_Return,
                    keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(outcomeOf(byKeys), expected);
}

// The repeats of a held Enter key open nothing more.
void TestKeyboard::heldEnterActsOnce()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    prepare(fixture, Role::FilePaths);
    QAbstractItemView* view = control(*fixture.window, Role::FilePaths);
    view->setFocus(Qt::TabFocusReason);
    QTest::keyPress(view, Qt::Key_Return);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(view, &repeat);
    QTest::keyRelease(view, Qt::Key_Return);
    QCOMPARE(fixture.platform.shell.requests.size(), 1);
}

void TestKeyboard::enterInAGoToBoxPressesItsButton_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("keypad");
    const std::pair<const char*, const char*> pairs[] = {
        {"Text4", "GoToFolder"}, {"Text3", "GoToFilePath"}, {"Text5", "GoToFile"}};
    for (const auto& [box, button] : pairs) {
        for (const char* number : {"3", "99"}) {
            QTest::addRow("%s, %s, Return", box, number)
                << QString::fromLatin1(box) << QString::fromLatin1(button)
                << QString::fromLatin1(number) << false;
            QTest::addRow("%s, %s, keypad Enter", box, number)
                << QString::fromLatin1(box) << QString::fromLatin1(button)
                << QString::fromLatin1(number) << true;
        }
    }
}

// Enter in a go-to box does what its button does: the go-to, or the message for a number the
// grid does not hold.
void TestKeyboard::enterInAGoToBoxPressesItsButton()
{
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QString, number);
    QFETCH(bool, keypad);

    WindowFixture byButton(Edition::Grid);
    prepare(byButton, Role::FilePaths);
    byButton.window->findChild<QLineEdit*>(box)->setText(number);
    byButton.window->findChild<QPushButton*>(button)->click();
    const Outcome expected = outcomeOf(byButton);

    WindowFixture byKeys(Edition::Grid);
    prepare(byKeys, Role::FilePaths);
    auto* field = byKeys.window->findChild<QLineEdit*>(box);
    field->setText(number);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, keypad ? Qt::Key_Enter : Qt::Key_Return,
                    keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(outcomeOf(byKeys), expected);
    QCOMPARE(field->text(), number);
}

void TestKeyboard::enterInTheSearchBoxRepeatsTheLastSearch_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<bool>("folders");
    for (const Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        QTest::addRow("%s, no search yet", name) << edition << QStringList() << false;
        QTest::addRow("%s, after Search Folders", name)
            << edition << QStringList{QStringLiteral("SearchFolders")} << true;
        QTest::addRow("%s, after Search Folders and Search Files", name)
            << edition
            << QStringList{QStringLiteral("SearchFolders"), QStringLiteral("SearchFiles")} << false;
        QTest::addRow("%s, after Search Files and Search Folders", name)
            << edition
            << QStringList{QStringLiteral("SearchFiles"), QStringLiteral("SearchFolders")} << true;
    }
}

// Enter in the search box runs the search of the button used last, Search Files before any.
void TestKeyboard::enterInTheSearchBoxRepeatsTheLastSearch()
{
    QFETCH(Edition, edition);
    QFETCH(QStringList, used);
    QFETCH(bool, folders);
    WindowFixture fixture(edition);
    prepare(fixture, Role::Results);
    MainWindowCore& window = *fixture.window;
    const auto ui = controlsOf(window);
    ui.srchFolder()->setText(QStringLiteral("o"));
    for (const QString& button : used)
        window.findChild<QPushButton*>(button)->click();

    // "B" is in every folder entry's "kB" and in no file name.
    ui.srchFolder()->setText(QStringLiteral("B"));
    ui.srchFolder()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.srchFolder(), Qt::Key_Return);
    QCOMPARE(window.variables().bFolderSearch, folders);
    QCOMPARE(fixture.label(7),
             folders ? QStringLiteral(" Folders Found: 3 ") : QStringLiteral(" Files Found: 0 "));
    QCOMPARE(ui.List5()->model()->rowCount(), folders ? 3 : 0);
}

void TestKeyboard::focusComesBackAfterAListing_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("after");
    for (const Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        // The list-all button is disabled once it has listed.
        QTest::addRow("%s, list-all button", name)
            << edition << QStringLiteral("List_Folders") << QStringLiteral("folder sizes");
        // Controls the listing disables while it runs, and one it leaves alone.
        QTest::addRow("%s, folder box", name)
            << edition << QStringLiteral("Dir1") << QStringLiteral("Dir1");
        QTest::addRow("%s, file-path list", name)
            << edition << QStringLiteral("file paths") << QStringLiteral("file paths");
        QTest::addRow("%s, Locate", name)
            << edition << QStringLiteral("Option2") << QStringLiteral("Option2");
    }
}

// When a listing ends the focus is where it was when the listing started, or on the folder-size
// list when that control cannot take it.
void TestKeyboard::focusComesBackAfterAListing()
{
    QFETCH(Edition, edition);
    QFETCH(QString, focused);
    QFETCH(QString, after);
    WindowFixture fixture(edition);
    for (const char* file : {"a/one.txt", "b/two.txt"})
        fixture.tree.file(file, 1);
    MainWindowCore& window = *fixture.window;
    QVERIFY(fixture.showExposed());
    QWidget* start = controlNamed(window, focused);
    start->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);

    QSignalSpy done(&window, &MainWindowCore::listingFinished);
    // From the list-all button by the keyboard; elsewhere as an assistive tool presses it.
    const auto ui = controlsOf(window);
    if (start == ui.List_Folders())
        QTest::keyClick(start, Qt::Key_Return);
    else
        ui.List_Folders()->click();
    QVERIFY(done.count() == 1 || done.wait(20000));
    QCOMPARE(QApplication::focusWidget(), controlNamed(window, after));
}

void TestKeyboard::tabLandsOnTheCheckedMode_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<ModeChange>("change");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("lands");
    for (const Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        for (const bool backwards : {false, true}) {
            const char* way = backwards ? "Shift+Tab" : "Tab";
            QTest::addRow("%s, %s, as the window opens", name, way)
                << edition << ModeChange::None << backwards << QStringLiteral("Option2");
            QTest::addRow("%s, %s, Open clicked", name, way)
                << edition << ModeChange::Click << backwards << QStringLiteral("Option1");
            // The focus was last on Locate when an assistive tool chose Open.
            QTest::addRow("%s, %s, Open chosen by an assistive tool", name, way)
                << edition << ModeChange::AssistiveTool << backwards << QStringLiteral("Option1");
        }
    }
}

// Tab into the Open/Locate pair, from either side, lands on the checked button.
void TestKeyboard::tabLandsOnTheCheckedMode()
{
    QFETCH(Edition, edition);
    QFETCH(ModeChange, change);
    QFETCH(bool, backwards);
    QFETCH(QString, lands);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    QVERIFY(fixture.showExposed());
    const auto ui = controlsOf(window);
    if (change == ModeChange::Click) {
        QTest::mouseClick(ui.Option1(), Qt::LeftButton);
    } else if (change == ModeChange::AssistiveTool) {
        ui.Option2()->setFocus(Qt::TabFocusReason);
        ui.Option1()->click();
    }
    QCOMPARE(ui.Option1()->isChecked(), change != ModeChange::None);

    // The pair stands between the folder box and the folder-size list.
    QWidget* from =
        backwards ? control(window, Role::FolderSizes) : static_cast<QWidget*>(ui.Dir1());
    from->setFocus(Qt::TabFocusReason);
    QTest::keyClick(from, backwards ? Qt::Key_Backtab : Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget*>(lands));
    QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(),
             backwards ? static_cast<QWidget*>(ui.Dir1()) : control(window, Role::FolderSizes));
}

void TestKeyboard::arrowsChooseTheOtherMode_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<int>("key");
    const std::pair<Qt::Key, const char*> keys[] = {{Qt::Key_Left, "Left"},
                                                    {Qt::Key_Right, "Right"},
                                                    {Qt::Key_Up, "Up"},
                                                    {Qt::Key_Down, "Down"}};
    for (const Edition edition : {Edition::List, Edition::Grid})
        for (const auto& [key, name] : keys)
            QTest::addRow("%s, %s", edition == Edition::List ? "list" : "grid", name)
                << edition << int(key);
}

// An arrow key moves to the other mode button and selects it, with the mode's message; the next
// one comes back.
void TestKeyboard::arrowsChooseTheOtherMode()
{
    QFETCH(Edition, edition);
    QFETCH(int, key);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    QVERIFY(fixture.showExposed());
    const auto ui = controlsOf(window);
    ui.Option2()->setFocus(Qt::TabFocusReason);

    QTest::keyClick(ui.Option2(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), ui.Option1());
    QVERIFY(ui.Option1()->isChecked());
    QTest::keyClick(ui.Option1(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), ui.Option2());
    QVERIFY(ui.Option2()->isChecked());

    const QStringList messages = fixture.platform.dialogs.texts();
    QCOMPARE(messages.size(), 2);
    QVERIFY(
        messages[0].startsWith(QStringLiteral("By choosing this option, you can directly open")));
    QVERIFY(messages[1].startsWith(QStringLiteral("By choosing this option, you can locate")));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
