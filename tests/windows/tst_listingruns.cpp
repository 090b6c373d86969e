// A listing while it runs: what the window shows of it, and how the user ends it.

#include "FolderWalk.h"
#include "ListBox.h"
#include "Tavrolin.h"
#include "WalkRunner.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

WalkRunner& runnerOf(MainWindowCore& window)
{
    return *window.findChild<WalkRunner*>(QStringLiteral("walkRunner"));
}

// A walk that reports `folders` and `files` read and names `slowFolder`, then waits until it is
// stopped, and hands back the real listing of its folder, marked as stopped.
WalkRunner::Walk walkUntilStopped(qint64 folders = 0, qint64 files = 0, QByteArray slowFolder = {})
{
    return [=](const QByteArray& folder, const WalkOptions& options) {
        WalkResult listed = sbBrowseAll(folder);
        options.progress->addReader().add(folders, files);
        options.progress->setSlowFolder(slowFolder);
        while (!options.cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        listed.cancelled = true;
        return listed;
    };
}

const QString kStopped = QStringLiteral(
    "The listing was cut short: it was stopped. The folders and files listed so far are shown.");

} // namespace

class TestListingRuns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestHome(m_home); }
    void stopEndsTheListing_data();
    void stopEndsTheListing();
    void progressNamesWhatIsRead_data() { editionRows(); }
    void progressNamesWhatIsRead();
    void countsStayDuringTheLimitMessage();
    void lostFoldersAreReported_data();
    void lostFoldersAreReported();

private:
    QTemporaryDir m_home;
};

void TestListingRuns::stopEndsTheListing_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("list edition, Stop") << Edition::List << false;
    QTest::newRow("list edition, Escape") << Edition::List << true;
    QTest::newRow("grid edition, Stop") << Edition::Grid << false;
    QTest::newRow("grid edition, Escape") << Edition::Grid << true;
}

// The Stop button beside the counts, or Escape, ends a running listing: what was listed is
// shown, with the message and the state of a listing cut short. The button shows only while
// the walk runs, and Escape does nothing once it is done.
void TestListingRuns::stopEndsTheListing()
{
    QFETCH(Edition, edition);
    QFETCH(bool, byEscape);
    WindowFixture fixture(edition);
    fixture.tree.file("sub/one", 10);
    fixture.tree.file("sub/two", 20);
    fixture.show();
    MainWindowCore& window = *fixture.window;
    runnerOf(window).setWalk(walkUntilStopped());
    QVERIFY(window.stopListing()->isHidden());

    QSignalSpy done(&window, &MainWindowCore::listingFinished);
    window.List_Folders_Click();
    QVERIFY(window.stopListing()->isVisible());
    QCOMPARE(window.stopListing()->text(), QStringLiteral("Stop"));
    if (byEscape)
        QTest::keyClick(&window, Qt::Key_Escape);
    else
        QTest::mouseClick(window.stopListing(), Qt::LeftButton);
    QVERIFY(done.wait(10000));

    QCOMPARE(fixture.platform.dialogs.texts(), QStringList{kStopped});
    QCOMPARE(fixture.platform.dialogs.messages[0].icon, MessageIcon::Exclamation);
    QVERIFY(window.stopListing()->isHidden());
    QVERIFY(window.walkProgress()->isHidden());
    QCOMPARE(fixture.label(3), QStringLiteral("Total Files with path: 2"));
    const auto ui = controlsOf(window);
    QVERIFY(ui.Label11()->text().startsWith(QStringLiteral("Elapsed time: ")));
    QVERIFY(!ui.List_Folders()->isEnabled());
    QVERIFY(ui.CreateTextFiles()->isEnabled());
    QVERIFY(ui.Label9Com()->isEnabled());

    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(fixture.platform.dialogs.messages.size(), 1);
}

// While the walk runs, the counts are what its readers have read, and a folder it has waited on
// for long is named, cut in the middle to fit.
void TestListingRuns::progressNamesWhatIsRead()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    const QByteArray slow = "/mnt/a server that does not answer/" + QByteArray(300, 'x') + "/end";
    runnerOf(window).setWalk(walkUntilStopped(12, 345, slow));
    QSignalSpy done(&window, &MainWindowCore::listingFinished);
    window.List_Folders_Click();
    QCOMPARE(window.walkProgress()->text(), QStringLiteral("Folders: 0  Files: 0"));
    const QString prefix = QStringLiteral("Folders: 12  Files: 345  Reading: /mnt/a server");
    QTRY_VERIFY(window.walkProgress()->text().startsWith(prefix));
    const QString shown = window.walkProgress()->text();
    QVERIFY2(shown.endsWith(QStringLiteral("x/end")) && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    QVERIFY(window.walkProgress()->fontMetrics().horizontalAdvance(shown) <=
            window.walkProgress()->width());
    window.stopListing()->click();
    QVERIFY(done.wait(10000));
}

// The list edition's file-limit message shows while the counts beside Label11 say what was
// read in all (the folder, and the files past the limit too).
void TestListingRuns::countsStayDuringTheLimitMessage()
{
    WindowFixture fixture(Edition::List);
    for (int i = 0; i < 33000; ++i)
        fixture.tree.file("only/f" + QByteArray::number(i));
    MainWindowCore& window = *fixture.window;
    QString shown;
    fixture.platform.dialogs.onMessage = [&](const MessageRequest&) {
        shown = window.walkProgress()->isHidden() ? QStringLiteral("hidden")
                                                  : window.walkProgress()->text();
    };
    fixture.list();
    QCOMPARE(fixture.platform.dialogs.messages.size(), 1);
    QCOMPARE(shown, QStringLiteral("Folders: 1  Files: 33000"));
    auto& list = static_cast<Tavrolin&>(window);
    QCOMPARE(controlsOf(list).List3()->listCount(), 32767);
    QVERIFY(window.walkProgress()->isHidden());
}

void TestListingRuns::lostFoldersAreReported_data()
{
    QTest::addColumn<int>("lost");
    QTest::addColumn<QString>("message");
    QTest::newRow("one") << 1
                         << QStringLiteral("The listing was cut short: 1 folder could not be "
                                           "opened because too many files were open at once. "
                                           "The folders and files listed so far are shown.");
    QTest::newRow("many") << 3
                          << QStringLiteral("The listing was cut short: 3 folders could not be "
                                            "opened because too many files were open at once. "
                                            "The folders and files listed so far are shown.");
}

// A walk that could not open some folders for want of descriptors says so.
void TestListingRuns::lostFoldersAreReported()
{
    QFETCH(int, lost);
    QFETCH(QString, message);
    WindowFixture fixture(Edition::Grid);
    fixture.tree.file("sub/one", 10);
    runnerOf(*fixture.window).setWalk([lost](const QByteArray& folder, const WalkOptions&) {
        WalkResult result = sbBrowseAll(folder);
        result.lostFolders = lost;
        return result;
    });
    fixture.list();
    QCOMPARE(fixture.platform.dialogs.texts(), QStringList{message});
    QCOMPARE(fixture.platform.dialogs.messages[0].icon, MessageIcon::Exclamation);
    QCOMPARE(fixture.label(3), QStringLiteral("Total Files with path: 1"));
}

QTEST_MAIN(TestListingRuns)
#include "tst_listingruns.moc"
