#include "FolderStack.h"
#include "PlatformTests.h"
#include "TestTree.h"

#include <QList>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using Level = FolderStack::Level;

namespace {

ino_t inodeOf(int fd)
{
    struct stat status {};
    return fd >= 0 && ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

ino_t inodeAt(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 ? status.st_ino : 0;
}

int openFolder(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A level for `name` below the top, opened from the top's descriptor on each side;
// `left` sub-folders still to enter.
Level below(FolderStack& stack, const QByteArray& name, int sides, int left)
{
    Level level;
    level.name = name;
    for (int side = 0; side < sides; ++side)
        level.fd[side] =
            ::openat(stack.top().fd[side], name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    level.folders.resize(std::size_t(left), "later");
    return level;
}

// The start level: src, and dst on the second side.
Level startAt(const QByteArray& root, int sides)
{
    Level start;
    start.fd[0] = openFolder(root + "/src");
    if (sides == 2)
        start.fd[1] = openFolder(root + "/dst");
    return start;
}

// Comes down from the top through `levels`: each a folder's name and how many sub-folders are
// still to enter in it.
void comeDown(FolderStack& stack, int sides, const QList<std::pair<QByteArray, int>>& levels)
{
    for (const auto& [name, left] : levels)
        stack.push(below(stack, name, sides, left));
}

} // namespace

class TestFolderStack : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keepsOnlyWhatItComesBackTo_data();
    void keepsOnlyWhatItComesBackTo();
    void reopensByDotDotOrByNames();
    void reopensBothSides();
    void tellsAFolderThatIsGone();
    void releasesKeptDescriptors();

private:
    QByteArray m_root;
    std::unique_ptr<TestTree> m_dir;
};

void TestFolderStack::init()
{
    m_dir = std::make_unique<TestTree>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->root();
    QVERIFY(buildTree(m_root + "/src", {{"a", 'd'}, {"a/b", 'd'}, {"a/b/c", 'd'}}));
    QVERIFY(buildTree(m_root + "/dst", {{"a", 'd'}, {"a/b", 'd'}, {"a/b/c", 'd'}}));
}

void TestFolderStack::keepsOnlyWhatItComesBackTo_data()
{
    QTest::addColumn<int>("keptLevels");
    QTest::addColumn<int>("leftInA");
    QTest::addColumn<int>("leftInB");
    QTest::addColumn<bool>("aKept");
    QTest::addColumn<bool>("bKept");
    QTest::newRow("room for one: the first that asks") << 1 << 1 << 1 << true << false;
    QTest::newRow("room for two") << 2 << 1 << 1 << true << true;
    QTest::newRow("nothing left in a: room goes to b") << 1 << 0 << 1 << false << true;
    QTest::newRow("no room") << 0 << 1 << 1 << false << false;
}

void TestFolderStack::keepsOnlyWhatItComesBackTo()
{
    QFETCH(int, keptLevels);
    QFETCH(int, leftInA);
    QFETCH(int, leftInB);
    QFETCH(bool, aKept);
    QFETCH(bool, bKept);
    FolderStack stack(1, keptLevels);
    stack.push(startAt(m_root, 1));
    comeDown(stack, 1, {{"a", leftInA}, {"b", leftInB}, {"c", 0}});

    QCOMPARE(stack.depth(), std::size_t(4));
    QVERIFY(stack.at(0).fd[0] >= 0); // the start always
    QCOMPARE(stack.at(1).fd[0] >= 0, aKept);
    QCOMPARE(stack.at(2).fd[0] >= 0, bKept);
    QVERIFY(stack.top().fd[0] >= 0);
    // Whatever was given up is back when the stack returns to it.
    QCOMPARE(stack.pop(), 0);
    QCOMPARE(inodeOf(stack.top().fd[0]), inodeAt(m_root + "/src/a/b"));
    QCOMPARE(stack.pop(), 0);
    QCOMPARE(inodeOf(stack.top().fd[0]), inodeAt(m_root + "/src/a"));
    QCOMPARE(stack.pop(), 0);
    QCOMPARE(inodeOf(stack.top().fd[0]), inodeAt(m_root + "/src"));
}

// The folder below a given-up one was moved elsewhere meanwhile: its ".." is not the folder the
// stack came down by, so that one is found again by its names.
void TestFolderStack::reopensByDotDotOrByNames()
{
    FolderStack stack(1, 0);
    stack.push(startAt(m_root, 1));
    comeDown(stack, 1, {{"a", 1}, {"b", 1}, {"c", 0}});
    const ino_t b = inodeAt(m_root + "/src/a/b");
    QVERIFY(::rename((m_root + "/src/a/b/c").constData(), (m_root + "/src/c").constData()) == 0);

    QCOMPARE(stack.pop(), 0);
    QCOMPARE(inodeOf(stack.top().fd[0]), b);
    // b itself moved up: its ".." is the start now, not a; a is found by its name.
    QVERIFY(::rename((m_root + "/src/a/b").constData(), (m_root + "/src/b").constData()) == 0);
    QCOMPARE(stack.pop(), 0);
    QCOMPARE(inodeOf(stack.top().fd[0]), inodeAt(m_root + "/src/a"));
}

void TestFolderStack::reopensBothSides()
{
    FolderStack stack(2, 0);
    stack.push(startAt(m_root, 2));
    comeDown(stack, 2, {{"a", 1}, {"b", 0}});
    QCOMPARE(stack.at(1).fd[0], -1);
    QCOMPARE(stack.at(1).fd[1], -1);

    QCOMPARE(stack.pop(), 0);
    QCOMPARE(inodeOf(stack.top().fd[0]), inodeAt(m_root + "/src/a"));
    QCOMPARE(inodeOf(stack.top().fd[1]), inodeAt(m_root + "/dst/a"));
}

void TestFolderStack::tellsAFolderThatIsGone()
{
    FolderStack stack(1, 0);
    stack.push(startAt(m_root, 1));
    comeDown(stack, 1, {{"a", 1}, {"b", 0}});
    // b moves away and a goes: nothing leads back to a.
    QVERIFY(::rename((m_root + "/src/a/b").constData(), (m_root + "/src/b").constData()) == 0);
    QVERIFY(::rename((m_root + "/src/a").constData(), (m_root + "/gone").constData()) == 0);

    QCOMPARE(stack.pop(), ENOENT);
    QCOMPARE(stack.top().fd[0], -1);
    QCOMPARE(stack.pop(), 0); // the start keeps its own
    QCOMPARE(stack.depth(), std::size_t(1));
    QCOMPARE(inodeOf(stack.top().fd[0]), inodeAt(m_root + "/src"));
}

void TestFolderStack::releasesKeptDescriptors()
{
    FolderStack stack(1, 8);
    stack.push(startAt(m_root, 1));
    QVERIFY(!stack.releaseKept());
    comeDown(stack, 1, {{"a", 1}, {"b", 1}, {"c", 0}});
    QVERIFY(stack.at(1).fd[0] >= 0 && stack.at(2).fd[0] >= 0);

    QVERIFY(stack.releaseKept());
    QCOMPARE(stack.at(1).fd[0], -1);
    QCOMPARE(stack.at(2).fd[0], -1);
    QVERIFY(stack.at(0).fd[0] >= 0 && stack.top().fd[0] >= 0);
    QVERIFY(!stack.releaseKept());
    QCOMPARE(stack.pop(), 0);
    QCOMPARE(inodeOf(stack.top().fd[0]), inodeAt(m_root + "/src/a/b"));
}

int runFolderStackTests(int argc, char** argv)
{
    TestFolderStack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folderstack.moc"
