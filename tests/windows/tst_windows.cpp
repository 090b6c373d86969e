/*
 * Runs the chooser and both window editions on fake platform services and compares what the user
 * would see with what the fakes recorded. A typical test fills a temporary tree, lets a fixture
 * list it, works the controls reached through controlsOf, then reads labels, list rows, the parent
 * folder and the dialog or shell requests. Slow work such as folder walks, tree reads and volume
 * questions is held back by gates or hanging fakes, and the event loop runs until the awaited
 * state shows. The home folder, the current folder, HOME and the default locale belong to the
 * whole process, so a test that changes one of them affects those that run after it.
 */
#include "ChooserFixture.h"
#include "DriveBox.h"
#include "DriveInfo.h"
#include "ElapsedTime.h"
#include "EntryListModel.h"
#include "FlexGrid.h"
#include "FolderBox.h"
#include "FolderTreeModel.h"
#include "ListBox.h"
#include "MediaPlayerPanel.h"
#include "Options.h"
#include "PathBox.h"
#include "ResultLine.h"
#include "SubfolderReader.h"
#include "Tavrolin.h"
#include "TavrolinMSF.h"
#include "VolumeWatch.h"
#include "WalkRunner.h"
#include "WindowFixture.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <future>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// The enabled flags of the three commands, read at one moment. In stateTable the Empty state is
// on, off, off, the Listed state is off, on, on, and with the drive unavailable all three are off.
struct CommandStates {
    bool listFolders, createTextFiles, label9Com;
};

CommandStates statesOf(const MainWindowCore& window)
{
    const auto ui = controlsOf(window);
    // The values are matched to the struct's members by position, and all three are bool: swapping
    // two of them would still compile and would test the wrong command.
    return {ui.List_Folders()->isEnabled(), ui.CreateTextFiles()->isEnabled(),
            ui.Label9Com()->isEnabled()};
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it is called first to fill the table for the test of the same name, which then
// runs once for each row.
class TestWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so all tests share one home folder. Whatever a test leaves
    // there is found by the later tests and by the next row of the same test.
    void initTestCase() { useTestHome(m_home); }

    void chooserForAdministrator();
    void chooserForUser_data();
    void chooserForUser();
    void chooserGoAndReturn();
    void closingEndsTheProgram();

    // Belongs to no test of its own. Other _data slots call it so that their test runs once for
    // each edition; the ending of its name keeps Qt Test from running it as a test.
    void editions_data();
    void stateTable_data() { editions_data(); }
    void cutShortListingSaysSo_data() { editions_data(); }
    void cutShortListingSaysSo();
    void waitPointerWhileListing_data() { editions_data(); }
    void waitPointerWhileListing();
    void listingHoldsTheControls_data() { editions_data(); }
    void listingHoldsTheControls();
    void stateTable();
    void labelsAfterListing_data();
    void labelsAfterListing();
    void elapsedTimeAcrossTheTickCountsWrap_data() { editionRows(); }
    void elapsedTimeAcrossTheTickCountsWrap();
    void folderChangeKeepsSearchResults_data() { editions_data(); }
    void folderChangeKeepsSearchResults();
    void listEditionStopsAtTheLimit();
    void labelDoubleClickEndsOnlyWhileListing();

    void createTextFilesFromTheWindow_data() { editions_data(); }
    void createTextFilesFromTheWindow();
    void searchAndResultClicks_data() { editions_data(); }
    void searchAndResultClicks();
    void modeMessages();
    void searchSectionToggles_data() { editions_data(); }
    void searchSectionToggles();
    void resultTooltip();
    void folderBoxKeepsBytes();
    void folderBoxNeverHoldsTheWindow();
    void folderBoxExpanders();
    void startsInACurrentFolderOfAnyName();
    void fileDoubleClicks_data();
    void fileDoubleClicks();
    void gridClicksAndColours();
    void folderDoubleClicks_data() { editions_data(); }
    void folderDoubleClicks();

    void elapsedTime_data();
    void elapsedTime();
    void driveLine_data();
    void driveLine();
    void startsWhereTheCurrentFolderIsGone_data();
    void startsWhereTheCurrentFolderIsGone();
    void deadResultLinesDoNothing_data() { editions_data(); }
    void deadResultLinesDoNothing();
    void listEditionHitPastTheLastRowDoesNothing();
    void driveBoxOffersWhatIsMountedNow_data();
    void driveBoxOffersWhatIsMountedNow();
    void deadVolumeNeverHoldsTheWindow_data() { editions_data(); }
    void deadVolumeNeverHoldsTheWindow();
    void gridColoursStayBounded();
    void searchBoxInputs_data() { editions_data(); }
    void searchBoxInputs();
    void listingTellsTheListsInWhole_data() { editionRows(); }
    void listingTellsTheListsInWhole();

private:
    // A member, so that the folder lasts through all the tests; it is deleted together with this
    // object. createTextFilesFromTheWindow looks for its files in it, and
    // startsWhereTheCurrentFolderIsGone expects it as the parent folder to fall back on.
    QTemporaryDir m_home;
};

// The fixture's rights are left as they are, which means administrator. start() then shows the
// chooser without asking anything, whereas chooserForUser takes the rights away and gets a
// question.
void TestWindows::chooserForAdministrator()
{
    ChooserFixture chooser;
    Options& options = chooser.options;
    QVERIFY(options.start());
    QVERIFY(chooser.platform.dialogs.messages.isEmpty());
    QCOMPARE(options.Label3->text(), QStringLiteral(" Running as Administrator "));
    QVERIFY(options.isVisible());
    // Neither edition is chosen in advance. chooserGoAndReturn depends on that: pressing
    // OptionSelect straight after the start must give the message that nothing has been selected.
    QVERIFY(!options.Option1[0]->isChecked());
    QVERIFY(!options.Option1[1]->isChecked());
}

// The shown column serves twice in the test: as the result start() has to return and as the
// visibility of the chooser afterwards.
void TestWindows::chooserForUser_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("shown");
    QTest::newRow("Yes opens as user") << Answer::Yes << true;
    QTest::newRow("No ends the program") << Answer::No << false;
}

void TestWindows::chooserForUser()
{
    QFETCH(Answer, answer);
    QFETCH(bool, shown);
    ChooserFixture chooser;
    Options& options = chooser.options;
    chooser.platform.rights.administrator = false;
    // The answer has to be scripted before start(), because the question is asked inside that call
    // and its return value already depends on the answer.
    chooser.platform.dialogs.answer(answer);
    QCOMPARE(options.start(), shown);
    QCOMPARE(options.isVisible(), shown);
    QCOMPARE(chooser.platform.dialogs.messages.size(), 1);
    const MessageRequest& question = chooser.platform.dialogs.messages[0];
    // The text is compared as a whole, with its \r\n breaks and the empty line before the last
    // sentence, so any change of wording or wrapping in the program has to be made here as well.
    QCOMPARE(
        question.text,
        QStringLiteral("Administrator privileges are required to run this application.\r\n"
                       "Restart this application as Administrator. Users with administrator\r\n"
                       "rights have access to all system files.\r\n\r\n"
                       "Would you still like to open the program as a 'User'?"));
    QCOMPARE(question.title, QStringLiteral("Tavrolin 4.50"));
    QCOMPARE(question.icon, MessageIcon::Question);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    QCOMPARE(question.defaultButton, Answer::Yes);
    // Holds for both rows: the label names the rights even when the answer No has kept the chooser
    // from showing.
    QCOMPARE(options.Label3->text(), QStringLiteral(" Running as User "));
}

// Goes from the chooser to the list edition, back, to the grid edition, back, and to the list
// edition again. The edition pointers are null until an edition is first chosen; after that the
// same window is hidden and shown, not made anew.
void TestWindows::chooserGoAndReturn()
{
    ChooserFixture chooser;
    Options& options = chooser.options;
    QVERIFY(options.start());
    QCOMPARE(options.windowTitle(), QStringLiteral("TAVROLIN 4.50"));

    // With nothing selected the button only gives a message; the check below makes sure that no
    // edition window has been created on the way.
    options.OptionSelect->click();
    QCOMPARE(chooser.platform.dialogs.messages.size(), 1);
    QCOMPARE(chooser.platform.dialogs.messages[0].text,
             QStringLiteral("You have not selected any option."));
    QCOMPARE(chooser.platform.dialogs.messages[0].icon, MessageIcon::Exclamation);
    QCOMPARE(chooser.platform.dialogs.messages[0].title, QStringLiteral("Tavrolin"));
    QVERIFY(!options.listEdition() && !options.gridEdition());

    // Clicking an edition's button opens it directly; OptionSelect is not needed for it.
    options.Option1[0]->click();
    Tavrolin* list = options.listEdition();
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QVERIFY(!options.isVisible());
    QCOMPARE(list->windowTitle(), QStringLiteral("TAVROLIN (Short Version)"));
    QCOMPARE(list->parentFolder(), chooser.tree.root());
    const auto listUi = controlsOf(*list);
    QCOMPARE(listUi.Label11()->text(), QStringLiteral("Execution Time in msec"));
    // Once an edition opens, the check has moved to Option2, so neither Option1 button is checked
    // when the chooser comes back. The same edition can then be picked again with a single click,
    // as the end of this test does.
    QVERIFY(options.Option2->isChecked());

    // Back to the chooser: the window is hidden, not closed, and comes back as it was.
    listUi.Text2()->setPath("kept");
    QTest::mouseClick(listUi.Image6(), Qt::LeftButton);
    QVERIFY(!list->isVisible());
    QVERIFY(options.isVisible());
    QVERIFY(!options.Option1[0]->isChecked() && !options.Option1[1]->isChecked());
    options.Option1[1]->click();
    QVERIFY(options.gridEdition());
    QCOMPARE(options.gridEdition()->windowTitle(), QStringLiteral("TAVROLIN (Long Version)"));
    QVERIFY(!list->isVisible());
    // The handler is called directly here. The way from a mouse click on Image6 to the chooser was
    // tried with the list edition above.
    options.gridEdition()->Image6_Click();
    QVERIFY(options.isVisible());
    options.Option1[0]->click();
    // The same pointer shows that the window was used again, and the text "kept" below shows that
    // its contents were not loaded afresh when it came back.
    QCOMPARE(options.listEdition(), list);
    QCOMPARE(listUi.Text2()->path(), QByteArray("kept"));
    QCOMPARE(chooser.platform.dialogs.unexpected, 0);
}

// The chooser's programEnd signal also reports the closing of an edition window, so one spy on the
// chooser hears both. Its count goes on from 1 to 2 and is not reset in between.
void TestWindows::closingEndsTheProgram()
{
    ChooserFixture chooser;
    Options& options = chooser.options;
    QVERIFY(options.start());
    QSignalSpy ended(&options, &Options::programEnd);
    options.close();
    QCOMPARE(ended.count(), 1);
    // The chooser was closed just above; it is shown again so that an edition can be opened from
    // it in the usual way.
    options.show();
    options.Option1[1]->click();
    options.gridEdition()->close();
    QCOMPARE(ended.count(), 2);
}

void TestWindows::editions_data()
{
    editionRows();
}

// A store that can hold no more: the user is told, and what was listed stays.
void TestWindows::cutShortListingSaysSo()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    // The 100 files are spread over d0 to d3, 25 in each. Together with the folders that is well
    // over the 40 entries the replaced walk below allows.
    for (int i = 0; i < 100; ++i)
        fixture.tree.file("d" + QByteArray::number(i % 4) + "/f" + QByteArray::number(i));
    auto* runner = fixture.window->findChild<WalkRunner*>(QStringLiteral("walkRunner"));
    QVERIFY(runner);
    // The real walk still does the work. The options come in as const, so a copy is changed and
    // everything but the entry capacity is passed on as the window set it. The walk must be
    // replaced before list() starts it.
    runner->setWalk([](const QByteArray& folder, const WalkOptions& options) {
        WalkOptions small = options;
        small.capacity.entries = 40;
        return sbBrowseAll(folder, small);
    });
    fixture.list();
    QCOMPARE(fixture.platform.dialogs.messages.size(), 1);
    const MessageRequest& message = fixture.platform.dialogs.messages[0];
    QCOMPARE(message.text,
             QStringLiteral("The listing was cut short: this folder holds more folders and files "
                            "than one listing can keep. The folders and files listed so far are "
                            "shown."));
    QCOMPARE(message.icon, MessageIcon::Exclamation);
    QCOMPARE(message.title, QStringLiteral("Tavrolin"));
    const QString total = fixture.label(4);
    QVERIFY2(total.startsWith(QStringLiteral("Total Files: ")), qPrintable(total));
    // "Total Files: " is 13 characters long, so what is left is the number alone. Text that is not
    // a number would give 0 and fail the check below.
    const int listed = total.mid(13).toInt();
    // A range, not an exact number: how many of the 40 entries go to files and how many to folders
    // is up to the walk. Zero would mean that nothing was kept, and 100 that nothing was cut.
    QVERIFY2(listed > 0 && listed < 100, qPrintable(total));
    // A listing that was cut short still counts as a listing: the text files can be written from
    // what was kept.
    QVERIFY(controlsOf(*fixture.window).CreateTextFiles()->isEnabled());
}

// The wait pointer shows over the window, its text boxes included, while a listing runs.
void TestWindows::waitPointerWhileListing()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    auto* runner = window.findChild<WalkRunner*>(QStringLiteral("walkRunner"));
    QVERIFY(runner);
    // The promise is declared after the fixture and so goes before it. If a check fails and the
    // test returns early, the destroyed promise makes the future ready, and a walk still waiting
    // at the gate goes on instead of hanging.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // The walk holds its own copy of the shared future, which may be waited on any number of
    // times. List_Folders_Click has to return while the walk waits, since the gate is opened later
    // by the thread that made the call.
    runner->setWalk([released](const QByteArray& folder, const WalkOptions& options) {
        released.wait();
        return sbBrowseAll(folder, options);
    });
    const auto ui = controlsOf(window);
    // Remembered before the listing, since a text box has a pointer shape of its own. Giving all
    // controls the arrow afterwards would be wrong, and the last check would notice it.
    const Qt::CursorShape textPointer = ui.srchFolder()->cursor().shape();
    // Set up before the listing starts, so that the signal cannot be emitted unheard.
    QSignalSpy done(&window, &MainWindowCore::listingFinished);
    window.List_Folders_Click();
    QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
    for (QWidget* control : window.findChildren<QWidget*>()) // pop-up menus are windows
        QVERIFY2(control->isWindow() || control->cursor().shape() == Qt::WaitCursor,
                 qPrintable(control->objectName()));
    release->set_value();
    // Runs the event loop until the signal comes, for at most 20 seconds. The pointer shapes are
    // read only after this, since they are put back when the listing ends.
    QVERIFY(done.wait(20000));
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(ui.srchFolder()->cursor().shape(), textPointer);
}

// While a walk runs, what would change the parent folder or read the listing is disabled, and
// the Stop button shows; afterwards the window is Listed, the rest enabled again.
void TestWindows::listingHoldsTheControls()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("sub/one", 10);
    MainWindowCore& window = *fixture.window;
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // The same gate as in waitPointerWhileListing: the walk stands still until release is set,
    // which gives the checks in between a listing that is certainly still running.
    window.findChild<WalkRunner*>(QStringLiteral("walkRunner"))
        ->setWalk([released](const QByteArray& folder, const WalkOptions& options) {
            released.wait();
            return sbBrowseAll(folder, options);
        });
    // Object names, since some of these are plain frames. A disabled frame also disables what lies
    // inside it, so Frame1 to Frame3 stand for their contents too.
    const QStringList held = {QStringLiteral("Drive1"),       QStringLiteral("Dir1"),
                              QStringLiteral("List_Folders"), QStringLiteral("CreateTextFiles"),
                              QStringLiteral("Label9Com"),    QStringLiteral("Frame1"),
                              QStringLiteral("Frame2"),       QStringLiteral("Frame3"),
                              QStringLiteral("Text1"),        QStringLiteral("Text2"),
                              QStringLiteral("Image6")};
    // These stay usable during the walk, so disabling the window as a whole would not pass.
    const QStringList free = {QStringLiteral("Option1"), QStringLiteral("Option2"),
                              QStringLiteral("Label8"), QStringLiteral("Image2"),
                              QStringLiteral("Label4(1)")};
    // A name that finds no widget counts as disabled, which would let a misspelt name in held pass
    // the first loop. The last loop catches it for all names but List_Folders, as they have to be
    // enabled by then.
    auto enabled = [&](const QString& name) {
        auto* control = window.findChild<QWidget*>(name);
        return control && control->isEnabled();
    };
    QSignalSpy done(&window, &MainWindowCore::listingFinished);
    window.List_Folders_Click();
    for (const QString& name : held)
        QVERIFY2(!enabled(name), qPrintable(name));
    for (const QString& name : free)
        QVERIFY2(enabled(name), qPrintable(name));
    // isHidden() asks for the button's own flag. isVisible() would also depend on whether the
    // window is on the screen.
    QVERIFY(!window.stopListing()->isHidden());

    release->set_value();
    QVERIFY(done.wait(20000));
    QVERIFY(window.stopListing()->isHidden());
    for (const QString& name : held + free) {
        // List_Folders is the one exception after the walk: it stays disabled because the folder
        // shown is already listed, and comes back when the folder changes, as stateTable shows.
        // For it enabled must be false, for all the others true, and the comparison covers both.
        const bool listCommand = name == QStringLiteral("List_Folders");
        QVERIFY2(enabled(name) != listCommand, qPrintable(name));
    }
}

// Takes one window through Empty, Listed, Empty, drive unavailable and Empty again. The steps
// build on each other: the folder chosen in the third is the one expected after the drive comes
// back.
void TestWindows::stateTable()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("sub/one", 10);
    fixture.tree.folder("other");
    MainWindowCore& window = *fixture.window;
    // Used in the Grid rows alone, so what the lookup gives in the List edition does not matter.
    auto* gridPanel = window.findChild<QWidget*>(QStringLiteral("Frame5"));
    const auto ui = controlsOf(window);
    // A failed QVERIFY in here leaves just the lambda: the failure is recorded, but the test goes
    // on with its next step.
    auto expectEmpty = [&] {
        const CommandStates states = statesOf(window);
        QVERIFY(states.listFolders && !states.createTextFiles && !states.label9Com);
        // In the grid edition Image1 and the panel in Frame5 take turns: the picture shows while
        // nothing is listed, the panel once there are rows to show.
        if (edition == Edition::Grid) {
            QVERIFY(!ui.Image1()->isHidden());
            QVERIFY(gridPanel->isHidden());
        }
    };

    // After load: Empty.
    expectEmpty();
    QCOMPARE(ui.Label2()->text(), QString::fromUtf8(fixture.tree.root()));
    QCOMPARE(ui.Label11()->text(), QStringLiteral("Execution Time in msec"));

    // Listing: Listed.
    fixture.list();
    CommandStates states = statesOf(window);
    QVERIFY(!states.listFolders && states.createTextFiles && states.label9Com);
    if (edition == Edition::Grid) {
        QVERIFY(ui.Image1()->isHidden());
        QVERIFY(!gridPanel->isHidden());
    }

    // Folder change: Empty again.
    ui.Dir1()->setPath(fixture.tree.path("other"));
    QCOMPARE(window.parentFolder(), fixture.tree.path("other"));
    expectEmpty();

    // A volume that cannot be read: Drive unavailable once it has said so, the parent folder
    // stays.
    ui.Drive1()->setCurrentIndex(1);
    // The index change returns before the volume has been asked, so the state is waited for. The
    // entry at index 1 is the fixture's CD drive.
    QTRY_VERIFY(ui.Dir1()->isHidden());
    states = statesOf(window);
    QVERIFY(!states.listFolders && !states.createTextFiles && !states.label9Com);
    QVERIFY(ui.Dir1()->isHidden());
    QCOMPARE(window.parentFolder(), fixture.tree.path("other"));
    QCOMPARE(ui.Label4(3)->text(), QStringLiteral(" CD/ DVD Volume: EMPTY "));

    // A readable volume again: Empty, on the folder last shown there.
    ui.Drive1()->setCurrentIndex(0);
    // Checked without waiting: the first volume is known to be readable, so choosing it makes the
    // folder box available within the call.
    expectEmpty();
    QVERIFY(!ui.Dir1()->isHidden());
    QCOMPARE(window.parentFolder(), fixture.tree.path("other"));
    // CurrentDrive holds the text of the drive box entry, which for a volume without a name is
    // just its path.
    QCOMPARE(window.variables().CurrentDrive, QString::fromUtf8(fixture.tree.root()));
    // The path keeps its own case.
    QCOMPARE(ui.Label4(3)->text(),
             u' ' + QString::fromUtf8(fixture.tree.root()) + QStringLiteral(": HD DRIVE "));
    // An unreadable drive is reported by the label and the disabled commands, not by a message
    // box.
    QCOMPARE(fixture.platform.dialogs.messages.size(), 0);
}

void TestWindows::labelsAfterListing_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("files");
    QTest::addColumn<QStringList>("labels"); // Label1(0) to Label1(6)
    QTest::addColumn<bool>("text1HoldsFirstFolder");
    // Selections are shown counting from 1, so this stands for row 0, the row that is current
    // after a listing.
    const QString one = QStringLiteral("Selected: 1");
    // Without sub-folders the list edition leaves the folder labels empty, and Label1(6) holds the
    // bare number of files in place of a selection.
    QTest::newRow("list: files, no sub-folders")
        << Edition::List << 0 << 3
        << QStringList{QString(),
                       QString(),
                       one,
                       QStringLiteral("Total Files with path: 3"),
                       QStringLiteral("Total Files: 3"),
                       QString(),
                       QStringLiteral("3")}
        << false;
    // The grid edition differs in two places for the same tree: it writes the total of 0 folders,
    // and Label1(6) names a selection.
    QTest::newRow("grid: files, no sub-folders")
        << Edition::Grid << 0 << 3 << QStringList{QStringLiteral("Total Folders: 0"),
                                                  QString(),
                                                  one,
                                                  QStringLiteral("Total Files with path: 3"),
                                                  QStringLiteral("Total Files: 3"),
                                                  QString(),
                                                  one}
        << false;
    // Label1(2) says "Selected: 1" even where there is no file at all; both editions do this, and
    // the total beside it is what tells that the list is empty.
    QTest::newRow("list: empty parent") << Edition::List << 0 << 0
                                        << QStringList{QString(),
                                                       QString(),
                                                       one,
                                                       QStringLiteral("Total Files with path: 0"),
                                                       QStringLiteral("Total Files: 0"),
                                                       QString(),
                                                       QStringLiteral("0")}
                                        << false;
    QTest::newRow("grid: empty parent")
        << Edition::Grid << 0 << 0 << QStringList{QStringLiteral("Total Folders: 0"),
                                                  QString(),
                                                  one,
                                                  QStringLiteral("Total Files with path: 0"),
                                                  QStringLiteral("Total Files: 0"),
                                                  QString(),
                                                  one}
        << false;
    // With folders present the seven labels are the same in both editions. What still differs is
    // Text1, which the list edition fills with the first folder and the grid edition leaves empty
    // until a click.
    QTest::newRow("list: 5 folders, 12 files")
        << Edition::List << 5 << 12 << QStringList{QStringLiteral("Total Folders: 5"),
                                                   one,
                                                   one,
                                                   QStringLiteral("Total Files with path: 12"),
                                                   QStringLiteral("Total Files: 12"),
                                                   one,
                                                   one}
        << true;
    QTest::newRow("grid: 5 folders, 12 files")
        << Edition::Grid << 5 << 12 << QStringList{QStringLiteral("Total Folders: 5"),
                                                   one,
                                                   one,
                                                   QStringLiteral("Total Files with path: 12"),
                                                   QStringLiteral("Total Files: 12"),
                                                   one,
                                                   one}
        << false;
}

void TestWindows::labelsAfterListing()
{
    QFETCH(Edition, edition);
    QFETCH(int, folders);
    QFETCH(int, files);
    QFETCH(QStringList, labels);
    QFETCH(bool, text1HoldsFirstFolder);
    WindowFixture fixture(edition);
    // With 5 folders the 12 files go round in turn: f0 and f1 get three each, f2 to f4 two each.
    // With no folders the files lie in the root, and the condition also keeps the remainder from
    // being taken by 0.
    for (int i = 0; i < files; ++i) {
        const QByteArray name = "file" + QByteArray::number(i);
        fixture.tree.file(folders ? "f" + QByteArray::number(i % folders) + '/' + name : name);
    }
    for (int i = 0; i < folders; ++i)
        fixture.tree.folder("f" + QByteArray::number(i));
    // The fake clock moves on by this much between the start and the end reading of a listing, so
    // the label must show exactly 1.234 seconds, however long the walk really takes.
    fixture.platform.clock.step = 1234;
    fixture.list();

    MainWindowCore& window = *fixture.window;
    for (int i = 0; i < 7; ++i)
        QCOMPARE(fixture.label(i), labels[i]);
    const auto ui = controlsOf(window);
    QCOMPARE(ui.Label11()->text(), QStringLiteral("Elapsed time: 1.234 sec"));
    QVERIFY(ui.Text2()->path().isEmpty());
    if (text1HoldsFirstFolder) {
        auto* list1 = window.findChild<ListBox*>(QStringLiteral("List1"));
        QCOMPARE(ui.Text1()->path(), list1->entry(0));
    } else {
        QVERIFY(ui.Text1()->path().isEmpty());
    }
    // An empty folder list is not left blank: it holds one line of text. Code that counts rows
    // must not take that line for a folder.
    if (folders == 0) {
        const QString folderLists[] = {
            edition == Edition::List ? QStringLiteral("List1") : QStringLiteral("MSFlexGrid1"),
            edition == Edition::List ? QStringLiteral("List2") : QStringLiteral("MSFlexGrid2")};
        for (const QString& name : folderLists) {
            // The lookup goes by type as well as by name, so it gives null for a grid, and the
            // same loop serves both editions.
            if (auto* list = window.findChild<ListBox*>(name)) {
                QCOMPARE(list->listCount(), 1);
                QCOMPARE(list->entry(0), QByteArray("NO FOLDER FOUND"));
            } else {
                auto* grid = window.findChild<FlexGrid*>(name);
                QCOMPARE(grid->rows(), 1);
                QCOMPARE(grid->textAt(0), QByteArray("NO FOLDER FOUND"));
            }
        }
    }
    // Applies to the rows with an empty parent folder too: an empty listing can still be written
    // to text files.
    QVERIFY(ui.CreateTextFiles()->isEnabled());
    // FolderCount is 0 after the listing in all rows, those with five folders included, so the
    // number of folders has to be taken from the label or the list.
    QCOMPARE(window.variables().FolderCount, 0);
}

// The tick count wraps to 0 every 49.7 days: a listing that starts before the wrap and ends
// after it still shows its own time.
void TestWindows::elapsedTimeAcrossTheTickCountsWrap()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("f/a");
    // The listing starts at 0xFFFFFF00 and ends 768 ticks later, which wraps to 0x200. Subtracting
    // in 32 unsigned bits gives 768 again; a signed or wider subtraction would give a huge or
    // negative time.
    fixture.platform.clock.next = 0xFFFFFF00u;
    fixture.platform.clock.step = 768;
    fixture.list();
    QCOMPARE(controlsOf(*fixture.window).Label11()->text(),
             QStringLiteral("Elapsed time: 0.768 sec"));
}

void TestWindows::folderChangeKeepsSearchResults()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("a/x", 1);
    fixture.tree.folder("b");
    fixture.list();
    MainWindowCore& window = *fixture.window;
    const auto ui = controlsOf(window);
    // The result line and its label are put in by hand, so that what stays afterwards cannot come
    // from a search run after the folder change.
    ui.List5()->addItem("# 00001. x");
    ui.Label1(7)->setText(QStringLiteral(" Files Found: 1 "));

    // Changing the folder empties what described the old listing: labels 0 to 6, both path boxes
    // and the four lists. The search results in List5 and Label1(7) stay, so later clicks on them
    // have to cope with lines that no longer name an entry.
    ui.Dir1()->setPath(fixture.tree.path("b"));
    for (int i = 0; i < 7; ++i)
        QVERIFY2(fixture.label(i).isEmpty(), qPrintable(QString::number(i)));
    QVERIFY(ui.Text1()->path().isEmpty() && ui.Text2()->path().isEmpty());
    if (edition == Edition::List) {
        for (const char* name : {"List1", "List2", "List3", "List4"})
            QCOMPARE(window.findChild<ListBox*>(QString::fromLatin1(name))->listCount(), 0);
    } else {
        for (const char* name : {"MSFlexGrid1", "MSFlexGrid2", "MSFlexGrid3", "MSFlexGrid4"})
            QCOMPARE(window.findChild<FlexGrid*>(QString::fromLatin1(name))->rows(), 0);
    }
    QCOMPARE(ui.List5()->listCount(), 1);
    QCOMPARE(fixture.label(7), QStringLiteral(" Files Found: 1 "));
}

// Both editions get the same 33,000 files, 11,000 in each of three folders, so what differs
// between the two halves is the edition and not the tree.
void TestWindows::listEditionStopsAtTheLimit()
{
    WindowFixture fixture(Edition::List);
    for (int i = 0; i < 33000; ++i)
        fixture.tree.file("d" + QByteArray::number(i % 3) + "/f" + QByteArray::number(i));
    fixture.list();
    auto& window = static_cast<Tavrolin&>(*fixture.window);
    QCOMPARE(fixture.platform.dialogs.messages.size(), 1);
    const MessageRequest& message = fixture.platform.dialogs.messages[0];
    QCOMPARE(message.text, QStringLiteral("Number of Files is crossing the limit. You can display "
                                          "only 32767 Files\r\nat a time. The program will "
                                          "terminate at this juncture."));
    QCOMPARE(message.icon, MessageIcon::Critical);
    QCOMPARE(message.title, QStringLiteral("Tavrolin"));
    // After the stop FileCount is 33333, neither the 33,000 files made nor the 32,767 shown. The
    // number of files on display has to be read from the lists or from Label1(3).
    QCOMPARE(window.variables().FileCount, 33333);
    const auto ui = controlsOf(window);
    QCOMPARE(ui.List3()->listCount(), 32767);
    QCOMPARE(ui.List4()->listCount(), 32767);
    QCOMPARE(fixture.label(3), QStringLiteral("Total Files with path: 32767"));
    // Despite the wording of the message the window goes on: the files up to the limit are listed
    // and can be written out.
    QVERIFY(ui.CreateTextFiles()->isEnabled());

    // The grid edition lists them all, without a message.
    WindowFixture grid(Edition::Grid);
    for (int i = 0; i < 33000; ++i)
        grid.tree.file("d" + QByteArray::number(i % 3) + "/f" + QByteArray::number(i));
    grid.list();
    QCOMPARE(grid.platform.dialogs.messages.size(), 0);
    QCOMPARE(grid.label(4), QStringLiteral("Total Files: 33000"));

    // Its search-result list holds every hit, and the searched grid ends on its last row.
    controlsOf(*grid.window).srchFolder()->setText(QStringLiteral("F"));
    controlsOf(*grid.window).SearchFiles()->click();
    QCOMPARE(controlsOf(*grid.window).List5()->listCount(), 33000);
    QCOMPARE(grid.label(7), QStringLiteral(" Files Found: 33000 "));
    auto* names = grid.window->findChild<FlexGrid*>(QStringLiteral("MSFlexGrid4"));
    // Rows count from 0, so the last of the 33,000 is 32,999. All the names begin with a small f,
    // and the capital F finds them because the search ignores case.
    QCOMPARE(names->row(), 32999);
}

void TestWindows::labelDoubleClickEndsOnlyWhileListing()
{
    WindowFixture fixture(Edition::Grid);
    QSignalSpy ended(fixture.window.get(), &MainWindowCore::programEnd);
    const auto ui = controlsOf(*fixture.window);
    QTest::mouseDClick(ui.Label11(), Qt::LeftButton);
    QCOMPARE(ended.count(), 0);
    // The handler goes by the text of the label: with the waiting text in it a double-click ends
    // the program, with any other text used here it does nothing. Setting the text by hand takes
    // the place of a running listing, so a change of that text has to be made in both places.
    ui.Label11()->setText(QStringLiteral(" Pl wait... "));
    fixture.window->Label11_DblClick();
    QCOMPARE(ended.count(), 1);
}

void TestWindows::createTextFilesFromTheWindow()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    // The byte 0xE9 on its own is not valid UTF-8. The name has to reach the text file as these
    // same bytes, which a detour through QString would not keep.
    fixture.tree.file("sub/caf\xe9.txt", 3);
    fixture.list();
    // Scripted before the click, since the prompt for the file name is answered while the click is
    // still being handled.
    fixture.platform.dialogs.type(QStringLiteral("run"));
    controlsOf(*fixture.window).CreateTextFiles()->click();
    const QString folder = m_home.path() + QStringLiteral("/Kelvarin/");
    QFile paths(folder + QStringLiteral("Files List WithPath run.txt"));
    QVERIFY(paths.open(QIODevice::ReadOnly));
    const QByteArray text = paths.readAll();
    // The line break is looked for on both sides, so the path must stand on a line of its own and
    // not merely somewhere in the text.
    QVERIFY(text.contains("\r\n" + fixture.tree.path("sub/caf\xe9.txt") + "\r\n"));
    QVERIFY(text.contains("\r\nSOURCE: " + fixture.tree.root() + ": HD DRIVE \r\n"));
    QCOMPARE(fixture.platform.dialogs.messages.last().icon, MessageIcon::Information);
    QVERIFY(fixture.platform.dialogs.messages.last().text.startsWith(
        QStringLiteral("Following 4 Text Files created & saved successfully:")));
    if (edition == Edition::Grid)
        QCOMPARE(fixture.window->variables().TickMarks[4] -
                     fixture.window->variables().TickMarks[3],
                 0u);
    // The second edition's row types the same name into the same home folder. Files left behind
    // would bring up the replace question, for which no answer has been scripted.
    QDir(folder).removeRecursively();
}

void TestWindows::searchAndResultClicks()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("Alpha/one.txt", 1);
    fixture.tree.file("beta/two.mp3", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;

    const auto ui = controlsOf(window);
    ui.srchFolder()->setText(QStringLiteral("ALP"));
    ui.SearchFolders()->click();
    // The flag remembers which kind of search filled List5. A click on a result line needs it to
    // know whether the line's number counts folders or files.
    QVERIFY(window.variables().bFolderSearch);
    QCOMPARE(ui.List5()->listCount(), 1);
    // The number is left open, as it depends on where Alpha stands in the listing. The size
    // belongs to the folder's entry, and so it is part of what is searched and shown.
    QVERIFY(ui.List5()->entry(0).startsWith("# 0000"));
    QVERIFY(ui.List5()->entry(0).endsWith(". Alpha (0kB)"));
    QCOMPARE(ui.Label1(7)->text(), QStringLiteral(" Folders Found: 1 "));
    // Selecting the line is enough to fill the path box; the double-click below then acts on that
    // path. The mode has not been touched, so it is the starting one, which locates and does not
    // open.
    ui.List5()->setListIndex(0);
    QCOMPARE(ui.Text1()->path(), fixture.tree.path("Alpha"));
    window.List5_DblClick();
    QCOMPARE(fixture.platform.shell.requests.size(), 1);
    QCOMPARE(fixture.platform.shell.requests[0].kind, RecordingShell::Kind::Reveal);
    QCOMPARE(fixture.platform.shell.requests[0].path, fixture.tree.path("Alpha"));

    // In Open mode a folder result shows the folder.
    ui.Option1()->setChecked(true);
    window.List5_DblClick();
    QCOMPARE(fixture.platform.shell.requests.size(), 2);
    // A result line asks for ShowFolder here, while a double-click in the folder list itself asks
    // for Open, as folderDoubleClicks checks.
    QCOMPARE(fixture.platform.shell.requests[1].kind, RecordingShell::Kind::ShowFolder);
    QCOMPARE(fixture.platform.shell.requests[1].path, fixture.tree.path("Alpha"));

    ui.srchFolder()->setText(QStringLiteral("two"));
    ui.SearchFiles()->click();
    QVERIFY(!window.variables().bFolderSearch);
    QCOMPARE(ui.Label1(7)->text(), QStringLiteral(" Files Found: 1 "));
    ui.List5()->setListIndex(0);
    QCOMPARE(ui.Text2()->path(), fixture.tree.path("beta/two.mp3"));
    window.List5_DblClick();
    QCOMPARE(fixture.platform.shell.requests.size(), 2); // a media file plays in the window
    // The frame that holds the player has a different name in each edition.
    auto* panel = window.findChild<QWidget*>(edition == Edition::List ? QStringLiteral("Frame6")
                                                                      : QStringLiteral("Frame7"));
    QVERIFY(panel && !panel->isHidden());

    // After a shorter listing the line names no entry: nothing changes.
    ui.Dir1()->setPath(fixture.tree.path("Alpha"));
    ui.Text2()->setPath("unchanged");
    // The line is already the selected one, and selecting it again would be no change. Clearing
    // the selection first makes sure that the click handling really runs.
    ui.List5()->setListIndex(-1);
    ui.List5()->setListIndex(0);
    QCOMPARE(ui.Text2()->path(), QByteArray("unchanged"));

    // The empty search string only clears.
    ui.srchFolder()->clear();
    ui.SearchFolders()->click();
    QCOMPARE(ui.List5()->listCount(), 0);
    QVERIFY(ui.Label1(7)->text().isEmpty());
}

// The window has to be on the screen for this test, since childAt and isVisible both look at
// widgets as they are actually shown.
void TestWindows::searchSectionToggles()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto ui = controlsOf(window);
    QVERIFY(ui.Frame1()->isHidden());
    ui.Label9Com()->click();
    QVERIFY(ui.Frame1()->isVisible());
    // It lies over the folder box and the folder list, and is drawn above them.
    for (const QPoint corner : {QPoint(4, 40), QPoint(ui.Frame1()->width() - 4, 40)}) {
        // childAt gives the topmost visible widget at a point. It may be something inside the
        // section instead of the section itself, and both count; a list or the folder box showing
        // through would not.
        QWidget* top = window.childAt(ui.Frame1()->mapTo(&window, corner));
        QVERIFY(top == ui.Frame1() || ui.Frame1()->isAncestorOf(top));
    }
    ui.Label9Com()->click();
    QVERIFY(ui.Frame1()->isHidden());
}

void TestWindows::modeMessages()
{
    WindowFixture fixture(Edition::List);
    const auto ui = controlsOf(*fixture.window);
    ui.Option1()->click();
    ui.Option2()->click();
    const QStringList texts = fixture.platform.dialogs.texts();
    // Comparing the whole list also proves that each click gave exactly one message, in the order
    // of the clicks.
    QCOMPARE(texts,
             QStringList({QStringLiteral("By choosing this option, you can directly open any "
                                         "FILE/ FOLDER from\r\nthe generated FILE/ FOLDER "
                                         "lists item."),
                          QStringLiteral("By choosing this option, you can locate any FILE/ "
                                         "FOLDER by double\r\nclicking the generated FILE/ "
                                         "FOLDER lists item.")}));
    QCOMPARE(fixture.platform.dialogs.messages[0].icon, MessageIcon::Information);
}

// A folder whose name is not valid UTF-8 can be chosen in the folder box and listed.
void TestWindows::folderBoxKeepsBytes()
{
    WindowFixture fixture(Edition::List);
    // The name holds bytes that are not UTF-8 on two levels, and one has a blank before it. The
    // hidden folder and the link are there to test which entries become rows: the first does, the
    // second does not.
    fixture.tree.file("caf\xe9/inner \xff/x", 3);
    fixture.tree.folder("Beta");
    fixture.tree.folder(".hidden");
    fixture.tree.symlink("link", "Beta");

    const auto ui = controlsOf(*fixture.window);
    auto* model = qobject_cast<FolderTreeModel*>(ui.Dir1()->model());
    QVERIFY(model);
    // From here on Qt's tester checks the model's answers and signals for consistency whenever it
    // changes, and reports what it finds as a failure of this test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QByteArray deep = fixture.tree.path("caf\xe9/inner \xff");
    QSignalSpy ready(model, &FolderTreeModel::pathReady);
    model->showPath(deep);
    // The path may be ready within the call or later, so both are accepted. Waiting alone would
    // time out if the signal had already come.
    QVERIFY(ready.count() == 1 || ready.wait());
    const QModelIndex index = model->indexOf(deep);
    QVERIFY(index.isValid());
    QCOMPARE(ready.takeFirst().at(0).value<QModelIndex>(), index);
    // The displayed text cannot hold the invalid bytes, so path() has to come from bytes the model
    // keeps and not from the text.
    QCOMPARE(model->path(index), deep);

    const QModelIndex top = model->indexOf(fixture.tree.root());
    QVERIFY(top.isValid());
    QStringList names;
    for (int row = 0; row < model->rowCount(top); ++row)
        names << model->index(row, 0, top).data().toString();
    // Rows are sorted, the hidden folder included. The last name is compared as it looks after
    // decoding, with a replacement character for the byte that is not UTF-8.
    QCOMPARE(names, QStringList({QStringLiteral(".hidden"), QStringLiteral("Beta"),
                                 QString::fromUtf8("caf\xe9")}));
    // A link to a folder is not a row, which keeps the tree free of loops, and a path outside the
    // root gives an invalid index and not the nearest row.
    QVERIFY(!model->indexOf(fixture.tree.path("link")).isValid());
    QVERIFY(!model->indexOf("/elsewhere").isValid());

    // Choosing it by a click makes it the parent folder, byte for byte.
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    FolderBox* box = ui.Dir1();
    // A row inside a closed parent has no rectangle, and one outside the viewport cannot be
    // clicked. So the parent is opened and the row scrolled into view before its rectangle is
    // asked for.
    box->expand(index.parent());
    box->scrollTo(index);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(index).center());
    QTRY_COMPARE(fixture.window->parentFolder(), deep);
    fixture.list();
    auto* list3 = fixture.window->findChild<ListBox*>(QStringLiteral("List3"));
    QCOMPARE(list3->entry(0), deep + "/x");
}

namespace {

// The folder box's reader behind a gate: every read waits until the gate opens (or, should the
// reads ever come to the user-interface thread, until a timeout, so that the test fails rather
// than hangs), then reads through the real reader. It records what was read, and on which thread.
class GatedSubfolders final : public SubfolderSource {
public:
    bool read(const QByteArray& folder, std::vector<Subfolder>& subfolders,
              const std::atomic<bool>& abort) override
    {
        {
            // The lock is held for the record and the wait alone and is given back before the real
            // read, so the disk never keeps the test's own questions waiting. While the read
            // waits, the condition variable has let go of the mutex, so asked() still works.
            std::unique_lock lock(m_mutex);
            // Recorded before the wait, so that asked() already shows a read that is standing at
            // the gate.
            m_asked.append(folder);
            m_threads.push_back(std::this_thread::get_id());
            // The condition covers a gate that was open beforehand as well as a wake-up without
            // reason. The wait returns false just when ten seconds have passed with the gate still
            // shut.
            if (!m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_open; }))
                m_timedOut = true;
        }
        return m_reader.read(folder, subfolders, abort);
    }
    // Lets go the read that is waiting and all later ones: the gate is not shut again.
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns a copy made under the lock, since the reading thread may append to the list while
    // the test compares it.
    QByteArrayList asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }
    // Asked with the id of the test's own thread, this tells whether a read ever took place on the
    // user-interface thread.
    bool readOn(std::thread::id thread) const
    {
        const std::lock_guard lock(m_mutex);
        return std::find(m_threads.begin(), m_threads.end(), thread) != m_threads.end();
    }
    bool timedOut() const
    {
        const std::lock_guard lock(m_mutex);
        return m_timedOut;
    }

private:
    // Guards the two flags and the two lists, which the reading thread and the test both use;
    // mutable because the const questions lock it too. The reader itself is used outside it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_timedOut = false;
    QByteArrayList m_asked;
    std::vector<std::thread::id> m_threads;
    SubfolderReader m_reader;
};

} // namespace

// Folders the folder box has not read yet never hold up the window: a folder can be chosen,
// the window paints and handles events, and the tree fills in when the reads finish.
void TestWindows::folderBoxNeverHoldsTheWindow()
{
    WindowFixture fixture(Edition::List);
    fixture.tree.folder("a/b \xff/c");
    fixture.tree.folder("a/leaf");
    fixture.tree.folder("z");
    MainWindowCore& window = *fixture.window;
    auto gate = std::make_shared<GatedSubfolders>();
    const auto ui = controlsOf(window);
    // Set before the window is shown, so that the reads of this test go through the gate. The test
    // keeps its own share of the gate to question and open it.
    ui.Dir1()->setSubfolderSource(gate);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QByteArray deep = fixture.tree.path("a/b \xff/c");
    ui.Dir1()->setPath(deep);
    // The parent folder follows the choice at once, although the tree has not read a single level
    // of the path yet. It must not depend on the folder having a row.
    QCOMPARE(window.parentFolder(), deep);
    QCOMPARE(ui.Label2()->text(), QString::fromUtf8(deep));
    // Waits until a read really stands at the gate. Without this the checks below could pass
    // before there was anything to hold up the window.
    QTRY_VERIFY(!gate->asked().isEmpty());

    // The read is waiting at the gate; the window goes on.
    bool answered = false;
    // A timer of 0 ms fires when the event loop gets round to it, so answered becomes true only if
    // events are still handled.
    QTimer::singleShot(0, &window, [&] { answered = true; });
    QTRY_VERIFY(answered);
    // Going to another folder and back while the read waits must not pile up requests: the list
    // checked below still holds the root alone.
    ui.Dir1()->setPath(fixture.tree.path("z"));
    QCOMPARE(window.parentFolder(), fixture.tree.path("z"));
    ui.Dir1()->setPath(deep);
    QCOMPARE(window.parentFolder(), deep);
    window.repaint();
    auto* model = qobject_cast<FolderTreeModel*>(ui.Dir1()->model());
    // Until the levels above it are read, the folder has no row, and the tree must not present
    // some other row as this one.
    QVERIFY(!model->indexOf(deep).isValid());
    QVERIFY(model->path(ui.Dir1()->currentIndex()) != deep);
    QCOMPARE(gate->asked(), QByteArrayList{fixture.tree.root()});
    QVERIFY(!gate->timedOut());

    // Let go, the tree opens down to the folder and shows what is in it, one read after the
    // other, none on this thread.
    gate->open();
    QTRY_COMPARE(model->path(ui.Dir1()->currentIndex()), deep);
    // The order is fixed by the way down: a folder's row exists only once its parent has been
    // read. The last read is for the folder itself, to show what is in it. "z", chosen and left
    // again in between, is not read at all.
    QTRY_COMPARE(gate->asked(), QByteArrayList({fixture.tree.root(), fixture.tree.path("a"),
                                                fixture.tree.path("a/b \xff"), deep}));
    QVERIFY(!gate->readOn(std::this_thread::get_id()));
    QVERIFY(!gate->timedOut());
    QCOMPARE(window.parentFolder(), deep);

    // Choosing a folder in the tree as it is now still makes it the parent folder.
    const QModelIndex leaf = model->indexOf(fixture.tree.path("a/leaf"));
    QVERIFY(leaf.isValid());
    // The folder "a" was opened on the way to the chosen folder, so the leaf has a place in the
    // view and needs no more than scrolling to be clicked.
    ui.Dir1()->scrollTo(leaf);
    QTest::mouseClick(ui.Dir1()->viewport(), Qt::LeftButton, {},
                      ui.Dir1()->visualRect(leaf).center());
    QTRY_COMPARE(window.parentFolder(), fixture.tree.path("a/leaf"));
    QCOMPARE(ui.Label2()->text(), QString::fromUtf8(fixture.tree.path("a/leaf")));
}

namespace {

// Reads through the real reader and records which folders were read.
class RecordingSubfolders final : public SubfolderSource {
public:
    bool read(const QByteArray& folder, std::vector<Subfolder>& subfolders,
              const std::atomic<bool>& abort) override
    {
        {
            // The lock covers the record alone; the read runs without it.
            const std::lock_guard lock(m_mutex);
            m_asked.append(folder);
        }
        return m_reader.read(folder, subfolders, abort);
    }
    QByteArrayList asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    // Reads may come from another thread while the test calls asked(), so the list is written and
    // copied under this mutex.
    mutable std::mutex m_mutex;
    QByteArrayList m_asked;
    SubfolderReader m_reader;
};

} // namespace

// Uses the model without a window or view. The three folders cover the cases: empty, with a
// sub-folder, and with nothing but a file, where an expander would open onto nothing.
void TestWindows::folderBoxExpanders()
{
    TestTree tree;
    tree.folder("leaf");
    tree.folder("parent/child");
    tree.file("files only/f", 1);
    auto recording = std::make_shared<RecordingSubfolders>();
    FolderTreeModel model(recording, nullptr);
    model.setRoot(tree.root());
    QSignalSpy ready(&model, &FolderTreeModel::pathReady);
    // Asking for a folder directly below the root makes the model read the root, which gives all
    // three folders their rows.
    model.showPath(tree.path("leaf"));
    QVERIFY(ready.wait());
    const QModelIndex leaf = model.indexOf(tree.path("leaf"));
    const QModelIndex parent = model.indexOf(tree.path("parent"));
    const QModelIndex filesOnly = model.indexOf(tree.path("files only"));
    QVERIFY(leaf.isValid() && parent.isValid() && filesOnly.isValid());

    struct statfs fileSystem {};
    QVERIFY(::statfs(tree.root().constData(), &fileSystem) == 0);
    // On many file systems a folder has two hard links, its name and its own ".", plus one from
    // the ".." of each sub-folder: "leaf" has 2 and "parent" 3, so the expander is known without
    // reading. Others do not count this way. Which branch runs depends on where the temporary tree
    // lies.
    if (linkCountCountsSubfolders(long(fileSystem.f_type))) {
        // Known from the link counts alone: only the root was read.
        QVERIFY(!model.hasChildren(leaf));
        QVERIFY(!model.hasChildren(filesOnly));
        QVERIFY(model.hasChildren(parent));
        QCOMPARE(recording->asked(), QByteArrayList{tree.root()});
    } else {
        // Nothing known before reading: every folder keeps its expander until it is read.
        QVERIFY(model.hasChildren(leaf));
        QVERIFY(model.hasChildren(filesOnly));
        QVERIFY(model.hasChildren(parent));
    }

    // Read, each folder shows what it really holds.
    QByteArrayList read;
    connect(&model, &FolderTreeModel::folderRead, this,
            [&](const QModelIndex& folder) { read.append(model.path(folder)); });
    // Attached before the reads, so that it watches the rows being added.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // fetchMore starts a read and returns, and the results come through the event loop. The plain
    // indexes are used again afterwards, so the test relies on rows being added below these
    // folders and not beside them.
    for (const QModelIndex& folder : {leaf, parent, filesOnly})
        model.fetchMore(folder);
    QTRY_VERIFY(read.contains(tree.path("leaf")) && read.contains(tree.path("parent")) &&
                read.contains(tree.path("files only")));
    // Once a folder has been read, what was found counts, whatever the file system let the model
    // assume before.
    QVERIFY(!model.hasChildren(leaf));
    QVERIFY(!model.hasChildren(filesOnly));
    QVERIFY(model.hasChildren(parent));
    QCOMPARE(model.rowCount(parent), 1);
    QCOMPARE(model.index(0, 0, parent).data().toString(), QStringLiteral("child"));
}

void TestWindows::startsInACurrentFolderOfAnyName()
{
    TestTree tree;
    tree.folder("caf\xe9 \xff");
    // The platform and window are made here without the fixture, because the current folder must
    // be set before the window loads and looks for it.
    FakePlatform platform;
    platform.volumes.volumes = {volumeAt(tree.root(), DriveType::Fixed)};
    // The system call takes the bytes as they are. Going through QString would lose the byte 0xFF
    // and name a folder that does not exist.
    QVERIFY(::chdir(tree.path("caf\xe9 \xff").constData()) == 0);
    Tavrolin window(platform.services());
    window.Form_Load();
    QCOMPARE(window.parentFolder(), tree.path("caf\xe9 \xff"));
    QCOMPARE(controlsOf(window).Dir1()->path(), tree.path("caf\xe9 \xff"));
    // The current folder belongs to the process, and the tree is deleted at the end of this test;
    // later tests must not start inside a folder that is gone.
    QVERIFY(::chdir("/") == 0);
}

void TestWindows::resultTooltip()
{
    WindowFixture fixture(Edition::List);
    fixture.tree.file("Folder with a long name/x", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    const auto ui = controlsOf(window);
    ui.srchFolder()->setText(QStringLiteral("long"));
    ui.SearchFolders()->click();
    // The move is sent straight to the viewport, so the test does not depend on where the real
    // pointer is or on the window being shown.
    auto pointerMoves = [&] {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ui.List5()->viewport(), &move);
    };
    pointerMoves();
    QVERIFY(ui.List5()->toolTip().isEmpty());
    // The pointer stays at the same point for both moves and just the selection changes. The
    // tooltip is therefore the text of the selected line, and without a selection there is none.
    ui.List5()->setListIndex(0);
    pointerMoves();
    QCOMPARE(ui.List5()->toolTip(), QStringLiteral("# 00001. Folder with a long name (0kB)"));
}

void TestWindows::fileDoubleClicks_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<bool>("openMode");
    QTest::addColumn<QByteArray>("file");
    // An int and not the shell's enum, so that -1 can stand for no request at all.
    QTest::addColumn<int>("shellRequest"); // -1: played in the window
    for (const Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        // A media file is played in the window in Open mode alone; in locate mode it is revealed
        // like any other file. Open mode with a text file completes the set.
        QTest::addRow("%s: locate a media file", name)
            << edition << false << QByteArray("d/song.mp3") << int(RecordingShell::Kind::Reveal);
        QTest::addRow("%s: open a text file", name)
            << edition << true << QByteArray("d/note.txt") << int(RecordingShell::Kind::Open);
        QTest::addRow("%s: play a media file", name)
            << edition << true << QByteArray("d/song.mp3") << -1;
    }
}

// Selects a file by clicking it and double-clicks it, in the file-path list and in the
// file-name list; a playing file is closed before either acts.
void TestWindows::fileDoubleClicks()
{
    QFETCH(Edition, edition);
    QFETCH(bool, openMode);
    QFETCH(QByteArray, file);
    QFETCH(int, shellRequest);
    WindowFixture fixture(edition);
    fixture.tree.file("d/song.mp3", 1);
    fixture.tree.file("d/note.txt", 1);
    fixture.tree.file("d/clip.wav", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    controlsOf(window).Option1()->setChecked(openMode);
    controlsOf(window).Option2()->setChecked(!openMode);
    const QByteArray path = fixture.tree.path(file);
    auto* panel = window.findChild<QWidget*>(edition == Edition::List ? QStringLiteral("Frame6")
                                                                      : QStringLiteral("Frame7"));

    // The first round goes through the list of paths, the second through the list of names. Both
    // have to end in the same request for the same full path.
    for (int inNameList = 0; inNameList < 2; ++inNameList) {
        // The requests of the first round must not be counted in the second, which expects exactly
        // one of its own.
        fixture.platform.shell.requests.clear();
        if (auto* list = dynamic_cast<Tavrolin*>(&window))
            controlsOf(*list).List3()->setListIndex(
                -1); // so that the click below changes the selection
        // Something plays already: it is closed first.
        controlsOf(window).Text2()->setPath(fixture.tree.path("d/clip.wav"));
        // Played through the MediaPlayer interface that the panel implements, the way to start a
        // file without any double-click.
        static_cast<MediaPlayer*>(qobject_cast<MediaPlayerPanel*>(panel))
            ->play(controlsOf(window).Text2()->path());
        // Makes sure that a file really is open, since otherwise the panel being hidden at the end
        // would prove nothing.
        QVERIFY(!panel->isHidden());
        if (auto* list = dynamic_cast<Tavrolin*>(&window)) {
            // The row is looked up by its path instead of assuming an order. The search ends
            // because the file was made and listed above.
            int row = 0;
            while (controlsOf(*list).List3()->entry(row) != path)
                ++row;
            (inNameList ? controlsOf(*list).List4() : controlsOf(*list).List3())->setListIndex(row);
            // The name list holds no paths, so the box has to be filled from the row of the same
            // number in the path list.
            QCOMPARE(controlsOf(*list).Text2()->path(), path);
            inNameList ? list->List4_DblClick() : list->List3_DblClick();
        } else {
            auto& grid = static_cast<TavrolinMSF&>(window);
            int row = 0;
            while (controlsOf(grid).MSFlexGrid3()->textAt(row) != path)
                ++row;
            FlexGrid* clicked =
                inNameList ? controlsOf(grid).MSFlexGrid4() : controlsOf(grid).MSFlexGrid3();
            // Setting the row by code runs no click handler, so the click is called on its own
            // afterwards, before the double-click, as it would come from the mouse.
            QVERIFY(clicked->setRow(row));
            inNameList ? grid.MSFlexGrid4_Click() : grid.MSFlexGrid3_Click();
            QCOMPARE(controlsOf(grid).Text2()->path(), path);
            inNameList ? grid.MSFlexGrid4_DblClick() : grid.MSFlexGrid3_DblClick();
        }
        // With a played file the panel is visible because the new file has taken the place of the
        // earlier one. In the other rows the panel must have been closed and exactly one request
        // made.
        if (shellRequest < 0) {
            QVERIFY(fixture.platform.shell.requests.isEmpty());
            QVERIFY(!panel->isHidden());
        } else {
            const QList<RecordingShell::Request> expected{
                {RecordingShell::Kind(shellRequest), path}};
            QCOMPARE(fixture.platform.shell.requests, expected);
            QVERIFY(panel->isHidden());
        }
    }
}

void TestWindows::gridClicksAndColours()
{
    WindowFixture fixture(Edition::Grid);
    for (int i = 0; i < 12; ++i)
        fixture.tree.file("d/f" + QByteArray::number(i), 1);
    fixture.list();
    auto& window = static_cast<TavrolinMSF&>(*fixture.window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Real mouse clicks on the cell, so that the whole way from the mouse to the colours and
    // labels is covered. They need the window to be shown.
    auto click = [](FlexGrid* grid, int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    const auto ui = controlsOf(window);
    EntryListModel& cells = *ui.MSFlexGrid3()->entryModel();

    click(ui.MSFlexGrid3(), 3);
    click(ui.MSFlexGrid3(), 8);
    // Three colours tell the rows apart: row 3, clicked and left again, keeps the tooltip colour,
    // row 8 is the current one with highlight and white text, and row 5, never current, is plain
    // white.
    QCOMPARE(cells.background(3), window.palette().color(QPalette::ToolTipBase));
    QCOMPARE(cells.background(8), window.palette().color(QPalette::Highlight));
    QCOMPARE(cells.foreground(8), QColor(Qt::white));
    QCOMPARE(cells.background(5), QColor(Qt::white));
    // The labels count from 1, so row 8 is shown as 9.
    QCOMPARE(ui.Label1(6)->text(), QStringLiteral("Selected: 9"));
    QCOMPARE(ui.Text2()->path(), ui.MSFlexGrid3()->textAt(8));
    QCOMPARE(ui.MSFlexGrid4()->row(), 8);

    // A click in the file names moves the file paths along but leaves their label.
    click(ui.MSFlexGrid4(), 6);
    QCOMPARE(ui.MSFlexGrid3()->row(), 6);
    QCOMPARE(ui.Text2()->path(), ui.MSFlexGrid3()->textAt(6));
    // Label1(2) belongs to the file names and follows to row 6, shown as 7. Label1(6) keeps the 9
    // of the last click in the file paths, although their current row is now 6 as well.
    QCOMPARE(ui.Label1(2)->text(), QStringLiteral("Selected: 7"));
    QCOMPARE(ui.Label1(6)->text(), QStringLiteral("Selected: 9"));
    QCOMPARE(cells.background(8), window.palette().color(QPalette::ToolTipBase));

    // Folder grid: green highlight, given back when the current cell moves on.
    click(ui.MSFlexGrid2(), 0);
    QCOMPARE(ui.MSFlexGrid2()->entryModel()->background(0), QColor(0, 128, 0));
    QCOMPARE(ui.Text1()->path(), fixture.tree.path("d"));
    QCOMPARE(ui.Label1(5)->text(), QStringLiteral("Selected: 1"));
    // The listing has just one folder, so a second row is added to have somewhere to move to.
    ui.MSFlexGrid2()->addItem("another");
    QVERIFY(ui.MSFlexGrid2()->setRow(1));
    QCOMPARE(ui.MSFlexGrid2()->entryModel()->background(0), QColor(Qt::white));
    QCOMPARE(ui.Text1()->path(),
             fixture.tree.path("d")); // moving by code runs no click
}

// The same folder is double-clicked in both modes on one window. The requests are collected and
// compared in order: first Reveal for the starting mode, then Open.
void TestWindows::folderDoubleClicks()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("only/x", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    const QByteArray folder = fixture.tree.path("only");
    auto doubleClick = [&] {
        if (auto* list = dynamic_cast<Tavrolin*>(&window)) {
            controlsOf(*list).List2()->setListIndex(0);
            list->List2_DblClick();
        } else {
            auto& grid = static_cast<TavrolinMSF&>(window);
            // As setRow runs no click, the click handler has to be called in between: it is what
            // brings the folder's path into Text1.
            controlsOf(grid).MSFlexGrid2()->setRow(0);
            grid.MSFlexGrid2_Click();
            grid.MSFlexGrid2_DblClick();
        }
    };
    doubleClick();
    controlsOf(window).Option1()->setChecked(true);
    doubleClick();
    const QList<RecordingShell::Request> expected{{RecordingShell::Kind::Reveal, folder},
                                                  {RecordingShell::Kind::Open, folder}};
    QCOMPARE(fixture.platform.shell.requests, expected);
}

void TestWindows::elapsedTime_data()
{
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("end");
    QTest::addColumn<QString>("text");
    // Thousandths of a second with trailing zeros dropped: 1334 - 100 = 1234 gives 1.234, 20 gives
    // 0.02, and 3000 gives 3 without a point.
    QTest::newRow("1,234 ms") << 100u << 1334u << "1.234";
    QTest::newRow("20 ms") << 0u << 20u << "0.02";
    QTest::newRow("3,000 ms") << 5u << 3005u << "3";
    QTest::newRow("0 ms") << 7u << 7u << "0";
    QTest::newRow("1,500 ms") << 0u << 1500u << "1.5";
    QTest::newRow("47 ms") << 0u << 47u << "0.047";
    // 0x100 - 0xFFFFFF00 in 32 unsigned bits is 0x200, that is 512 ticks, or 0.512 seconds.
    QTest::newRow("wrapped tick counter") << 0xFFFFFF00u << 0x00000100u << "0.512";
    QTest::newRow("no thousands separator") << 0u << 1234567u << "1234.567";
}

void TestWindows::elapsedTime()
{
    QFETCH(quint32, start);
    QFETCH(quint32, end);
    QFETCH(QString, text);
    QCOMPARE(secondsText(ticksBetween(start, end)), text);
    // German writes a decimal comma, so the same time must read 1,234. There is still no separator
    // for thousands, or the replacement below would not match. The default locale applies to the
    // whole process, so it is set to English again for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(secondsText(ticksBetween(start, end)), QString(text).replace(u'.', u','));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestWindows::driveLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("line");
    // The enums travel through the table as int and are turned back in the test.
    const auto row = [](const char* name, DriveType type, const char* label, VolumeAnswer answer,
                        const char* line) {
        QTest::newRow(name) << int(type) << QString::fromUtf8(label) << int(answer)
                            << QString::fromUtf8(line);
    };
    // A path keeps its own case; only a volume name is written in capitals.
    row("fixed, named", DriveType::Fixed, "System", VolumeAnswer::Listable,
        " /mnt/Data [SYSTEM]: HD DRIVE ");
    row("fixed, no name", DriveType::Fixed, "", VolumeAnswer::Listable, " /mnt/Data: HD DRIVE ");
    row("removable, name in small letters", DriveType::Removable, "stick", VolumeAnswer::Listable,
        " CD/ DVD Volume: STICK ");
    // A volume that has not been asked yet is written as if it could be read; just a negative or
    // overdue answer changes the line.
    row("removable, not asked yet", DriveType::Removable, "stick", VolumeAnswer::NotAsked,
        " CD/ DVD Volume: STICK ");
    // Without a name the line falls back to the path and the HD DRIVE form, whatever the type. A
    // network volume that has a name reads CD/ DVD Volume, as deadVolumeNeverHoldsTheWindow shows.
    row("network, no name", DriveType::Network, "", VolumeAnswer::Listable,
        " /mnt/Data: HD DRIVE ");
    // The entry puts the name in brackets, so a name with brackets of its own must not be cut off
    // at the first closing one.
    row("fixed, name holding brackets", DriveType::Fixed, "a [b]", VolumeAnswer::Listable,
        " /mnt/Data [A [B]]: HD DRIVE ");
    row("not readable", DriveType::CdDvd, "", VolumeAnswer::NotListable, " CD/ DVD Volume: EMPTY ");
    // No name can be read from a volume that does not answer; the entry says why.
    row("network, not answering", DriveType::Network, "", VolumeAnswer::NotAnswering,
        " CD/ DVD Volume: EMPTY ");
    // A fixed volume keeps its path and known name here, with the reason added, where a network
    // volume without an answer is written as EMPTY.
    row("fixed, named, not answering", DriveType::Fixed, "System", VolumeAnswer::NotAnswering,
        " /mnt/Data [SYSTEM] (not answering): HD DRIVE ");
}

void TestWindows::driveLine()
{
    QFETCH(int, type);
    QFETCH(QString, label);
    QFETCH(int, answer);
    QFETCH(QString, line);
    Volume volume = volumeAt("/mnt/Data", DriveType(type), label);
    volume.answer = VolumeAnswer(answer);
    // The leading :: is needed because this test slot has the same name and would hide the
    // function. The line is made from the entry's text together with the volume, the same pair the
    // drive box works with.
    QCOMPARE(::driveLine(driveBoxEntry(volume), volume), line);
}

void TestWindows::startsWhereTheCurrentFolderIsGone_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<bool>("homeGone");
    for (const Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        QTest::addRow("%s: the home folder instead", name) << edition << false;
        QTest::addRow("%s: the root when the home folder is gone too", name) << edition << true;
    }
}

void TestWindows::startsWhereTheCurrentFolderIsGone()
{
    QFETCH(Edition, edition);
    QFETCH(bool, homeGone);
    TestTree tree;
    tree.folder("removed");
    FakePlatform platform;
    platform.volumes.volumes = {volumeAt("/", DriveType::Fixed)};
    // The order matters: the process first enters the folder and then removes it, which leaves it
    // in a current folder that no longer has a path. A removed folder could not be entered.
    QVERIFY(::chdir(tree.path("removed").constData()) == 0);
    QVERIFY(::rmdir(tree.path("removed").constData()) == 0);
    // Kept so that HOME can be put back right after loading and before the comparisons, which
    // leave the test at once when they fail.
    const QByteArray home = qgetenv("HOME");
    if (homeGone)
        qputenv("HOME", tree.path("no home"));

    std::unique_ptr<MainWindowCore> window;
    if (edition == Edition::List)
        window.reset(new Tavrolin(platform.services()));
    else
        window.reset(new TavrolinMSF(platform.services()));
    window->Form_Load();
    qputenv("HOME", home);
    QVERIFY(::chdir("/") == 0);

    // The fallbacks come in this order: the current folder, the home folder, the root. The home
    // expected is the one set in initTestCase, as bytes, since parent folders are held as bytes.
    const QByteArray expected = homeGone ? QByteArray("/") : QFile::encodeName(m_home.path());
    QCOMPARE(window->parentFolder(), expected);
    const auto ui = controlsOf(*window);
    QCOMPARE(ui.Label2()->text(), QFile::decodeName(expected));
    QCOMPARE(ui.Dir1()->path(), expected);
    // A fallback folder is a full start, not an emergency state: it can be listed straight away.
    QVERIFY(ui.List_Folders()->isEnabled());
}

void TestWindows::deadResultLinesDoNothing()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("Alpha/one.txt", 1);
    fixture.tree.file("beta/two.txt", 1);
    fixture.tree.file("gamma/three.txt", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    const auto ui = controlsOf(window);
    // A full stop occurs in all three file names, and a blank with a bracket stands before the
    // size in each folder entry, so both searches find everything. This shows that number 3 did
    // name an entry before the listing got shorter.
    ui.srchFolder()->setText(QStringLiteral("."));
    ui.SearchFiles()->click();
    QCOMPARE(ui.List5()->listCount(), 3);
    ui.srchFolder()->setText(QStringLiteral(" ("));
    ui.SearchFolders()->click();
    QCOMPARE(ui.List5()->listCount(), 3);

    // A shorter listing: one folder, one file.
    ui.Dir1()->setPath(fixture.tree.path("Alpha"));
    fixture.list();
    for (const bool folders : {true, false}) {
        ui.Text1()->setPath(fixture.tree.path("Alpha"));
        ui.Text2()->setPath(fixture.tree.path("Alpha/one.txt"));
        // Lines of the longer listing, as a search of this kind left them.
        ui.srchFolder()->clear();
        (folders ? ui.SearchFolders() : ui.SearchFiles())->click();
        // After the shorter listing number 1 still exists and number 3 does not; 32768 lies beyond
        // what a list box can hold at all. The number in the line is what counts, not the line's
        // place in List5.
        auto old = std::make_shared<EntryList>();
        for (const char* line : {"# 00001. first", "# 00003. third", "# 32768. past the limit"})
            old->append(line);
        ui.List5()->showEntries(old);
        for (int line : {1, 2}) {
            ui.Option1()->setChecked(line == 1);
            ui.Option2()->setChecked(line != 1);
            ui.List5()->setListIndex(-1);
            ui.List5()->setListIndex(line);
            window.List5_DblClick();
            QCOMPARE(ui.Text1()->path(), fixture.tree.path("Alpha"));
            QCOMPARE(ui.Text2()->path(), fixture.tree.path("Alpha/one.txt"));
            QCOMPARE(fixture.platform.shell.requests, QList<RecordingShell::Request>());
        }
        // A line that still names an entry acts.
        ui.List5()->setListIndex(0);
        window.List5_DblClick();
        QCOMPARE(fixture.platform.shell.requests.size(), 1);
        // The next round expects an empty list of requests again.
        fixture.platform.shell.requests.clear();
    }
}

void TestWindows::listEditionHitPastTheLastRowDoesNothing()
{
    WindowFixture fixture(Edition::List);
    // "a" is listed after its 32,770 sub-folders: past what a list box holds.
    for (int i = 0; i < 32770; ++i)
        fixture.tree.folder("a/f" + QByteArray::number(i));
    fixture.list();
    auto& window = static_cast<Tavrolin&>(*fixture.window);
    const auto ui = controlsOf(window);
    // The list box is full, so the entry for "a" has no row in it. The search goes through the
    // whole listing and finds it all the same, as number 32771.
    QCOMPARE(ui.List2()->listCount(), ListBox::kMaxEntries);
    ui.srchFolder()->setText(QStringLiteral("a ("));
    ui.SearchFolders()->click();
    QCOMPARE(ui.List5()->listCount(), 1);
    QVERIFY(ui.List5()->entry(0).startsWith("# 32771. a ("));

    // Another row is selected first, so that a selection moved or cleared by mistake would show.
    ui.List2()->setListIndex(5);
    const QByteArray shown = ui.Text1()->path();
    ui.List5()->setListIndex(0);
    QCOMPARE(ui.List2()->listIndex(), 5);
    QCOMPARE(ui.Text1()->path(), shown);
    // Double-clicked once in each mode: with no row behind the line, neither may reveal or open
    // the folder that Text1 still names.
    window.List5_DblClick();
    ui.Option1()->setChecked(true);
    window.List5_DblClick();
    QCOMPARE(fixture.platform.shell.requests, QList<RecordingShell::Request>());
}

namespace {

// The answers a window's volumes have given since this was made.
class VolumeAnswers {
public:
    // Listens to the window's own VolumeWatch from now on, so answers that came before are not
    // counted. That makes it possible to wait for an answer to a question asked after this point.
    explicit VolumeAnswers(MainWindowCore& window)
        : m_spy(window.findChild<VolumeWatch*>(QStringLiteral("volumeWatch")),
                &VolumeWatch::answered)
    {
    }
    bool cameFrom(const QByteArray& rootPath) const
    {
        // The signal's first value is the root path of the volume that answered.
        return std::any_of(m_spy.begin(), m_spy.end(), [&](const QList<QVariant>& answer) {
            return answer.at(0).toByteArray() == rootPath;
        });
    }

private:
    QSignalSpy m_spy;
};

} // namespace

void TestWindows::driveBoxOffersWhatIsMountedNow_data()
{
    editions_data();
}

void TestWindows::driveBoxOffersWhatIsMountedNow()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.folder("later");
    MainWindowCore& window = *fixture.window;
    FakeVolumes& volumes = fixture.platform.volumes;
    // The fixture brings two volumes: the tree's root and a CD drive that cannot be read.
    QCOMPARE(controlsOf(window).Drive1()->count(), 2);
    const auto entries = [&window] {
        QStringList texts;
        for (int i = 0; i < controlsOf(window).Drive1()->count(); ++i)
            texts << controlsOf(window).Drive1()->itemText(i);
        return texts;
    };
    const QString root = QString::fromUtf8(fixture.tree.root());
    const QByteArray later = fixture.tree.path("later");
    VolumeAnswers answers(window);

    // Mounted after the window loaded; the CD drive went away.
    volumes.volumes.append(volumeAt(later, DriveType::Removable));
    volumes.volumes.removeAt(1);
    // Opening the list is what makes the box read the volumes again; it is closed at once, as just
    // the new entries are wanted.
    controlsOf(window).Drive1()->showPopup();
    controlsOf(window).Drive1()->hidePopup();
    QCOMPARE(entries(), (QStringList{root, QString::fromUtf8(later)}));
    QCOMPARE(controlsOf(window).Drive1()->currentText(),
             root); // the current entry stays, unreported
    QCOMPARE(window.parentFolder(), fixture.tree.root());

    // Unmounted between the list opening and the choice: the device is unavailable at once.
    volumes.volumes.removeAt(1);
    // The box still offers the entry it read when it was opened. The volume is looked up again on
    // choosing, so its absence is noticed within the call and no waiting is needed.
    controlsOf(window).Drive1()->setCurrentIndex(1);
    QVERIFY(controlsOf(window).Dir1()->isHidden());
    QVERIFY(!controlsOf(window).List_Folders()->isEnabled());

    // Mounted and readable: chosen as usual.
    volumes.volumes.append(volumeAt(later, DriveType::Removable));
    // The entry is already current, and choosing it again would be no change, so the box goes to
    // the first volume and back.
    controlsOf(window).Drive1()->setCurrentIndex(0);
    controlsOf(window).Drive1()->setCurrentIndex(1);
    QVERIFY(!controlsOf(window).Dir1()->isHidden());
    QVERIFY(controlsOf(window).List_Folders()->isEnabled());
    QCOMPARE(window.parentFolder(), later);

    // Its medium taken out meanwhile: unavailable though still listed, once it has said so.
    // Not before the question the window asked last has been answered.
    QTRY_VERIFY(answers.cameFrom(later));
    volumes.setListable(later, false);
    controlsOf(window).Drive1()->setCurrentIndex(0);
    controlsOf(window).Drive1()->setCurrentIndex(1);
    // The last answer was good, so the volume is shown as available first and is withdrawn when
    // the new answer comes; hence the waiting.
    QTRY_VERIFY(controlsOf(window).Dir1()->isHidden());
    QVERIFY(!controlsOf(window).List_Folders()->isEnabled());
    QCOMPARE(controlsOf(window).Label4(3)->text(), QStringLiteral(" CD/ DVD Volume: EMPTY "));
    QCOMPARE(window.parentFolder(), fixture.tree.root()); // the folder before the choice
    QCOMPARE(controlsOf(window).Label2()->text(), root);

    // Known to be unreadable, it is unavailable at once when chosen again, and asked again: put
    // back, it becomes available when it answers.
    controlsOf(window).Drive1()->setCurrentIndex(0);
    QVERIFY(!controlsOf(window).Dir1()->isHidden());
    volumes.setListable(later, true);
    controlsOf(window).Drive1()->setCurrentIndex(1);
    // Now the last answer was bad, so it is unavailable at once, and the better answer brings it
    // back. The last known answer decides what is shown until a new one arrives.
    QVERIFY(controlsOf(window).Dir1()->isHidden());
    QTRY_VERIFY(!controlsOf(window).Dir1()->isHidden());
    QVERIFY(controlsOf(window).List_Folders()->isEnabled());
    QCOMPARE(window.parentFolder(), later);
    // A removable volume without a name is written by its path, in the HD DRIVE form.
    QCOMPARE(controlsOf(window).Label4(3)->text(),
             u' ' + QString::fromUtf8(later) + QStringLiteral(": HD DRIVE "));
}

// A volume that never answers (a dead network mount) holds up nothing: not the window's start,
// not the drive box opening, not a drive change, not closing. It is shown as not answering.
void TestWindows::deadVolumeNeverHoldsTheWindow()
{
    QFETCH(Edition, edition);
    TestTree tree;
    tree.folder("alive");
    FakePlatform platform;
    FakeVolumes& volumes = platform.volumes;
    const QByteArray dead = "/mnt/dead share";
    const QByteArray alive = tree.path("alive");
    volumes.volumes = {volumeAt(tree.root(), DriveType::Fixed), volumeAt(dead, DriveType::Network),
                       volumeAt(alive, DriveType::Network, QStringLiteral("share"))};
    // The volume must hang before the window is made, since loading already asks all the volumes.
    volumes.setHanging(dead);
    QDir::setCurrent(QString::fromUtf8(tree.root()));
    std::unique_ptr<MainWindowCore> window;
    if (edition == Edition::List)
        window.reset(new Tavrolin(platform.services()));
    else
        window.reset(new TavrolinMSF(platform.services()));
    window->Form_Load();
    QCOMPARE(window->parentFolder(), tree.root());
    const auto ui = controlsOf(*window);
    QVERIFY(ui.List_Folders()->isEnabled());
    QTRY_COMPARE(volumes.hangingQuestions(), 1); // loading did not wait for it

    // The window goes on while the question hangs, and after about a second says so.
    bool served = false;
    QTimer::singleShot(0, window.get(), [&] { served = true; });
    QTRY_VERIFY(served);
    const QString deadEntry = QString::fromUtf8(dead) + QStringLiteral(" (not answering)");
    // The mark appears when the time for an answer has run out. The third volume, asked in the
    // same round, has its name by then, so one dead volume does not hold up the answers of the
    // others.
    QTRY_COMPARE(ui.Drive1()->itemText(1), deadEntry);
    QCOMPARE(ui.Drive1()->itemText(2), QString::fromUtf8(alive) + QStringLiteral(" [share]"));

    // Opening the box asks again, but the dead volume is still being asked: no second question.
    VolumeAnswers answers(*window);
    ui.Drive1()->showPopup();
    ui.Drive1()->hidePopup();
    // An answer from the living volume proves that opening the box has led to new questions. Just
    // then does the unchanged count of hanging questions show that the dead one was left out.
    QTRY_VERIFY(answers.cameFrom(alive));
    QCOMPARE(ui.Drive1()->itemText(1), deadEntry);
    QCOMPARE(volumes.hangingQuestions(), 1);

    // Chosen, it is unavailable at once.
    ui.Drive1()->setCurrentIndex(1);
    QVERIFY(ui.Dir1()->isHidden());
    QVERIFY(!ui.List_Folders()->isEnabled());
    // CurrentDrive takes the entry's text as it stands, with the remark about not answering.
    QCOMPARE(window->variables().CurrentDrive, deadEntry);
    QCOMPARE(ui.Label4(3)->text(), QStringLiteral(" CD/ DVD Volume: EMPTY "));
    QCOMPARE(window->parentFolder(), tree.root());

    // A volume that answered before and hangs now is shown as it answered last, then, once it
    // has not answered in time, as unavailable.
    volumes.setHanging(alive);
    // Its last answer was good, so choosing it works at first. When the time runs out the window
    // goes back to the folder it had before the choice.
    ui.Drive1()->setCurrentIndex(2);
    QVERIFY(!ui.Dir1()->isHidden());
    QVERIFY(ui.List_Folders()->isEnabled());
    QCOMPARE(window->parentFolder(), alive);
    QCOMPARE(ui.Label4(3)->text(), QStringLiteral(" CD/ DVD Volume: SHARE "));
    QTRY_VERIFY(ui.Dir1()->isHidden());
    QVERIFY(!ui.List_Folders()->isEnabled());
    QCOMPARE(ui.Drive1()->itemText(2),
             QString::fromUtf8(alive) + QStringLiteral(" [share] (not answering)"));
    QCOMPARE(ui.Label4(3)->text(), QStringLiteral(" CD/ DVD Volume: EMPTY "));
    QCOMPARE(window->parentFolder(), tree.root()); // the folder before the choice
    // One question for each hanging volume, however often the box was opened or the entry chosen.
    QCOMPARE(volumes.hangingQuestions(), 2);

    // Answering again, it is offered as before.
    volumes.letGo();
    // The late answers are still taken, and the remark disappears from both entries without the
    // box being opened again.
    QTRY_COMPARE(ui.Drive1()->itemText(1), QString::fromUtf8(dead));
    QTRY_COMPARE(ui.Drive1()->itemText(2), QString::fromUtf8(alive) + QStringLiteral(" [share]"));
    ui.Drive1()->setCurrentIndex(0);
    ui.Drive1()->setCurrentIndex(2);
    QVERIFY(!ui.Dir1()->isHidden());
    QVERIFY(ui.List_Folders()->isEnabled());

    // Closing ends the program at once, a question hanging or not; its late answer finds no window.
    volumes.setHanging(dead);
    ui.Drive1()->showPopup();
    ui.Drive1()->hidePopup();
    // Makes sure that a question really hangs when the window closes, which is the case the rest
    // of the test is about.
    QTRY_COMPARE(volumes.hangingQuestions(), 1);
    QSignalSpy ended(window.get(), &MainWindowCore::programEnd);
    window->close();
    QCOMPARE(ended.count(), 1);
    // The window is destroyed while the question hangs and the question let go after that, so its
    // answer arrives when nobody is left to receive it.
    window.reset();
    volumes.letGo();
    // The fake volumes belong to this function, so it must not return while a question is still
    // inside them.
    QTRY_COMPARE(volumes.hangingQuestions(), 0);
    QVERIFY(!volumes.timedOut());
}

// The model keeps colours just for rows that differ from the normal ones. Were each visited row
// kept, walking through a long list would pile up entries that change nothing on the screen.
void TestWindows::gridColoursStayBounded()
{
    WindowFixture fixture(Edition::Grid);
    for (int i = 0; i < 300; ++i)
        fixture.tree.file("d" + QByteArray::number(i % 3) + "/f" + QByteArray::number(i), 1);
    fixture.list();
    auto& window = static_cast<TavrolinMSF&>(*fixture.window);
    // Moving through every row: each cell left gets its normal colours back.
    const auto ui = controlsOf(window);
    for (FlexGrid* grid : {ui.MSFlexGrid2(), ui.MSFlexGrid4()}) {
        // The highlight is given to the current cell. Moving on must take it back, so after the
        // whole walk no row is left with colours of its own, in the grid of 3 folders as in that
        // of 300 files.
        grid->setCellColours(QColor(0, 128, 0), Qt::white); // a highlight, as a click gives
        for (int r = 0; r < grid->rows(); ++r)
            QVERIFY(grid->setRow(r));
        QCOMPARE(grid->entryModel()->colouredRows(), 0);
        QCOMPARE(grid->entryModel()->background(0), QColor(Qt::white));
        grid->setCellColours(QColor(0, 128, 0), Qt::white);
        // Shows that the count does notice a coloured row; otherwise the 0 above could pass
        // without meaning anything.
        QCOMPARE(grid->entryModel()->colouredRows(), 1);
    }
    // The file paths keep the info colour on every row left: that differs from white.
    for (int r = 0; r < 10; ++r)
        QVERIFY(ui.MSFlexGrid3()->setRow(r));
    // Ten rows were visited, 0 to 9. The nine that were left keep the tooltip colour, and the
    // current one has none of its own, since no click gave it a highlight.
    QCOMPARE(ui.MSFlexGrid3()->entryModel()->colouredRows(), 9);
}

// Odd texts for the search box, then a few hundred random ones from a fixed seed.
static QStringList oddTexts()
{
    // Nothing at all, blanks, very long text, control characters, halves of surrogate pairs on
    // their own, marks for the writing direction, text that looks like a path, and signs with a
    // meaning in patterns. The search must take them all as plain text.
    QStringList texts{QString(),
                      QStringLiteral(" "),
                      QStringLiteral("   "),
                      QString(10000, u'x'),
                      QStringLiteral("\x01\x07\x1b[0m\t\r\n"),
                      QString(QChar(0xd800)),
                      QString(QChar(0xdc00)) + u'a',
                      QString(QChar(0x200f)) + QStringLiteral("txt") + QChar(0x202e),
                      QStringLiteral("../../x"),
                      QStringLiteral("CON"),
                      QString(255, u'b'),
                      QString(256, u'b'),
                      QStringLiteral("*"),
                      QStringLiteral("?"),
                      QStringLiteral("(")};
    // The generator is made anew with the same seed on each call, so both editions and all later
    // runs get the same texts, and a failure can be repeated.
    QRandomGenerator random(7031994);
    // Chosen to meet the names in the tree and to be awkward: letters whose upper case is a
    // different length or not one to one, both halves of a surrogate pair, which may come together
    // or apart, and the replacement character that stands for undecodable bytes.
    const char16_t pool[] = {u'a',  u'E',   u'.',   u' ',   u'(',   u'k',  u'B', u')',
                             u'/',  u'\\',  u'\0',  u'\n',  0xe9,   0xc9,  0xdf, 0x130,
                             0x131, 0x200f, 0xd83d, 0xde00, 0xfffd, 0xffff};
    for (int i = 0; i < 300; ++i) {
        QString text;
        // bounded(n) gives 0 to n - 1, so each tenth text has 1 to 400 characters and the others 1
        // to 4. The short ones have a good chance of finding something.
        const int length = 1 + int(random.bounded(i % 10 == 0 ? 400 : 4));
        for (int j = 0; j < length; ++j)
            text += QChar(pool[random.bounded(int(std::size(pool)))]);
        texts << text;
    }
    return texts;
}

void TestWindows::searchBoxInputs()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    // The first name is split because a hexadecimal escape takes all the hexadecimal digits that
    // follow: the "e" after \x9f would become part of it.
    for (const char* file : {"caf\xc3\xa9/Stra\xc3\x9f"
                             "e.txt",
                             "DOCS/a b.doc", "x/evil\r\nline.txt", "x/\xff.bin",
                             "rtl/\xe2\x80\x8f"
                             "txt.exe",
                             "CON", "deep/er/dots..", "emoji/\xf0\x9f\x98\x80"})
        fixture.tree.file(file, 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    // Compared again at the end: searching must not write anything to the home folder, whatever
    // the text.
    const QStringList homeBefore = QDir(m_home.path()).entryList(QDir::AllEntries | QDir::Hidden);

    // The searched lists, as the window shows them.
    QList<QByteArray> folderEntries, fileEntries;
    // The expected hits are worked out from the rows the window shows, so the test does not depend
    // on the order of the listing or on how sizes are written.
    if (auto* list = dynamic_cast<Tavrolin*>(&window)) {
        for (int i = 0; i < controlsOf(*list).List2()->listCount(); ++i)
            folderEntries << controlsOf(*list).List2()->entry(i);
        for (int i = 0; i < controlsOf(*list).List4()->listCount(); ++i)
            fileEntries << controlsOf(*list).List4()->entry(i);
    } else {
        auto& grid = static_cast<TavrolinMSF&>(window);
        for (int i = 0; i < controlsOf(grid).MSFlexGrid2()->rows(); ++i)
            folderEntries << controlsOf(grid).MSFlexGrid2()->textAt(i);
        for (int i = 0; i < controlsOf(grid).MSFlexGrid4()->rows(); ++i)
            fileEntries << controlsOf(grid).MSFlexGrid4()->textAt(i);
    }
    QCOMPARE(fileEntries.size(), 8);

    const QLocale locale;
    for (const QString& text : oddTexts()) {
        for (const bool folders : {true, false}) {
            controlsOf(window).srchFolder()->setText(text);
            (folders ? controlsOf(window).SearchFolders() : controlsOf(window).SearchFiles())
                ->click();
            // The text box may change what it is given, for instance line breaks. The window
            // searches for what the box holds, so the expected result has to be based on that too.
            const QString shown = controlsOf(window).srchFolder()->text();
            QString context = QStringLiteral("search text:");
            // The first 40 code units in hexadecimal, as many of these texts could not be read in
            // a failure message.
            for (const QChar c : shown.left(40))
                context += QStringLiteral(" %1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            QVERIFY(window.variables().bFolderSearch == folders);
            // A text that is empty, or became empty in the box, clears the old results and finds
            // nothing. Without this case the reference below would expect all entries, since each
            // text contains the empty one.
            if (shown.isEmpty()) {
                QCOMPARE(controlsOf(window).List5()->listCount(), 0);
                QVERIFY(controlsOf(window).Label1(7)->text().isEmpty());
                continue;
            }
            // A reference: every entry whose upper case holds the text's upper case, in order.
            QList<QByteArray> expected;
            // Both sides are put in upper case by the same locale, so a letter like the German
            // sharp s, which becomes two letters, is treated alike in the name and in the text.
            const QString needle = locale.toUpper(shown);
            const QList<QByteArray>& entries = folders ? folderEntries : fileEntries;
            for (qsizetype i = 0; i < entries.size(); ++i) {
                // Names are decoded as they are for display, so a byte that is not UTF-8 becomes
                // the replacement character and can be found by searching for that character.
                if (locale.toUpper(QString::fromUtf8(entries[i])).contains(needle))
                    expected << resultLine(i, entries[i]);
            }
            QList<QByteArray> lines;
            for (int i = 0; i < controlsOf(window).List5()->listCount(); ++i)
                lines << controlsOf(window).List5()->entry(i);
            QVERIFY2(lines == expected, qPrintable(context));
            QVERIFY2(controlsOf(window).Label1(7)->text() ==
                         (folders ? QStringLiteral(" Folders Found: ")
                                  : QStringLiteral(" Files Found: ")) +
                             QString::number(expected.size()) + u' ',
                     qPrintable(context));
            // One file name in the tree contains a line break. In the results it must not start a
            // second line, or the lines would no longer match the entries they name.
            for (const QByteArray& line : lines)
                QVERIFY2(!line.contains('\n') && !line.contains('\r'), qPrintable(context));
        }
    }
    // None of the texts may bring up a message or be handed to the shell as something to open.
    QCOMPARE(fixture.platform.dialogs.messages.size(), 0);
    QCOMPARE(fixture.platform.shell.requests.size(), 0);
    QCOMPARE(QDir(m_home.path()).entryList(QDir::AllEntries | QDir::Hidden), homeBefore);
}

// What the listing lists' models say during a listing: views and assistive tools hear the same.
// A model that spoke per row would say more for a larger tree.
void TestWindows::listingTellsTheListsInWhole()
{
    QFETCH(Edition, edition);
    QList<int> counts;
    for (const int files : {10, 1000}) {
        // The tree is filled through the fixture's second argument. Folders grow with the files:
        // 10 files lie in 1 folder and 1000 in 100, so the folder lists get longer as well.
        WindowFixture fixture(edition, [files](TestTree& tree) {
            for (int i = 0; i < files; ++i)
                tree.file("d" + QByteArray::number(i % (files / 10)) + "/f" +
                          QByteArray::number(i));
        });
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAbstractItemView* view : fixture.window->findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* model = view->model();
            // Views on other models, such as the folder tree, are left out: how often they speak
            // may rightly depend on the size of the tree.
            if (!qobject_cast<EntryListModel*>(model))
                continue;
            spies.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset));
            spies.push_back(
                std::make_unique<QSignalSpy>(model, &QAbstractItemModel::layoutChanged));
            spies.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::rowsInserted));
            spies.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::dataChanged));
        }
        // Four lists with four signals each. Finding fewer would mean that a list went unheard and
        // the equal counts below said nothing about it.
        QVERIFY(spies.size() >= 4 * 4);
        fixture.list();
        QCOMPARE(fixture.label(4), QStringLiteral("Total Files: %1").arg(files));
        int said = 0;
        for (const auto& spy : spies)
            said += int(spy->count());
        counts << said;
    }
    // A count of 0 for both trees would also be equal, but would mean that the lists were filled
    // without telling anyone.
    QVERIFY(counts[0] > 0);
    QCOMPARE(counts[1], counts[0]);
}

// Creates the application object that the widgets need and runs the slots of the class. As the
// class with Q_OBJECT stands in a .cpp file, the output of moc has to be included below it, where
// the class is fully known.
QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
