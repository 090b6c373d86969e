#include "EntryList.h"
#include "FolderWalk.h"
#include "LinuxVolumes.h"
#include "ListingStore.h"
#include "PathText.h"
#include "ShortReads.h"
#include "SubfolderReader.h"
#include "TestTree.h"
#include "WalkRunner.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using Lists = QList<QByteArray>;

namespace {

// The walk as the program's rules describe it, kept naive on purpose: recursive, each folder
// read again and each size measured by a separate pass. The tests hold the real walk to it.
class ReferenceWalk {
public:
    ReferenceWalk(QByteArray root, std::optional<int> limit) : m_root(root), m_limit(limit)
    {
        browse(root);
    }

    Lists folders, sizes, files;
    int fileCount = 0;

private:
    struct Contents {
        Lists folders, files;
    };
    static Contents read(const QByteArray& path)
    {
        Contents contents;
        DIR* dir = ::opendir(path.constData());
        if (!dir)
            return contents;
        while (dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            (entry->d_type == DT_DIR ? contents.folders : contents.files) << join(path, name);
        }
        ::closedir(dir);
        return contents;
    }
    static QByteArray join(const QByteArray& folder, const QByteArray& name)
    {
        return folder.endsWith('/') ? folder + name : folder + '/' + name;
    }
    static quint64 measure(const QByteArray& path)
    {
        quint64 bytes = 0;
        const Contents contents = read(path);
        for (const QByteArray& file : contents.files) {
            struct stat status {};
            if (::lstat(file.constData(), &status) == 0)
                bytes += quint64(status.st_size);
        }
        for (const QByteArray& folder : contents.folders)
            bytes += measure(folder);
        return bytes;
    }
    // False when the walk must stop.
    bool admit()
    {
        if (!m_limit)
            return true;
        if (fileCount == kAbortMark)
            return false;
        if (++fileCount > *m_limit) {
            fileCount = kAbortMark;
            return false;
        }
        return true;
    }
    void browse(const QByteArray& start)
    {
        for (const QByteArray& folder : read(start).folders) {
            for (const QByteArray& file : read(folder).files) {
                if (!admit())
                    return;
                files << file;
            }
            if (fileCount == kAbortMark)
                return;
            browse(folder);
            folders << folder;
            sizes << folderSizeEntry(pathOfFile(folder), measure(folder));
            ++m_folderCount;
        }
        if (m_folderCount == 0) {
            for (const QByteArray& file : read(m_root).files) {
                if (!admit())
                    return;
                files << file;
            }
        }
    }

    QByteArray m_root;
    std::optional<int> m_limit;
    int m_folderCount = 0;
};

Lists column(const WalkResult& result, ListingColumn which)
{
    EntryList list;
    list.bind(result.store, which);
    Lists entries;
    for (qsizetype i = 0; i < list.count(); ++i)
        entries << list.at(i);
    return entries;
}

// Names of a folder's entries in the order the file system gives them.
Lists enumerated(const QByteArray& folder, bool folders)
{
    Lists names;
    DIR* dir = ::opendir(folder.constData());
    while (dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && (entry->d_type == DT_DIR) == folders)
            names << name;
    }
    ::closedir(dir);
    return names;
}

void compareWithReference(const QByteArray& root, std::optional<int> limit)
{
    const WalkResult walked = sbBrowseAll(root, {limit, nullptr, {}});
    const ReferenceWalk expected(root, limit);
    QCOMPARE(column(walked, ListingColumn::FilePaths), expected.files);
    QCOMPARE(column(walked, ListingColumn::FolderPaths), expected.folders);
    QCOMPARE(column(walked, ListingColumn::FolderSizes), expected.sizes);
    QCOMPARE(walked.FolderCount, expected.folders.size());
    if (limit)
        QCOMPARE(walked.FileCount, expected.fileCount);
}

} // namespace

class TestListing : public QObject {
    Q_OBJECT
private slots:
    void sizeText_data();
    void sizeText();
    void nameOfPath_data();
    void nameOfPath();
    void storeRebuildsPaths();
    void exampleTreeOrder_data();
    void exampleTreeOrder();
    void noSubfolders();
    void emptyParent();
    void unreadableParent();
    void fileLimit();
    void unreadableFolder();
    void symlinksAreFilesNeverFollowed();
    void oddNamesKeepTheirBytes();
    void runnerWalksOffThread();
    void shortReadsOnlyOnLocalFileSystems_data();
    void shortReadsOnlyOnLocalFileSystems();
    void linkCountRule_data();
    void linkCountRule();
    void subfoldersWithTheirHints_data();
    void subfoldersWithTheirHints();
    void subfolderReadStopsOnAbort();
};

void TestListing::sizeText_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<qint64>("kilobytes");
    QTest::newRow("empty") << quint64(0) << qint64(0);
    QTest::newRow("half a kB goes to even 0") << quint64(512) << qint64(0);
    QTest::newRow("just over half") << quint64(513) << qint64(1);
    QTest::newRow("1.5 kB goes to even 2") << quint64(1536) << qint64(2);
    QTest::newRow("2.5 kB goes to even 2") << quint64(2560) << qint64(2);
    QTest::newRow("3.5 kB goes to even 4") << quint64(3584) << qint64(4);
    QTest::newRow("10,240,000 bytes") << quint64(10240000) << qint64(10000);
    QTest::newRow("past 2^53, tie") << ((quint64(1) << 60) + 512) << qint64(quint64(1) << 50);
}

void TestListing::sizeText()
{
    QFETCH(quint64, bytes);
    QFETCH(qint64, kilobytes);
    QCOMPARE(ShowFolderSize(bytes), kilobytes);
    QCOMPARE(folderSizeEntry("Docs", bytes), "Docs (" + QByteArray::number(kilobytes) + "kB)");
}

void TestListing::nameOfPath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("file") << QByteArray("/data/Report.txt") << QByteArray("Report.txt");
    QTest::newRow("folder") << QByteArray("/data/Docs") << QByteArray("Docs");
    QTest::newRow("ends in separator") << QByteArray("/media/usb/") << QByteArray();
    QTest::newRow("root") << QByteArray("/") << QByteArray();
    QTest::newRow("no separator") << QByteArray("plain") << QByteArray("plain");
    QTest::newRow("backslash is a plain character") << QByteArray("/a/b\\c") << QByteArray("b\\c");
}

void TestListing::nameOfPath()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, name);
    QCOMPARE(pathOfFile(path).toByteArray(), name);
}

void TestListing::storeRebuildsPaths()
{
    for (const QByteArray& root : {QByteArray("/"), QByteArray("/srv/data")}) {
        ListingStore store(root);
        const auto a = store.addNode(ListingStore::kRoot, "a (1)");
        const auto file = store.addNode(a, "caf\xe9\nline");
        store.appendFile(file);
        store.appendFolder(a, 0);
        const QByteArray prefix = root.endsWith('/') ? root : root + '/';
        QCOMPARE(store.filePath(0), prefix + "a (1)/caf\xe9\nline");
        QCOMPARE(store.fileName(0).toByteArray(), QByteArray("caf\xe9\nline"));
        QCOMPARE(store.folderPath(0), prefix + "a (1)");
        EntryList sizes;
        sizes.bind(std::make_shared<ListingStore>(store), ListingColumn::FolderSizes);
        sizes.append("NO FOLDER FOUND");
        QCOMPARE(sizes.count(), 2);
        QCOMPARE(sizes.at(0), QByteArray("a (1) (0kB)"));
        QCOMPARE(sizes.at(1), QByteArray("NO FOLDER FOUND"));
    }
}

void TestListing::exampleTreeOrder_data()
{
    QTest::addColumn<bool>("withLimit");
    QTest::newRow("list edition") << true;
    QTest::newRow("grid edition") << false;
}

// Parent P with files p1, p2 and folders A (a1, A1 holding x1) and B (b1).
void TestListing::exampleTreeOrder()
{
    QFETCH(bool, withLimit);
    TestTree tree;
    tree.file("p1", 100);
    tree.file("p2", 200);
    tree.file("A/a1", 1000);
    tree.file("A/A1/x1", 1536);
    tree.file("B/b1", 2560);

    const WalkResult result = sbBrowseAll(
        tree.root(), {withLimit ? std::optional(kFileLimit) : std::nullopt, nullptr, {}});
    const Lists parentFiles = enumerated(tree.root(), false);
    auto at = [&](const char* relative) { return tree.path(relative); };
    Lists files, folders, sizes;
    if (enumerated(tree.root(), true).first() == "A") {
        // A1 is the first folder without sub-folders: the parent's files follow its file.
        files << at("A/a1") << at("A/A1/x1") << at(parentFiles[0]) << at(parentFiles[1])
              << at("B/b1");
        folders << at("A/A1") << at("A") << at("B");
        sizes << "A1 (2kB)"
              << "A (2kB)"
              << "B (2kB)";
    } else {
        // B comes first and has no sub-folders.
        files << at("B/b1") << at(parentFiles[0]) << at(parentFiles[1]) << at("A/a1")
              << at("A/A1/x1");
        folders << at("B") << at("A/A1") << at("A");
        sizes << "B (2kB)"
              << "A1 (2kB)"
              << "A (2kB)";
    }
    QCOMPARE(column(result, ListingColumn::FilePaths), files);
    QCOMPARE(column(result, ListingColumn::FolderPaths), folders);
    QCOMPARE(column(result, ListingColumn::FolderSizes), sizes);
    QCOMPARE(column(result, ListingColumn::FileNames).size(), 5);
    QCOMPARE(result.FolderCount, 3);
    QCOMPARE(result.FileCount, withLimit ? 5 : 0);
    compareWithReference(tree.root(), withLimit ? std::optional(kFileLimit) : std::nullopt);
}

void TestListing::noSubfolders()
{
    TestTree tree;
    tree.file("one");
    tree.file(".hidden", 10);
    tree.file("three");
    const WalkResult result = sbBrowseAll(tree.root());
    QCOMPARE(result.FolderCount, 0);
    QVERIFY(column(result, ListingColumn::FolderPaths).isEmpty());
    Lists expected;
    for (const QByteArray& name : enumerated(tree.root(), false))
        expected << tree.path(name);
    QCOMPARE(column(result, ListingColumn::FilePaths), expected);
}

void TestListing::emptyParent()
{
    TestTree tree;
    const WalkResult result = sbBrowseAll(tree.root(), {kFileLimit, nullptr, {}});
    QCOMPARE(result.store->folderCount(), 0);
    QCOMPARE(result.store->fileCount(), 0);
    QCOMPARE(result.FileCount, 0);
}

void TestListing::unreadableParent()
{
    const WalkResult result = sbBrowseAll("/no/such/folder/anywhere");
    QCOMPARE(result.store->folderCount(), 0);
    QCOMPARE(result.store->fileCount(), 0);
}

// About 46,000 files. The limit falls inside the second of A/A1's three sub-folders, whichever
// order the file system gives them, so the folders being unwound still need the sizes of
// folders that were never listed.
void TestListing::fileLimit()
{
    TestTree tree;
    tree.file("root-file", 7);
    for (int i = 0; i < 2000; ++i)
        tree.file("A/a" + QByteArray::number(i), i % 3000);
    for (int i = 0; i < 8000; ++i)
        tree.file("A/A1/m" + QByteArray::number(i), i % 1000);
    for (const char* child : {"c1", "c2", "c3"}) {
        for (int i = 0; i < 12000; ++i)
            tree.file(QByteArray("A/A1/") + child + "/x" + QByteArray::number(i), child[1]);
        tree.file(QByteArray("A/A1/") + child + "/deeper/d", 5000);
    }
    for (int i = 0; i < 100; ++i)
        tree.file("B/b" + QByteArray::number(i), 1);

    const WalkResult limited = sbBrowseAll(tree.root(), {kFileLimit, nullptr, {}});
    QVERIFY(limited.limitReached);
    QCOMPARE(limited.FileCount, kAbortMark);
    QCOMPARE(limited.store->fileCount(), kFileLimit);
    compareWithReference(tree.root(), kFileLimit);

    const WalkResult all = sbBrowseAll(tree.root());
    QVERIFY(!all.limitReached);
    QCOMPARE(all.store->fileCount(), 46104);
    QCOMPARE(all.FolderCount, 9);
    compareWithReference(tree.root(), std::nullopt);
}

void TestListing::unreadableFolder()
{
    TestTree tree;
    tree.file("open/inside", 2048);
    tree.file("locked/hidden-away", 4096);
    tree.file("locked/deeper/more", 4096);
    tree.file("top", 1);
    ::chmod(tree.path("locked").constData(), 0);

    WalkResult result;
    runWithoutFileAccessOverride([&] { result = sbBrowseAll(tree.root()); });
    ::chmod(tree.path("locked").constData(), 0755);

    const Lists folders = column(result, ListingColumn::FolderPaths);
    QCOMPARE(folders.count(tree.path("locked")), 1);
    QCOMPARE(result.FolderCount, 2);
    QCOMPARE(column(result, ListingColumn::FolderSizes).size(), 2);
    const Lists sizes = column(result, ListingColumn::FolderSizes);
    QVERIFY(sizes.contains("locked (0kB)"));
    QVERIFY(sizes.contains("open (2kB)"));
    const Lists files = column(result, ListingColumn::FilePaths);
    QCOMPARE(files.size(), 2);
    QVERIFY(!files.contains(tree.path("locked/hidden-away")));
}

void TestListing::symlinksAreFilesNeverFollowed()
{
    TestTree tree;
    tree.file("a/real", 1024);
    tree.symlink("a/loop", "..");
    tree.symlink("a/self", "self");
    tree.symlink("a/big", "real");
    const WalkResult result = sbBrowseAll(tree.root());
    QCOMPARE(result.FolderCount, 1);
    QCOMPARE(result.store->fileCount(), 4);
    struct stat status {};
    quint64 bytes = 1024;
    for (const char* link : {"a/loop", "a/self", "a/big"}) {
        QVERIFY(::lstat(tree.path(link).constData(), &status) == 0);
        bytes += quint64(status.st_size);
    }
    QCOMPARE(result.store->folderBytes(0), bytes);
}

void TestListing::oddNamesKeepTheirBytes()
{
    TestTree tree;
    const QByteArray names[] = {"caf\xe9", "bad-\xff\xfe", "new\nline", "back\\slash",
                                " blank ", ".hidden",      "日本語"};
    for (const QByteArray& name : names)
        tree.file("odd \xff folder/" + name, 1);
    const WalkResult result = sbBrowseAll(tree.root());
    QCOMPARE(column(result, ListingColumn::FolderPaths), Lists{tree.path("odd \xff folder")});
    Lists fileNames = column(result, ListingColumn::FileNames);
    std::sort(fileNames.begin(), fileNames.end());
    Lists expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    QCOMPARE(fileNames, expected);
    for (const QByteArray& path : column(result, ListingColumn::FilePaths)) {
        struct stat status {};
        QVERIFY2(::lstat(path.constData(), &status) == 0, path.constData());
    }
}

void TestListing::runnerWalksOffThread()
{
    TestTree tree;
    for (int i = 0; i < 200; ++i)
        tree.file("f" + QByteArray::number(i % 7) + "/n" + QByteArray::number(i), 1);
    WalkRunner runner;
    QSignalSpy finished(&runner, &WalkRunner::finished);
    runner.start(tree.root(), std::nullopt);
    QVERIFY(runner.isRunning());
    QVERIFY(finished.wait(10000));
    QVERIFY(!runner.isRunning());
    const WalkResult result = runner.takeResult();
    QCOMPARE(result.store->fileCount(), 200);
    QCOMPARE(result.FolderCount, 7);
}

void TestListing::shortReadsOnlyOnLocalFileSystems_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<bool>("ends");
    QTest::newRow("ext4 below ext4 root") << QByteArray("/home/ann/docs") << true;
    QTest::newRow("tmpfs") << QByteArray("/tmp/x") << true;
    QTest::newRow("holds an NFS mount") << QByteArray("/srv") << false;
    QTest::newRow("inside the NFS mount") << QByteArray("/srv/share/a") << false;
    QTest::newRow("beside the NFS mount") << QByteArray("/srv2") << true;
    QTest::newRow("FUSE mount on top of tmpfs") << QByteArray("/tmp/sshfs") << false;
    QTest::newRow("the whole tree") << QByteArray("/") << false;
}

void TestListing::shortReadsOnlyOnLocalFileSystems()
{
    QFETCH(QByteArray, folder);
    QFETCH(bool, ends);
    const QList<MountEntry> mounts = {{"/", "/dev/vda", "ext4"},
                                      {"/tmp", "tmpfs", "tmpfs"},
                                      {"/srv/share", "server:/export", "nfs4"},
                                      {"/tmp/sshfs", "ann@host:", "fuse.sshfs"}};
    QCOMPARE(shortReadEndsFolder(folder, mounts), ends);
}

void TestListing::linkCountRule_data()
{
    QTest::addColumn<long>("type");
    QTest::addColumn<bool>("counts");
    // Measured here: a folder with two sub-folders has 4 links and an empty one 2 on ext4, xfs
    // and tmpfs; btrfs gives every folder 1; overlay gives a merged folder 1.
    QTest::newRow("ext2/3/4") << 0xEF53L << true;
    QTest::newRow("xfs") << 0x58465342L << true;
    QTest::newRow("tmpfs") << 0x01021994L << true;
    QTest::newRow("btrfs") << 0x9123683EL << false;
    QTest::newRow("overlay") << 0x794C7630L << false;
    QTest::newRow("nfs") << 0x6969L << false;
    QTest::newRow("fuse") << 0x65735546L << false;
    QTest::newRow("cifs") << 0xFF534D42L << false;
}

void TestListing::linkCountRule()
{
    QFETCH(long, type);
    QFETCH(bool, counts);
    QCOMPARE(linkCountCountsSubfolders(type), counts);
    QCOMPARE(hintFromLinkCount(0), SubfolderHint::Unknown);
    QCOMPARE(hintFromLinkCount(1), SubfolderHint::Unknown); // ext4 past 65,000 sub-folders
    QCOMPARE(hintFromLinkCount(2), SubfolderHint::None);
    QCOMPARE(hintFromLinkCount(3), SubfolderHint::Some);
    QCOMPARE(hintFromLinkCount(70000), SubfolderHint::Some);
}

void TestListing::subfoldersWithTheirHints_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("temporary folder") << QString();
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        QTest::newRow("/dev/shm") << QStringLiteral("/dev/shm");
}

// The folder box's reader: folders only, by the walk's rule, each with what its link count says
// of its own sub-folders where the file system keeps that count.
void TestListing::subfoldersWithTheirHints()
{
    QFETCH(QString, base);
    TestTree tree(base);
    tree.folder("empty");
    tree.folder("two/a");
    tree.folder("two/b");
    tree.file("one \xff/x/f", 1);
    tree.file("file", 1);
    tree.symlink("link", "two");

    SubfolderReader reader;
    std::vector<Subfolder> subfolders;
    const std::atomic<bool> abort{false};
    QVERIFY(reader.read(tree.root(), subfolders, abort));
    std::sort(subfolders.begin(), subfolders.end(),
              [](const Subfolder& a, const Subfolder& b) { return a.name < b.name; });

    struct statfs fileSystem {};
    QVERIFY(::statfs(tree.root().constData(), &fileSystem) == 0);
    const bool counts = linkCountCountsSubfolders(long(fileSystem.f_type));
    qInfo("file system type %lx: link counts %s", long(fileSystem.f_type),
          counts ? "tell" : "do not tell");
    const SubfolderHint none = counts ? SubfolderHint::None : SubfolderHint::Unknown;
    const SubfolderHint some = counts ? SubfolderHint::Some : SubfolderHint::Unknown;
    QCOMPARE(subfolders.size(), std::size_t(3));
    QCOMPARE(subfolders[0].name, QByteArray("empty"));
    QCOMPARE(subfolders[0].hint, none);
    QCOMPARE(subfolders[1].name, QByteArray("one \xff"));
    QCOMPARE(subfolders[1].hint, some);
    QCOMPARE(subfolders[2].name, QByteArray("two"));
    QCOMPARE(subfolders[2].hint, some);

    subfolders.clear();
    QVERIFY(reader.read(tree.path("two/a"), subfolders, abort));
    QVERIFY(subfolders.empty());
    QVERIFY(!reader.read(tree.path("file"), subfolders, abort));
    QVERIFY(!reader.read(tree.path("missing"), subfolders, abort));
}

void TestListing::subfolderReadStopsOnAbort()
{
    TestTree tree;
    for (int i = 0; i < 50; ++i)
        tree.folder("f" + QByteArray::number(i));
    SubfolderReader reader;
    std::vector<Subfolder> subfolders;
    const std::atomic<bool> abort{true};
    QVERIFY(!reader.read(tree.root(), subfolders, abort));
    QVERIFY(subfolders.empty());
}

QTEST_GUILESS_MAIN(TestListing)
#include "tst_listing.moc"
