#include "ChildProcess.h"
#include "FolderWatch.h"
#include "PlatformTests.h"
#include "TestTree.h"

#include <QTest>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

// Waits until news waits (or a generous time has passed, so that a test fails, not hangs).
bool newsWaits(const FolderWatch& watch)
{
    pollfd readable{watch.descriptor(), POLLIN, 0};
    return ::poll(&readable, 1, 10000) == 1;
}

} // namespace

class TestFolderWatch : public QObject {
    Q_OBJECT

private slots:
    void reportsSubfolderChanges();
    void reportsAWatchedFolderGone();
    void stopsSilentlyAtTheSystemsLimit();
};

void TestFolderWatch::reportsSubfolderChanges()
{
    TestTree tree;
    tree.folder("files only");
    tree.folder("caf\xe9");
    tree.folder("caf\xe9/renamed");
    const FolderWatch watch;
    const int filesOnly = watch.add(tree.path("files only"));
    const int cafe = watch.add(tree.path("caf\xe9"));
    QVERIFY(filesOnly >= 0 && cafe >= 0);
    QCOMPARE(watch.add(tree.path("caf\xe9")), cafe); // one folder, one watch

    // A file changes no folder box: only the second folder has news, once for three changes.
    tree.file("files only/file", 1);
    tree.folder("caf\xe9/made");
    QVERIFY(std::rename(tree.path("caf\xe9/renamed").constData(),
                        tree.path("caf\xe9/other name").constData()) == 0);
    QVERIFY(::rmdir(tree.path("caf\xe9/made").constData()) == 0);
    QVERIFY(newsWaits(watch));
    FolderWatch::News news = watch.takeNews();
    QCOMPARE(news.changed, std::vector<int>{cafe});
    QVERIFY(news.gone.empty());
    QVERIFY(!news.lost);

    // Removed, a watch ends; news of it no longer comes.
    watch.remove(cafe);
    tree.folder("caf\xe9/after");
    QVERIFY(newsWaits(watch)); // the end of the watch itself
    news = watch.takeNews();
    QVERIFY(news.changed.empty());
    QCOMPARE(news.gone, std::vector<int>{cafe});
    QCOMPARE(watch.add(tree.path("no such folder")), -1);
}

void TestFolderWatch::reportsAWatchedFolderGone()
{
    TestTree tree;
    tree.folder("going");
    const FolderWatch watch;
    const int going = watch.add(tree.path("going"));
    QVERIFY(going >= 0);
    QVERIFY(::rmdir(tree.path("going").constData()) == 0);
    QVERIFY(newsWaits(watch));
    const FolderWatch::News news = watch.takeNews();
    QCOMPARE(news.gone, std::vector<int>{going});
}

// With the system's limit of watches reached, a folder is simply not watched: no message, and
// the watches there go on; one that ends makes room for another.
void TestFolderWatch::stopsSilentlyAtTheSystemsLimit()
{
    TestTree tree;
    for (const char* folder : {"a", "b", "c"})
        tree.folder(folder);
    const ChildResult child = inChild(
        [&] {
            // A user namespace has limits of its own, which its owner may lower.
            FILE* limit = std::fopen("/proc/sys/user/max_inotify_watches", "w");
            if (!limit || std::fputs("2\n", limit) < 0 || std::fclose(limit) != 0)
                childFailsWithErrno("lowering the watch limit");
            const FolderWatch watch;
            QByteArray report;
            const int a = watch.add(tree.path("a"));
            report += QByteArray::number(a >= 0) + ' ';
            report += QByteArray::number(watch.add(tree.path("b")) >= 0) + ' ';
            const int refused = watch.add(tree.path("c"));
            report += QByteArray::number(refused) + ' ' + QByteArray(std::strerror(errno)) + ' ';
            watch.remove(a);
            report += QByteArray::number(watch.add(tree.path("c")) >= 0);
            return report;
        },
        ChildSetup::PrivateMounts);
    QVERIFY2(child.failure.isEmpty(), child.failure.constData());
    QCOMPARE(child.report, QByteArray("1 1 -1 No space left on device 1"));
}

int runFolderWatchTests(int argc, char** argv)
{
    TestFolderWatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folderwatch.moc"
