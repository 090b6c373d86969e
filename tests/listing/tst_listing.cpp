#include "ChildProcess.h"
#include "EntryList.h"
#include "FolderPaths.h"
#include "FolderReader.h"
#include "FolderWalk.h"
#include "ListingStore.h"
#include "MountTable.h"
#include "PathText.h"
#include "ShortReads.h"
#include "SilentFuseMount.h"
#include "SubfolderReader.h"
#include "TestTree.h"
#include "WalkRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <random>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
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

WalkOptions walkOptions(std::optional<int> limit, int threads = kAllThreads, int descriptors = 0)
{
    WalkOptions options;
    options.fileLimit = limit;
    options.threads = threads;
    options.descriptors = descriptors;
    return options;
}

// The ways to walk that must all give the same lists: the walk's own thread only, every
// hardware thread, and a few threads with so few descriptors that folders are reopened.
struct WalkWay {
    const char* name;
    int threads;
    int descriptors;
};
constexpr WalkWay kWalkWays[] = {{"one thread", 1, 0},
                                 {"all threads", kAllThreads, 0},
                                 {"three threads, six descriptors", 3, 6}};

void compareWithReference(const QByteArray& root, std::optional<int> limit)
{
    const ReferenceWalk expected(root, limit);
    for (const WalkWay& way : kWalkWays) {
        const WalkResult walked =
            sbBrowseAll(root, walkOptions(limit, way.threads, way.descriptors));
        QVERIFY2(column(walked, ListingColumn::FilePaths) == expected.files, way.name);
        QVERIFY2(column(walked, ListingColumn::FolderPaths) == expected.folders, way.name);
        QVERIFY2(column(walked, ListingColumn::FolderSizes) == expected.sizes, way.name);
        QCOMPARE(walked.FolderCount, expected.folders.size());
        if (limit)
            QCOMPARE(walked.FileCount, expected.fileCount);
    }
}

// Every column of two walks, byte for byte.
void compareWalks(const WalkResult& walked, const WalkResult& expected, const char* way)
{
    for (ListingColumn which : {ListingColumn::FolderPaths, ListingColumn::FolderSizes,
                                ListingColumn::FilePaths, ListingColumn::FileNames})
        QVERIFY2(column(walked, which) == column(expected, which), way);
    QCOMPARE(walked.FolderCount, expected.FolderCount);
    QCOMPARE(walked.FileCount, expected.FileCount);
    QCOMPARE(walked.limitReached, expected.limitReached);
}

// Every column of a walk and its counts, in a few bytes.
QByteArray digest(const WalkResult& result)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (ListingColumn which : {ListingColumn::FolderPaths, ListingColumn::FolderSizes,
                                ListingColumn::FilePaths, ListingColumn::FileNames})
        for (const QByteArray& entry : column(result, which))
            hash.addData(entry + '\n');
    return hash.result().toHex() + " folders " + QByteArray::number(result.FolderCount) +
           " files " + QByteArray::number(result.store->fileCount());
}

// The sanitizers' runtime opens a pipe to check a thread's end (UndefinedBehaviorSanitizer's
// check of dynamic types): a process left without any descriptor fails there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerNeedsDescriptors = true;
#else
constexpr bool kSanitizerNeedsDescriptors = false;
#endif

// Takes every descriptor the process has left, as another part of the program might.
class DescriptorEater {
public:
    ~DescriptorEater() { giveBack(); }
    void eat()
    {
        for (int fd; (fd = ::dup(0)) >= 0;)
            m_eaten.push_back(fd);
    }
    void giveBack()
    {
        for (int fd : m_eaten)
            ::close(fd);
        m_eaten.clear();
    }

private:
    std::vector<int> m_eaten;
};

// A tree of about 100,000 entries from a fixed seed: nesting of every depth up to 40, odd
// names (bytes that are not UTF-8, line ends, blanks, 255-byte names), unreadable folders,
// empty folders and symbolic links that loop.
class GeneratedTree {
public:
    GeneratedTree()
    {
        std::mt19937 random(20261218);
        std::vector<QByteArray> folders{""};
        std::vector<int> depth{0};
        for (int i = 0; i < 8000; ++i) {
            std::size_t parent = random() % folders.size();
            if (depth[parent] >= 40)
                parent = 0;
            const QByteArray path = join(folders[parent], name(random, i));
            QVERIFY(::mkdir(m_tree.path(path).constData(), 0755) == 0);
            folders.push_back(path);
            depth.push_back(depth[parent] + 1);
        }
        for (int i = 0; i < 92000; ++i) {
            const QByteArray path = join(folders[random() % folders.size()], "f" + name(random, i));
            const int fd = ::open(m_tree.path(path).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            QVERIFY(::ftruncate(fd, off_t(random() % 100000)) == 0);
            ::close(fd);
        }
        for (int i = 0; i < 40; ++i) {
            const QByteArray folder = folders[1 + random() % (folders.size() - 1)];
            QVERIFY(
                ::symlink("..",
                          m_tree.path(join(folder, "loop" + QByteArray::number(i))).constData()) ==
                0);
        }
        for (int i = 0; i < 30; ++i) {
            m_locked.push_back(m_tree.path(folders[4001 + random() % 4000]));
            ::chmod(m_locked.back().constData(), 0);
        }
    }
    ~GeneratedTree()
    {
        for (const QByteArray& folder : m_locked)
            ::chmod(folder.constData(), 0755);
    }

    QByteArray root() const { return m_tree.root(); }

private:
    static QByteArray join(const QByteArray& folder, const QByteArray& name)
    {
        return folder.isEmpty() ? name : folder + '/' + name;
    }
    static QByteArray name(std::mt19937& random, int i)
    {
        static const QByteArray odd[] = {"\xff\xfe", "new\nline",   "cr\r",  " blank ", ".hidden",
                                         "日本",     "back\\slash", "tab\t", "caf\xe9"};
        QByteArray text = QByteArray::number(i) + odd[random() % std::size(odd)];
        if (random() % 500 == 0)
            text += QByteArray(int(250 - text.size()), 'L');
        return text;
    }

    TestTree m_tree;
    std::vector<QByteArray> m_locked;
};

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Runs beside a walk, given the walk's progress and told when the walk has ended.
using BesideTheWalk = std::function<void(const WalkProgress&, const std::atomic_bool& walked)>;

// Walks `root` while `beside` runs on another thread.
WalkResult walkWith(const QByteArray& root, WalkOptions options, const BesideTheWalk& beside)
{
    options.progress = std::make_shared<WalkProgress>();
    std::atomic_bool walked{false};
    std::thread thread([&] { beside(*options.progress, walked); });
    const WalkResult result = sbBrowseAll(root, options);
    walked = true;
    thread.join();
    return result;
}

// Walks `root` and cancels the walk once its progress shows `enough` read, or once it has ended
// without.
WalkResult walkCancelledWhen(const QByteArray& root, WalkOptions options,
                             const std::function<bool(const WalkProgress::Totals&)>& enough)
{
    std::atomic_bool cancel{false};
    options.cancel = &cancel;
    return walkWith(root, options,
                    [&](const WalkProgress& progress, const std::atomic_bool& walked) {
                        while (!enough(progress.read()) && !walked)
                            std::this_thread::yield();
                        cancel = true;
                    });
}

// In a child: at most `limit` descriptors open at once, for good.
void lowerOpenFileLimit(rlim_t limit)
{
    const rlimit lower{limit, limit};
    if (::setrlimit(RLIMIT_NOFILE, &lower) != 0)
        childFailsWithErrno("lowering the open-file limit");
}

// A chain of `levels` folders "d", each holding a file "f" of 1 byte and an empty folder "e"
// after it in creation order. Made and removed by descriptors: its paths pass PATH_MAX.
class DeepTree {
public:
    explicit DeepTree(int levels) : m_levels(levels)
    {
        int fd = ::open(m_tree.root().constData(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < levels && fd >= 0; ++i) {
            ::mkdirat(fd, "d", 0755);
            ::mkdirat(fd, "e", 0755);
            const int file = ::openat(fd, "f", O_CREAT | O_WRONLY, 0644);
            ::write(file, "x", 1);
            ::close(file);
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        ::close(fd);
    }
    // Cuts the chain into pieces short enough for the temporary folder's own removal.
    ~DeepTree()
    {
        const int root = ::open(m_tree.root().constData(), O_RDONLY | O_DIRECTORY);
        int fd = ::dup(root);
        for (int i = 1; i <= m_levels && fd >= 0; ++i) {
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            if (i % 500 == 0 && next >= 0) {
                ::close(next);
                const QByteArray piece = "piece" + QByteArray::number(i);
                ::renameat(fd, "d", root, piece.constData());
                ::close(fd);
                fd = ::openat(root, piece.constData(), O_RDONLY | O_DIRECTORY);
                continue;
            }
            ::close(fd);
            fd = next;
        }
        ::close(fd);
        ::close(root);
    }
    QByteArray root() const { return m_tree.root(); }

private:
    TestTree m_tree;
    int m_levels;
};

} // namespace

class TestListing : public QObject {
    Q_OBJECT
    // Made once, for the tests that walk it.
    const GeneratedTree& generatedTree()
    {
        if (!m_generatedTree)
            m_generatedTree = std::make_unique<GeneratedTree>();
        return *m_generatedTree;
    }
    std::unique_ptr<GeneratedTree> m_generatedTree;
private slots:
    void sizeText_data();
    void sizeText();
    void folderSizesPastSixtyFourBits();
    void leadingByteOrderMarkShowsInEveryList();
    void storeRebuildsPaths();
    void runsOfEntriesReadAsOneByOne_data();
    void runsOfEntriesReadAsOneByOne();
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
    void allThreadsListAsOneThread();
    void bigFoldersListAsOneThread();
    void cancelInsideABigFolder();
    void limitCutsAlike_data();
    void limitCutsAlike();
    void deeperThanTheOpenFileLimit();
    void completeAtEveryOpenFileLimit_data();
    void completeAtEveryOpenFileLimit();
    void descriptorsTakenMeanwhileAreWaitedFor();
    void descriptorsNeverToBeHadAreCounted();
    void cancelEndsTheWalkAndClosesEveryDescriptor();
    void cancelEndsAWalkWaitingOnAFolderThatNeverAnswers();
    void runnerNeverWaitsForAHungWalk();
    void readerStopsInsideAFolder();
    void bindMountOfAFolderInsideItselfIsNotEntered();
    void fullStoreKeepsWhatWasListed_data();
    void fullStoreKeepsWhatWasListed();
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
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("kilobytes");
    QTest::newRow("empty") << QByteArray("0") << QByteArray("0");
    QTest::newRow("half a kB goes to even 0") << QByteArray("512") << QByteArray("0");
    QTest::newRow("just over half") << QByteArray("513") << QByteArray("1");
    QTest::newRow("1.5 kB goes to even 2") << QByteArray("1536") << QByteArray("2");
    QTest::newRow("2.5 kB goes to even 2") << QByteArray("2560") << QByteArray("2");
    QTest::newRow("3.5 kB goes to even 4") << QByteArray("3584") << QByteArray("4");
    QTest::newRow("10,240,000 bytes") << QByteArray("10240000") << QByteArray("10000");
    QTest::newRow("past 2^53, tie") << QByteArray("1152921504606847488") // 2^60 + 512
                                    << QByteArray("1125899906842624");   // 2^50
    QTest::newRow("past 2^64: three files of 2^63 - 1 bytes")
        << QByteArray("27670116110564327421") << QByteArray("27021597764222976");
    QTest::newRow("2^94, more than any listing holds")
        << QByteArray("19807040628566084398385987584") << QByteArray("19342813113834066795298816");
}

void TestListing::sizeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, kilobytes);
    FolderBytes value = 0;
    for (char digit : bytes)
        value = value * 10 + FolderBytes(digit - '0');
    QCOMPARE(decimalText(value), bytes);
    QCOMPARE(decimalText(ShowFolderSize(value)), kilobytes);
    QCOMPARE(folderSizeEntry("Docs", value), "Docs (" + kilobytes + "kB)");
}

// Sizes past 2^64 bytes (sparse files on tmpfs) are summed without wrapping, in the folder
// that holds them and the folders above it.
void TestListing::folderSizesPastSixtyFourBits()
{
    TestTree tree(QStringLiteral("/dev/shm"));
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max(); // 8 EiB less a byte
    for (const char* name : {"top/huge/a", "top/huge/b", "top/huge/c"})
        tree.file(name, kLargest);
    QCOMPARE(QFileInfo(QString::fromUtf8(tree.path("top/huge/c"))).size(), kLargest);
    const WalkResult result = sbBrowseAll(tree.root());
    QCOMPARE(column(result, ListingColumn::FolderSizes),
             Lists({"huge (27021597764222976kB)", "top (27021597764222976kB)"}));
}

// A name that begins with U+FEFF shows it in every list: alone, in a path and with its size;
// and typed back it is the same bytes.
void TestListing::leadingByteOrderMarkShowsInEveryList()
{
    const QByteArray mark = "\xEF\xBB\xBF";
    TestTree tree;
    tree.file(mark + "folder/" + mark + "file", 2048);
    const WalkResult result = sbBrowseAll(tree.root());
    const QString markText(QChar(0xFEFF));
    const QString name = displayText(column(result, ListingColumn::FileNames).value(0));
    const QString path = displayText(column(result, ListingColumn::FilePaths).value(0));
    QCOMPARE(name, markText + QStringLiteral("file"));
    QVERIFY(path.endsWith(QStringLiteral("/") + markText + QStringLiteral("folder/") + name));
    QCOMPARE(displayText(column(result, ListingColumn::FolderSizes).value(0)),
             markText + QStringLiteral("folder (2kB)"));
    QCOMPARE(typedNameBytes(name), mark + "file");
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

void TestListing::runsOfEntriesReadAsOneByOne_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<ListingColumn>("column");
    const std::pair<const char*, ListingColumn> columns[] = {
        {"folder paths", ListingColumn::FolderPaths},
        {"folder sizes", ListingColumn::FolderSizes},
        {"file paths", ListingColumn::FilePaths},
        {"file names", ListingColumn::FileNames},
        {"unbound", ListingColumn::None}};
    for (const char* root : {"/", "/srv/data"})
        for (const auto& [name, column] : columns)
            QTest::addRow("%s below %s", name, root) << QByteArray(root) << column;
}

// Reading a run of entries at once shares a folder's path between its files: every run, also
// one that starts inside a folder's files or reaches into the appended entries, reads as at().
void TestListing::runsOfEntriesReadAsOneByOne()
{
    QFETCH(QByteArray, root);
    QFETCH(ListingColumn, column);
    auto store = std::make_shared<ListingStore>(root);
    const auto a = store->addNode(ListingStore::kRoot, "a");
    const auto b = store->addNode(a, "b\rline");
    for (const auto& [folder, name] : {std::pair{ListingStore::kRoot, "top"},
                                       {a, "a1"},
                                       {a, "a2"},
                                       {b, "b1"},
                                       {a, "a3"},
                                       {ListingStore::kRoot, "top2"},
                                       {b, "b2\n"}})
        store->appendFile(store->addNode(folder, name));
    store->appendFolder(b, 3000);
    store->appendFolder(a, 7000);
    EntryList list;
    list.bind(store, column);
    list.append("NO FOLDER FOUND");
    list.append("second");

    for (qsizetype begin = 0; begin <= list.count(); ++begin) {
        for (qsizetype end = begin; end <= list.count(); ++end) {
            Lists read;
            list.forEach(begin, end,
                         [&read](QByteArrayView entry) { read << entry.toByteArray(); });
            Lists expected;
            for (qsizetype i = begin; i < end; ++i)
                expected << list.at(i);
            QCOMPARE(read, expected);
        }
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

    const WalkResult result =
        sbBrowseAll(tree.root(), walkOptions(withLimit ? std::optional(kFileLimit) : std::nullopt));
    const Lists parentFiles = enumerated(tree.root(), false);
    auto at = [&](const QByteArray& relative) { return tree.path(relative); };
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
    const WalkResult result = sbBrowseAll(tree.root(), walkOptions(kFileLimit));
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

    const WalkResult limited = sbBrowseAll(tree.root(), walkOptions(kFileLimit));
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
    QVERIFY(result.store->folderBytes(0) == bytes);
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

// The generated tree walked without the file-access override, so its locked folders stay shut.
void TestListing::allThreadsListAsOneThread()
{
    const GeneratedTree& tree = generatedTree();
    for (std::optional<int> limit : {std::optional<int>(), std::optional<int>(kFileLimit)}) {
        WalkResult expected;
        runWithoutFileAccessOverride(
            [&] { expected = sbBrowseAll(tree.root(), walkOptions(limit, 1)); });
        if (!limit)
            QVERIFY2(expected.FolderCount > 7900,
                     QByteArray::number(expected.FolderCount).constData());
        QCOMPARE(expected.limitReached, bool(limit));
        for (const WalkWay& way : kWalkWays) {
            WalkResult walked;
            runWithoutFileAccessOverride([&] {
                walked = sbBrowseAll(tree.root(), walkOptions(limit, way.threads, way.descriptors));
            });
            compareWalks(walked, expected, way.name);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// A folder with many more files than one reader stats at once: the other readers stat them too,
// and the lists and sizes are those of one thread, also with the list edition's limit inside it.
void TestListing::bigFoldersListAsOneThread()
{
    TestTree tree;
    for (int i = 0; i < 5000; ++i)
        tree.file("a/big/f" + QByteArray::number(i), i * 37);
    tree.file("a/small/g", 5);
    tree.file("b/h", 7);
    for (int i = 0; i < 30000; ++i)
        tree.file("c/bigger/f" + QByteArray::number(i), 1);
    compareWithReference(tree.root(), std::nullopt);
    compareWithReference(tree.root(), kFileLimit);
}

// A cancel while the readers read and stat a big folder's files together ends the walk before
// the rest of the tree is listed, and leaves no descriptor open. (The big folder itself may
// still be listed whole: on a fast disk its last stats take a few milliseconds, less than the
// assembler's wait between two looks at the cancel.)
void TestListing::cancelInsideABigFolder()
{
    TestTree tree;
    for (int i = 0; i < 40000; ++i)
        tree.file("big/f" + QByteArray::number(i), 1);
    for (int i = 0; i < 20000; ++i)
        tree.file("big/later/g" + QByteArray::number(i), 1);
    const int before = openDescriptors();
    const WalkResult result = walkCancelledWhen(
        tree.root(), walkOptions({}), [](const auto& read) { return read.files >= 4000; });
    QVERIFY(result.cancelled);
    QVERIFY(result.store->fileCount() < 60000);
    QCOMPARE(openDescriptors(), before);
}

void TestListing::limitCutsAlike_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("foldersListed");
    // Folders A (3 files, then A1 with 4 files, A2 with 2) and B (5 files, B1 with 1); the
    // start folder holds 6 files, listed after A1's or B1's, whichever comes first.
    QTest::newRow("in the first folder's files") << 2 << false;
    QTest::newRow("in a deeper folder's files") << 5 << true;
    QTest::newRow("in the start folder's own files") << 12 << true;
    QTest::newRow("after every file") << 21 << true;
}

void TestListing::limitCutsAlike()
{
    QFETCH(int, limit);
    QFETCH(bool, foldersListed);
    TestTree tree;
    for (int i = 0; i < 6; ++i)
        tree.file("p" + QByteArray::number(i), 10 + i);
    for (int i = 0; i < 3; ++i)
        tree.file("A/a" + QByteArray::number(i), 100);
    for (int i = 0; i < 4; ++i)
        tree.file("A/A1/x" + QByteArray::number(i), 1000 * i);
    for (int i = 0; i < 2; ++i)
        tree.file("A/A2/y" + QByteArray::number(i), 3000);
    for (int i = 0; i < 5; ++i)
        tree.file("B/b" + QByteArray::number(i), 7);
    tree.file("B/B1/z", 20000);
    compareWithReference(tree.root(), limit);
    const WalkResult result = sbBrowseAll(tree.root(), walkOptions(limit));
    QCOMPARE(result.FolderCount > 0, foldersListed);
    QCOMPARE(result.limitReached, limit < 21);
}

// The walk keeps no descriptor per level, so a tree deeper than the open-file limit is listed
// to its last level. Run in a child so the limit binds nothing else.
void TestListing::deeperThanTheOpenFileLimit()
{
    constexpr int kLevels = 3000;
    const DeepTree tree(kLevels);
    // A soft limit of 1,024 (less where the hard one is below 2,048) below the hard one, so
    // raising it would show.
    rlimit ours{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &ours) == 0);
    const rlim_t softLimit = std::min<rlim_t>(1024, ours.rlim_max / 2);
    const ChildResult child = inChild([&] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = softLimit;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            childFailsWithErrno("setrlimit(RLIMIT_NOFILE)");
        QByteArray text;
        for (const WalkWay& way : kWalkWays) {
            const WalkResult result = sbBrowseAll(tree.root(), walkOptions({}, way.threads));
            const ListingStore& store = *result.store;
            std::uint64_t topBytes = 0;
            for (qsizetype i = 0; i < store.folderCount(); ++i)
                if (store.folderPath(i) == tree.root() + "/d")
                    topBytes = std::uint64_t(store.folderBytes(i));
            qsizetype deepest = 0;
            for (qsizetype i = 0; i < store.fileCount(); ++i)
                deepest = std::max(deepest, store.filePath(i).count("/d"));
            text += QByteArray(way.name) + ": " + QByteArray::number(result.FolderCount) + " " +
                    QByteArray::number(store.fileCount()) + " " + QByteArray::number(topBytes) +
                    " " + QByteArray::number(deepest) + "\n";
        }
        ::getrlimit(RLIMIT_NOFILE, &limit);
        return text + "soft limit " + QByteArray::number(qulonglong(limit.rlim_cur)) + "\n";
    });
    QVERIFY2(child.failure.isEmpty(), child.failure.constData());
    // Every "d" and "e" folder and every file; the top folder holds every file below it.
    QByteArray expected;
    for (const WalkWay& way : kWalkWays)
        expected +=
            QByteArray(way.name) + ": 6000 3000 2999 " + QByteArray::number(kLevels - 1) + "\n";
    // The walk left the open-file limit as it found it.
    QCOMPARE(child.report,
             expected + "soft limit " + QByteArray::number(qulonglong(softLimit)) + '\n');
}

void TestListing::completeAtEveryOpenFileLimit_data()
{
    QTest::addColumn<int>("limit");
    for (int limit : {16, 64, 128, 1024})
        QTest::addRow("%d", limit) << limit;
}

// However few descriptors the process may open, the walk on any number of threads lists what
// one thread lists without a limit: the generated tree, and a wide one, where every reader
// takes many sub-folders at once. In a child, so the limit binds nothing else.
void TestListing::completeAtEveryOpenFileLimit()
{
    QFETCH(int, limit);
    TestTree wide;
    for (int top = 0; top < 40; ++top)
        for (int sub = 0; sub < 40; ++sub)
            wide.file(QByteArray::number(top) + '/' + QByteArray::number(sub) + "/f", 1);
    const QByteArray trees[] = {generatedTree().root(), wide.root()};
    QByteArray expected;
    for (const QByteArray& tree : trees)
        expected += (digest(sbBrowseAll(tree, walkOptions({}, 1))) + " lost 0\n").repeated(3);
    const ChildResult child = inChild([&] {
        lowerOpenFileLimit(rlim_t(limit));
        QByteArray text;
        for (const QByteArray& tree : trees) {
            for (int threads : {kAllThreads, 3, 1}) {
                const WalkResult result = sbBrowseAll(tree, walkOptions({}, threads));
                text += digest(result) + " lost " + QByteArray::number(result.lostFolders) + "\n";
            }
        }
        return text;
    });
    QVERIFY2(child.failure.isEmpty(), child.failure.constData());
    QCOMPARE(child.report, expected);
}

// Another part of the program takes every descriptor left while the walk reads half the tree:
// the walk makes do with the ones it holds, and loses nothing.
void TestListing::descriptorsTakenMeanwhileAreWaitedFor()
{
    const GeneratedTree& tree = generatedTree();
    const QByteArray expected = digest(sbBrowseAll(tree.root(), walkOptions({}, 1)));
    const ChildResult child = inChild([&] {
        lowerOpenFileLimit(128);
        DescriptorEater eater;
        const WalkResult result =
            walkWith(tree.root(), walkOptions({}),
                     [&](const WalkProgress& progress, const std::atomic_bool& walked) {
                         while (progress.read().folders < 500 && !walked)
                             std::this_thread::yield();
                         eater.eat();
                         while (progress.read().folders < 4000 && !walked)
                             std::this_thread::yield();
                         eater.giveBack();
                     });
        return digest(result) + " lost " + QByteArray::number(result.lostFolders);
    });
    QVERIFY2(child.failure.isEmpty(), child.failure.constData());
    QCOMPARE(child.report, expected + " lost 0");
}

// When no descriptor is to be had at all, the walk still ends, and counts the folders it could
// not open, so the window can say that the listing is short.
void TestListing::descriptorsNeverToBeHadAreCounted()
{
    if (kSanitizerNeedsDescriptors)
        QSKIP("the sanitizers' runtime needs a free descriptor where this test leaves none");
    const GeneratedTree& tree = generatedTree();
    const ChildResult child = inChild([&] {
        lowerOpenFileLimit(64);
        DescriptorEater eater;
        const WalkResult result =
            walkWith(tree.root(), walkOptions({}),
                     [&](const WalkProgress& progress, const std::atomic_bool& walked) {
                         while (progress.read().folders < 50 && !walked)
                             std::this_thread::yield();
                         while (!walked) { // every one the walk gives back, too
                             eater.eat();
                             std::this_thread::yield();
                         }
                     });
        return QByteArray(result.lostFolders > 0 ? "lost some" : "lost none");
    });
    QVERIFY2(child.failure.isEmpty(), child.failure.constData());
    QCOMPARE(child.report, "lost some");
}

void TestListing::cancelEndsTheWalkAndClosesEveryDescriptor()
{
    const GeneratedTree& tree = generatedTree();
    const WalkResult whole = sbBrowseAll(tree.root());
    for (const WalkWay& way : kWalkWays) {
        const int before = openDescriptors();
        const WalkResult result =
            walkCancelledWhen(tree.root(), walkOptions({}, way.threads, way.descriptors),
                              [](const auto& read) { return read.folders >= 300; });
        QVERIFY2(result.cancelled, way.name);
        QVERIFY2(result.store->folderCount() < whole.store->folderCount(), way.name);
        QCOMPARE(openDescriptors(), before);
    }
}

// A folder below the start that never answers (a dead network mount): the walk reads the rest,
// names that folder in its progress once it has waited a second for it, and a cancel then ends
// the walk with what it listed. The progress counts every folder read, also those read by the
// reader now stuck in the dead one (down a chain, one reader reads each level in turn). In a
// child with namespaces of its own, where any user may mount.
void TestListing::cancelEndsAWalkWaitingOnAFolderThatNeverAnswers()
{
    TestTree tree;
    tree.file("b/two", 2);
    tree.file("b/after/three", 3);
    QByteArray chain = "b";
    for (int level = 1; level <= 5; ++level) {
        chain += "/l" + QByteArray::number(level);
        tree.file(chain + "/f", 1);
    }
    const QByteArray dead = chain + "/dead";
    tree.folder(dead);
    const ChildResult child = inChild(
        [&] {
            static std::unique_ptr<SilentFuseMount> silent; // served until the child ends
            silent = std::make_unique<SilentFuseMount>(tree.path(dead));
            if (!silent->mounted())
                childFails(silent->error);
            ::alarm(30); // a walk that never returns fails the child instead of holding the test
            std::atomic_bool cancel{false};
            WalkOptions options = walkOptions({});
            options.cancel = &cancel;
            options.progress = std::make_shared<WalkProgress>();
            QByteArray named;
            std::thread stopper([&] {
                while ((named = options.progress->slowFolder()).isEmpty())
                    std::this_thread::yield();
                cancel = true;
            });
            const WalkResult result = sbBrowseAll(tree.root(), options);
            stopper.join();
            const WalkProgress::Totals read = options.progress->read();
            return "waited for " + named + "; read " + QByteArray::number(read.folders) +
                   " folders, " + QByteArray::number(read.files) + " files; cancelled " +
                   QByteArray::number(result.cancelled) + "; files " +
                   column(result, ListingColumn::FilePaths).join(',');
        },
        ChildSetup::PrivateMounts);
    QVERIFY2(child.failure.isEmpty(), child.failure.constData());
    // Read: b, after and the five levels, with a file each. b's own files come before its
    // sub-folders'; what follows the dead folder may be listed.
    QVERIFY2(child.report.startsWith("waited for " + tree.path(dead) +
                                     "; read 7 folders, 7 files; cancelled 1; files " +
                                     tree.path("b/two")),
             child.report.constData());
}

// A cancel set while a large folder is read stops the reading at the next entry, not at the
// end of the folder or of the buffer.
void TestListing::readerStopsInsideAFolder()
{
    TestTree tree;
    for (int i = 0; i < 3000; ++i)
        tree.file("big/" + QByteArray::number(i));
    const int fd = ::open(tree.path("big").constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    FolderReader reader;
    std::atomic_bool cancel{false};
    int seen = 0;
    const bool whole = reader.forEach(
        fd,
        [&](const char*, std::size_t, unsigned char) {
            if (++seen == 10)
                cancel = true;
        },
        &cancel);
    ::close(fd);
    QVERIFY(!whole);
    QCOMPARE(seen, 10);
}

// A walk that never returns, as one stuck on a dead network mount: the runner goes at once.
void TestListing::runnerNeverWaitsForAHungWalk()
{
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto* runner = new WalkRunner;
    runner->setWalk([released](const QByteArray& folder, const WalkOptions&) {
        released.wait();
        return WalkResult{std::make_shared<ListingStore>(folder)};
    });
    runner->start("/", std::nullopt);
    QVERIFY(runner->isRunning());
    // Should the deletion wait for the walk, the walk is released after a while, and the
    // deletion comes too late.
    std::promise<void> deleted;
    auto releasedFirst = std::async(std::launch::async, [&, future = deleted.get_future()] {
        const bool late = future.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
        release->set_value();
        return late;
    });
    delete runner;
    deleted.set_value();
    QVERIFY(!releasedFirst.get());
    QCoreApplication::processEvents(); // nothing is delivered to the runner that went
}

// A folder bind-mounted inside itself: listed once, not entered. The mount is made in a child of
// its own namespaces, which any user may do.
void TestListing::bindMountOfAFolderInsideItselfIsNotEntered()
{
    TestTree tree;
    tree.file("top/a", 1000);
    tree.file("top/inner/b", 3000);
    tree.folder("top/inner/again");
    tree.file("other/c", 5);
    const ChildResult child = inChild(
        [&] {
            if (::mount(tree.path("top").constData(), tree.path("top/inner/again").constData(),
                        nullptr, MS_BIND, nullptr) != 0)
                childFailsWithErrno("bind-mounting the folder inside itself");
            QByteArray text;
            for (const WalkWay& way : kWalkWays) {
                const WalkResult result = sbBrowseAll(tree.root(), walkOptions({}, way.threads));
                Lists folders = column(result, ListingColumn::FolderSizes);
                Lists files = column(result, ListingColumn::FilePaths);
                std::sort(folders.begin(), folders.end());
                std::sort(files.begin(), files.end());
                text += folders.join(',') + "|" + files.join(',') + "\n";
            }
            return text;
        },
        ChildSetup::PrivateMounts);
    QVERIFY2(child.failure.isEmpty(), child.failure.constData());
    QByteArray expected;
    const QByteArray files =
        tree.path("other/c") + ',' + tree.path("top/a") + ',' + tree.path("top/inner/b");
    for (std::size_t i = 0; i < std::size(kWalkWays); ++i)
        expected += "again (0kB),inner (3kB),other (0kB),top (4kB)|" + files + "\n";
    QCOMPARE(child.report, expected);
}

void TestListing::fullStoreKeepsWhatWasListed_data()
{
    QTest::addColumn<quint64>("nameBytes");
    QTest::addColumn<quint32>("entries");
    QTest::newRow("names past the store's bytes") << quint64(300) << quint32(0x7FFFFFFF);
    QTest::newRow("more entries than the store counts") << quint64(0xFFFFFFFF) << quint32(60);
}

void TestListing::fullStoreKeepsWhatWasListed()
{
    QFETCH(quint64, nameBytes);
    QFETCH(quint32, entries);
    TestTree tree;
    for (int i = 0; i < 200; ++i)
        tree.file("f" + QByteArray::number(i % 5) + "/name" + QByteArray::number(i), 1);
    const WalkResult whole = sbBrowseAll(tree.root(), walkOptions({}, 1));
    for (const WalkWay& way : kWalkWays) {
        WalkOptions options = walkOptions({}, way.threads, way.descriptors);
        options.capacity = {nameBytes, entries};
        const WalkResult result = sbBrowseAll(tree.root(), options);
        QVERIFY2(result.cutShort, way.name);
        // What was listed is the start of the whole listing, in its order.
        const Lists files = column(result, ListingColumn::FilePaths);
        QVERIFY(!files.isEmpty());
        QVERIFY(files.size() < 200);
        QCOMPARE(files, column(whole, ListingColumn::FilePaths).mid(0, files.size()));
        QCOMPARE(result.FolderCount, result.store->folderCount());
    }
    QVERIFY(!whole.cutShort);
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
