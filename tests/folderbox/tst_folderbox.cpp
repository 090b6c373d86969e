/*
 * Drives the folder box against temporary folder trees and checks which folders it shows, opens,
 * scrolls to and keeps watching while folders are made, removed and renamed on disk. A test builds
 * its tree first, puts a box or a whole window over it, sets or clicks a folder, and then compares
 * the model's rows with what the disk should hold. Reads end after the call that started them, so
 * the first check after a change retries until the rows arrive, and the checks that depend on it
 * follow without a retry. One test leaves the box out and drives the gatherer alone, through a
 * reader that can be made to hang.
 */
#include "FolderBox.h"
#include "FolderGatherer.h"
#include "FolderTreeModel.h"
#include "SubfolderReader.h"
#include "TestTree.h"
#include "WindowFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <sys/vfs.h>
#include <unistd.h>

namespace {

// A folder box of the windows' size, shown, over a test tree.
struct ShownBox {
    // Makes a box ready for setPath(); the tree must outlive it. With `show` false the box is set
    // up but stays hidden.
    explicit ShownBox(const TestTree& tree, int maxWatches = 256, bool show = true)
    {
        box.resize(170, 254);
        // The watch limit goes in before the root, so it holds before the box has any folder to
        // read.
        model()->setMaxWatches(maxWatches);
        box.setVolumeRoot(tree.root());
        if (show)
            box.show();
    }
    FolderTreeModel* model() { return qobject_cast<FolderTreeModel*>(box.model()); }
    // The names shown below `folder`, as the screen shows them.
    QStringList names(const QByteArray& folder)
    {
        QStringList shown;
        // To Qt an invalid index means the top level, so for a folder the model does not hold this
        // lists the top-level rows, not an empty list.
        const QModelIndex index = model()->indexOf(folder);
        for (int row = 0; row < model()->rowCount(index); ++row)
            shown << model()->index(row, 0, index).data().toString();
        return shown;
    }
    // False also for a folder the model does not hold. An open folder may still be waiting for its
    // rows, so this says nothing of names().
    bool isOpen(const QByteArray& folder)
    {
        const QModelIndex index = model()->indexOf(folder);
        return index.isValid() && box.isExpanded(index);
    }

    FolderBox box;
};

// Both paths are passed on as bytes, so names that are not UTF-8 work too.
bool renamed(const QByteArray& from, const QByteArray& to)
{
    return std::rename(from.constData(), to.constData()) == 0;
}

// Reads through the real reader, except that a read of `hanging` waits until let go.
class HangingSubfolders final : public SubfolderSource {
public:
    explicit HangingSubfolders(QByteArray hanging) : m_hanging(std::move(hanging)) {}
    // The wait comes before the real read, so a held read returns what the folder holds once it is
    // let go. Other folders skip the lock and go straight to the reader.
    bool read(const QByteArray& folder, std::vector<Subfolder>& subfolders,
              const std::atomic<bool>& abort) override
    {
        if (folder == m_hanging) {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            // Waiting gives up the mutex, so letGo() and waiting() can get in meanwhile. `abort`
            // is not looked at here: a cleared read stays stuck, as one on a dead mount would. The
            // minute bounds the wait if a failed check skips letGo().
            m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_letGo; });
            --m_waiting;
        }
        return SubfolderReader().read(folder, subfolders, abort);
    }
    void letGo()
    {
        const std::lock_guard lock(m_mutex);
        // The flag stays set, so later reads of the folder pass straight through until
        // hangAgain().
        m_letGo = true;
        m_changed.notify_all();
    }
    // Call it only after the released read has come through: a reader that has not yet woken would
    // find the flag false and go on waiting.
    void hangAgain()
    {
        const std::lock_guard lock(m_mutex);
        m_letGo = false;
    }
    // Lets a test hold back its next step until a read has really begun to hang.
    int waiting() const
    {
        const std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    const QByteArray m_hanging;
    // Guards the flag and the count below; mutable so that the const waiting() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_letGo = false;
    int m_waiting = 0;
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in "_data" supplies the rows for the
// test of the same name.
class TestFolderBox : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the first test, so the test home is in place before any box or
    // window is made.
    void initTestCase() { useTestHome(m_home); }

    void longNamesAreWholeAndScrollSideways();
    void showsTheCurrentFoldersSubfolders();
    void scrollsTheCurrentFoldersSubfoldersIntoView();
    void keepsOpenFoldersCurrent();
    void readsAFolderAgainWhenItOpens();
    void keepsABoundedNumberCurrent();
    void subfolderGainingSubfoldersGetsAnExpander();
    void aReadThatHangsHoldsUpNoOther();
    void choosingAFolderThatIsGoneSaysSo_data();
    void choosingAFolderThatIsGoneSaysSo();

private:
    QTemporaryDir m_home;
};

void TestFolderBox::longNamesAreWholeAndScrollSideways()
{
    TestTree tree;
    const QByteArray prefix = "A folder name much longer than the folder box is wide, number ";
    for (const char* number : {"1", "2", "3"})
        tree.folder(prefix + number);
    ShownBox shown(tree);
    // Row rectangles and scroll bar ranges are only meaningful once the box is laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&shown.box));
    shown.box.setPath(tree.root());
    QTRY_COMPARE(shown.names(tree.root()).size(), 3);
    // From here on the tester checks the model's signals and indexes by itself and reports a
    // broken rule as a failure of this test.
    QAbstractItemModelTester tester(shown.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QModelIndex first = shown.model()->indexOf(tree.path(prefix + "1"));
    const QString name = QString::fromUtf8(prefix + "1");
    // Siblings that share a long beginning read differently: nothing is cut.
    QCOMPARE(first.data(Qt::ToolTipRole).toString(), name);
    // The row must be at least as wide as its whole name; the width may settle only after the
    // names arrive, hence the retry.
    QTRY_VERIFY(shown.box.visualRect(first).width() >=
                shown.box.fontMetrics().horizontalAdvance(name));
    QScrollBar* sideways = shown.box.horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    QCOMPARE(sideways->value(), 0);

    // Shift and the wheel scroll sideways, a few characters a turn.
    const QPoint centre = shown.box.viewport()->rect().center();
    // An angle of -120 is one notch of a usual wheel, 15 degrees in eighths of a degree, turned
    // towards the user.
    QWheelEvent turn(centre, shown.box.viewport()->mapToGlobal(centre), {}, QPoint(0, -120),
                     Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.box.viewport(), &turn);
    QVERIFY(sideways->value() > 0);
    // Less than one view's width, so no part of a name is jumped over.
    QVERIFY(sideways->value() < shown.box.viewport()->width());
}

void TestFolderBox::showsTheCurrentFoldersSubfolders()
{
    TestTree tree;
    tree.folder("a/current/one");
    tree.folder("a/current/two");
    tree.folder("a/sibling");
    ShownBox shown(tree);
    shown.box.setPath(tree.path("a/current"));
    QTRY_COMPARE(shown.names(tree.path("a/current")),
                 (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    QTRY_VERIFY(shown.isOpen(tree.path("a/current")));
    // The parent was not expanded by the test: choosing a folder must open the folders above it,
    // but not their other children.
    QVERIFY(shown.isOpen(tree.path("a")));
    QVERIFY(!shown.isOpen(tree.path("a/sibling")));
    QCOMPARE(shown.model()->path(shown.box.currentIndex()), tree.path("a/current"));
}

// Below many siblings, the current folder is scrolled to so that its sub-folders show too.
void TestFolderBox::scrollsTheCurrentFoldersSubfoldersIntoView()
{
    TestTree tree;
    // The names run from 100 to 139, all three digits, so sorting by text is sorting by number:
    // "sibling 130" has 30 siblings above it and 9 below, far more than the box is high.
    for (int i = 0; i < 40; ++i)
        tree.folder("a/b/sibling " + QByteArray::number(100 + i));
    tree.folder("a/b/sibling 130/one");
    tree.folder("a/b/sibling 130/two");
    ShownBox shown(tree);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.box));
    const QByteArray current = tree.path("a/b/sibling 130");
    shown.box.setPath(current);
    QTRY_COMPARE(shown.names(current), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    const auto inView = [&](const QByteArray& folder) {
        // The rectangle is empty for a row that is not laid out, and such a row must not count as
        // seen.
        const QRect row = shown.box.visualRect(shown.model()->indexOf(folder));
        return !row.isEmpty() && shown.box.viewport()->rect().contains(row.center());
    };
    // The lowest row is waited for first; the current folder is then checked at the same scroll
    // position, so both must fit in the view together.
    QTRY_VERIFY(inView(tree.path("a/b/sibling 130/two")));
    QVERIFY(inView(current));
}

// Folders made, removed and renamed while the box shows them: the box follows, and what is open
// below a folder stays open when the folder is read again.
void TestFolderBox::keepsOpenFoldersCurrent()
{
    TestTree tree;
    tree.folder("parent/one");
    tree.folder("parent/two/inner");
    ShownBox shown(tree);
    // Attached before the first read, so the insertions and removals below are all checked.
    QAbstractItemModelTester tester(shown.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QByteArray parent = tree.path("parent");
    shown.box.setPath(parent);
    QTRY_COMPARE(shown.names(parent), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    shown.box.expand(shown.model()->indexOf(tree.path("parent/two")));
    QTRY_COMPARE(shown.names(tree.path("parent/two")), QStringList{QStringLiteral("inner")});
    // A persistent index follows its row: "two" is row 1, moves to 2 when "three" comes before it,
    // and back to 1 when "one" goes. It would turn invalid if a new read replaced the rows instead
    // of changing only those that differ.
    const QPersistentModelIndex two = shown.model()->indexOf(tree.path("parent/two"));

    tree.folder("parent/three");
    QTRY_COMPARE(shown.names(parent), (QStringList{QStringLiteral("one"), QStringLiteral("three"),
                                                   QStringLiteral("two")}));
    QVERIFY(::rmdir(tree.path("parent/one").constData()) == 0);
    QTRY_COMPARE(shown.names(parent),
                 (QStringList{QStringLiteral("three"), QStringLiteral("two")}));
    tree.file("parent/a file", 1); // no folder: the box shows the same
    QVERIFY(renamed(tree.path("parent/three"), tree.path("parent/drei")));
    QTRY_COMPARE(shown.names(parent), (QStringList{QStringLiteral("drei"), QStringLiteral("two")}));

    // "two" stayed where it was, open, and is kept current too.
    QVERIFY(two.isValid());
    QVERIFY(shown.box.isExpanded(two));
    // Nothing is opened again here, so the new name can only come from the watch on "two" itself.
    tree.folder("parent/two/second");
    QTRY_COMPARE(shown.names(tree.path("parent/two")),
                 (QStringList{QStringLiteral("inner"), QStringLiteral("second")}));

    // The current folder itself goes: the box shows its parent without it.
    QCOMPARE(shown.box.path(), parent);
    QVERIFY(renamed(parent, tree.path("moved")));
    QTRY_COMPARE(shown.names(tree.root()), QStringList{QStringLiteral("moved")});
}

void TestFolderBox::readsAFolderAgainWhenItOpens()
{
    TestTree tree;
    tree.folder("parent/one");
    ShownBox shown(tree, 0); // nothing kept current by watching
    const QByteArray parent = tree.path("parent");
    shown.box.setPath(parent);
    QTRY_COMPARE(shown.names(parent), QStringList{QStringLiteral("one")});
    // With no watch the box cannot hear of the new folder, so the name expected below must come
    // from the read on opening.
    QCOMPARE(shown.model()->watchCount(), 0);

    // A plain index is enough: its last use comes before the event loop runs again, so the rows
    // cannot have changed.
    const QModelIndex index = shown.model()->indexOf(parent);
    shown.box.collapse(index);
    tree.folder("parent/made later");
    shown.box.expand(index);
    QTRY_COMPARE(shown.names(parent),
                 (QStringList{QStringLiteral("made later"), QStringLiteral("one")}));
}

void TestFolderBox::keepsABoundedNumberCurrent()
{
    TestTree tree;
    for (const char* folder : {"a/x", "b/x", "c/x", "d/x"})
        tree.folder(folder);
    // Room for two watches, with five folders about to be open: the root and its four children.
    ShownBox shown(tree, 2);
    shown.box.setPath(tree.root());
    QTRY_COMPARE(shown.names(tree.root()).size(), 4);
    // The order matters: the root already holds one watch, "a" takes the other, and "b", "c" and
    // "d" are shown without one.
    for (const char* folder : {"a", "b", "c", "d"})
        shown.box.expand(shown.model()->indexOf(tree.path(folder)));
    for (const char* folder : {"a", "b", "c", "d"})
        QTRY_COMPARE(shown.names(tree.path(folder)), QStringList{QStringLiteral("x")});
    QCOMPARE(shown.model()->watchCount(), 2); // the root and "a"

    // Closing one lets another be watched when it opens.
    shown.box.collapse(shown.model()->indexOf(tree.path("a")));
    QCOMPARE(shown.model()->watchCount(), 1);
    // "d" had no watch to give back, so one stays free. "y" is made while "d" is closed and is
    // found by the read on opening, which also takes the free watch.
    shown.box.collapse(shown.model()->indexOf(tree.path("d")));
    tree.folder("d/y");
    shown.box.expand(shown.model()->indexOf(tree.path("d")));
    QTRY_COMPARE(shown.names(tree.path("d")),
                 (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(shown.model()->watchCount(), 2);
    // "d" stays open this time, so "z" shows that its new watch works.
    tree.folder("d/z");
    QTRY_COMPARE(shown.names(tree.path("d")),
                 (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
}

// A folder that gains its first sub-folder while its parent is open: the parent's watch does not
// see inside it, but opening the parent again, or choosing the folder, shows what it holds now.
void TestFolderBox::subfolderGainingSubfoldersGetsAnExpander()
{
    TestTree tree;
    tree.folder("parent/leaf");
    // The file system's type decides whether a leaf can be told from its link count; where it
    // cannot, the leaf keeps an expander.
    struct statfs fileSystem {};
    QVERIFY(::statfs(tree.root().constData(), &fileSystem) == 0);
    ShownBox shown(tree);
    const QByteArray parent = tree.path("parent");
    const QByteArray leaf = tree.path("parent/leaf");
    shown.box.setPath(parent);
    QTRY_COMPARE(shown.names(parent), QStringList{QStringLiteral("leaf")});
    // Where link counts tell, a leaf has no expander.
    QCOMPARE(shown.model()->hasChildren(shown.model()->indexOf(leaf)),
             !linkCountCountsSubfolders(long(fileSystem.f_type)));

    tree.folder("parent/leaf/below");
    const QModelIndex parentRow = shown.model()->indexOf(parent);
    // Closing and opening makes the model read the parent again, and with it the leaf's hint.
    shown.box.collapse(parentRow);
    shown.box.expand(parentRow);
    QTRY_VERIFY(shown.model()->hasChildren(shown.model()->indexOf(leaf)));
    shown.box.setPath(leaf);
    QTRY_COMPARE(shown.names(leaf), QStringList{QStringLiteral("below")});
    QTRY_VERIFY(shown.isOpen(leaf));
}

void TestFolderBox::aReadThatHangsHoldsUpNoOther()
{
    TestTree tree;
    tree.folder("dead/x");
    tree.folder("alive/y");
    tree.folder("other/z");
    auto source = std::make_shared<HangingSubfolders>(tree.path("dead"));
    QObject context;
    // Declared before the gatherer, so it outlives the gatherer whose callback appends to it.
    QList<std::pair<quint64, QStringList>> delivered;
    FolderGatherer gatherer(source, nullptr, &context,
                            [&](quint64 read, std::vector<Subfolder> subfolders, int) {
                                QStringList names;
                                for (const Subfolder& subfolder : subfolders)
                                    names << QString::fromUtf8(subfolder.name);
                                delivered.append({read, names});
                            });
    // Short, so that the read behind the hanging one gets its turn soon.
    gatherer.setPatience(std::chrono::milliseconds(50));

    // A read after one that hangs is done once the hanging one has had its time; the hanging
    // one comes when it ends.
    gatherer.request(1, tree.path("dead"), false);
    // Request 2 must come while read 1 is really stuck; otherwise the test would not show one read
    // overtaking another.
    QTRY_COMPARE(source->waiting(), 1);
    gatherer.request(2, tree.path("alive"), false);
    QTRY_COMPARE(delivered.size(), 1);
    QCOMPARE(delivered[0], (std::pair<quint64, QStringList>(2, {QStringLiteral("y")})));
    source->letGo();
    QTRY_COMPARE(delivered.size(), 2);
    // The numbers arrive as 2, then 1: they tell the reads apart, since the order of delivery is
    // not that of the requests.
    QCOMPARE(delivered[1], (std::pair<quint64, QStringList>(1, {QStringLiteral("x")})));

    // Cleared while a read hangs: the next request does not wait for it at all, and the read
    // that was cleared never comes.
    source->hangAgain();
    gatherer.request(3, tree.path("dead"), false);
    QTRY_COMPARE(source->waiting(), 1);
    gatherer.clear();
    gatherer.request(4, tree.path("other"), false);
    QTRY_COMPARE(delivered.size(), 3);
    QCOMPARE(delivered[2], (std::pair<quint64, QStringList>(4, {QStringLiteral("z")})));
    source->letGo();
    QTRY_COMPARE(source->waiting(), 0);
    // Runs what is queued for this thread, so that a delivery of read 3 would show in the count.
    QCoreApplication::processEvents();
    QCOMPARE(delivered.size(), 3);
}

void TestFolderBox::choosingAFolderThatIsGoneSaysSo_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<bool>("renamedAway");
    // Two editions by two ways of going make four rows.
    for (const Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        QTest::addRow("%s edition, removed", name) << edition << false;
        QTest::addRow("%s edition, renamed", name) << edition << true;
    }
}

void TestFolderBox::choosingAFolderThatIsGoneSaysSo()
{
    QFETCH(Edition, edition);
    QFETCH(bool, renamedAway);
    WindowFixture fixture(edition, [](TestTree& tree) {
        tree.folder("kept");
        tree.folder("going");
    });
    MainWindowCore& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto ui = controlsOf(window);
    FolderBox* box = ui.Dir1();
    auto* model = qobject_cast<FolderTreeModel*>(box->model());
    const QByteArray going = fixture.tree.path("going");
    QTRY_VERIFY(model->indexOf(going).isValid());
    const QModelIndex row = model->indexOf(going);
    // The row must be inside the view, or the click would miss it.
    box->scrollTo(row);
    // Taken while the folder still exists, since its row may be gone afterwards.
    const QPoint where = box->visualRect(row).center();

    // Gone after the box showed it, chosen before the box has seen that.
    if (renamedAway)
        QVERIFY(renamed(going, fixture.tree.path("went")));
    else
        QVERIFY(::rmdir(going.constData()) == 0);
    // No wait comes between the removal and this click, so the row is still under the pointer.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, where);
    QTRY_COMPARE(fixture.platform.dialogs.messages.size(), 1);
    QCOMPARE(fixture.platform.dialogs.messages[0].text, QStringLiteral("The folder ") +
                                                            QString::fromUtf8(going) +
                                                            QStringLiteral(" no longer exists."));
    QCOMPARE(fixture.platform.dialogs.messages[0].icon, MessageIcon::Exclamation);
    // The failed choice leaves both the window and the box on the start folder.
    QCOMPARE(window.parentFolder(), fixture.tree.root());
    QCOMPARE(box->path(), fixture.tree.root());
    QTRY_VERIFY(!model->indexOf(going).isValid());
    QCOMPARE(model->path(box->currentIndex()), fixture.tree.root());
    QVERIFY(ui.List_Folders()->isEnabled());

    // A folder that is there is chosen as before.
    const QModelIndex kept = model->indexOf(fixture.tree.path("kept"));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(kept).center());
    QTRY_COMPARE(window.parentFolder(), fixture.tree.path("kept"));
    // Still the one message from before: choosing "kept" added none.
    QCOMPARE(fixture.platform.dialogs.messages.size(), 1);
}

// Makes the QApplication that widgets need. The moc file is included after it because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TestFolderBox)
#include "tst_folderbox.moc"
