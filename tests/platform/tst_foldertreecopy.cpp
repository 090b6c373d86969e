/*
 * Runs whole folder copies on real trees in a temporary place and compares the result on disk, the
 * outcome and the listed failures with what is expected. A test builds a source, sets the progress
 * and replace callbacks it needs, calls run() and then describes the destination entry by entry.
 * init() gives every run its own root, so tests share nothing on disk. The helpers in the middle
 * make, compare and remove chains of folders too deep for any path to name, which is why they work
 * from descriptor to descriptor. One test copies in a child process because it lowers a limit of
 * the whole process.
 */
#include "FileAccessOverride.h"
#include "FolderTreeCopy.h"
#include "PlatformTests.h"
#include "TestTree.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

using Outcome = CopyResult::Outcome;

class TestFolderTreeCopy : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows of one
    // table cannot see each other's files.
    void init();
    void copiesTreeByteForByte();
    void asksBeforeReplacing_data();
    void asksBeforeReplacing();
    void refusesCopyIntoItself_data();
    void refusesCopyIntoItself();
    void reportsUnreadableItemsAndGoesOn();
    void progressCanCancel();
    void cancelInsideAFileKeepsTheOneItReplaces();
    void copiesAnyDepth_data();
    void copiesAnyDepth();
    void copiesAnyDepthUnderALowOpenFileLimit();
    void keepsHoles();
    void listsTheFirstFailuresAndCountsThemAll();

private:
    // The path of the tree that m_dir currently holds; both are replaced together in init().
    QByteArray m_root;
    std::unique_ptr<TestTree> m_dir;
};

void TestFolderTreeCopy::init()
{
    m_dir = std::make_unique<TestTree>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->root();
}

void TestFolderTreeCopy::copiesTreeByteForByte()
{
    // The odd 17 bytes make the size no multiple of any power-of-two chunk, so the last read is a
    // short one. The array starts uninitialized and the loop has to set every byte.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // The second term sets neighbouring 4096-byte blocks apart: byte 0 is 0, while byte 4096 is
    // 28672 + 1, which is 1 as a char. A block copied to its neighbour's place would show.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 4096);
    // The byte 0xE9 before a space is not valid UTF-8, so this name survives only if it is never
    // converted to text and back.
    const QByteArray source = m_root + "/src/caf\xe9 tree";
    // The tree mixes cases that are easy to lose: an empty folder, a folder without write
    // permission that still has a file to receive, a link to nothing, and content starting with a
    // zero byte, which needs its length given.
    QVERIFY(
        buildTree(source, {
                              {"a.txt", 'f', "alpha", 0640},
                              {"big.bin", 'f', big, 0600},
                              {"empty", 'd', {}, 0750},
                              {"read-only", 'd', {}, 0555},
                              {"read-only/kept", 'f', "inside", 0444},
                              {"sub", 'd', {}, 0755},
                              {"sub/deeper", 'd', {}, 0700},
                              {"sub/deeper/n\xff\xfe #%?.bin", 'f', QByteArray("\0\1\2", 3), 0755},
                              {"link", 'l', "sub/deeper"},
                              {"dangling", 'l', "/nonexistent/target"},
                          }));

    QList<std::pair<qint64, qint64>> progress;
    const QByteArray destination = m_root + "/out/not/yet"; // created by the copy
    FolderTreeCopy copy(source, destination);
    copy.setProgress([&](qint64 done, qint64 total) {
        progress.append({done, total});
        return true;
    });
    // Nothing is in the way at a new destination. Should a question come all the same, Cancel
    // changes the outcome and the test fails.
    copy.setReplaceQuestion([](const QByteArray& path) {
        qWarning() << "unexpected question" << path;
        return ReplaceAnswer::Cancel;
    });
    const CopyResult result = copy.run();

    QCOMPARE(result.outcome, Outcome::Finished);
    QCOMPARE(result.failures, QList<CopyFailure>());
    QCOMPARE(describeTree(destination + "/caf\xe9 tree"), describeTree(source));
    QCOMPARE(describeEntry(destination + "/caf\xe9 tree"), describeEntry(source));
    // Ten items below the folder and the folder itself; the count comes before any copying.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), std::make_pair(qint64(11), qint64(11)));
    // Equal neighbours are fine, as several reports may come while one item is being copied; only
    // a step back is wrong.
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress[i].first >= progress[i - 1].first);
    // Reports with a total of 0 are passed over. The first one that knows the total must still
    // have nothing done.
    const auto firstCounted = std::find_if(progress.begin(), progress.end(),
                                           [](const auto& step) { return step.second > 0; });
    QVERIFY(firstCounted != progress.end());
    QCOMPARE(firstCounted->first, qint64(0));
}

void TestFolderTreeCopy::asksBeforeReplacing_data()
{
    // Expected entries are written as kind, octal mode and content or link target, so one
    // comparison covers all three.
    QTest::addColumn<ReplaceAnswer>("answer");
    QTest::addColumn<bool>("linkInTheWay");
    QTest::addColumn<QByteArray>("expectedA");
    QTest::addColumn<QByteArray>("expectedB");
    QTest::addColumn<QByteArray>("expectedLink");
    QTest::addColumn<QByteArray>("expectedSub");
    QTest::addColumn<QList<QByteArray>>("expectedQuestions");
    QTest::addColumn<int>("expectedFailures");
    QTest::addColumn<Outcome>("expectedOutcome");

    // The questions in the order they must come: the folder sub after the files and links. z.txt
    // is not among them although something is in its way, because that is a folder and is reported
    // without asking.
    const QList<QByteArray> all = {"/tree/a.txt", "/tree/link", "/tree/sub"};
    const QByteArray newLink = "link a.txt";
    const QByteArray oldLink = "file 600 old link";
    QTest::newRow("replace") << ReplaceAnswer::Replace << false << QByteArray("file 644 new a")
                             << QByteArray("file 644 new b") << newLink << QByteArray("folder 755")
                             << all << 1 << Outcome::Finished;
    // Here a.txt in the destination is a link to the file outside. Writing through it would change
    // that file, which is checked for every row.
    QTest::newRow("replace a link, not what it points to")
        << ReplaceAnswer::Replace << true << QByteArray("file 644 new a")
        << QByteArray("file 644 new b") << newLink << QByteArray("folder 755") << all << 1
        << Outcome::Finished;
    QTest::newRow("skip") << ReplaceAnswer::Skip << false << QByteArray("file 600 old a")
                          << QByteArray("file 644 new b") << oldLink
                          << QByteArray("file 600 old sub") << all << 1 << Outcome::Finished;
    // The first answer also settles link and sub, so no further question may come.
    const QList<QByteArray> first = {"/tree/a.txt"};
    QTest::newRow("replace all, asked once")
        << ReplaceAnswer::ReplaceAll << false << QByteArray("file 644 new a")
        << QByteArray("file 644 new b") << newLink << QByteArray("folder 755") << first << 1
        << Outcome::Finished;
    QTest::newRow("skip all, asked once")
        << ReplaceAnswer::SkipAll << false << QByteArray("file 600 old a")
        << QByteArray("file 644 new b") << oldLink << QByteArray("file 600 old sub") << first << 1
        << Outcome::Finished;
    // The copy stops at its first item: b.txt is never made, and z.txt is never reached, hence no
    // failure.
    QTest::newRow("cancel") << ReplaceAnswer::Cancel << false << QByteArray("file 600 old a")
                            << QByteArray() << oldLink << QByteArray("file 600 old sub")
                            << QList<QByteArray>{"/tree/a.txt"} << 0 << Outcome::Cancelled;
}

void TestFolderTreeCopy::asksBeforeReplacing()
{
    QFETCH(ReplaceAnswer, answer);
    QFETCH(bool, linkInTheWay);
    QFETCH(QByteArray, expectedA);
    QFETCH(QByteArray, expectedB);
    QFETCH(QByteArray, expectedLink);
    QFETCH(QByteArray, expectedSub);
    QFETCH(QList<QByteArray>, expectedQuestions);
    QFETCH(int, expectedFailures);
    QFETCH(Outcome, expectedOutcome);

    // Files and links first, each kind in byte order: a.txt, b.txt, link, z.txt, then sub.
    QVERIFY(buildTree(m_root + "/src/tree", {
                                                {"a.txt", 'f', "new a", 0644},
                                                {"b.txt", 'f', "new b", 0644},
                                                {"link", 'l', "a.txt"},
                                                {"sub", 'd', {}, 0755},
                                                {"sub/inner", 'f', "inner", 0644},
                                                {"z.txt", 'f', "new z", 0644},
                                            }));
    const QByteArray outside = m_root + "/outside";
    QVERIFY(writeFile(outside, "untouched"));
    // Puts something of another kind in the way of three items: a file for the link, a file for
    // the folder sub, and a folder for the file z.txt.
    QVERIFY(buildTree(m_root + "/dest/tree", {
                                                 {"link", 'f', "old link", 0600},
                                                 {"sub", 'f', "old sub", 0600},
                                                 {"z.txt", 'd', {}, 0755},
                                             }));
    QVERIFY(linkInTheWay ? makeLink(m_root + "/dest/tree/a.txt", outside)
                         : writeFile(m_root + "/dest/tree/a.txt", "old a", 0600));

    QList<QByteArray> questions;
    FolderTreeCopy copy(m_root + "/src/tree", m_root + "/dest");
    copy.setReplaceQuestion([&](const QByteArray& existing) {
        // Cuts the part that changes from run to run, leaving for example "/tree/a.txt".
        questions.append(existing.mid(m_root.size() + 5)); // after "/dest"
        return answer;
    });
    const CopyResult result = copy.run();

    QCOMPARE(result.outcome, expectedOutcome);
    QCOMPARE(questions, expectedQuestions);
    QCOMPARE(describeEntry(m_root + "/dest/tree/a.txt"), expectedA);
    QCOMPARE(describeEntry(outside), QByteArray("file 644 untouched"));
    QCOMPARE(describeEntry(m_root + "/dest/tree/b.txt"), expectedB);
    QCOMPARE(describeEntry(m_root + "/dest/tree/link"), expectedLink);
    QCOMPARE(describeEntry(m_root + "/dest/tree/sub"), expectedSub);
    // What is inside sub can arrive only if sub became a folder. Where the old file was kept, the
    // whole sub-folder has to be left out.
    QCOMPARE(describeEntry(m_root + "/dest/tree/sub/inner"),
             QByteArray(expectedSub.startsWith("folder") ? "file 644 inner" : ""));
    // A folder in a file's place is never removed: the file is reported instead.
    QCOMPARE(result.failures.size(), expectedFailures);
    // After a cancel the list is empty and has no first element to look at.
    if (expectedFailures) {
        QCOMPARE(result.failures[0],
                 (CopyFailure{m_root + "/dest/tree/z.txt", QStringLiteral("Is a directory")}));
    }
    QCOMPARE(describeEntry(m_root + "/dest/tree/z.txt"), QByteArray("folder 755"));
}

void TestFolderTreeCopy::refusesCopyIntoItself_data()
{
    QTest::addColumn<QByteArray>("destination");
    QTest::newRow("the folder itself") << QByteArray("/src/tree");
    QTest::newRow("the folder itself, with a slash") << QByteArray("/src/tree/");
    QTest::newRow("a sub-folder") << QByteArray("/src/tree/sub");
    // Of this path only sub exists, so the refusal cannot depend on the destination being there
    // already.
    QTest::newRow("a folder still to be made below") << QByteArray("/src/tree/sub/new/deeper");
    // By its text this path lies outside the source; only following the link shows that it leads
    // into sub.
    QTest::newRow("through a link into it") << QByteArray("/into-sub/new");
    // The copy is placed under the source's own name, so copying to /src would write to /src/tree,
    // the source itself.
    QTest::newRow("its parent, onto itself") << QByteArray("/src");
}

void TestFolderTreeCopy::refusesCopyIntoItself()
{
    QFETCH(QByteArray, destination);
    QVERIFY(buildTree(m_root + "/src/tree", {{"sub", 'd'}, {"sub/file", 'f', "content", 0644}}));
    QVERIFY(makeLink(m_root + "/into-sub", m_root + "/src/tree/sub"));
    // Taken over the whole root, so a folder made anywhere before the refusal would show up in the
    // comparison at the end.
    const auto before = describeTree(m_root);
    int questions = 0;
    FolderTreeCopy copy(m_root + "/src/tree", m_root + destination);
    copy.setReplaceQuestion([&](const QByteArray&) {
        ++questions;
        return ReplaceAnswer::Replace;
    });

    const CopyResult result = copy.run();

    QCOMPARE(result.outcome, Outcome::NotStarted);
    QCOMPARE(result.error, QStringLiteral("The folder '%1' cannot be copied into itself.")
                               .arg(QFile::decodeName(m_root + "/src/tree")));
    // The refusal has to come before any question about replacing.
    QCOMPARE(questions, 0);
    QCOMPARE(describeTree(m_root), before);
}

void TestFolderTreeCopy::reportsUnreadableItemsAndGoesOn()
{
    const QByteArray source = m_root + "/src";
    QVERIFY(buildTree(source, {
                                  {"a-locked", 'f', "secret", 0000},
                                  {"b", 'f', "open", 0644},
                                  {"c-locked", 'd', {}, 0000},
                              }));
    CopyResult result;
    {
        // Mode 0000 keeps out only a process that may not override file permissions, as root may.
        // The scope holds just the copy; active() makes sure the test does not run on without the
        // condition it needs.
        const WithoutFileAccessOverride noOverride;
        QVERIFY(noOverride.active());
        result = FolderTreeCopy(source, m_root + "/dest").run();
    }
    QCOMPARE(result.outcome, Outcome::Finished);
    const QString denied = QStringLiteral("Permission denied");
    // Failures name the source path and come in the order of copying. That b arrives shows that
    // the copy went on after the first one.
    QCOMPARE(result.failures,
             (QList<CopyFailure>{{source + "/a-locked", denied}, {source + "/c-locked", denied}}));
    // The locked folder leaves no empty folder behind in the copy.
    QCOMPARE(describeTree(m_root + "/dest/src"),
             (QMap<QByteArray, QByteArray>{{"b", "file 644 open"}}));
}

void TestFolderTreeCopy::progressCanCancel()
{
    QList<TreeEntry> files;
    for (char c = '0'; c <= '9'; ++c)
        files.append({QByteArray("f") + c, 'f', "x", 0644});
    QVERIFY(buildTree(m_root + "/src", files));
    FolderTreeCopy copy(m_root + "/src", m_root + "/dest");
    // Returning false cancels: reports with 0, 1 or 2 items done let the copy go on, the one with
    // 3 stops it.
    copy.setProgress([](qint64 done, qint64) { return done < 3; });

    const CopyResult result = copy.run();

    QCOMPARE(result.outcome, Outcome::Cancelled);
    // The folder, f0 and f1 were done when the answer came.
    QCOMPARE(describeTree(m_root + "/dest/src").keys(), (QList<QByteArray>{"f0", "f1"}));
}

void TestFolderTreeCopy::cancelInsideAFileKeepsTheOneItReplaces()
{
    // Big enough that progress is reported while the file is still being copied, not just after
    // it.
    QVERIFY(buildTree(m_root + "/src", {{"big", 'f', QByteArray(3 * 1024 * 1024, 'n'), 0644}}));
    QVERIFY(buildTree(m_root + "/dest/src", {{"big", 'f', "old", 0600}}));
    bool answered = false;
    FolderTreeCopy copy(m_root + "/src", m_root + "/dest");
    copy.setReplaceQuestion([&](const QByteArray&) {
        answered = true;
        return ReplaceAnswer::Replace;
    });
    // Reports made before the question must return true, or the copy would be cancelled before it
    // ever reached the file.
    copy.setProgress([&](qint64, qint64) { return !answered; }); // cancels after the first chunk

    QCOMPARE(copy.run().outcome, Outcome::Cancelled);
    // The old file is still there, and no part of the new one is left beside it.
    QCOMPARE(describeTree(m_root + "/dest/src"),
             (QMap<QByteArray, QByteArray>{{"big", "file 600 old"}}));
}

namespace {

// The folder of the next level: eleven bytes of path a level.
constexpr const char* kDown = "down-below";

// A chain of `depth` folders kDown from `top` down, each level holding a file "f" ("level <n>")
// and an empty folder "e" beside the next level, so every folder on the way down has a folder
// left to copy when the copy goes deeper. Far deeper than a path can name.
bool makeChain(const QByteArray& top, int depth)
{
    // The top must not exist yet: mkdir fails on an existing folder.
    if (::mkdir(top.constData(), 0755) != 0)
        return false;
    int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Both ends count: depth 700 gives levels 0 to 700, so 701 files and 701 empty folders.
    for (int level = 0; fd >= 0 && level <= depth; ++level) {
        const QByteArray text = "level " + QByteArray::number(level);
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // A short write counts as a failure too, since the file's text is compared later.
        const bool made = file >= 0 && ::write(file, text.constData(), size_t(text.size())) ==
                                           ssize_t(text.size());
        if (file >= 0)
            ::close(file);
        if (!made || ::mkdirat(fd, "e", 0755) != 0 ||
            (level < depth && ::mkdirat(fd, kDown, 0755) != 0)) {
            ::close(fd);
            return false;
        }
        // The next folder is opened relative to this one, so it has to come before the close. At
        // most two folders of the chain are open at a time, whatever the depth.
        const int next =
            level < depth ? ::openat(fd, kDown, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
        // On the last level -1 is expected and ends the loop; on any other it means the way down
        // is lost.
        if (level < depth && fd < 0)
            return false;
    }
    return true;
}

// The names in the folder in byte order, without "." and "..".
QList<QByteArray> namesAt(int fd)
{
    QList<QByteArray> names;
    // Opening "." gives the stream a descriptor of its own: closedir closes that one, the caller's
    // fd stays open, and reading starts at the first entry.
    DIR* dir = fdopendir(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (dir && (errno = 0, true)) {
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    if (dir)
        closedir(dir);
    // readdir promises no order, and the caller compares with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Empty when the chain below `top` is the one makeChain made, else the first difference.
QByteArray chainDifference(const QByteArray& top, int depth)
{
    int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level <= depth; ++level) {
        const QByteArray where = "level " + QByteArray::number(level) + ": ";
        // The descriptor comes from the previous level, so a folder that could not be opened there
        // is reported here under its own level.
        if (fd < 0)
            return where + "missing";
        // In the byte order that namesAt returns; the last level has no folder below it.
        const QList<QByteArray> expected =
            level < depth ? QList<QByteArray>{kDown, "e", "f"} : QList<QByteArray>{"e", "f"};
        // More room than the longest expected text needs ("level 700" is nine bytes), so extra
        // content is read as well and shows as a difference.
        QByteArray text(32, '\0');
        const int file = ::openat(fd, "f", O_RDONLY | O_CLOEXEC);
        // Cut to what was really read. A file that cannot be opened or read gives no text and so
        // fails the comparison below.
        text.truncate(file >= 0 ? std::max<ssize_t>(0, ::read(file, text.data(), 32)) : 0);
        if (file >= 0)
            ::close(file);
        const int empty = ::openat(fd, "e", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool emptyThere = empty >= 0 && namesAt(empty).isEmpty();
        if (empty >= 0)
            ::close(empty);
        const QList<QByteArray> names = namesAt(fd);
        const int next =
            level < depth ? ::openat(fd, kDown, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
        if (names != expected)
            return where + QByteArrayList(names).join(',');
        if (text != "level " + QByteArray::number(level) || !emptyThere)
            return where + text;
    }
    return {};
}

// Removes a chain from its bottom up, climbing by "..": no path grows long.
void removeChain(const QByteArray& top)
{
    // If top is missing, both loops are skipped, so this can also be called for a copy that was
    // never made.
    int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int depth = 0;
    // Goes down until there is no next folder and counts the steps, so that the way back knows
    // where top is.
    for (int below;
         fd >= 0 && (below = ::openat(fd, kDown, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0;
         ++depth) {
        ::close(fd);
        fd = below;
    }
    // Each round empties the current folder, climbs and removes the folder it came from, which
    // must be empty by then. With two levels below top, depth runs 2, 1, 0.
    for (; fd >= 0; --depth) {
        ::unlinkat(fd, "f", 0);
        ::unlinkat(fd, "e", AT_REMOVEDIR);
        // At top the climb must stop: one more ".." would leave the chain.
        if (depth == 0)
            break;
        const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = up;
        if (fd >= 0)
            ::unlinkat(fd, kDown, AT_REMOVEDIR);
    }
    if (fd >= 0)
        ::close(fd);
    ::rmdir(top.constData());
}

// Counts this process's open descriptors. The one used for the listing may be counted as well, but
// that is the same in every call, so differences hold.
int openDescriptors()
{
    QDir fds(QStringLiteral("/proc/self/fd"));
    // The entries are links, some to pipes or sockets; without QDir::System those would be left
    // out of the count.
    return int(fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

} // namespace

void TestFolderTreeCopy::copiesAnyDepth_data()
{
    QTest::addColumn<int>("keptDescriptors");
    // "down-below" sorts before "e", so every folder still has "e" to copy when the copy comes
    // back to it. With two kept, nearly all 700 have to be found again.
    QTest::newRow("two descriptors kept") << 2;
    QTest::newRow("a share of the open-file limit") << 0;
}

void TestFolderTreeCopy::copiesAnyDepth()
{
    QFETCH(int, keptDescriptors);
    // 7,700 bytes of path at the bottom, past PATH_MAX; more folders than the open-file limit
    // would leave descriptors for, kept two a folder.
    constexpr int kDepth = 700;
    const QByteArray source = m_root + "/chain";
    const QByteArray copied = m_root + "/dest/chain";
    QVERIFY(makeChain(source, kDepth));
    // Runs on an early return from a failed check as well. The chains are taken down by
    // removeChain because their lower folders cannot be reached by a full path.
    const auto cleanUp = qScopeGuard([&] {
        removeChain(source);
        removeChain(copied);
    });
    const int descriptorsBefore = openDescriptors();
    FolderTreeCopy copy(source, m_root + "/dest");
    copy.setKeptDescriptors(keptDescriptors);

    const CopyResult result = copy.run();

    QCOMPARE(result.outcome, Outcome::Finished);
    QCOMPARE(result.failures, QList<CopyFailure>());
    QCOMPARE(chainDifference(copied, kDepth), QByteArray());
    // The copy object is still alive here, so its descriptors must be closed by the end of run(),
    // not by its destructor.
    QCOMPARE(openDescriptors(), descriptorsBefore);
}

void TestFolderTreeCopy::copiesAnyDepthUnderALowOpenFileLimit()
{
    // 400 levels of eleven bytes make 4,400, still more than the 4,096 of PATH_MAX on Linux.
    constexpr int kDepth = 400;
    const QByteArray source = m_root + "/chain";
    const QByteArray copied = m_root + "/dest/chain";
    QVERIFY(makeChain(source, kDepth));
    const auto cleanUp = qScopeGuard([&] {
        removeChain(source);
        removeChain(copied);
    });

    // The limit holds for a whole process, so a child takes it and the test process keeps its own.
    // The child leaves only through _exit: the clean-up guard and the rest of the test then run in
    // the parent alone.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // A few descriptors beyond those already open: the copy runs out of them and must
        // give up the ones it keeps rather than folders.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // Only the soft limit is lowered, which needs no privilege.
        limit.rlim_cur = rlim_t(openDescriptors() + 8);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(3);
        const CopyResult result = FolderTreeCopy(source, m_root + "/dest").run();
        // Paths here can be thousands of bytes long, so only the last 60 are printed.
        for (const CopyFailure& failure : result.failures)
            qWarning("%s: %s", failure.path.right(60).constData(), qPrintable(failure.error));
        // The exit status tells the parent what went wrong: 1 for an incomplete copy, 2 for a
        // chain that differs, 3 for a limit that could not be set.
        if (result.outcome != Outcome::Finished || result.failureCount != 0)
            ::_exit(1);
        ::_exit(chainDifference(copied, kDepth).isEmpty() ? 0 : 2);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The exit status means something only if the child ended by itself and was not killed by a
    // signal.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestFolderTreeCopy::keepsHoles()
{
    const QByteArray source = m_root + "/src";
    QVERIFY(makeFolder(source));
    const int fd = ::open((source + "/sparse").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0640);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'x');
    constexpr off_t kLength = 64 * 1024 * 1024;
    QCOMPARE(::pwrite(fd, block.constData(), 4096, 0), ssize_t(4096));
    QCOMPARE(::pwrite(fd, block.constData(), 4096, kLength / 2), ssize_t(4096));
    // Sets the full length without writing, so the file also ends in a hole. Data lies only at 0
    // and at 32 MiB.
    QCOMPARE(::ftruncate(fd, kLength), 0);
    ::close(fd);

    const CopyResult result = FolderTreeCopy(source, m_root + "/dest").run();

    QCOMPARE(result.outcome, Outcome::Finished);
    QCOMPARE(result.failures, QList<CopyFailure>());
    struct stat original {
    }, copied{};
    QVERIFY(::stat((source + "/sparse").constData(), &original) == 0);
    QVERIFY(::stat((m_root + "/dest/src/sparse").constData(), &copied) == 0);
    QCOMPARE(copied.st_size, kLength);
    QCOMPARE(copied.st_mode & 07777, mode_t(0640));
    // The two blocks, not 64 MiB; a file system may round up a little.
    QVERIFY2(copied.st_blocks <= original.st_blocks + 64,
             qPrintable(QString::number(copied.st_blocks)));
    const int back = ::open((m_root + "/dest/src/sparse").constData(), O_RDONLY | O_CLOEXEC);
    QByteArray read(4096, '\0');
    QCOMPARE(::pread(back, read.data(), 4096, kLength / 2), ssize_t(4096));
    QCOMPARE(read, block);
    // A quarter of the way in lies in the first hole, which must read as zeros. The buffer still
    // holds the block of 'x' from before, so the read has to overwrite it.
    QCOMPARE(::pread(back, read.data(), 4096, kLength / 4), ssize_t(4096));
    QCOMPARE(read, QByteArray(4096, '\0'));
    ::close(back);
}

void TestFolderTreeCopy::listsTheFirstFailuresAndCountsThemAll()
{
    const QByteArray source = m_root + "/src";
    QVERIFY(makeFolder(source));
    // Five more than the list takes, so the list must be cut while the count goes on.
    const qsizetype count = CopyResult::kFailuresListed + 5;
    for (qsizetype i = 0; i < count; ++i) {
        // Padded to four digits so that byte order is also number order; unpadded, f10 would come
        // before f2 and the order of failures would be harder to tell.
        QVERIFY(writeFile(source + "/f" + QByteArray::number(i).rightJustified(4, '0'), "x", 0000));
    }
    CopyResult result;
    {
        const WithoutFileAccessOverride noOverride;
        QVERIFY(noOverride.active());
        result = FolderTreeCopy(source, m_root + "/dest").run();
    }
    QCOMPARE(result.outcome, Outcome::Finished);
    QCOMPARE(result.failures.size(), CopyResult::kFailuresListed);
    QCOMPARE(result.failures.first().path, source + "/f0000");
    QCOMPARE(result.failureCount, count);
    // Every unreadable file counts once; the folder holding them is copied and does not count.
    QCOMPARE(result.notCopied, count);
}

int runFolderTreeCopyTests(int argc, char** argv)
{
    TestFolderTreeCopy test;
    // Returns the number of failed checks, 0 when all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_foldertreecopy.moc"
