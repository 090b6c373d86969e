/*
 * Checks the functions that split paths, join them and look up what is there, with paths held as
 * raw bytes. Each check is a table of rows and a slot that fetches one row and compares the result
 * with the expected value. The first four tables pass fixed paths and set nothing up on disk; the
 * last one builds a small tree for every row and asks about items in it. The run function at the
 * end hands the whole class to Qt Test.
 */
#include "FolderPaths.h"
#include "PlatformTests.h"
#include "TestTree.h"

#include <QTest>

class TestFolderPaths : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: it fills the table from the slot ending in _data, then calls
    // its partner once a row. Renaming one without the other breaks the pair.
    void nameOfPath_data();
    void nameOfPath();
    void parentFolder_data();
    void parentFolder();
    void joining_data();
    void joining();
    void sameOrBelow_data();
    void sameOrBelow();
    void whatIsThere_data();
    void whatIsThere();
};

void TestFolderPaths::nameOfPath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("file") << QByteArray("/data/Report.txt") << QByteArray("Report.txt");
    QTest::newRow("folder") << QByteArray("/data/Docs") << QByteArray("Docs");
    QTest::newRow("ends in separator") << QByteArray("/media/usb/") << QByteArray();
    QTest::newRow("root") << QByteArray("/") << QByteArray();
    QTest::newRow("no separator") << QByteArray("plain") << QByteArray("plain");
    // Only '/' separates, so the backslash stays inside the name.
    QTest::newRow("backslash is a plain character") << QByteArray("/a/b\\c") << QByteArray("b\\c");
}

void TestFolderPaths::nameOfPath()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, name);
    QCOMPARE(pathOfFile(path).toByteArray(), name);
}

void TestFolderPaths::parentFolder_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("parent");
    QTest::newRow("file") << QByteArray("/data/Report.txt") << QByteArray("/data");
    QTest::newRow("right below the root") << QByteArray("/data") << QByteArray("/");
    QTest::newRow("root") << QByteArray("/") << QByteArray("/");
    // Separators at the end are dropped before the last part is cut off: "/a/b//" counts as "/a/b"
    // and gives "/a", not "/a/b".
    QTest::newRow("ends in separators") << QByteArray("/a/b//") << QByteArray("/a");
    QTest::newRow("bare name") << QByteArray("plain") << QByteArray(".");
    QTest::newRow("relative") << QByteArray("a/b") << QByteArray("a");
}

void TestFolderPaths::parentFolder()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, parent);
    QCOMPARE(parentOf(path), parent);
}

void TestFolderPaths::joining_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("joinedPath");
    QTest::newRow("one separator between")
        << QByteArray("/a") << QByteArray("b") << QByteArray("/a/b");
    QTest::newRow("folder ending in one")
        << QByteArray("/a/") << QByteArray("b") << QByteArray("/a/b");
    QTest::newRow("root") << QByteArray("/") << QByteArray("b") << QByteArray("/b");
    // A missing name still gets its separator, so the result ends in one.
    QTest::newRow("no name") << QByteArray("/a") << QByteArray() << QByteArray("/a/");
}

void TestFolderPaths::joining()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, joinedPath);
    QCOMPARE(joined(folder, name), joinedPath);
    // However many separators end a path, the stripped form is the same: "/a/b//" and "/a/b" have
    // to agree.
    QCOMPARE(withoutTrailingSlashes(joinedPath + "//"), withoutTrailingSlashes(joinedPath));
}

void TestFolderPaths::sameOrBelow_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<bool>("below");
    QTest::newRow("the folder itself") << QByteArray("/a/b") << QByteArray("/a/b") << true;
    QTest::newRow("inside") << QByteArray("/a/b/c") << QByteArray("/a/b") << true;
    // The bytes of "/a/b" do begin "/a/bc", but the next byte is 'c' and not a separator, so a
    // bare prefix comparison would be wrong here.
    QTest::newRow("a longer name beside it") << QByteArray("/a/bc") << QByteArray("/a/b") << false;
    QTest::newRow("its parent") << QByteArray("/a") << QByteArray("/a/b") << false;
    // The root already ends in its separator; looking for another one after it would miss "/x".
    QTest::newRow("everything below the root") << QByteArray("/x") << QByteArray("/") << true;
}

void TestFolderPaths::sameOrBelow()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QFETCH(bool, below);
    QCOMPARE(isSameOrBelow(path, folder), below);
}

void TestFolderPaths::whatIsThere_data()
{
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("item");
    QTest::newRow("folder") << QByteArray("folder") << true << true;
    QTest::newRow("file") << QByteArray("file") << false << true;
    QTest::newRow("link to a folder") << QByteArray("to folder") << true << true;
    QTest::newRow("link to a file") << QByteArray("to file") << false << true;
    QTest::newRow("link to nothing") << QByteArray("dangling") << false << true;
    QTest::newRow("nothing") << QByteArray("missing") << false << false;
    // A file cannot hold anything, so looking below it has to come out as absent, like a missing
    // name.
    QTest::newRow("below a file") << QByteArray("file/x") << false << false;
}

// A path the program names counts as a folder through links; an item is there even when it is a
// link that leads nowhere.
void TestFolderPaths::whatIsThere()
{
    QFETCH(QByteArray, relative);
    QFETCH(bool, folder);
    QFETCH(bool, item);
    TestTree tree;
    tree.folder("folder");
    tree.file("file");
    tree.symlink("to folder", "folder");
    tree.symlink("to file", "file");
    // Nothing named "missing" is ever made: it is both the target that leaves this link dangling
    // and the path of the "nothing" row.
    tree.symlink("dangling", "missing");
    QCOMPARE(isFolderPath(tree.path(relative)), folder);
    QCOMPARE(itemExists(tree.path(relative)), item);
}

int runFolderPathsTests(int argc, char** argv)
{
    TestFolderPaths test;
    // qExec returns the number of failed checks, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folderpaths.moc"
