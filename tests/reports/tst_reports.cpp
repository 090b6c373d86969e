/*
 * Runs the commands that write listing text files, save single files and copy folders against real
 * files in a temporary tree, while dialogs, shell and clock are scripted objects. A test queues
 * answers first, then calls a command, then compares the messages, the label steps and the names
 * and bytes on disk. Tests that need a tiny disk or a second group run their body in a child
 * process, which hands back strings for the parent to compare. The default locale is shared by the
 * whole process and shapes dates and decimals, so it is set once at the start and restored after
 * each test.
 */
#include "ChildProcess.h"
#include "DisplayText.h"
#include "EntryList.h"
#include "FakePlatform.h"
#include "ListingStore.h"
#include "ListingText.h"
#include "OrderedBlocks.h"
#include "OutputFolder.h"
#include "ReportCommands.h"
#include "TestTree.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

#include <QRandomGenerator>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

using Lists = QList<QByteArray>;

namespace {

// The day has one digit on purpose: the header must show it padded, as "07". Reports feeds this
// date to the commands, so the expected header does not depend on the day the tests run.
const QDate kToday(2024, 3, 7);
const QByteArray kDateLine = "Date: 07 March 2024";
const QString kDriveLine = QStringLiteral(" CD/ DVD Volume: MÜSIK ");
const QByteArray kSourceLine = "SOURCE: CD/ DVD Volume: M\xc3\x9cSIK ";
// Not valid UTF-8: the files must carry it byte for byte.
const QByteArray kParent = "/data/Caf\xe9";

const QString kInvalidName = QStringLiteral("Invalid file name, choose different file name.");
// The same shape as the system errors expected further down, such as "28\r\nNo space left on
// device": a number, CR LF, then the text. For a refused name this message comes second, after
// kInvalidName.
const QString kPathNotFound = QStringLiteral("76\r\nPath not found");
const QString kAccessDenied =
    QStringLiteral("Change the SAVE Location. Access denied to Save in the application location.");
// Also the text for the four-file set when its name or its replacement is declined, although that
// set holds file lists too. kFileNotSaved is expected for the single file-path list alone.
const QString kFolderNotSaved = QStringLiteral("Folder List not saved, recommended to try again.");
const QString kFileNotSaved = QStringLiteral("File List not saved, recommended to try again.");

EntryList entries(const Lists& texts)
{
    // Entries keep the order given, duplicates and empty texts included, and no text at all gives
    // a list whose count is 0. The bytes go in undecoded, so names that are not UTF-8 stay as they
    // are.
    EntryList list;
    for (const QByteArray& text : texts)
        list.append(text);
    return list;
}

// One set of listing results to feed the commands. Tests hold it in a named variable while a
// command works on its snapshot, so the lists outlive every use of them.
struct Listing {
    EntryList folderPaths, folderSizes, filePaths, fileNames;
    ListingSnapshot snapshot() const
    {
        // The order must match the fields of ListingSnapshot. The four lists share one type, so
        // two of them swapped would still compile and show up only as the wrong contents in the
        // text files.
        return {kDriveLine, kParent, folderPaths, folderSizes, filePaths, fileNames};
    }
};

// A non-UTF-8 name and names holding a backslash, which is an ordinary character here.
Listing smallListing()
{
    // Two folders and three files, which is where the counts (2) and (3) in the expected headings
    // come from. The lone byte fc is not valid UTF-8, so a detour through QString would change it
    // and fail the byte comparison.
    return {entries({kParent + "/Docs", kParent + "/a\\b"}),
            entries({"Docs (10000kB)", "a\\b (2kB)"}),
            entries({kParent + "/Docs/Report.txt", kParent + "/a\\b/men\xfc.txt",
                     kParent + "/top.txt"}),
            entries({"Report.txt", "men\xfc.txt", "top.txt"})};
}

QByteArray expectedText(const QByteArray& listLine, const Lists& lines)
{
    // Six lines come before the entries: date, source, blank, parent, heading, blank. One blank
    // line closes the text. With the entries between them that makes lines + 7 line ends: 9 for
    // two entries, 7 for none. It is put together here by hand so that it does not lean on the
    // layout code it checks.
    QByteArray text = kDateLine + "\r\n" + kSourceLine + "\r\n\r\nParent Folder: " + kParent +
                      "\r\n" + listLine + "\r\n\r\n";
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text + "\r\n";
}

QByteArray laidOut(const ListingTextHeader& header, const ListEntries& list)
{
    QByteArray text;
    // The layout hands over its text in pieces. Returning true asks for the next one, so the
    // joined pieces are the whole text; returning false would end it early, as
    // layoutStopsWhenSinkStops shows.
    layOutListingText(header, list, [&text](QByteArrayView bytes) {
        text.append(bytes);
        return true;
    });
    return text;
}

QByteArray contents(const QByteArray& path)
{
    // A file that cannot be opened reads as "<missing>", which no expected file content equals. A
    // test can thus tell an absent file from an empty one with a plain comparison of bytes.
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Whether the file still holds what it held `before`.
QString keptOrChanged(const QByteArray& path, const QByteArray& before)
{
    // Gives a word instead of a bool so that a child process can send it back as text. A file
    // absent both before and after counts as kept, since both reads give "<missing>".
    return contents(path) == before ? QStringLiteral("kept") : QStringLiteral("changed");
}

void putFile(const QByteArray& path, const QByteArray& bytes)
{
    // Truncates in place, so a file that is already there keeps its mode and group and only its
    // bytes change. The checks return from this helper alone: after a failed one the test is
    // marked as failed but its caller still runs on.
    QFile file(QFile::decodeName(path));
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), path.constData());
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every name in the folder, hidden ones too, so a left-over temporary file shows.
QStringList namesIn(const QByteArray& folder)
{
    // QDir::System is needed for links that lead nowhere, which would otherwise be left out; the
    // link tests rely on it. The names come sorted, so expected lists must be sorted too, and a
    // folder that does not exist gives an empty list.
    return QDir(QFile::decodeName(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

// The index is the file's number throughout these tests: 0 folder paths, 1 folder sizes, 2 file
// names, 3 file paths. Note that 2 and 3 stand the other way round in ListingSnapshot and in the
// success message. The blank at the end of each stem is part of the file name.
const char* const kStems[] = {"Folders List WithPath ", "Folders List - ", "Files List - ",
                              "Files List WithPath "};

// The platform stand-ins and the commands under test, writing into `folder`.
struct Reports {
    explicit Reports(const QByteArray& folder)
        : commands(dialogs, shell, clock, OutputFolder(QFile::decodeName(folder)))
    {
        // Replaces the source of today's date before any command can run, so the first line of
        // every file written through this object equals kDateLine.
        commands.setToday([] { return kToday; });
    }

    // These three are declared ahead of `commands`, which is built from them. Members are
    // constructed in the order of declaration and destroyed in reverse, so they exist for as long
    // as the commands may use them.
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FakeClock clock;
    ReportCommands commands;
    // Each change of the label is appended as caption and visibility, never overwritten, so a test
    // can check the whole sequence and not just the last state.
    QList<QPair<QString, bool>> label12;

    StatusLabel statusLabel()
    {
        // The returned function keeps a pointer to this object and must not be called after the
        // Reports is gone. Commands given no such function leave `label12` empty.
        return [this](const QString& caption, bool visible) { label12.append({caption, visible}); };
    }
    // Asks the commands for their folder instead of keeping a second copy of it, so the tests look
    // where the commands write. The name goes in as bytes and may be invalid UTF-8.
    QByteArray path(const QByteArray& name) const { return commands.outputFolder().filePath(name); }
    QByteArray textFile(int index, const QByteArray& name) const
    {
        return path(kStems[index] + name + ".txt");
    }
    // What the set of text files named `name` holds now, for what a later write leaves.
    std::array<QByteArray, 4> setContents(const QByteArray& name) const
    {
        // Missing files are stored as "<missing>", so the array can be taken before all four exist
        // and later compared, file by file, through keptOrChanged.
        std::array<QByteArray, 4> set;
        for (int i = 0; i < 4; ++i)
            set[std::size_t(i)] = contents(textFile(i, name));
        return set;
    }
};

// What a child observed, or why it could not.
struct Observed {
    // `failure` is empty when the body ran to its end. Tests check it before `lines`, because a
    // child that failed has no lines worth comparing and its reason would be lost in a long
    // mismatch.
    QStringList lines;
    QByteArray failure;
};

// Runs `body` in a child process of its own namespaces and hands back what it observed.
Observed inChildOf(ChildSetup setup, const std::function<QStringList()>& body)
{
    // The body works in another process, so what it changes in memory does not come back. Its
    // string list is packed with QDataStream into the report bytes, and that is all the parent
    // gets; this is why child bodies collect words in a list and leave the comparing to the
    // parent.
    const ChildResult child = inChild(
        [&] {
            QByteArray report;
            QDataStream stream(&report, QIODevice::WriteOnly);
            stream << body();
            return report;
        },
        setup);
    Observed observed{{}, child.failure};
    // Reads the list in the format the child wrote. An empty report leaves `lines` empty, and the
    // copied failure text then says why.
    QDataStream stream(child.report);
    stream >> observed.lines;
    return observed;
}

// The same, with a small tmpfs (64 KiB unless `options` say otherwise) mounted on `mountPoint`
// for the child alone.
Observed inSmallTmpfs(const QByteArray& mountPoint, const std::function<QStringList()>& body,
                      const char* options = "size=64k")
{
    // The mount is made inside the child's own mount namespace, so the parent never sees it and it
    // goes away with the child. It hides whatever the folder held before, so the files a test
    // needs on the small disk must be made in the body, after the mount.
    return inChildOf(ChildSetup::PrivateMounts, [&] {
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, options) != 0)
            childFailsWithErrno("mounting a tmpfs on " + mountPoint);
        return body();
    });
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named with the ending
// _data fills the rows for the slot of the same name. Each row then runs the test function once,
// with a tree and command objects of its own.
class TestReports : public QObject {
    Q_OBJECT

private slots:
    // British English gives the expected "07 March 2024" and the decimal point in "0.047 sec".
    // Without it the results would depend on the language settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    // Runs after each row, also after one that failed half-way, so a test that switches to German
    // cannot pass that locale on to the next one.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void layout_data();
    void layout();
    void layoutHeaderKeepsItsLines();
    void layoutDateFollowsLocale();
    void layoutStopsWhenSinkStops();
    void blocksComeInOrder_data();
    void blocksComeInOrder();
    void largeListsWrittenAsLaidOut();

    void createTextFiles_data();
    void createTextFiles();
    void placeholderAndEmptyLists();
    void elapsedSeconds_data();
    void elapsedSeconds();
    void replaceQuestion_data();
    void replaceQuestion();
    void emptyName();
    void cancelledName_data();
    void cancelledName();
    void fileNameInputs_data();
    void fileNameInputs();
    void outputFolderIsAFile_data();
    void outputFolderIsAFile();
    void refusedNames_data();
    void refusedNames();
    void createsMissingOutputFolder();
    void accessDenied_data();
    void accessDenied();
    void otherFailureShowsErrorBox();
    void fullDisk();
    void failureKeepsTheOldSetWhole_data();
    void failureKeepsTheOldSetWhole();
    void laterRenameFailureGivesBackTheEarlierFiles_data();
    void laterRenameFailureGivesBackTheEarlierFiles();
    void replacedFilesKeepModeAndGroup();

    void saveListContents_data();
    void saveListContents();
    void saveListReplaceQuestion_data();
    void saveListReplaceQuestion();

    void saveFile_data();
    void saveFile();
    void saveFileFailures_data();
    void saveFileFailures();
    void saveFileKeepsAttributes();
    void saveFileOfOtherKinds_data();
    void saveFileOfOtherKinds();
    void saveFileCancelled_data();
    void saveFileCancelled();
    void copiesKeepHolesAndRefuseWhatDoesNotFit();

    void copyFolders_data();
    void copyFolders();
    void copyFolderHoldingOutputFolder();
    void copyFoldersAsksBeforeReplacing_data();
    void copyFoldersAsksBeforeReplacing();
    void copyFoldersTellsTheOutcome_data();
    void copyFoldersTellsTheOutcome();
    void copyFoldersNotStarted();
    void label4Click_data();
    void label4Click();
};

void TestReports::layout_data()
{
    QTest::addColumn<QString>("listLine");
    QTest::addColumn<Lists>("lines");
    QTest::addColumn<QByteArray>("expected");

    // Spelled out byte by byte instead of through expectedText, so that this row also guards the
    // helper: both must agree on the same layout of 6 + 2 + 1 lines.
    QTest::newRow("two folders: nine lines")
        << "LIST OF FOLDERS WITH THEIR PATHS (2):" << Lists{kParent + "/a\\b", kParent + "/Docs"}
        << QByteArray("Date: 07 March 2024\r\n"
                      "SOURCE: CD/ DVD Volume: M\xc3\x9cSIK \r\n"
                      "\r\n"
                      "Parent Folder: /data/Caf\xe9\r\n"
                      "LIST OF FOLDERS WITH THEIR PATHS (2):\r\n"
                      "\r\n"
                      "/data/Caf\xe9/a\\b\r\n"
                      "/data/Caf\xe9/Docs\r\n"
                      "\r\n");
    // With no entry, the blank line under the heading and the closing blank line meet. Both must
    // still be there, which gives seven line ends.
    QTest::newRow("empty list: seven lines")
        << "LIST OF ALL FILES (0):" << Lists{}
        << QByteArray("Date: 07 March 2024\r\n"
                      "SOURCE: CD/ DVD Volume: M\xc3\x9cSIK \r\n"
                      "\r\n"
                      "Parent Folder: /data/Caf\xe9\r\n"
                      "LIST OF ALL FILES (0):\r\n"
                      "\r\n"
                      "\r\n");
    // An empty entry is not skipped. Each one still yields its own CR LF, so the text has 2 + 7 =
    // 9 line ends and the count in the heading agrees with the lines below it.
    QTest::newRow("empty entries stay lines") << "LIST OF ALL FILES (2):" << Lists{"", ""}
                                              << expectedText("LIST OF ALL FILES (2):", {"", ""});
    // Each CR and LF of a name becomes its visible sign, so an entry stays one line.
    QTest::newRow("CR and LF in names")
        << "LIST OF ALL FILES (4):" << Lists{"evil\r\nline.txt", "a\rb", "\nlead", "trail\n\n"}
        << expectedText("LIST OF ALL FILES (4):",
                        {"evil\xe2\x90\x8d\xe2\x90\x8aline.txt",
                         "a\xe2\x90\x8d"
                         "b",
                         "\xe2\x90\x8alead", "trail\xe2\x90\x8a\xe2\x90\x8a"});
    // The signs follow the characters one for one and a pair is not merged: LF gives e2 90 8a, CR
    // gives e2 90 8d, in the order they stood in the name. The four bytes of "x\n\ry" become
    // eight.
    QTest::newRow("LF before CR") << "LIST OF ALL FILES (1):" << Lists{"x\n\ry"}
                                  << expectedText("LIST OF ALL FILES (1):",
                                                  {"x\xe2\x90\x8a\xe2\x90\x8dy"});
}

void TestReports::layout()
{
    QFETCH(QString, listLine);
    QFETCH(Lists, lines);
    QFETCH(QByteArray, expected);
    const EntryList list = entries(lines);
    const QByteArray text = laidOut({kToday, kDriveLine, kParent, listLine}, list);
    QCOMPARE(text, expected);
    // Four names full of line breaks must give 4 + 7 = 11 line ends and no more. The next check
    // finds a bare LF that the first would miss: each LF has to be the second half of a CR LF.
    QCOMPARE(text.count("\r\n"), lines.size() + 7);
    QCOMPARE(text.count('\n'), text.count("\r\n"));
}

void TestReports::layoutHeaderKeepsItsLines()
{
    const EntryList one = entries({"x"});
    const QByteArray text =
        laidOut({kToday, QStringLiteral(" /MNT/A\nB: HD DRIVE "), "/data/two\r\nlines", {}}, one);
    QCOMPARE(text, QByteArray("Date: 07 March 2024\r\n"
                              "SOURCE: /MNT/A\xe2\x90\x8a"
                              "B: HD DRIVE \r\n"
                              "\r\n"
                              "Parent Folder: /data/two\xe2\x90\x8d\xe2\x90\x8alines\r\n"
                              "\r\n"
                              "\r\n"
                              "x\r\n"
                              "\r\n"));
}

void TestReports::layoutDateFollowsLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const EntryList none;
    const QByteArray text = laidOut({QDate(2023, 3, 1), QStringLiteral(" X"), "/", {}}, none);
    QVERIFY2(text.startsWith("Date: 01 M\xc3\xa4rz 2023\r\nSOURCE: X\r\n"), text.constData());
}

void TestReports::layoutStopsWhenSinkStops()
{
    const EntryList list = entries({"a", "b", "c"});
    int pieces = 0;
    // The sink agrees to the first and second piece and refuses the third. The layout must then
    // return false and not call again, so the counter stays at 3; a fourth call would raise it.
    const bool finished = layOutListingText({kToday, kDriveLine, kParent, {}}, list,
                                            [&pieces](QByteArrayView) { return ++pieces < 3; });
    QVERIFY(!finished);
    QCOMPARE(pieces, 3);
}

void TestReports::blocksComeInOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stopAt"); // the block whose taker says stop; -1 for none
    QTest::newRow("one thread") << 1 << 4 << 50 << -1;
    QTest::newRow("many threads, one block held") << 8 << 1 << 50 << -1;
    QTest::newRow("many threads, a few held") << 8 << 3 << 500 << -1;
    QTest::newRow("every thread, many held") << 0 << 64 << 2000 << -1;
    // With nothing to make, the taker is never called, yet the run counts as finished, because
    // nobody said stop.
    QTest::newRow("no block") << 8 << 4 << 0 << -1;
    QTest::newRow("stopped at the first") << 8 << 3 << 50 << 0;
    // The block that says stop has itself been taken, so blocks 0 to 123 must arrive, 124 in all.
    // Blocks made ahead on other threads must be dropped without reaching the taker.
    QTest::newRow("stopped in the middle") << 8 << 3 << 500 << 123;
}

// Blocks made on many threads reach the taker one by one in their order, each in a buffer that
// was empty when its maker got it; once the taker says stop, no later block reaches it.
void TestReports::blocksComeInOrder()
{
    QFETCH(int, threads);
    QFETCH(int, window);
    QFETCH(int, count);
    QFETCH(int, stopAt);
    // Atomic because the makers run on several threads at once and may all count here. `taken` and
    // `allTheirOwn` are plain variables, since the taker is called for one block at a time.
    std::atomic<int> givenFull{0};
    QList<std::size_t> taken;
    bool allTheirOwn = true;
    const bool finished = makeInOrder(
        std::size_t(count), threads, std::size_t(window),
        [&](std::size_t block, QByteArray& bytes) {
            if (!bytes.isEmpty())
                ++givenFull;
            // The content depends on the block number in both value and length: block 9 gives "9"
            // and 9 % 7 = 2 blanks. A buffer that went to the wrong block, or still held bytes of
            // an earlier one, would not match.
            bytes.append(QByteArray::number(qulonglong(block))).append(qsizetype(block % 7), ' ');
        },
        [&](std::size_t block, const QByteArray& bytes) {
            taken << block;
            // Joined with the earlier result so that one wrong block stays noticed to the end. It
            // is checked after the run, because a failing check in here could only return from the
            // callback.
            allTheirOwn = allTheirOwn && bytes == QByteArray::number(qulonglong(block)) +
                                                      QByteArray(int(block % 7), ' ');
            return int(block) != stopAt;
        });
    QList<std::size_t> expected;
    // Without a stop all `count` blocks are expected; with one, those up to and including the
    // stopping block, hence stopAt + 1. Comparing the whole list also catches gaps, repeats and
    // wrong order.
    for (int block = 0; block < (stopAt < 0 ? count : stopAt + 1); ++block)
        expected << std::size_t(block);
    QCOMPARE(taken, expected);
    QVERIFY(allTheirOwn);
    QCOMPARE(givenFull.load(), 0);
    QCOMPARE(finished, stopAt < 0);
}

// Lists of several blocks, laid out on many threads, give the same bytes as the layout.
void TestReports::largeListsWrittenAsLaidOut()
{
    TestTree tree;
    const QByteArray folder = tree.path("out");
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    // Both large lists are bound to this one store and show different columns of it, so paths and
    // names come from the same 10,000 files.
    auto store = std::make_shared<ListingStore>(kParent);
    ListingStore::Node parent = ListingStore::kRoot;
    for (int i = 0; i < 10'000; ++i) {
        // Every 37th file opens a new folder inside the previous one. That makes 271 nested
        // folders, so the paths grow longer and longer while the plain names stay short, and the
        // two files differ widely in size.
        if (i % 37 == 0)
            parent = store->addNode(parent, "folder " + QByteArray::number(i));
        QByteArray name = "file-" + QByteArray::number(i);
        // True for i = 4095 and 8191 only. Those names hold a CR LF, so the replacing of line
        // breaks is also exercised deep inside a long list and not just near its start.
        if (i % 4096 == 4095)
            name += "\r\nat a block's end";
        store->appendFile(store->addNode(parent, name));
    }
    EntryList paths;
    paths.bind(store, ListingColumn::FilePaths);
    EntryList names;
    names.bind(store, ListingColumn::FileNames);
    const EntryList few = entries({"one", "two"});
    // A list of two entries stands between the two large ones, so the text of one file has to end
    // and the next begin in the right place whatever the size of its neighbours.
    const ListingTextFile files[] = {
        {folder + "/paths.txt", {kToday, kDriveLine, kParent, QStringLiteral("PATHS:")}, paths},
        {folder + "/few.txt", {kToday, kDriveLine, kParent, QStringLiteral("FEW:")}, few},
        {folder + "/names.txt", {kToday, kDriveLine, kParent, QStringLiteral("NAMES:")}, names}};

    // Zero means that all files were written and put in place; on failure the function returns an
    // error number, such as EISDIR in the test of failing renames.
    QCOMPARE(writeListingTextFiles(files), 0);
    for (const ListingTextFile& file : files)
        QCOMPARE(contents(file.target), laidOut(file.header, file.entries));
    // The exact list of names also proves that no temporary file was left beside the three
    // finished ones.
    QCOMPARE(namesIn(folder), (QStringList{QStringLiteral("few.txt"), QStringLiteral("names.txt"),
                                           QStringLiteral("paths.txt")}));
}

void TestReports::createTextFiles_data()
{
    QTest::addColumn<ReportEdition>("edition");
    QTest::newRow("list edition") << ReportEdition::List;
    QTest::newRow("grid edition") << ReportEdition::Grid;
}

void TestReports::createTextFiles()
{
    QFETCH(ReportEdition, edition);
    const bool grid = edition == ReportEdition::Grid;
    TestTree tree;
    // The folder has not been made at this point: the command has to create it itself.
    Reports reports(tree.path("Kelvarin"));
    // Time is read twice and moves on by the step between the readings, so 1000 and 1047 give
    // exactly 47 ms and the caption " 0.047 sec ". The real speed of the disk plays no part.
    reports.clock.step = 47;
    reports.dialogs.type(QStringLiteral("run"));
    const Listing listing = smallListing();

    const WritingTicks ticks =
        reports.commands.CreateTextFiles(listing.snapshot(), edition, reports.statusLabel());

    // The four files are compared with the lists they must hold, by index. This is what would
    // reveal a swap between the folder or file lists, all of which have the same type.
    QCOMPARE(contents(reports.textFile(0, "run")),
             expectedText("LIST OF FOLDERS WITH THEIR PATHS (2):",
                          {kParent + "/Docs", kParent + "/a\\b"}));
    QCOMPARE(
        contents(reports.textFile(1, "run")),
        expectedText("LIST OF ALL FOLDERS & SUB FOLDERS (2):", {"Docs (10000kB)", "a\\b (2kB)"}));
    QCOMPARE(contents(reports.textFile(2, "run")),
             expectedText("LIST OF ALL FILES (3):", {"Report.txt", "men\xfc.txt", "top.txt"}));
    QCOMPARE(contents(reports.textFile(3, "run")),
             expectedText("LIST OF ALL FILES (3):",
                          {kParent + "/Docs/Report.txt", kParent + "/a\\b/men\xfc.txt",
                           kParent + "/top.txt"}));
    QCOMPARE(namesIn(tree.path("Kelvarin")).size(), 4);

    QCOMPARE(reports.dialogs.inputs.size(), 1);
    QCOMPARE(reports.dialogs.inputs[0].prompt, QStringLiteral("Write a valid file name:"));
    QCOMPARE(reports.dialogs.inputs[0].title, QStringLiteral("Tavrolin"));
    QCOMPARE(reports.dialogs.inputs[0].defaultText, QString());

    const QString folder = QFile::decodeName(tree.path("Kelvarin"));
    // The message names the file with paths before the one with plain names, the reverse of files
    // 2 and 3 in kStems, so this text cannot be built by a loop over the stems.
    QString done =
        QStringLiteral("Following 4 Text Files created & saved successfully:\t\t\r\n\r\n") +
        folder + QStringLiteral("/Folders List WithPath run.txt\r\n") + folder +
        QStringLiteral("/Folders List - run.txt\r\n") + folder +
        QStringLiteral("/Files List WithPath run.txt\r\n") + folder +
        QStringLiteral("/Files List - run.txt");
    if (grid)
        done += QStringLiteral("\r\n\r\nFiles created in:  0.047 sec ");
    QCOMPARE(reports.dialogs.texts(), QStringList{done});
    QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Information);
    QCOMPARE(reports.dialogs.messages[0].buttons, MessageButtons::Ok);
    QCOMPARE(reports.dialogs.messages[0].title, QStringLiteral("Tavrolin"));
    // Its lines break inside a path only after a "/".
    QStringList paths;
    // Here the order is that of kStems, unlike the order of the lines in the text above.
    for (const char* stem : kStems)
        paths << folder + u'/' + QLatin1String(stem) + QStringLiteral("run.txt");
    QCOMPARE(reports.dialogs.messages[0].paths, paths);
    QCOMPARE(reports.dialogs.unexpected, 0);

    using Status = QList<QPair<QString, bool>>;
    if (grid) {
        // The label shows that writing has begun, then the time taken, and is then hidden with the
        // caption left unchanged. A refused or cancelled run ends in a different last step.
        QCOMPARE(reports.label12, (Status{{QStringLiteral(" Writing files.. "), true},
                                          {QStringLiteral(" 0.047 sec "), true},
                                          {QStringLiteral(" 0.047 sec "), false}}));
        QCOMPARE(ticks.start, std::optional<quint32>(1000));
        QCOMPARE(ticks.end, std::optional<quint32>(1047));
    } else {
        // The label function was passed in for this edition as well, but it must not be called,
        // and both tick values stay unset.
        QCOMPARE(reports.label12, Status{});
        QVERIFY(!ticks.start && !ticks.end);
        QCOMPARE(reports.clock.next, 1000u); // the list edition takes no readings
    }
}

void TestReports::placeholderAndEmptyLists()
{
    // A listing that found files but no folder, and one that found neither.
    const Listing listings[] = {
        {entries({"NO FOLDER FOUND"}), entries({"NO FOLDER FOUND"}), entries({kParent + "/f"}),
         entries({"f"})},
        {entries({"NO FOLDER FOUND"}), entries({"NO FOLDER FOUND"}), entries({}), entries({})},
    };
    // Entry i belongs to listing i above. The placeholder text counts as an ordinary entry, so the
    // folder headings say (1) though no folder was found, while an empty file list says (0).
    const Lists fileNames[] = {{"f"}, {}};
    const Lists filePaths[] = {{kParent + "/f"}, {}};
    for (int i = 0; i < 2; ++i) {
        // A new tree on each pass: both passes type the same name "p", and in a shared folder the
        // second one would be asked about replacing the first one's files.
        TestTree tree;
        Reports reports(tree.path("Kelvarin"));
        reports.dialogs.type(QStringLiteral("p"));
        reports.commands.CreateTextFiles(listings[i].snapshot(), ReportEdition::Grid,
                                         reports.statusLabel());
        const QByteArray count = QByteArray::number(fileNames[i].size());
        QCOMPARE(contents(reports.textFile(0, "p")),
                 expectedText("LIST OF FOLDERS WITH THEIR PATHS (1):", {"NO FOLDER FOUND"}));
        QCOMPARE(contents(reports.textFile(1, "p")),
                 expectedText("LIST OF ALL FOLDERS & SUB FOLDERS (1):", {"NO FOLDER FOUND"}));
        QCOMPARE(contents(reports.textFile(2, "p")),
                 expectedText("LIST OF ALL FILES (" + count + "):", fileNames[i]));
        QCOMPARE(contents(reports.textFile(3, "p")),
                 expectedText("LIST OF ALL FILES (" + count + "):", filePaths[i]));
    }
}

void TestReports::elapsedSeconds_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("elapsed");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("caption");

    // The seconds have up to three decimals and no trailing zeros: 47 ms is 0.047, 1500 ms is 1.5,
    // 2000 ms is 2 without a point, and 10 ms is 0.01.
    QTest::newRow("47 ms") << 1000u << 47u << false << " 0.047 sec ";
    QTest::newRow("1500 ms") << 1000u << 1500u << false << " 1.5 sec ";
    QTest::newRow("2000 ms") << 1000u << 2000u << false << " 2 sec ";
    QTest::newRow("nothing") << 1000u << 0u << false << " 0 sec ";
    QTest::newRow("10 ms") << 1000u << 10u << false << " 0.01 sec ";
    QTest::newRow("65432 ms") << 1000u << 65432u << false << " 65.432 sec ";
    // The second reading is 0xFFFFFFF0 + 32, which wraps round to 0x10 and is smaller than the
    // first. Unsigned subtraction still gives 32; a signed or wider difference would show a huge
    // or negative time.
    QTest::newRow("tick count wraps") << 0xFFFFFFF0u << 32u << false << " 0.032 sec ";
    QTest::newRow("decimal comma") << 1000u << 1500u << true << " 1,5 sec ";
}

void TestReports::elapsedSeconds()
{
    QFETCH(quint32, first);
    QFETCH(quint32, elapsed);
    QFETCH(bool, german);
    QFETCH(QString, caption);
    // Set before the command runs, because the number is formatted during it. cleanup() puts the
    // British locale back even when a check below fails.
    if (german)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TestTree tree;
    Reports reports(tree.path("Kelvarin"));
    reports.clock.next = first;
    reports.clock.step = elapsed;
    reports.dialogs.type(QStringLiteral("t"));
    const Listing listing = smallListing();

    const WritingTicks ticks = reports.commands.CreateTextFiles(
        listing.snapshot(), ReportEdition::Grid, reports.statusLabel());

    QCOMPARE(reports.label12.size(), 3);
    QCOMPARE(reports.label12[1], qMakePair(caption, true));
    QVERIFY(reports.dialogs.texts().value(0).endsWith(QStringLiteral("\r\n\r\nFiles created in: ") +
                                                      caption));
    QCOMPARE(ticks.start, std::optional<quint32>(first));
    // The sum is taken in 32 bits, so for the wrapping row it wraps just as the clock does and
    // gives 16.
    QCOMPARE(ticks.end, std::optional<quint32>(first + elapsed));
}

void TestReports::replaceQuestion_data()
{
    QTest::addColumn<QList<bool>>("present");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("written");

    // Only the first file decides whether a question is asked. The rows cover all four present,
    // the first one missing and the first one alone.
    const QList<bool> all{true, true, true, true};
    QTest::newRow("all present, Yes") << all << true << Answer::Yes << true;
    QTest::newRow("all present, No") << all << true << Answer::No << false;
    QTest::newRow("all present, Cancel") << all << true << Answer::Cancel << false;
    // Three old files are replaced without a question here, because the first file is not among
    // them. The answer in this row is never queued.
    QTest::newRow("only the first missing")
        << QList<bool>{false, true, true, true} << false << Answer::Yes << true;
    QTest::newRow("only the first present, Yes")
        << QList<bool>{true, false, false, false} << true << Answer::Yes << true;
    QTest::newRow("only the first present, No")
        << QList<bool>{true, false, false, false} << true << Answer::No << false;
}

void TestReports::replaceQuestion()
{
    QFETCH(QList<bool>, present);
    QFETCH(bool, asked);
    QFETCH(Answer, answer);
    QFETCH(bool, written);

    for (const ReportEdition edition : {ReportEdition::List, ReportEdition::Grid}) {
        const bool grid = edition == ReportEdition::Grid;
        TestTree tree;
        tree.folder("Kelvarin");
        Reports reports(tree.path("Kelvarin"));
        // Each old file holds its own number, so the check after a No also proves that the files
        // were not exchanged with one another.
        for (int i = 0; i < 4; ++i) {
            if (present[i])
                putFile(reports.textFile(i, "same"), "old " + QByteArray::number(i));
        }
        reports.dialogs.type(QStringLiteral("same"));
        // An answer is queued only when a question is due. One left over would fail the
        // scriptUsedUp() check, and a question too many would leave its mark in `unexpected`.
        if (asked)
            reports.dialogs.answer(answer);
        const Listing listing = smallListing();

        reports.commands.CreateTextFiles(listing.snapshot(), edition, reports.statusLabel());

        for (int i = 0; i < 4; ++i) {
            const QByteArray now = contents(reports.textFile(i, "same"));
            // After No or Cancel the present files must hold their old bytes and the absent ones
            // must still be absent: nothing is written before the question is answered.
            if (written)
                QVERIFY2(now.startsWith(kDateLine), kStems[i]);
            else
                QCOMPARE(now, present[i] ? "old " + QByteArray::number(i) : "<missing>");
        }
        QCOMPARE(reports.dialogs.unexpected, 0);
        QVERIFY(reports.dialogs.scriptUsedUp());

        const QStringList texts = reports.dialogs.texts();
        const QString question =
            QStringLiteral("You are already having a file with the name ") +
            QFile::decodeName(reports.textFile(0, "same")) +
            QStringLiteral(" in the default folder.\r\nWould you still like to save by and "
                           "replace the original file?");
        // One comparison for both directions: the question must come first when it is due, and
        // must not be the first message when it is not.
        QCOMPARE(texts.value(0) == question, asked);
        if (asked) {
            QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Critical);
            QCOMPARE(reports.dialogs.messages[0].buttons, MessageButtons::YesNoCancel);
        }
        if (written) {
            QCOMPARE(texts.size(), asked ? 2 : 1);
            QVERIFY(texts.last().startsWith(QStringLiteral("Following 4 Text Files created")));
        } else {
            // A declined question is followed by the "not saved" message, the same one for both
            // editions. The grid edition also empties and hides its label, where a failed write
            // leaves the caption showing.
            QCOMPARE(texts.size(), 2);
            QCOMPARE(texts[1], kFolderNotSaved);
            QCOMPARE(reports.dialogs.messages[1].icon, MessageIcon::Exclamation);
            if (grid)
                QCOMPARE(reports.label12.last(), qMakePair(QString(), false));
        }
    }
}

void TestReports::emptyName()
{
    TestTree tree;
    Reports reports(tree.path("Kelvarin"));
    // An accepted empty box is not the same as a cancelled one. Here the files are written under
    // the bare stems, as in "Files List - .txt"; cancelledName covers the other case, in which
    // nothing is written.
    reports.dialogs.type(QString()); // OK on an empty input box
    const Listing listing = smallListing();

    reports.commands.CreateTextFiles(listing.snapshot(), ReportEdition::List);

    QCOMPARE(namesIn(tree.path("Kelvarin")),
             (QStringList{QStringLiteral("Files List - .txt"),
                          QStringLiteral("Files List WithPath .txt"),
                          QStringLiteral("Folders List - .txt"),
                          QStringLiteral("Folders List WithPath .txt")}));
}

void TestReports::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("slash to a missing folder") << "sub/name";
    // Put behind the first stem this reads "Folders List WithPath x/../../escaped.txt". If a
    // folder of that first part exists, the path climbs out of the output folder and ends beside
    // it.
    QTest::newRow("slash through a folder and out") << "x/../../escaped";
    // A backslash is an ordinary character in file names here, and listed names may hold one, but
    // a typed name with a backslash is refused just like one with a slash.
    QTest::newRow("backslash") << "sub\\name";
    QTest::newRow("backslash leading out") << "..\\..\\escaped";
    // A path handed to the system ends at its first NUL, so the file would be called by the part
    // up to "x", without the rest of the name or the ".txt".
    QTest::newRow("NUL would cut the path short")
        << QStringLiteral("x") + QChar(0) + QStringLiteral("y");
}

void TestReports::refusedNames()
{
    QFETCH(QString, name);
    TestTree tree;
    // Folders that would let "x/../../escaped" land beside the output folder.
    for (const char* stem : {"Folders List WithPath x", "Folder List WithPath x",
                             "Files List WithPath x", "Files List - x"})
        tree.folder(QByteArray("Kelvarin/") + stem);
    tree.folder("Kelvarin/sub");
    // Both levels are recorded before any command runs, so a file that lands in the output folder
    // or next to it shows as a difference.
    const QStringList rootBefore = namesIn(tree.root());
    const QStringList folderBefore = namesIn(tree.path("Kelvarin"));

    using Command = std::function<void(Reports&, const ListingSnapshot&)>;
    const Command commands[] = {
        [](Reports& r, const ListingSnapshot& s) {
            r.commands.CreateTextFiles(s, ReportEdition::Grid, r.statusLabel());
        },
        [](Reports& r, const ListingSnapshot& s) {
            r.commands.SaveListContents(s, SavedList::FolderPaths);
        },
        [](Reports& r, const ListingSnapshot& s) {
            r.commands.SaveListContents(s, SavedList::FilePaths);
        },
    };
    // The commands share one tree, which works because none of them may change it: each pass
    // compares with the same lists taken at the start.
    for (const Command& command : commands) {
        Reports reports(tree.path("Kelvarin"));
        reports.dialogs.type(name);
        const Listing listing = smallListing();
        command(reports, listing.snapshot());

        // Two messages, in this order: the name is called invalid, with the critical icon, and
        // then the error text follows with no icon.
        QCOMPARE(reports.dialogs.texts(), (QStringList{kInvalidName, kPathNotFound}));
        QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Critical);
        QCOMPARE(reports.dialogs.messages[1].icon, MessageIcon::None);
        QCOMPARE(namesIn(tree.path("Kelvarin/sub")), QStringList());
        QCOMPARE(namesIn(tree.path("Kelvarin")), folderBefore);
        QCOMPARE(namesIn(tree.root()), rootBefore);
        // After a failure the grid edition's label keeps its caption, shown.
        if (!reports.label12.isEmpty())
            QCOMPARE(reports.label12,
                     (QList<QPair<QString, bool>>{{QStringLiteral(" Writing files.. "), true}}));
    }
}

void TestReports::createsMissingOutputFolder()
{
    TestTree tree;
    // Two levels are missing, "home" and "Kelvarin" inside it, so making just the last folder
    // would not be enough.
    Reports reports(tree.path("home/Kelvarin"));
    QVERIFY(!reports.commands.outputFolder().exists());
    reports.dialogs.type(QStringLiteral("first"));
    const Listing listing = smallListing();

    reports.commands.CreateTextFiles(listing.snapshot(), ReportEdition::List);

    QVERIFY(reports.commands.outputFolder().exists());
    QCOMPARE(namesIn(tree.path("home/Kelvarin")).size(), 4);
    // A folder that was just made cannot hold a file to replace, so a question here would mean
    // that the check looked in the wrong place.
    QCOMPARE(reports.dialogs.texts().size(), 1); // no question, only the success message
    QVERIFY(
        reports.dialogs.texts()[0].startsWith(QStringLiteral("Following 4 Text Files created")));
}

void TestReports::accessDenied_data()
{
    QTest::addColumn<ReportEdition>("edition");
    QTest::addColumn<QByteArray>("outputFolder");
    QTest::addColumn<bool>("firstFilePresent");
    QTest::addColumn<bool>("asksName");

    for (const ReportEdition edition : {ReportEdition::List, ReportEdition::Grid}) {
        const char* name = edition == ReportEdition::List ? "list" : "grid";
        // The folder is there, so the name is asked for and the failure comes with the writing.
        QTest::addRow("%s: folder not writable", name)
            << edition << QByteArray("closed") << false << true;
        // The folder would have to be made inside one that is closed for writing. That fails
        // before a name is asked for, which is why no name is queued for this row.
        QTest::addRow("%s: folder cannot be made", name)
            << edition << QByteArray("closed/Kelvarin") << false << false;
        QTest::addRow("%s: first file read-only", name)
            << edition << QByteArray("open") << true << true;
    }
}

void TestReports::accessDenied()
{
    QFETCH(ReportEdition, edition);
    QFETCH(QByteArray, outputFolder);
    QFETCH(bool, firstFilePresent);
    QFETCH(bool, asksName);
    TestTree tree;
    tree.folder("closed");
    tree.folder("open");
    Reports reports(tree.path(outputFolder));
    if (asksName)
        reports.dialogs.type(QStringLiteral("x"));
    if (firstFilePresent) {
        putFile(reports.textFile(0, "x"), "old");
        // Replacing a file by a rename needs write permission on the folder only, and the folder
        // is open. The read-only mode of the file itself has to be respected by the command, and
        // the old bytes must survive even after a Yes.
        QVERIFY(::chmod(reports.textFile(0, "x").constData(), 0444) == 0);
        reports.dialogs.answer(Answer::Yes);
    }
    // Closed only after the files of the test are in place, since nothing can be added to the
    // folder from here on.
    QVERIFY(::chmod(tree.path("closed").constData(), 0555) == 0);
    const Listing listing = smallListing();

    // A process with root's rights passes permission checks whatever the mode says, and these rows
    // would then succeed in writing. The command therefore runs without that override.
    runWithoutFileAccessOverride([&] {
        reports.commands.CreateTextFiles(listing.snapshot(), edition, reports.statusLabel());
    });
    ::chmod(tree.path("closed").constData(), 0755);

    // The last message, not the only one: in the read-only row the question about replacing comes
    // before it.
    QCOMPARE(reports.dialogs.texts().last(), kAccessDenied);
    QCOMPARE(reports.dialogs.messages.last().icon, MessageIcon::Exclamation);
    QVERIFY(reports.dialogs.scriptUsedUp());
    QCOMPARE(reports.dialogs.unexpected, 0);
    QCOMPARE(namesIn(tree.path("closed")), QStringList());
    // No temporary file may stay behind in the open folder either; at most the old read-only file
    // is there.
    QCOMPARE(namesIn(tree.path("open")),
             firstFilePresent ? QStringList{QStringLiteral("Folders List WithPath x.txt")}
                              : QStringList());
    if (firstFilePresent)
        QCOMPARE(contents(reports.textFile(0, "x")), QByteArray("old"));
}

void TestReports::otherFailureShowsErrorBox()
{
    // A folder holding the second file's name: a file cannot replace it. None of the four is
    // written, so no set is left half new.
    TestTree tree;
    Reports reports(tree.path("Kelvarin"));
    // The folder blocks file number 1, not number 0. The question about replacing looks at file 0,
    // which is absent, so the command goes on without asking and fails later.
    tree.folder("Kelvarin/Folders List - d.txt");
    reports.dialogs.type(QStringLiteral("d"));
    const Listing listing = smallListing();

    const WritingTicks ticks = reports.commands.CreateTextFiles(
        listing.snapshot(), ReportEdition::Grid, reports.statusLabel());

    // The error number 21 and its text, without an icon. The same form carries every system error
    // that has no message of its own, such as 28 for a full disk or 36 for a name that is too
    // long.
    QCOMPARE(reports.dialogs.texts(), QStringList{QStringLiteral("21\r\nIs a directory")});
    QCOMPARE(reports.dialogs.messages.last().icon, MessageIcon::None);
    QCOMPARE(namesIn(tree.path("Kelvarin")), QStringList{QStringLiteral("Folders List - d.txt")});
    QCOMPARE(reports.label12.last(), qMakePair(QStringLiteral(" Writing files.. "), true));
    // The first reading is taken before the writing and the second only after success, so a failed
    // run has a start and no end.
    QVERIFY(ticks.start && !ticks.end);
}

void TestReports::fullDisk()
{
    TestTree tree;
    tree.folder("Kelvarin");
    const QByteArray folder = tree.path("Kelvarin");
    // The source lies outside the mount point. It stays visible in the child and takes up none of
    // the 64 KiB that the test is about.
    const QByteArray bigSource = tree.path("big.bin");
    putFile(bigSource, QByteArray(200 * 1024, 'b'));

    const Observed observed = inSmallTmpfs(folder, [&] {
        QStringList seen;
        Reports reports(folder);
        const Listing small = smallListing();
        reports.dialogs.type(QStringLiteral("run"));
        reports.commands.CreateTextFiles(small.snapshot(), ReportEdition::List);
        // A complete small set is written first, so the failing run has four old files to lose.
        // Their bytes are remembered here for the comparison after it.
        const std::array<QByteArray, 4> before = reports.setContents("run");
        putFile(reports.path("big.bin"), "old copy");

        Lists many;
        // Each path is over 40 bytes long, so one list of 4000 comes to more than 160,000 bytes.
        // That is over twice the size of the whole disk, and already the first file cannot be
        // written.
        for (int i = 0; i < 4000; ++i)
            many << kParent + "/a/long/enough/folder/name/file-" + QByteArray::number(i);
        const Listing big{entries(many), entries(many), entries(many), entries(many)};
        reports.dialogs.messages.clear();
        reports.dialogs.type(QStringLiteral("run"));
        reports.dialogs.answer(Answer::Yes);
        reports.commands.CreateTextFiles(big.snapshot(), ReportEdition::List);
        // Two messages are added here, the question and the error, so the four "kept" words take
        // the places 2 to 5 and the free space, read back by index in the parent, is at place 7.
        seen << reports.dialogs.texts();
        for (int i = 0; i < 4; ++i)
            seen << keptOrChanged(reports.textFile(i, "run"), before[std::size_t(i)]);

        reports.dialogs.messages.clear();
        reports.dialogs.answer(Answer::Yes);
        struct statvfs space {};
        ::statvfs(folder.constData(), &space);
        // f_bavail is counted in units of f_frsize, hence the product. The value is taken again
        // after the refused copy: equal numbers mean that nothing was written in between.
        const qint64 freeBefore = qint64(space.f_bavail * space.f_frsize);
        reports.commands.SaveFile(bigSource, "big.bin", ReportEdition::Grid);
        ::statvfs(folder.constData(), &space);
        // Refused before a byte is written.
        seen << reports.dialogs.texts().last() << QString::number(freeBefore / 1024)
             << (qint64(space.f_bavail * space.f_frsize) == freeBefore ? QStringLiteral("untouched")
                                                                       : QStringLiteral("written"))
             << QString::fromUtf8(contents(reports.path("big.bin")));
        seen << namesIn(folder).join(u'|');
        return seen;
    });
    QVERIFY2(observed.failure.isEmpty(), observed.failure.constData());

    const QString shown = QFile::decodeName(folder);
    // Guards the access to place 7 below, which would stop the whole test program if the child had
    // sent fewer lines.
    QVERIFY(observed.lines.size() > 7);
    // How much is free depends on what the small files take up, so the figure comes from the
    // child. The test then requires the message to show the same number of kilobytes.
    const QString freeKilobytes = observed.lines.at(7);
    const QStringList expected{
        QStringLiteral("You are already having a file with the name ") + shown +
            QStringLiteral(
                "/Folders List WithPath run.txt in the default folder.\r\nWould you still like to "
                "save by and replace the original file?"),
        QStringLiteral("28\r\nNo space left on device"),
        QStringLiteral("kept"),
        QStringLiteral("kept"),
        QStringLiteral("kept"),
        QStringLiteral("kept"),
        QStringLiteral("The file big.bin could not be replaced in ") + shown +
            QStringLiteral(": not enough free space: the file needs 200 kB, ") + freeKilobytes +
            QStringLiteral(" kB are free."),
        freeKilobytes,
        QStringLiteral("untouched"),
        QStringLiteral("old copy"),
        QStringLiteral("Files List - run.txt|Files List WithPath run.txt|Folders List - run.txt|"
                       "Folders List WithPath run.txt|big.bin"),
    };
    QCOMPARE(observed.lines, expected);
}

void TestReports::saveListContents_data()
{
    QTest::addColumn<SavedList>("list");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("expected");

    // The single list is saved as "Folder List", without the "s" of the set's "Folders List".
    // Saving one therefore never meets the other, although both hold the same paths.
    QTest::newRow("folder-size list")
        << SavedList::FolderPaths << QByteArray("Folder List WithPath one.txt")
        << expectedText("LIST OF FOLDERS WITH THEIR PATHS (2):",
                        {kParent + "/Docs", kParent + "/a\\b"});
    // This name is the same as that of file 3 in the set, so saving the list under a name already
    // used for a set asks about replacing it.
    QTest::newRow("file-path list")
        << SavedList::FilePaths << QByteArray("Files List WithPath one.txt")
        << expectedText(
               "LIST OF ALL FILES (3):",
               {kParent + "/Docs/Report.txt", kParent + "/a\\b/men\xfc.txt", kParent + "/top.txt"});
}

void TestReports::saveListContents()
{
    QFETCH(SavedList, list);
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, expected);
    TestTree tree;
    Reports reports(tree.path("Kelvarin"));
    reports.dialogs.type(QStringLiteral("one"));
    const Listing listing = smallListing();

    reports.commands.SaveListContents(listing.snapshot(), list);

    // Just the one file may appear; the other three names of the set must not.
    QCOMPARE(namesIn(tree.path("Kelvarin")), QStringList{QString::fromLatin1(fileName)});
    QCOMPARE(contents(reports.path(fileName)), expected);
    QCOMPARE(reports.dialogs.inputs.size(), 1);
    QCOMPARE(reports.dialogs.inputs[0].prompt, QStringLiteral("Write a valid file name:"));
    QCOMPARE(reports.dialogs.texts(),
             QStringList{
                 QStringLiteral("Following Text File created & saved successfully:\t\t\r\n\r\n") +
                 QFile::decodeName(reports.path(fileName))});
    QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Information);
}

void TestReports::saveListReplaceQuestion_data()
{
    QTest::addColumn<SavedList>("list");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("notSaved");

    // An empty third column means that the answer lets the file be written. The other rows give
    // the message that must follow the refusal.
    QTest::newRow("folders, Yes") << SavedList::FolderPaths << Answer::Yes << QString();
    QTest::newRow("folders, No") << SavedList::FolderPaths << Answer::No << kFolderNotSaved;
    QTest::newRow("files, Yes") << SavedList::FilePaths << Answer::Yes << QString();
    QTest::newRow("files, Cancel") << SavedList::FilePaths << Answer::Cancel << kFileNotSaved;
}

void TestReports::saveListReplaceQuestion()
{
    QFETCH(SavedList, list);
    QFETCH(Answer, answer);
    QFETCH(QString, notSaved);
    TestTree tree;
    Reports reports(tree.path("Kelvarin"));
    const Listing listing = smallListing();
    // The four-file set first: the file-path list then meets its "Files List WithPath" file,
    // the folder list never meets a file of the set.
    reports.dialogs.type(QStringLiteral("n"));
    // This adds its own success message and uses up the first typed name; both are cleared or
    // replaced below before the command under test runs.
    reports.commands.CreateTextFiles(listing.snapshot(), ReportEdition::List);
    const QByteArray path =
        reports.path(list == SavedList::FolderPaths ? "Folder List WithPath n.txt"
                                                    : "Files List WithPath n.txt");
    // Confirms the naming rule the test rests on: after the set, the file-path list finds its name
    // taken and the folder list does not.
    QCOMPARE(QFileInfo::exists(QFile::decodeName(path)), list == SavedList::FilePaths);
    // Gives both rows a present file with known bytes, so the question is due in each and "old"
    // can be recognised afterwards.
    putFile(path, "old");
    // Drops the success message of the set, so that index 0 below is the question.
    reports.dialogs.messages.clear();
    reports.dialogs.type(QStringLiteral("n"));
    reports.dialogs.answer(answer);

    reports.commands.SaveListContents(listing.snapshot(), list);

    QVERIFY(reports.dialogs.scriptUsedUp());
    QCOMPARE(reports.dialogs.unexpected, 0);
    const QStringList texts = reports.dialogs.texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0],
             QStringLiteral("You are already having a file with the name ") +
                 QFile::decodeName(path) +
                 QStringLiteral(" in the default folder.\r\nWould you still like to save by and "
                                "replace the original file?"));
    if (notSaved.isEmpty()) {
        QVERIFY(contents(path).startsWith(kDateLine));
        QVERIFY(texts[1].startsWith(
            QStringLiteral("Following Text File created & saved successfully:")));
    } else {
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(texts[1], notSaved);
        QCOMPARE(reports.dialogs.messages[1].icon, MessageIcon::Exclamation);
    }
}

void TestReports::saveFile_data()
{
    QTest::addColumn<ReportEdition>("edition");
    QTest::addColumn<bool>("present");
    QTest::addColumn<Answer>("answer");

    for (const ReportEdition edition : {ReportEdition::List, ReportEdition::Grid}) {
        const char* name = edition == ReportEdition::List ? "list" : "grid";
        QTest::addRow("%s: new", name) << edition << false << Answer::Yes;
        QTest::addRow("%s: present, Yes", name) << edition << true << Answer::Yes;
        QTest::addRow("%s: present, No", name) << edition << true << Answer::No;
    }
}

void TestReports::saveFile()
{
    QFETCH(ReportEdition, edition);
    QFETCH(bool, present);
    QFETCH(Answer, answer);
    TestTree tree;
    tree.folder("Kelvarin");
    Reports reports(tree.path("Kelvarin"));
    const QByteArray name = "R\xc3\xa9sum\xc3\xa9.txt"; // Résumé.txt
    const QByteArray source = tree.path("src/") + name;
    tree.folder("src");
    // The length is given because the content holds a NUL: 3 + 1 + 5 + 2 = 11 bytes. Without it
    // the array would end after "new" and the test would not notice a copy that stops there.
    putFile(source, QByteArray("new\0bytes\r\n", 11));
    if (present) {
        putFile(reports.path(name), "old");
        reports.dialogs.answer(answer);
    }

    reports.commands.SaveFile(source, name, edition);

    const QString folder = QFile::decodeName(tree.path("Kelvarin"));
    QStringList expected;
    if (present) {
        // The two editions word the question differently: the list edition leaves out the file
        // name, the grid edition shows it in capitals.
        expected << (edition == ReportEdition::List
                         ? QStringLiteral("File of this name exists in the Folder '") + folder +
                               QStringLiteral("'. Would you like to replace this file?")
                         : QStringLiteral("File RÉSUMÉ.TXT exists in the Folder '") + folder +
                               QStringLiteral("'. Would you like to replace this file?"));
    }
    // After a No nothing more is said, so the question stays the only message. Otherwise "saved"
    // or "replaced" tells whether there was a file before.
    if (!present)
        expected << QStringLiteral("File RÉSUMÉ.TXT saved successfully in ") + folder +
                        QStringLiteral(".");
    else if (answer == Answer::Yes)
        expected << QStringLiteral("File RÉSUMÉ.TXT replaced successfully in ") + folder +
                        QStringLiteral(".");
    QCOMPARE(reports.dialogs.texts(), expected);
    QVERIFY(reports.dialogs.scriptUsedUp());
    if (present) {
        QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Exclamation);
        QCOMPARE(reports.dialogs.messages[0].buttons, MessageButtons::YesNo);
    }
    for (const MessageRequest& message : std::as_const(reports.dialogs.messages))
        QCOMPARE(message.paths, QStringList{folder});
    // True when a message follows the question, or when there was no question: 1 > 0 for a new
    // file, 2 > 1 after Yes. After No it is 1 > 1, and no information icon is expected.
    if (expected.size() > int(present))
        QCOMPARE(reports.dialogs.messages.last().icon, MessageIcon::Information);

    const bool copied = !present || answer == Answer::Yes;
    QCOMPARE(contents(reports.path(name)),
             copied ? QByteArray("new\0bytes\r\n", 11) : QByteArray("old"));
    QCOMPARE(namesIn(tree.path("Kelvarin")), QStringList{QString::fromUtf8(name)});
}

void TestReports::saveFileFailures_data()
{
    QTest::addColumn<QByteArray>("outputFolder");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("message");

    // Saving a file does not create a missing output folder, unlike writing the lists or copying a
    // folder. The byte fc cannot be decoded and shows as U+FFFD in the message.
    QTest::newRow("output folder missing")
        << QByteArray("Kelvarin") << QByteArray("src/men\xfc.txt") << false
        << "The file men\uFFFD.txt could not be saved in %out: No such file or directory.";
    // A failure on the reading side names the full source path and does not mention the output
    // folder, so the user can tell which side went wrong.
    QTest::newRow("source gone") << QByteArray("open") << QByteArray("src/gone/men\xfc.txt")
                                 << false
                                 << "The file %src could not be read: No such file or directory.";
    QTest::newRow("output folder not writable")
        << QByteArray("closed") << QByteArray("src/men\xfc.txt") << true
        << "The file men\uFFFD.txt could not be saved in %out: Permission denied.";
}

void TestReports::saveFileFailures()
{
    QFETCH(QByteArray, outputFolder);
    QFETCH(QByteArray, source);
    QFETCH(bool, closed);
    QFETCH(QString, message);
    TestTree tree;
    tree.folder("open");
    tree.folder("closed");
    tree.file("src/men\xfc.txt", 10);
    Reports reports(tree.path(outputFolder));
    // One call for both kinds of row: the folder is closed only where the row asks for it and
    // stays open otherwise.
    QVERIFY(::chmod(tree.path("closed").constData(), closed ? 0555 : 0755) == 0);

    runWithoutFileAccessOverride(
        [&] { reports.commands.SaveFile(tree.path(source), "men\xfc.txt", ReportEdition::List); });

    // The temporary tree has a different path on each run, so the rows carry %out and %src and the
    // real paths are filled in here.
    message.replace(QStringLiteral("%out"), QFile::decodeName(tree.path(outputFolder)));
    message.replace(QStringLiteral("%src"), QString::fromUtf8(tree.path(source)));
    QCOMPARE(reports.dialogs.texts(), QStringList{message});
    QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Exclamation);
    QCOMPARE(namesIn(tree.path("open")), QStringList());
    QCOMPARE(namesIn(tree.path("closed")), QStringList());
    // The failed save must not have made the output folder in passing.
    QVERIFY(!QFileInfo::exists(QFile::decodeName(tree.path("Kelvarin"))));
    ::chmod(tree.path("closed").constData(), 0755);
    // The temporary folder's clean-up goes by decoded names, which miss this one.
    ::unlink(tree.path("src/men\xfc.txt").constData());
}

void TestReports::saveFileKeepsAttributes()
{
    TestTree tree;
    tree.folder("Kelvarin");
    tree.file("src/run.sh", 3);
    const QByteArray source = tree.path("src/run.sh");
    // A mode that new files do not normally get, so finding 0750 on the copy shows that it was
    // carried over from the source.
    QVERIFY(::chmod(source.constData(), 0750) == 0);
    // The first pair is the access time, the second the modification time. The odd 500 nanoseconds
    // would be lost by a copy that keeps whole seconds only.
    const timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    QVERIFY(::utimensat(AT_FDCWD, source.constData(), times, 0) == 0);
    Reports reports(tree.path("Kelvarin"));

    reports.commands.SaveFile(source, "run.sh", ReportEdition::Grid);

    struct stat copy {};
    QVERIFY(::stat(reports.path("run.sh").constData(), &copy) == 0);
    QCOMPARE(copy.st_mode & 07777, 0750u);
    QCOMPARE(copy.st_mtim.tv_sec, 1200000000);
    QCOMPARE(copy.st_mtim.tv_nsec, 500);
    QCOMPARE(copy.st_size, 3);
}

void TestReports::copyFolders_data()
{
    QTest::addColumn<ReportEdition>("edition");
    QTest::addColumn<bool>("folderPresent");
    QTest::addColumn<QString>("message");

    QTest::newRow("list edition")
        << ReportEdition::List << true
        << "Folder/ Sub-Folders of the Folder 'STRASSE É (12KB)' copied to '%out' folder";
    QTest::newRow("grid edition")
        << ReportEdition::Grid << true
        << "Folder/ Sub-Folders of STRASSE É (12KB) copied to '%out' folder";
    // Here the missing output folder is made by the command, and the message is the same as when
    // it was there.
    QTest::newRow("output folder missing")
        << ReportEdition::Grid << false
        << "Folder/ Sub-Folders of STRASSE É (12KB) copied to '%out' folder";
}

void TestReports::copyFolders()
{
    QFETCH(ReportEdition, edition);
    QFETCH(bool, folderPresent);
    QFETCH(QString, message);
    TestTree tree;
    tree.folder("src/Strasse \xc3\xa9/inner");
    tree.file("src/Strasse \xc3\xa9/inner/a.txt", 5);
    if (folderPresent)
        tree.folder("Kelvarin");
    Reports reports(tree.path("Kelvarin"));
    const QByteArray source = tree.path("src/Strasse \xc3\xa9");

    reports.commands.CopyFolders(source, "Strasse \xc3\xa9 (12kB)", edition);

    const QString out = QFile::decodeName(tree.path("Kelvarin"));
    // One progress box for the whole folder, however many items it holds.
    QCOMPARE(reports.dialogs.progresses.size(), 1);
    QCOMPARE(reports.dialogs.progresses[0].label,
             QStringLiteral("Copying '") + QFile::decodeName(source) + QStringLiteral("' into '") +
                 out + QStringLiteral("'"));
    QCOMPARE(reports.dialogs.progresses[0].paths, (QStringList{QFile::decodeName(source), out}));
    // The folder, its sub-folder and its file, counted before the copy.
    QCOMPARE(reports.dialogs.reports.last(), std::make_pair(qint64(3), qint64(3)));
    QVERIFY(
        QFileInfo(QFile::decodeName(tree.path("Kelvarin/Strasse \xc3\xa9/inner/a.txt"))).isFile());
    message.replace(QStringLiteral("%out"), out);
    QCOMPARE(reports.dialogs.texts(), QStringList{message});
    QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Information);
    QCOMPARE(reports.dialogs.messages[0].details, QString());
    QCOMPARE(reports.dialogs.messages[0].paths, QStringList{out});
    // The copy is done by the command itself; nothing may be handed to the shell.
    QCOMPARE(reports.shell.requests, QList<RecordingShell::Request>{});
}

void TestReports::copyFolderHoldingOutputFolder()
{
    TestTree tree;
    Reports reports(tree.path("home/Kelvarin"));
    // The output folder's parent, the folder itself and the top of the tree must all be refused: a
    // copy of any of them into the output folder would have to contain itself.
    for (const QByteArray& folder : {tree.path("home"), tree.path("home/Kelvarin"), tree.root()}) {
        reports.dialogs.messages.clear();
        reports.commands.CopyFolders(folder, "home (0kB)", ReportEdition::List);
        QCOMPARE(reports.dialogs.texts(),
                 QStringList{QStringLiteral("The folder ") + QFile::decodeName(folder) +
                             QStringLiteral(" holds the folder ") +
                             QFile::decodeName(tree.path("home/Kelvarin")) +
                             QStringLiteral(" and cannot be copied into it.")});
        QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Exclamation);
    }
    // The refusal comes before the copy starts, so no progress box was opened for any of the
    // three.
    QCOMPARE(reports.dialogs.progresses.size(), 0);

    // A sibling whose name merely starts the same is copied.
    tree.folder("home/Kelv");
    reports.dialogs.messages.clear();
    // As plain text "home/Kelv" is the beginning of "home/Kelvarin", but it is not one of its
    // parents. The comparison has to stop at a whole folder name.
    reports.commands.CopyFolders(tree.path("home/Kelv"), "Kelv (0kB)", ReportEdition::List);
    QCOMPARE(reports.dialogs.progresses.size(), 1);
    QVERIFY(QFileInfo(QFile::decodeName(tree.path("home/Kelvarin/Kelv"))).isDir());
}

// The second copy of a folder asks before it replaces what the first one made.
void TestReports::copyFoldersAsksBeforeReplacing_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QByteArray>("expected"); // per file a, b/c, d: n new, o old
    QTest::addColumn<bool>("cancelled");

    using A = QList<Answer>;
    QTest::newRow("Yes to All") << A{Answer::YesToAll} << 1 << QByteArray("nnn") << false;
    QTest::newRow("No to All") << A{Answer::NoToAll} << 1 << QByteArray("ooo") << false;
    // The questions come in the order a, d, b/c, but the expected letters are in the order a, b/c,
    // d. The No keeps a; Yes to All covers d and b/c: "onn".
    QTest::newRow("No, then Yes to All")
        << A{Answer::No, Answer::YesToAll} << 2 << QByteArray("onn") << false;
    // Yes for a, No for d, Yes for b/c. Written in the order of the column that is n, n, o. The
    // row would fail if sub-folders were visited before the files beside them.
    QTest::newRow("Yes, No, Yes") << A{Answer::Yes, Answer::No, Answer::Yes} << 3
                                  << QByteArray("nno") << false;
    QTest::newRow("Cancel") << A{Answer::Cancel} << 1 << QByteArray("ooo") << true;
}

void TestReports::copyFoldersAsksBeforeReplacing()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(int, questions);
    QFETCH(QByteArray, expected);
    QFETCH(bool, cancelled);
    TestTree tree;
    tree.folder("Kelvarin");
    for (const char* file : {"Docs/a", "Docs/b/c", "Docs/d"}) {
        tree.file(file);
        putFile(tree.path(file), "old");
    }
    Reports reports(tree.path("Kelvarin"));
    // Nothing is there yet, so this copy asks nothing and needs no answer queued. It puts the
    // "old" files into the output folder.
    reports.commands.CopyFolders(tree.path("Docs"), "Docs (0kB)", ReportEdition::List);
    // Changing the sources after the first copy makes the two versions distinguishable: "new" in
    // the output folder means that the file was replaced.
    for (const char* file : {"Docs/a", "Docs/b/c", "Docs/d"})
        putFile(tree.path(file), "new");
    reports.dialogs.messages.clear();
    for (Answer answer : answers)
        reports.dialogs.answer(answer);

    reports.commands.CopyFolders(tree.path("Docs"), "Docs (0kB)", ReportEdition::List);

    QVERIFY(reports.dialogs.scriptUsedUp());
    QCOMPARE(reports.dialogs.unexpected, 0);
    // The questions and one closing message about the outcome, which comes after a cancel as well.
    QCOMPARE(reports.dialogs.messages.size(), questions + 1);
    // Files before sub-folders, each in byte order.
    const char* const asked[] = {"/Docs/a", "/Docs/d", "/Docs/b/c"};
    for (int i = 0; i < questions; ++i) {
        const MessageRequest& question = reports.dialogs.messages[i];
        const QString path = QFile::decodeName(tree.path("Kelvarin")) + QLatin1String(asked[i]);
        QCOMPARE(question.text,
                 QStringLiteral("The item '") + path +
                     QStringLiteral("' already exists.\r\nWould you like to replace it?"));
        QCOMPARE(question.icon, MessageIcon::Question);
        QCOMPARE(question.buttons, MessageButtons::YesNoAllCancel);
        QCOMPARE(question.defaultButton, Answer::Yes);
        QCOMPARE(question.paths, QStringList{path});
    }
    QByteArray found;
    // Anything other than exactly "new" counts as old, so a missing or half-written file cannot
    // pass as replaced.
    for (const char* file : {"Kelvarin/Docs/a", "Kelvarin/Docs/b/c", "Kelvarin/Docs/d"})
        found += contents(tree.path(file)) == "new" ? 'n' : 'o';
    QCOMPARE(found, expected);
    const QString out = QFile::decodeName(tree.path("Kelvarin"));
    QCOMPARE(reports.dialogs.texts().last(),
             cancelled
                 ? QStringLiteral(
                       "Folder/ Sub-Folders of the Folder 'DOCS (0KB)' not fully copied to '") +
                       out + QStringLiteral("' folder: the copy was cancelled.")
                 : QStringLiteral("Folder/ Sub-Folders of the Folder 'DOCS (0KB)' copied to '") +
                       out + QStringLiteral("' folder"));
    // The old files are replaced under their own names: no second version and no temporary file
    // may appear beside them.
    QCOMPARE(namesIn(tree.path("Kelvarin/Docs")),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
}

void TestReports::label4Click_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("shown");

    QTest::newRow("index 0") << 0 << Answer::Yes << false;
    QTest::newRow("index 1, Yes") << 1 << Answer::Yes << true;
    QTest::newRow("index 1, No") << 1 << Answer::No << false;
    QTest::newRow("index 2") << 2 << Answer::Yes << false;
    QTest::newRow("index 3") << 3 << Answer::Yes << false;
}

void TestReports::label4Click()
{
    QFETCH(int, index);
    QFETCH(Answer, answer);
    QFETCH(bool, shown);
    TestTree tree;
    Reports reports(tree.path("Kelvarin"));
    // Only index 1 asks anything. For the others no answer is queued, and the checks below require
    // that no message appears at all.
    if (index == 1)
        reports.dialogs.answer(answer);

    reports.commands.Label4_Click(index);

    QVERIFY(reports.dialogs.scriptUsedUp());
    if (index == 1) {
        QCOMPARE(reports.dialogs.texts(),
                 QStringList{QStringLiteral("Listed files are saved in the folder ") +
                             QFile::decodeName(tree.path("Kelvarin")) +
                             QStringLiteral("/. Would you like to open this Folder?")});
        QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Information);
        QCOMPARE(reports.dialogs.messages[0].buttons, MessageButtons::YesNo);
    } else {
        QCOMPARE(reports.dialogs.texts(), QStringList());
    }
    // The path is handed to the shell as bytes, and once only; for No and for the other indexes
    // the list of requests must stay empty.
    const QList<RecordingShell::Request> expected{
        {RecordingShell::Kind::ShowFolder, tree.path("Kelvarin")}};
    QCOMPARE(reports.shell.requests, shown ? expected : QList<RecordingShell::Request>());
    // Shown means made first; nothing else makes it.
    QCOMPARE(reports.commands.outputFolder().exists(), shown);
}

using StatusSteps = QList<QPair<QString, bool>>;

// Runs a name-asking command of the reports, by its row name.
using NameCommand = std::function<void(Reports&, const ListingSnapshot&)>;

static NameCommand nameCommand(const QByteArray& which)
{
    // The names are the ones in the "command" column of the data functions. A name that matches
    // none of the three tests below runs the single file-path list.
    if (which == "list: four files")
        return [](Reports& r, const ListingSnapshot& s) {
            r.commands.CreateTextFiles(s, ReportEdition::List, r.statusLabel());
        };
    if (which == "grid: four files")
        return [](Reports& r, const ListingSnapshot& s) {
            r.commands.CreateTextFiles(s, ReportEdition::Grid, r.statusLabel());
        };
    if (which == "folder list")
        return [](Reports& r, const ListingSnapshot& s) {
            r.commands.SaveListContents(s, SavedList::FolderPaths);
        };
    return [](Reports& r, const ListingSnapshot& s) {
        r.commands.SaveListContents(s, SavedList::FilePaths);
    };
}

void TestReports::cancelledName_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("notSaved");
    QTest::addColumn<StatusSteps>("label12");
    QTest::newRow("list edition, four files")
        << QByteArray("list: four files") << kFolderNotSaved << QList<QPair<QString, bool>>{};
    // The label already says that files are being written while the name is asked for, so a cancel
    // has to take that back: it is emptied and hidden.
    QTest::newRow("grid edition, four files")
        << QByteArray("grid: four files") << kFolderNotSaved
        << QList<QPair<QString, bool>>{{QStringLiteral(" Writing files.. "), true},
                                       {QString(), false}};
    QTest::newRow("folder list") << QByteArray("folder list") << kFolderNotSaved
                                 << QList<QPair<QString, bool>>{};
    QTest::newRow("file list") << QByteArray("file list") << kFileNotSaved
                               << QList<QPair<QString, bool>>{};
}

void TestReports::cancelledName()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, notSaved);
    QFETCH(StatusSteps, label12);
    TestTree tree;
    tree.folder("Kelvarin");
    Reports reports(tree.path("Kelvarin"));
    // This is the file that an empty name would lead to. If a cancel were taken for an empty name,
    // the file commands would ask about it or replace it, and other files would appear.
    putFile(reports.path("Files List WithPath .txt"), "old");
    reports.dialogs.cancelInput();
    const Listing listing = smallListing();

    nameCommand(command)(reports, listing.snapshot());

    QCOMPARE(reports.dialogs.texts(), QStringList{notSaved});
    QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Exclamation);
    QVERIFY(reports.dialogs.scriptUsedUp());
    QCOMPARE(reports.label12, label12);
    QCOMPARE(namesIn(tree.path("Kelvarin")),
             QStringList{QStringLiteral("Files List WithPath .txt")});
    QCOMPARE(contents(reports.path("Files List WithPath .txt")), QByteArray("old"));
}

// Every name the input box may be given: either the files are written inside the output folder
// under exactly the names asked for, or a message says why not and nothing is written. Nothing
// lands outside the output folder and no file there is lost.
void TestReports::fileNameInputs_data()
{
    QTest::addColumn<QString>("name");
    const QChar rtl(0x200f);
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("10,000 characters") << QString(10000, u'n');
    QTest::newRow("control characters") << QStringLiteral("a\x01\x07\x1b[31m\t\r\nb\x7f");
    // Half of a surrogate pair is not a character and has no UTF-8 form of its own. typedNameBytes
    // says which bytes the name gets, and the test expects exactly those in the file name.
    QTest::newRow("unpaired high surrogate") << QString(QChar(0xd800)) + QStringLiteral("x");
    QTest::newRow("unpaired low surrogate") << QStringLiteral("x") + QString(QChar(0xdc00));
    QTest::newRow("right-to-left marks") << QString(rtl) + QStringLiteral("txt.exe") + rtl;
    QTest::newRow("leading out") << "../../x";
    QTest::newRow("dots") << "..";
    QTest::newRow("reserved elsewhere") << "CON";
    // The longest stem, "Folders List WithPath ", has 22 bytes and ".txt" has 4. With 229 from the
    // name that makes 255, the longest file name the system takes.
    QTest::newRow("fits the longest stem: 229 bytes") << QString(229, u'b');
    // For the set this gives 22 + 230 + 4 = 256 bytes and is refused. The single file list has a
    // stem of 20 bytes, comes to 254 and is written, so this row has a different outcome for each
    // command.
    QTest::newRow("one byte too many for it: 230 bytes") << QString(230, u'b');
    QTest::newRow("255 bytes") << QString(255, u'b');
    QTest::newRow("256 bytes") << QString(256, u'b');
    // Only 120 characters, but two bytes each: 240 + 26 = 266 bytes. The limit counts bytes, so a
    // check of the number of characters would let this through.
    QTest::newRow("two-byte characters past the limit") << QString(120, QChar(0xe9));
    // A fixed seed: the same few hundred names on every run.
    QRandomGenerator random(20240307);
    // Mixes plain letters with both separators, NUL, line breaks, direction marks and the two
    // halves of a surrogate pair, which form a character only when they are drawn next to each
    // other in the right order.
    const char16_t pool[] = {u'a',   u'Z',   u'0',   u' ',   u'.',   u'/',   u'\\', u'\0', u'\r',
                             u'\n',  u'\t',  u'*',   u'?',   u':',   u'"',   u'<',  u'|',  0xe9,
                             0x200f, 0x202e, 0xd83d, 0xde00, 0xfffd, 0x4e2d, 0xffff};
    for (int i = 0; i < 300; ++i) {
        QString name;
        // bounded() leaves out its upper end, so the 1 added lets the full length occur and 0 as
        // well. Every third name may have up to 300 characters and pass the length limit, the
        // others up to 20.
        const int length = int(random.bounded(1 + (i % 3 == 0 ? 300 : 20)));
        for (int j = 0; j < length; ++j)
            name += QChar(pool[random.bounded(int(std::size(pool)))]);
        QTest::addRow("random %d", i) << name;
    }
}

void TestReports::fileNameInputs()
{
    QFETCH(QString, name);
    TestTree tree;
    tree.folder("Kelvarin");
    tree.folder("beside");
    putFile(tree.path("Kelvarin/keep.txt"), "keep");
    const QStringList rootBefore = namesIn(tree.root());
    // The bytes the name must have on disk, from the conversion function itself, since names with
    // unpaired surrogates do not survive every conversion unchanged.
    const QByteArray bytes = typedNameBytes(name);
    // These three characters are the only reason for the "invalid name" message. Every other name
    // is either written or fails for its length.
    const bool refused = name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0));

    for (const QByteArray& command : {QByteArray("list: four files"), QByteArray("file list")}) {
        Reports reports(tree.path("Kelvarin"));
        reports.dialogs.type(name);
        const Listing listing = smallListing();
        nameCommand(command)(reports, listing.snapshot());

        const bool four = command == "list: four files";
        QStringList made;
        bool tooLong = false;
        // The set covers the stems 0 to 3; the single file list uses stem 3 alone, so its loop
        // runs once.
        for (int i = four ? 0 : 3; i < 4; ++i) {
            const QByteArray fileName = kStems[i] + bytes + ".txt";
            // One name over the limit refuses the whole set, even when the other three would fit,
            // so the flag is never reset within the loop.
            tooLong = tooLong || fileName.size() > NAME_MAX;
            made << QFile::decodeName(fileName);
        }
        QStringList expectedNames{QStringLiteral("keep.txt")};
        QStringList expectedTexts;
        if (refused) {
            expectedTexts = {kInvalidName, kPathNotFound};
        } else if (tooLong) {
            expectedTexts = {QStringLiteral("36\r\nFile name too long")};
        } else {
            expectedNames += made;
            // A success message holds paths that are checked elsewhere. Here its number and its
            // beginning are enough, and it is then taken as the expected text so that the common
            // comparison below holds for all three outcomes.
            QVERIFY(reports.dialogs.texts().size() == 1);
            QVERIFY2(reports.dialogs.texts()[0].startsWith(
                         four ? QStringLiteral("Following 4 Text Files")
                              : QStringLiteral("Following Text File")),
                     qPrintable(reports.dialogs.texts()[0]));
            expectedTexts = reports.dialogs.texts();
        }
        QCOMPARE(reports.dialogs.texts(), expectedTexts);
        // The names were gathered in stem order, while namesIn returns them sorted.
        expectedNames.sort();
        QCOMPARE(namesIn(tree.path("Kelvarin")), expectedNames);
        QCOMPARE(namesIn(tree.path("beside")), QStringList());
        QCOMPARE(namesIn(tree.root()), rootBefore);
        QCOMPARE(contents(tree.path("Kelvarin/keep.txt")), QByteArray("keep"));
        // Written files hold the listing under their exact names.
        for (const QString& file : expectedNames) {
            if (file != u"keep.txt")
                QVERIFY(contents(tree.path("Kelvarin/" + QFile::encodeName(file)))
                            .startsWith(kDateLine));
        }
        // Removes what this command wrote. The next one uses the same name, and the file-path list
        // would otherwise meet the set's file and ask about replacing it.
        for (const QString& file : namesIn(tree.path("Kelvarin"))) {
            if (file != u"keep.txt")
                QVERIFY(::unlink(tree.path("Kelvarin/" + QFile::encodeName(file)).constData()) ==
                        0);
        }
    }
}

void TestReports::outputFolderIsAFile_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("list edition, four files") << QByteArray("list: four files");
    QTest::newRow("grid edition, four files") << QByteArray("grid: four files");
    QTest::newRow("folder list") << QByteArray("folder list");
    QTest::newRow("file list") << QByteArray("file list");
    QTest::newRow("folder copy") << QByteArray("folder copy");
}

void TestReports::outputFolderIsAFile()
{
    QFETCH(QByteArray, command);
    TestTree tree;
    tree.folder("src");
    Reports reports(tree.path("Kelvarin"));
    // A plain file takes the place of the output folder, so the folder neither exists nor can be
    // made.
    putFile(tree.path("Kelvarin"), "a file");
    const Listing listing = smallListing();

    if (command == "folder copy")
        reports.commands.CopyFolders(tree.path("src"), "src (0kB)", ReportEdition::List);
    else
        nameCommand(command)(reports, listing.snapshot());

    // All five commands report it with the same message, as the only one, though they go on to do
    // quite different things.
    QCOMPARE(
        reports.dialogs.texts(),
        QStringList{QStringLiteral("The folder ") + QFile::decodeName(tree.path("Kelvarin")) +
                    QStringLiteral(" could not be created: a file of that name is in its place.")});
    QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Exclamation);
    QCOMPARE(reports.dialogs.inputs.size(), 0); // told before a name is asked for
    QCOMPARE(reports.shell.requests.size(), 0);
    QCOMPARE(contents(tree.path("Kelvarin")), QByteArray("a file"));
}

void TestReports::failureKeepsTheOldSetWhole_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<bool>("fillInodes");
    QTest::newRow("disk full at the third file") << QByteArray("size=64k") << false;
    // Here the disk has room enough in bytes but allows only 64 inodes, so creating a file fails
    // although writing to an existing one would not.
    QTest::newRow("no inode for the third file") << QByteArray("size=1m,nr_inodes=64") << true;
}

void TestReports::failureKeepsTheOldSetWhole()
{
    QFETCH(QByteArray, options);
    QFETCH(bool, fillInodes);
    TestTree tree;
    tree.folder("Kelvarin");
    const QByteArray folder = tree.path("Kelvarin");

    const Observed observed = inSmallTmpfs(
        folder,
        [&] {
            QStringList seen;
            Reports reports(folder);
            const Listing small = smallListing();
            reports.dialogs.type(QStringLiteral("run"));
            reports.commands.CreateTextFiles(small.snapshot(), ReportEdition::List);
            reports.dialogs.type(QStringLiteral("run"));
            // A single list beside the set, for the second half of the test. Its name differs from
            // those of the set, so there is no question.
            reports.commands.SaveListContents(small.snapshot(), SavedList::FolderPaths);
            if (fillInodes) {
                // Only the first two files are there: the last two each need a new inode.
                ::unlink(reports.textFile(2, "run").constData());
                ::unlink(reports.textFile(3, "run").constData());
            }
            // Taken after the two files were removed. In the inode row "kept" therefore means for
            // files 2 and 3 that they are still absent.
            const std::array<QByteArray, 4> before = reports.setContents("run");
            const QByteArray oneBefore = contents(reports.path("Folder List WithPath run.txt"));

            // Each name is at least 40 bytes long and gets a line end, so 2000 of them need over
            // 80,000 bytes, more than the 65,536 of the small disk.
            Lists many;
            for (int i = 0; i < 2000; ++i)
                many << "file-name-long-enough-to-fill-the-disk-" + QByteArray::number(i);
            // The first two files are small; the third (the file names) is the one that fails.
            const Listing mixed{entries({"/a"}), entries({"a (0kB)"}), entries({"/a/x"}),
                                fillInodes ? entries({"x"}) : entries(many)};
            if (fillInodes) {
                // Room for one new file at a time: enough to replace the first two one by one,
                // not to add the third.
                ::mkdir((folder + "/fill").constData(), 0755);
                // Remembers the newest filler file. Deleting it after the loop gives back exactly
                // one inode, whatever number the disk had left at the start.
                QByteArray last;
                // Has no upper bound of its own: it ends when the disk refuses another file.
                // O_EXCL makes sure that each round really creates one.
                for (int i = 0;; ++i) {
                    const QByteArray name = folder + "/fill/" + QByteArray::number(i);
                    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                    if (fd < 0)
                        break;
                    ::close(fd);
                    last = name;
                }
                ::unlink(last.constData());
            }
            reports.dialogs.messages.clear();
            reports.dialogs.type(QStringLiteral("run"));
            reports.dialogs.answer(Answer::Yes);
            reports.commands.CreateTextFiles(mixed.snapshot(), ReportEdition::List);
            seen << reports.dialogs.texts().last();
            for (int i = 0; i < 4; ++i)
                seen << keptOrChanged(reports.textFile(i, "run"), before[std::size_t(i)]);

            // The one-list file, with no room for its new copy at all.
            if (fillInodes)
                putFile(folder + "/fill/last", {});
            reports.dialogs.messages.clear();
            reports.dialogs.type(QStringLiteral("run"));
            reports.dialogs.answer(Answer::Yes);
            // For the full disk the size of this list makes it fail. In the inode row its size
            // does not matter, as the filler has just taken the last inode.
            const Listing big{entries(many), entries(many), entries(many), entries(many)};
            reports.commands.SaveListContents(big.snapshot(), SavedList::FolderPaths);
            seen << reports.dialogs.texts().last();
            seen << keptOrChanged(reports.path("Folder List WithPath run.txt"), oneBefore);
            seen << namesIn(folder).join(u'|');
            return seen;
        },
        options.constData());
    QVERIFY2(observed.failure.isEmpty(), observed.failure.constData());

    // Both kinds of shortage give the same error number, 28, so the rows share the expected
    // messages and differ only in the names that are left.
    const QStringList expected{
        QStringLiteral("28\r\nNo space left on device"),
        QStringLiteral("kept"),
        QStringLiteral("kept"),
        QStringLiteral("kept"),
        QStringLiteral("kept"),
        QStringLiteral("28\r\nNo space left on device"),
        QStringLiteral("kept"),
        fillInodes ? QStringLiteral("Folder List WithPath run.txt|Folders List - run.txt|"
                                    "Folders List WithPath run.txt|fill")
                   : QStringLiteral("Files List - run.txt|Files List WithPath run.txt|"
                                    "Folder List WithPath run.txt|Folders List - run.txt|"
                                    "Folders List WithPath run.txt"),
    };
    QCOMPARE(observed.lines, expected);
}

namespace {

// A list that acts once, when its file starts to be written: after the files before it are
// written and finished, before any of the set is put in place.
class ListActingWhenRead final : public ListEntries {
public:
    // Keeps a reference to the entries, so they have to outlive this object; the action is moved
    // in.
    ListActingWhenRead(const EntryList& entries, std::function<void()> act)
        : m_entries(entries), m_act(std::move(act))
    {
    }
    qsizetype count() const override
    {
        // The stored action is swapped for an empty one before it is called, so further calls of
        // count() find nothing to do. Without that the target would be blocked again on each call.
        if (m_act)
            std::exchange(m_act, {})();
        return m_entries.count();
    }
    QByteArray at(qsizetype i) const override { return m_entries.at(i); }

private:
    const EntryList& m_entries;
    // Mutable because count() is const for every list, yet has to use up the action.
    mutable std::function<void()> m_act;
};

} // namespace

void TestReports::laterRenameFailureGivesBackTheEarlierFiles_data()
{
    // The index in kStems of the file whose rename is made to fail; the files with smaller indexes
    // have been put in place by then.
    QTest::addColumn<int>("failing");
    QTest::addColumn<bool>("firstIsNew");
    QTest::newRow("the third rename fails") << 2 << false;
    QTest::newRow("the last rename fails") << 3 << false;
    // With the first file new there are no old bytes to give back for it. Undoing its rename means
    // removing it.
    QTest::newRow("the last rename fails, the first file was new") << 3 << true;
}

// The set is put in place by one rename a file; when a later rename fails, the files renamed
// before it are given back: the old bytes, or no file where there was none.
void TestReports::laterRenameFailureGivesBackTheEarlierFiles()
{
    QFETCH(int, failing);
    QFETCH(bool, firstIsNew);
    TestTree tree;
    tree.folder("Kelvarin");
    Reports reports(tree.path("Kelvarin"));
    QByteArray old[4];
    for (int i = firstIsNew ? 1 : 0; i < 4; ++i) {
        // Bytes no text file holds, so that only the old file itself can match.
        old[i] = "old \xff\r\n" + QByteArray::number(i);
        putFile(reports.textFile(i, "set"), old[i]);
    }
    // Between the writing and the placing, the failing file's target becomes a folder that is
    // not empty, which no file can be renamed over.
    const QByteArray blocked = reports.textFile(failing, "set");
    const auto block = [&] {
        // ENOENT is let through so that the step also works for a target that does not exist; any
        // other failure would leave the target unblocked and the test without meaning.
        QVERIFY(::unlink(blocked.constData()) == 0 || errno == ENOENT);
        QVERIFY(makeFolder(blocked));
        QVERIFY(writeFile(blocked + "/inside", "kept"));
    };
    const Listing listing = smallListing();
    // Wrapped round the last list, so the action runs once the first three files are written.
    // Blocking the target earlier could make the command fail before it has renamed anything.
    const ListActingWhenRead lastList(listing.fileNames, block);
    const ListEntries* lists[] = {&listing.folderPaths, &listing.folderSizes, &listing.filePaths,
                                  &lastList};
    std::vector<ListingTextFile> set;
    // The names follow kStems, so the index of a file here is the one that `failing` and the
    // checks below use. The heading plays no part, as none of these texts may remain.
    for (int i = 0; i < 4; ++i)
        set.push_back({reports.textFile(i, "set"),
                       {kToday, kDriveLine, kParent, QStringLiteral("LIST:")},
                       *lists[i]});

    // The error of the failed rename must come out, not one from the steps that undo the earlier
    // ones.
    QCOMPARE(writeListingTextFiles(set), EISDIR);

    for (int i = 0; i < 4; ++i) {
        const QByteArray target = reports.textFile(i, "set");
        // The blocking folder must be left alone with its content: the undoing may touch only what
        // the command itself put in place.
        if (i == failing)
            QCOMPARE(describeTree(target),
                     (QMap<QByteArray, QByteArray>{{"inside", "file 644 kept"}}));
        else if (i == 0 && firstIsNew)
            QVERIFY2(!pathExists(target), target.constData());
        else
            QCOMPARE(contents(target), old[i]);
    }
    // No temporary file and no second name of an old file stays behind.
    QStringList names;
    // The blocked name belongs in this list as well: it is now a folder, but it has the name of
    // its text file.
    for (int i = firstIsNew ? 1 : 0; i < 4; ++i)
        names << QFile::decodeName(QByteArray(kStems[i]) + "set.txt");
    names.sort();
    QCOMPARE(namesIn(tree.path("Kelvarin")), names);
}

// A replaced file keeps its permission bits and its group, here a group other than the one a
// new file gets: the child may give its files a second group in a user namespace of its own.
void TestReports::replacedFilesKeepModeAndGroup()
{
    TestTree tree;
    tree.folder("Kelvarin");
    // The set-user-ID and set-group-ID bits never carry over: the new file is the writer's.
    const mode_t modes[] = {04777, 02640, 06660, 0600, 0620};
    const Observed observed = inChildOf(ChildSetup::PrivateMountsAndSecondGroup, [&] {
        Reports reports(tree.path("Kelvarin"));
        const QByteArray one = reports.path("Folder List WithPath same.txt");
        const QByteArray replaced[] = {reports.textFile(0, "same"), reports.textFile(1, "same"),
                                       reports.textFile(2, "same"), reports.textFile(3, "same"),
                                       one};
        for (int i = 0; i < 5; ++i) {
            putFile(replaced[i], "old");
            // The mode after the group: a change of group clears the set-ID bits.
            if (::chown(replaced[i].constData(), uid_t(-1), secondGroup()) != 0 ||
                ::chmod(replaced[i].constData(), modes[i]) != 0)
                childFailsWithErrno("giving " + replaced[i] + " its mode and group");
        }
        const Listing listing = smallListing();
        reports.dialogs.type(QStringLiteral("same"));
        reports.dialogs.answer(Answer::Yes);
        reports.commands.CreateTextFiles(listing.snapshot(), ReportEdition::Grid,
                                         reports.statusLabel());
        reports.dialogs.type(QStringLiteral("same"));
        reports.dialogs.answer(Answer::Yes);
        // The single list needs a name and a Yes of its own, since its file was put there above as
        // well.
        reports.commands.SaveListContents(listing.snapshot(), SavedList::FolderPaths);
        // A new file gets what the process gives new files.
        reports.dialogs.type(QStringLiteral("fresh"));
        // There is no file of this name, so no answer is queued. It shows that the second group
        // and the modes come from the replaced files and are not given to every file.
        reports.commands.SaveListContents(listing.snapshot(), SavedList::FolderPaths);

        const auto describe = [](const QByteArray& path) {
            struct stat status {};
            if (::stat(path.constData(), &status) != 0)
                return QStringLiteral("missing");
            // Groups are reported as words, because their numbers differ from one machine to the
            // next. An unexpected group still shows its number, which helps in reading a failure.
            const QString group = status.st_gid == secondGroup() ? QStringLiteral("second group")
                                  : status.st_gid == ::getegid() ? QStringLiteral("own group")
                                                                 : QString::number(status.st_gid);
            // The mode is written in octal, and "new" or "old" tells whether the file was really
            // replaced: an untouched old file would also have the right mode and group.
            return QString::number(status.st_mode & 07777, 8) + u' ' + group +
                   (contents(path).startsWith(kDateLine) ? QStringLiteral(" new")
                                                         : QStringLiteral(" old"));
        };
        QStringList seen{reports.dialogs.scriptUsedUp() ? QStringLiteral("script used up")
                                                        : QStringLiteral("script left")};
        for (const QByteArray& path : replaced)
            seen << describe(path);
        seen << describe(reports.path("Folder List WithPath fresh.txt"));
        return seen;
    });
    QVERIFY2(observed.failure.isEmpty(), observed.failure.constData());

    // The mask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 022, for example, makes the expected mode of the fresh file 644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QStringList expected{QStringLiteral("script used up")};
    // Cutting off everything above 0777 is the rule under test: the set-user-ID and set-group-ID
    // bits must be gone, the permissions must be the old ones.
    for (const mode_t mode : modes)
        expected << QString::number(mode & 0777, 8) + QStringLiteral(" second group new");
    expected << QString::number(0666 & ~mask, 8) + QStringLiteral(" own group new");
    QCOMPARE(observed.lines, expected);
}

void TestReports::saveFileOfOtherKinds_data()
{
    QTest::addColumn<QByteArray>("kind");
    // Empty for the two kinds of link, which are copied. For the others it is the description the
    // refusal has to contain.
    QTest::addColumn<QString>("what");
    QTest::newRow("named pipe") << QByteArray("fifo") << "a named pipe (FIFO)";
    QTest::newRow("socket") << QByteArray("socket") << "a socket";
    QTest::newRow("character device") << QByteArray("device") << "a character device";
    QTest::newRow("folder") << QByteArray("folder") << "a folder";
    QTest::newRow("link") << QByteArray("link") << QString();
    QTest::newRow("dangling link") << QByteArray("dangling link") << QString();
}

void TestReports::saveFileOfOtherKinds()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, what);
    TestTree tree;
    tree.folder("Kelvarin");
    tree.folder("src");
    tree.file("src/target.txt", 5);
    QByteArray source = tree.path("src/item");
    int socketFd = -1;
    if (kind == "fifo") {
        QVERIFY(::mkfifo(source.constData(), 0644) == 0);
    } else if (kind == "socket") {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A socket address has a fixed and rather short field for the path. The path must be
        // shorter than the field, so that a zero byte of the cleared structure ends it.
        QVERIFY(std::size_t(source.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, source.constData(), std::size_t(source.size()));
        // Binding is what creates the socket file. Closing the descriptor later does not remove
        // it.
        QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    } else if (kind == "device") {
        source = "/dev/zero"; // read without end, were it read
    } else if (kind == "folder") {
        tree.folder("src/item");
    } else if (kind == "link") {
        // The link holds a relative name. Its copy in the output folder has no "target.txt" beside
        // it and leads nowhere, yet its text must be the same as in the source.
        tree.symlink("src/item", "target.txt");
    } else {
        tree.symlink("src/item", "nowhere/at/all");
    }
    Reports reports(tree.path("Kelvarin"));

    reports.commands.SaveFile(source, "item", ReportEdition::List);
    if (socketFd >= 0)
        ::close(socketFd);

    const QString folder = QFile::decodeName(tree.path("Kelvarin"));
    // An empty description marks the link rows.
    if (what.isEmpty()) {
        // Links are copied as links, to what they name, never followed.
        QCOMPARE(reports.dialogs.texts(),
                 QStringList{QStringLiteral("File ITEM saved successfully in ") + folder +
                             QStringLiteral(".")});
        // readlink does not end its result with a zero. The buffer is filled with zeros and one
        // byte is held back, so the text is always ended.
        char target[256] = {};
        QVERIFY(::readlink(reports.path("item").constData(), target, sizeof target - 1) > 0);
        QCOMPARE(QByteArray(target),
                 kind == "link" ? QByteArray("target.txt") : QByteArray("nowhere/at/all"));
        QCOMPARE(namesIn(tree.path("Kelvarin")), QStringList{QStringLiteral("item")});
    } else {
        QCOMPARE(reports.dialogs.texts(),
                 QStringList{QStringLiteral("The file ") + QFile::decodeName(source) +
                             QStringLiteral(" cannot be copied: it is ") + what +
                             QStringLiteral(", not a regular file.")});
        QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Exclamation);
        // Nothing may be left in the output folder, not even an empty file made before the kind of
        // the source was noticed.
        QCOMPARE(namesIn(tree.path("Kelvarin")), QStringList());
    }
}

namespace {

// A file's length and where its data lies, e.g. "1073741824: 0-4096 536870912-536875008".
QString extentsOf(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return QStringLiteral("missing");
    QString text = QString::number(status.st_size) + u':';
    // Goes from one stretch of data to the next. A file without any data gives just its length and
    // the colon.
    for (off_t at = 0; at < status.st_size;) {
        // Finds the next data at or after `at`. It fails when only a hole is left up to the end of
        // the file, and that ends the loop.
        const off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0)
            break;
        // The end of the file counts as a hole, so this finds an end for the last stretch as well.
        // The second number of each pair is the first byte that no longer belongs to the data.
        const off_t hole = ::lseek(fd, data, SEEK_HOLE);
        text += u' ' + QString::number(data) + u'-' + QString::number(hole);
        at = hole;
    }
    ::close(fd);
    return text;
}

qint64 allocatedOf(const QByteArray& path)
{
    struct stat status {};
    // st_blocks counts units of 512 bytes whatever the block size of the file system is. Holes
    // take no blocks, so this can be far below the length of the file.
    return ::stat(path.constData(), &status) == 0 ? qint64(status.st_blocks) * 512 : -1;
}

void putSparse(const QByteArray& path, qint64 length, const QList<qint64>& blocksAt)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'd');
    // Only these blocks are written. The space skipped between them is never touched and becomes
    // holes.
    for (qint64 at : blocksAt)
        QCOMPARE(::pwrite(fd, block.constData(), 4096, off_t(at)), ssize_t(4096));
    // Sets the length apart from the data, so a file may also end in a hole.
    QCOMPARE(::ftruncate(fd, off_t(length)), 0);
    ::close(fd);
}

qint64 freeBytes(const QByteArray& folder)
{
    struct statvfs space {};
    // The space open to ordinary users, in bytes; -1 when it cannot be asked for.
    return ::statvfs(folder.constData(), &space) == 0 ? qint64(space.f_bavail * space.f_frsize)
                                                      : -1;
}

} // namespace

// On a tmpfs of 8 MiB: a file of 1 GiB with three blocks of data is copied as such, by both
// commands; a file whose data needs more room than is left is refused before a byte is written.
void TestReports::copiesKeepHolesAndRefuseWhatDoesNotFit()
{
    TestTree tree;
    tree.folder("disk");
    const QByteArray disk = tree.path("disk");
    const Observed observed = inSmallTmpfs(
        disk,
        [&] {
            QStringList seen;
            for (const char* folder : {"/Kelvarin", "/src", "/big"})
                ::mkdir((disk + folder).constData(), 0755);
            const QByteArray sparse = disk + "/src/sparse.bin";
            // The blocks lie at the start, at 536870912 in the middle and at 1073737728, the last
            // 4096 bytes of the 1073741824. Data right at both ends shows a copy that loses the
            // first or the last stretch.
            putSparse(sparse, qint64(1) << 30, {0, qint64(1) << 29, (qint64(1) << 30) - 4096});
            const QByteArray full = disk + "/big/full.bin";
            // 5 MiB of the 8 are used by the source itself, so less than 3 MiB remain and a second
            // copy cannot fit.
            putFile(full, QByteArray(5 * 1024 * 1024, 'f'));
            Reports reports(disk + "/Kelvarin");

            reports.commands.SaveFile(sparse, "sparse.bin", ReportEdition::Grid);
            // The extents of source and copy are both reported. The source has to be as intended,
            // or an equal copy would prove nothing, and the allocated size shows that the holes
            // take no room.
            seen << reports.dialogs.texts().last() << extentsOf(sparse)
                 << extentsOf(reports.path("sparse.bin"))
                 << QString::number(allocatedOf(reports.path("sparse.bin")));
            reports.commands.CopyFolders(disk + "/src", "src (12kB)", ReportEdition::List);
            seen << reports.dialogs.texts().last() << extentsOf(reports.path("src/sparse.bin"));

            // Measured after the copies of the sparse file, so that only the two refused copies
            // lie between this value and the comparison below.
            const qint64 before = freeBytes(disk);
            seen << QString::number(before / 1024);
            reports.commands.SaveFile(full, "full.bin", ReportEdition::Grid);
            seen << reports.dialogs.texts().last();
            // A folder copy does not stop at the file that does not fit: it finishes and lists the
            // file as an exception. The folder "big" itself is made and stays empty.
            reports.commands.CopyFolders(disk + "/big", "big (5120kB)", ReportEdition::Grid);
            seen << reports.dialogs.texts().last();
            seen << (freeBytes(disk) == before ? QStringLiteral("untouched")
                                               : QStringLiteral("written"));
            seen << namesIn(disk + "/Kelvarin").join(u'|')
                 << namesIn(disk + "/Kelvarin/big").join(u'|');
            return seen;
        },
        "size=8m");
    QVERIFY2(observed.failure.isEmpty(), observed.failure.constData());

    QVERIFY(observed.lines.size() > 6);
    const QString out = QFile::decodeName(disk + "/Kelvarin");
    const QString extents =
        QStringLiteral("1073741824: 0-4096 536870912-536875008 1073737728-1073741824");
    // The free space is known only to the child. Both refusals must name the same figure, as
    // nothing was written between them.
    const QString left = observed.lines.at(6);
    const QString tooBig = QStringLiteral("not enough free space: the file needs 5120 kB, ") +
                           left + QStringLiteral(" kB are free");
    const QStringList expected{
        QStringLiteral("File SPARSE.BIN saved successfully in ") + out + QStringLiteral("."),
        extents,
        extents,
        QString::number(3 * 4096),
        QStringLiteral("Folder/ Sub-Folders of the Folder 'SRC (12KB)' copied to '") + out +
            QStringLiteral("' folder"),
        extents,
        left,
        QStringLiteral("The file full.bin could not be saved in ") + out + QStringLiteral(": ") +
            tooBig + QStringLiteral("."),
        QStringLiteral("Folder/ Sub-Folders of BIG (5120KB) copied to '") + out +
            QStringLiteral("' folder, except 1 item that could not be copied:\r\n") + out +
            QStringLiteral("/big/full.bin (") + tooBig + QStringLiteral(")"),
        QStringLiteral("untouched"),
        QStringLiteral("big|sparse.bin|src"),
        QString(),
    };
    QCOMPARE(observed.lines, expected);
}

void TestReports::saveFileCancelled_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::newRow("new") << false;
    QTest::newRow("replacing") << true;
}

// A cancel in the progress box leaves the output folder as it was.
void TestReports::saveFileCancelled()
{
    QFETCH(bool, replacing);
    TestTree tree;
    tree.folder("disk");
    const QByteArray disk = tree.path("disk");
    // On a tmpfs, which never shares blocks: the copy goes piece by piece.
    const Observed observed = inSmallTmpfs(
        disk,
        [&] {
            QStringList seen;
            ::mkdir((disk + "/Kelvarin").constData(), 0755);
            const QByteArray source = disk + "/big.bin";
            // Three MiB are copied in several pieces, which leaves moments between them at which a
            // cancel can take effect.
            putFile(source, QByteArray(3 * 1024 * 1024, 'n'));
            Reports reports(disk + "/Kelvarin");
            if (replacing) {
                putFile(reports.path("big.bin"), "old");
                reports.dialogs.answer(Answer::Yes);
            }
            // Cancels at the first report that shows any progress, so part of the data has been
            // written by then and has to be taken back.
            reports.dialogs.cancelProgressWhen([](qint64 done, qint64) { return done > 0; });

            reports.commands.SaveFile(source, "big.bin", ReportEdition::Grid);

            seen << reports.dialogs.texts().last();
            for (const ProgressRequest& progress : reports.dialogs.progresses)
                seen << progress.label;
            // All reports are listed as done/total. The expected list has a single one, 1048576 of
            // 3145728, so the copy must stop after the first MiB.
            for (const auto& [done, total] : reports.dialogs.reports)
                seen << QString::number(done) + u'/' + QString::number(total);
            // Only the beginning of the file is sent. It is enough for "old" and for "<missing>",
            // and a copy that went through would not fill the output with 3 MiB.
            seen << namesIn(disk + "/Kelvarin").join(u'|')
                 << QString::fromLatin1(contents(reports.path("big.bin")).left(16));
            return seen;
        },
        "size=16m");
    QVERIFY2(observed.failure.isEmpty(), observed.failure.constData());

    const QString out = QFile::decodeName(disk + "/Kelvarin");
    const QStringList expected{
        QStringLiteral("The file big.bin was not ") +
            QString(replacing ? QStringLiteral("replaced") : QStringLiteral("saved")) +
            QStringLiteral(" in ") + out + QStringLiteral(": the copy was cancelled."),
        QStringLiteral("Copying '") + QFile::decodeName(disk) + QStringLiteral("/big.bin' into '") +
            out + QStringLiteral("'"),
        QStringLiteral("1048576/3145728"),
        replacing ? QStringLiteral("big.bin") : QString(),
        replacing ? QStringLiteral("old") : QStringLiteral("<missing>"),
    };
    QCOMPARE(observed.lines, expected);
}

void TestReports::copyFoldersTellsTheOutcome_data()
{
    QTest::addColumn<ReportEdition>("edition");
    QTest::addColumn<int>("locked");        // files that cannot be read
    QTest::addColumn<bool>("lockedFolder"); // a folder that cannot be read
    QTest::addColumn<bool>("closedTarget"); // a folder of the copy that cannot be written
    QTest::addColumn<int>("cancelAt");      // items done when Cancel is pressed; -1: never
    QTest::addColumn<QString>("message");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QStringList>("details");

    // Builds the lines for the files numbered `from` up to but not including `to`. Two digits keep
    // the byte order of the names equal to their number order, so f09 comes before f10.
    auto failures = [](int from, int to) {
        QStringList lines;
        for (int i = from; i < to; ++i)
            lines << QStringLiteral("%src/f") + QString::number(i).rightJustified(2, u'0') +
                         QStringLiteral(" (Permission denied)");
        return lines;
    };
    const QString fiveLines = QStringLiteral("\r\n") + failures(0, 5).join(QStringLiteral("\r\n"));

    QTest::newRow("list: copied") << ReportEdition::List << 0 << false << false << -1
                                  << "Folder/ Sub-Folders of the Folder 'DOCS (3KB)' copied to "
                                     "'%out' folder"
                                  << MessageIcon::Information << QStringList();
    QTest::newRow("grid: copied") << ReportEdition::Grid << 0 << false << false << -1
                                  << "Folder/ Sub-Folders of DOCS (3KB) copied to '%out' folder"
                                  << MessageIcon::Information << QStringList();
    QTest::newRow("list: cancelled")
        << ReportEdition::List << 0 << false << false << 2
        << "Folder/ Sub-Folders of the Folder 'DOCS (3KB)' not fully copied to '%out' folder: "
           "the copy was cancelled."
        << MessageIcon::Exclamation << QStringList();
    // A cancelled copy still tells what had failed before the cancel, with a count and the lines,
    // in the same message.
    QTest::newRow("grid: cancelled after failures")
        << ReportEdition::Grid << 2 << false << false << 3
        << QStringLiteral(
               "Folder/ Sub-Folders of DOCS (3KB) not fully copied to '%out' folder: the copy was "
               "cancelled.\r\n2 items could not be copied:") +
               (QStringLiteral("\r\n") + failures(0, 2).join(QStringLiteral("\r\n")))
        << MessageIcon::Exclamation << QStringList();
    QTest::newRow("list: one item failed")
        << ReportEdition::List << 1 << false << false << -1
        << "Folder/ Sub-Folders of the Folder 'DOCS (3KB)' copied to '%out' folder, except 1 "
           "item that could not be copied:\r\n%src/f00 (Permission denied)"
        << MessageIcon::Exclamation << QStringList();
    QTest::newRow("list: a folder that cannot be read")
        << ReportEdition::List << 0 << true << false << -1
        << "Folder/ Sub-Folders of the Folder 'DOCS (3KB)' copied to '%out' folder, except 1 "
           "item that could not be copied:\r\n%src/locked (Permission denied)"
        << MessageIcon::Exclamation << QStringList();
    // The count is 3 but only two lines are named: x, y and the file inside y are all missing from
    // the copy, yet what lies in y is covered by the line for y.
    QTest::newRow("grid: a folder not made, with what it holds")
        << ReportEdition::Grid << 0 << false << true << -1
        << "Folder/ Sub-Folders of DOCS (3KB) copied to '%out' folder, except 3 items that "
           "could not be copied:\r\n%out/Docs/sub/x (Permission denied)\r\n"
           "%out/Docs/sub/y (Permission denied)"
        << MessageIcon::Exclamation << QStringList();
    // Twelve files and one folder make 13 failures. The message shows the first five and says "8
    // more"; the details hold all 13, not just the rest.
    QTest::newRow("grid: many failed, listed in the details")
        << ReportEdition::Grid << 12 << true << false << -1
        << QStringLiteral(
               "Folder/ Sub-Folders of DOCS (3KB) copied to '%out' folder, except 13 items that "
               "could not be copied:") +
               fiveLines + QStringLiteral("\r\nand 8 more, listed in the details")
        << MessageIcon::Exclamation
        << failures(0, 12) + QStringList{QStringLiteral("%src/locked (Permission denied)")};
}

void TestReports::copyFoldersTellsTheOutcome()
{
    QFETCH(ReportEdition, edition);
    QFETCH(int, locked);
    QFETCH(bool, lockedFolder);
    QFETCH(bool, closedTarget);
    QFETCH(int, cancelAt);
    QFETCH(QString, message);
    QFETCH(MessageIcon, icon);
    QFETCH(QStringList, details);
    TestTree tree;
    tree.folder("Kelvarin");
    tree.file("Docs/readable", 1);
    for (int i = 0; i < locked; ++i) {
        const QByteArray name = "Docs/f" + QByteArray::number(i).rightJustified(2, '0');
        tree.file(name, 1);
        // With no permission bits the file can be listed but not opened, so it is counted as an
        // item and fails when it is read.
        QVERIFY(::chmod(tree.path(name).constData(), 0000) == 0);
    }
    if (lockedFolder) {
        tree.file("Docs/locked/x", 1);
        QVERIFY(::chmod(tree.path("Docs/locked").constData(), 0000) == 0);
    }
    if (closedTarget) {
        tree.file("Docs/sub/x", 1);
        tree.file("Docs/sub/y/inner", 1);
        // The folder is already there in the output folder and closed for writing. The copy has to
        // go into it and fails for each thing it tries to make there.
        tree.folder("Kelvarin/Docs/sub");
        QVERIFY(::chmod(tree.path("Kelvarin/Docs/sub").constData(), 0555) == 0);
    }
    Reports reports(tree.path("Kelvarin"));
    if (cancelAt >= 0)
        reports.dialogs.cancelProgressWhen([=](qint64 done, qint64) { return done >= cancelAt; });

    // Modes have no effect on a process with root's rights, so the copy runs without them.
    // Afterwards the folders are opened again, which lets the temporary tree be removed; where a
    // row has no such folder the call simply fails.
    runWithoutFileAccessOverride(
        [&] { reports.commands.CopyFolders(tree.path("Docs"), "Docs (3kB)", edition); });
    ::chmod(tree.path("Docs/locked").constData(), 0755);
    ::chmod(tree.path("Kelvarin/Docs/sub").constData(), 0755);

    const QString src = QFile::decodeName(tree.path("Docs"));
    const QString out = QFile::decodeName(tree.path("Kelvarin"));
    message.replace(QStringLiteral("%out"), out).replace(QStringLiteral("%src"), src);
    QCOMPARE(reports.dialogs.texts(), QStringList{message});
    QCOMPARE(reports.dialogs.messages[0].icon, icon);
    // The details join their lines with a single LF, the message with CR LF. Without details the
    // text is empty.
    QCOMPARE(reports.dialogs.messages[0].details,
             details.replaceInStrings(QStringLiteral("%src"), src).join(u'\n'));
}

void TestReports::copyFoldersNotStarted()
{
    TestTree tree;
    Reports reports(tree.path("Kelvarin"));
    // Never created, so the source cannot be read. The command must say so and that nothing was
    // copied, instead of reporting a success with no items.
    const QByteArray missing = tree.path("gone");

    reports.commands.CopyFolders(missing, "gone (0kB)", ReportEdition::Grid);

    QCOMPARE(reports.dialogs.texts(),
             QStringList{QStringLiteral("The folder '") + QFile::decodeName(missing) +
                         QStringLiteral(
                             "' cannot be read: No such file or directory. Nothing was copied.")});
    QCOMPARE(reports.dialogs.messages[0].icon, MessageIcon::Exclamation);
}

// Starts the tests without a display, which is enough because the dialogs are scripted. The
// include below brings in the meta-object code, needed here since the class with Q_OBJECT is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
