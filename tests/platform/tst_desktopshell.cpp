/*
 * Checks how the desktop shell opens, reveals and copies items, with no real desktop taking part.
 * File URLs end in a recorder, reveal requests go over a private D-Bus daemon to a fake file
 * manager, and messages are answered by scripted dialogs. initTestCase() starts the daemon and has
 * to set its address before the session bus is first used; init() then gives each test an empty
 * tree and fresh URL records. The copy tests compare the trees on disk, the returned result and
 * the questions asked.
 */
#include "DesktopShell.h"
#include "FileAccessOverride.h"
#include "PlatformTests.h"
#include "ScriptedDialogs.h"
#include "TestTree.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QUrl>

static const QString kFakeBus = QStringLiteral("tavrolin-fake-file-manager");
static const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
static const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// Stands in for xdg-open: QDesktopServices hands it every file URL.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in encoded form, so an escape such as %E9, which is not UTF-8, can be compared exactly.
    QList<QByteArray> opened;
public slots:
    void open(const QUrl& url) { opened.append(url.toEncoded()); }
};

// The receiving end of a reveal request. The class info sets the D-Bus interface name under which
// the slots are exported; without it Qt would derive a name from the class and calls to the
// expected interface would not match.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
    QStringList startupIds;
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        shown.append(uris);
        startupIds.append(startupId);
    }
};

// Answers every message through `answer` and records it with the thread that asked.
class ThreadRecordingDialogs final : public Dialogs {
public:
    // When empty, a message gets its own default button as the answer.
    std::function<Answer(const MessageRequest&)> answer;
    QList<MessageRequest> messages;
    // Runs parallel to `messages`: the same index is the same question.
    QList<QThread*> threads;

protected:
    Answer showMessage(const MessageRequest& request) override
    {
        messages.append(request);
        threads.append(QThread::currentThread());
        return answer ? answer(request) : request.defaultButton;
    }
    // No value, so an input request is answered as if nothing had been entered.
    std::optional<QString> showInput(const InputRequest&) override { return {}; }
};

// Flattens a request into strings, with the enums as numbers, so that whole lists of questions can
// be compared at once.
static QStringList described(const MessageRequest& request)
{
    return {request.text, request.title, QString::number(int(request.icon)),
            QString::number(int(request.buttons)), QString::number(int(request.defaultButton))};
}

// The question expected for a file that is already at the destination. The path is decoded for
// display, while the tests themselves work with bytes.
static QStringList replaceQuestion(const QByteArray& path)
{
    return described({QStringLiteral("The item '%1' already exists.\r\nWould you like to "
                                     "replace it?")
                          .arg(QFile::decodeName(path)),
                      QStringLiteral("Tavrolin"), MessageIcon::Question,
                      MessageButtons::YesNoCancel, Answer::Yes});
}

// The progress dialog is not handed to the caller, so it is looked up among the application's
// top-level widgets. Hidden ones are skipped, because a closed dialog may still exist; null means
// that none is on screen.
static QProgressDialog* visibleProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        if (progress && progress->isVisible())
            return progress;
    }
    return nullptr;
}

class TestDesktopShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void fileUriKeepsEveryByte_data();
    void fileUriKeepsEveryByte();
    void openAndShowPassTheBytes();
    void revealAsksTheFileManagerOrOpensTheParent();
    void copyAsksOnTheUiThread();
    void copyCancelsFromTheProgressDialog_data();
    void copyCancelsFromTheProgressDialog();
    void copyHandsBackWhatFailed();
    void copyIntoItselfIsRefused();

private:
    // Copy of the current tree's root, set again by init() for each test.
    QByteArray m_root;
    // Replaced before each test, which destroys the previous test's tree.
    std::unique_ptr<TestTree> m_dir;
    // Lives as long as the test object, since the bus is shared by all the tests.
    TestTree m_busDir;
    QProcess m_bus;
    UrlRecorder m_urls;
};

void TestDesktopShell::initTestCase()
{
    // A bus of its own, with no service files, so no real file manager can be activated.
    QVERIFY(m_busDir.isValid());
    QFile config(QFile::decodeName(m_busDir.root() + "/bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                 "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                 "eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
    config.close();
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address")});
    QVERIFY2(m_bus.waitForStarted(), "dbus-daemon is needed for the file manager request");
    // The daemon prints its address once it is listening, so a complete line means that it can be
    // connected to.
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    const QByteArray address = m_bus.readLine().trimmed();
    // Must come before the first sessionBus() call: Qt opens that connection once, reads this
    // variable then, and keeps the result.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "the session bus was connected before the test could choose it");
    // A second, named connection to the same daemon, so the fake file manager is a different peer
    // from whoever calls through the session bus.
    QVERIFY(QDBusConnection::connectToBus(QString::fromLatin1(address), kFakeBus).isConnected());
}

void TestDesktopShell::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(kFakeBus);
    m_bus.terminate();
    QVERIFY(m_bus.waitForFinished());
}

void TestDesktopShell::init()
{
    m_dir = std::make_unique<TestTree>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->root();
    m_urls.opened.clear();
    // Takes over the "file" scheme, so QDesktopServices calls the recorder rather than starting a
    // program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
}

void TestDesktopShell::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestDesktopShell::fileUriKeepsEveryByte_data()
{
    // Paths are raw bytes and URIs their percent-encoded form. For example, the single byte E9
    // becomes %E9, while the UTF-8 form of the same letter, C3 A9, becomes %C3%A9.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("uri");
    QTest::newRow("Latin-1, not UTF-8")
        << QByteArray("/tmp/caf\xe9") << QByteArray("file:///tmp/caf%E9");
    QTest::newRow("UTF-8") << QByteArray("/tmp/caf\xc3\xa9") << QByteArray("file:///tmp/caf%C3%A9");
    QTest::newRow("blank, hash, percent, question mark, newline")
        << QByteArray("/a b/#1/100%/what?\nnext")
        << QByteArray("file:///a%20b/%231/100%25/what%3F%0Anext");
    // Apart from letters, digits and the slashes between names, only ~ . _ and - stay as they are;
    // reserved characters such as : and @ are escaped too.
    QTest::newRow("reserved and unreserved ASCII")
        << QByteArray("/x/[a]:@!$&'()*+,;=~._-Z9")
        << QByteArray("file:///x/%5Ba%5D%3A%40%21%24%26%27%28%29%2A%2B%2C%3B%3D~._-Z9");
    QTest::newRow("root") << QByteArray("/") << QByteArray("file:///");
}

void TestDesktopShell::fileUriKeepsEveryByte()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, uri);
    QCOMPARE(fileUri(path), uri);
    // The URL handed to QDesktopServices keeps the escapes, including those that are not UTF-8.
    const QUrl url = QUrl::fromEncoded(uri);
    QVERIFY(url.isValid());
    QCOMPARE(url.toEncoded(), uri);
}

void TestDesktopShell::openAndShowPassTheBytes()
{
    ScriptedDialogs dialogs;
    DesktopShell shell(dialogs);
    // The blank after \xe9 also ends the hex escape in the literal. Byte E9, blank and # come out
    // as %E9%20%23.
    shell.openItem("/tmp/caf\xe9 #1.txt");
    shell.showFolder("/tmp/folder\xff%");
    QCOMPARE(m_urls.opened,
             (QList<QByteArray>{"file:///tmp/caf%E9%20%231.txt", "file:///tmp/folder%FF%25"}));
    QCOMPARE(dialogs.messages.size(), 0);
}

void TestDesktopShell::revealAsksTheFileManagerOrOpensTheParent()
{
    FakeFileManager fileManager;
    QDBusConnection bus(kFakeBus);
    // The object is registered before the service name, so a caller that finds the name also finds
    // the object.
    QVERIFY(bus.registerObject(kFileManagerPath, &fileManager, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(kFileManagerService));
    ScriptedDialogs dialogs;
    DesktopShell shell(dialogs);

    shell.revealItem("/tmp/caf\xe9 #1/file?.txt");
    // The call arrives through the event loop, so the test has to wait for it.
    QTRY_COMPARE(fileManager.shown.size(), 1);
    QCOMPARE(fileManager.shown[0],
             QStringList{QStringLiteral("file:///tmp/caf%E9%20%231/file%3F.txt")});
    QCOMPARE(fileManager.startupIds, QStringList{QString()});

    // Without a file manager, the parent folder opens. Replies come in order, so once this has
    // happened the answered request above has shown that it opened nothing.
    QVERIFY(bus.unregisterService(kFileManagerService));
    bus.unregisterObject(kFileManagerPath);
    shell.revealItem("/home/u/caf\xe9/item");
    // Only the last name is dropped: /home/u/caf\xe9/item opens /home/u/caf\xe9, again with its
    // byte escaped as %E9.
    QTRY_COMPARE(m_urls.opened, QList<QByteArray>{"file:///home/u/caf%E9"});
    QCOMPARE(fileManager.shown.size(), 1);
}

void TestDesktopShell::copyAsksOnTheUiThread()
{
    const QByteArray source = m_root + "/src/tree";
    QVERIFY(buildTree(source, {{"a", 'f', "old a", 0644},
                               {"b", 'f', "b", 0600},
                               {"sub", 'd', {}, 0755},
                               {"sub/c", 'f', "c", 0644}}));
    ThreadRecordingDialogs dialogs;
    DesktopShell shell(dialogs);
    // The destination does not exist yet, so there is nothing to replace and no question is
    // expected. The copy lands in a folder named after the source, dest/tree.
    shell.copyFolderTree(source, m_root + "/dest");
    QCOMPARE(dialogs.messages.size(), 0);
    QCOMPARE(describeTree(m_root + "/dest/tree"), describeTree(source));
    QVERIFY(!visibleProgressDialog());

    QVERIFY(writeFile(source + "/a", "new a"));
    // No skips one file and lets the copy go on, which is why the later files are still asked
    // about.
    dialogs.answer = [](const MessageRequest&) { return Answer::No; };
    shell.copyFolderTree(source, m_root + "/dest");

    QList<QStringList> questions;
    for (const MessageRequest& request : dialogs.messages)
        questions.append(described(request));
    // One question for each of the three files, including the unchanged b and sub/c; the existing
    // folder sub is merged without one.
    QCOMPARE(questions, (QList<QStringList>{replaceQuestion(m_root + "/dest/tree/a"),
                                            replaceQuestion(m_root + "/dest/tree/b"),
                                            replaceQuestion(m_root + "/dest/tree/sub/c")}));
    // Three entries, each the thread that owns the application object.
    QCOMPARE(dialogs.threads, QList<QThread*>(3, QApplication::instance()->thread()));
    QCOMPARE(describeEntry(m_root + "/dest/tree/a"), QByteArray("file 644 old a"));
}

void TestDesktopShell::copyCancelsFromTheProgressDialog_data()
{
    QTest::addColumn<bool>("withEscape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestDesktopShell::copyCancelsFromTheProgressDialog()
{
    QFETCH(bool, withEscape);
    const QByteArray source = m_root + "/src";
    QVERIFY(buildTree(source, {{"a", 'f', "old a", 0644}, {"b", 'f', "old b", 0644}}));
    ThreadRecordingDialogs dialogs;
    DesktopShell shell(dialogs);
    shell.copyFolderTree(source, m_root + "/dest");
    QVERIFY(writeFile(source + "/a", "new a"));
    QVERIFY(writeFile(source + "/b", "new b"));

    QString title;
    QString label;
    // Starts as a value that the check below rejects, so the test cannot pass without having seen
    // the dialog.
    Qt::WindowModality modality = Qt::NonModal;
    // Runs while the copy waits for the answer about a, which is the moment when the progress
    // dialog can be cancelled. The dialog's properties are saved here because it is gone once the
    // copy returns.
    dialogs.answer = [&](const MessageRequest&) {
        if (QProgressDialog* progress = visibleProgressDialog()) {
            title = progress->windowTitle();
            label = progress->labelText();
            modality = progress->windowModality();
            if (withEscape) {
                QTest::keyClick(progress, Qt::Key_Escape);
            } else {
                const QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
                // With another number of buttons nothing is clicked, and the outcome check below
                // then fails.
                if (buttons.size() == 1)
                    buttons[0]->click();
            }
        }
        return Answer::Yes;
    };
    const CopyResult result = shell.copyFolderTree(source, m_root + "/dest");

    QCOMPARE(result.outcome, CopyResult::Outcome::Cancelled);
    QCOMPARE(title, QStringLiteral("Tavrolin"));
    // The label names the source folder itself and the folder it is copied into, not the resulting
    // dest/src.
    QCOMPARE(label, QStringLiteral("Copying '%1' into '%2'")
                        .arg(QFile::decodeName(source), QFile::decodeName(m_root + "/dest")));
    QCOMPARE(modality, Qt::ApplicationModal);
    // The answer given before the cancel still counts; nothing after it is asked or copied.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(describeEntry(m_root + "/dest/src/a"), QByteArray("file 644 new a"));
    QCOMPARE(describeEntry(m_root + "/dest/src/b"), QByteArray("file 644 old b"));
    QVERIFY(!visibleProgressDialog());
}

void TestDesktopShell::copyHandsBackWhatFailed()
{
    const QByteArray source = m_root + "/src";
    QList<TreeEntry> entries = {{"ok", 'f', "fine", 0644}};
    // Two digits make byte order equal number order: locked02 sorts before locked10, whereas
    // locked2 would sort after it. The expected failures rely on this order. Mode 0000 makes each
    // file unreadable to its owner.
    for (int i = 0; i < 12; ++i)
        entries.append({"locked" + QByteArray::number(i).rightJustified(2, '0'), 'f', "x", 0000});
    QVERIFY(buildTree(source, entries));
    ThreadRecordingDialogs dialogs;
    DesktopShell shell(dialogs);
    // Declared outside the block so that it outlives the reduced rights; the checks after the
    // block run with the normal ones.
    CopyResult result;
    {
        // The worker thread starts with the UI thread's reduced capabilities.
        const WithoutFileAccessOverride noOverride;
        // Root could otherwise read files of mode 0000, and no failure would occur.
        QVERIFY(noOverride.active());
        result = shell.copyFolderTree(source, m_root + "/dest");
    }

    // Only the failures are filled in, so the comparison also requires the outcome and text of a
    // default result: unreadable files do not end the copy.
    CopyResult expected;
    for (int i = 0; i < 12; ++i)
        expected.failures.append({source + "/locked" + QByteArray::number(i).rightJustified(2, '0'),
                                  QStringLiteral("Permission denied")});
    QCOMPARE(result, expected);
    // The caller tells the outcome; the shell itself shows nothing.
    QCOMPARE(dialogs.messages.size(), 0);
    // The unreadable files leave nothing behind at the destination, not even empty ones.
    QCOMPARE(describeTree(m_root + "/dest/src"),
             (QMap<QByteArray, QByteArray>{{"ok", "file 644 fine"}}));
}

void TestDesktopShell::copyIntoItselfIsRefused()
{
    const QByteArray source = m_root + "/tree";
    QVERIFY(buildTree(source, {{"sub", 'd', {}, 0755}}));
    ThreadRecordingDialogs dialogs;
    DesktopShell shell(dialogs);
    // The target lies inside the source, so a copy would keep meeting its own output.
    const CopyResult result = shell.copyFolderTree(source, source + "/sub");
    QCOMPARE(result, (CopyResult{CopyResult::Outcome::NotStarted,
                                 QStringLiteral("The folder '%1' cannot be copied into itself.")
                                     .arg(QFile::decodeName(source)),
                                 {}}));
    QCOMPARE(dialogs.messages.size(), 0);
    // Refused before anything was created: sub is still the only entry and has no copy of tree in
    // it.
    QCOMPARE(describeTree(source), (QMap<QByteArray, QByteArray>{{"sub", "folder 755"}}));
}

int runDesktopShellTests(int argc, char** argv)
{
    TestDesktopShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopshell.moc"
