/*
 * Checks that paths held as raw bytes reach the desktop as percent-encoded file URIs with no byte
 * lost. The test class starts a D-Bus daemon of its own and makes it the session bus, which has to
 * happen before Qt first connects to that bus, because Qt keeps the connection. A second, named
 * connection to the same daemon plays the file manager, and a URL handler installed around each
 * test records what would otherwise open in a real program. The tests compare what DesktopShell
 * sent either way with the expected escapes.
 */
#include "DesktopShell.h"
#include "DesktopTests.h"
#include "TestTree.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QProcess>
#include <QTest>
#include <QUrl>

// Qt's local name for the second connection, not a name owned on the bus.
static const QString kFakeBus = QStringLiteral("tavrolin-fake-file-manager");
static const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
static const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// Stands in for xdg-open: QDesktopServices hands it every file URL.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QByteArray> opened;
public slots:
    void open(const QUrl& url) { opened.append(url.toEncoded()); }
};

// Qt exports the slots under the interface given in Q_CLASSINFO. Without it the interface name
// would be derived from the class name, and calls to org.freedesktop.FileManager1 would not match.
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

private:
    // Declared before m_bus and so destroyed after it: the directory outlives the process object
    // that was given a file in it.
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
    // Flushes the text to disk; the daemon reads the file as soon as it starts.
    config.close();
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address")});
    QVERIFY2(m_bus.waitForStarted(), "dbus-daemon is needed for the file manager request");
    // The daemon prints its address once it listens, so a complete line means that clients can
    // connect.
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    const QByteArray address = m_bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // The first sessionBus() call reads the variable set above, and later calls reuse that
    // connection.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "the session bus was connected before the test could choose it");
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
    // m_urls lives as long as the test object, so URLs from an earlier test would otherwise count
    // in the next.
    m_urls.opened.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
}

void TestDesktopShell::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestDesktopShell::fileUriKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("uri");
    QTest::newRow("Latin-1, not UTF-8")
        << QByteArray("/tmp/caf\xe9") << QByteArray("file:///tmp/caf%E9");
    QTest::newRow("UTF-8") << QByteArray("/tmp/caf\xc3\xa9") << QByteArray("file:///tmp/caf%C3%A9");
    QTest::newRow("blank, hash, percent, question mark, newline")
        << QByteArray("/a b/#1/100%/what?\nnext")
        << QByteArray("file:///a%20b/%231/100%25/what%3F%0Anext");
    // Letters, digits, "~", ".", "_", "-" and the "/" separators stay as they are; other
    // characters are escaped even where a URI would allow them, as with "!" giving %21.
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
    DesktopShell shell;
    shell.openItem("/tmp/caf\xe9 #1.txt");
    // A C++ hex escape takes in every hex digit after it; the "%" ends \xff here.
    shell.showFolder("/tmp/folder\xff%");
    QCOMPARE(m_urls.opened,
             (QList<QByteArray>{"file:///tmp/caf%E9%20%231.txt", "file:///tmp/folder%FF%25"}));
}

void TestDesktopShell::revealAsksTheFileManagerOrOpensTheParent()
{
    FakeFileManager fileManager;
    QDBusConnection bus(kFakeBus);
    // The object is in place before the service name is taken, so a caller that finds the name
    // also finds the object.
    QVERIFY(bus.registerObject(kFileManagerPath, &fileManager, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(kFileManagerService));
    DesktopShell shell;

    shell.revealItem("/tmp/caf\xe9 #1/file?.txt");
    // The fake lives in this thread, so its slot needs a running event loop, which QTRY_COMPARE
    // provides while it waits.
    QTRY_COMPARE(fileManager.shown.size(), 1);
    QCOMPARE(fileManager.shown[0],
             QStringList{QStringLiteral("file:///tmp/caf%E9%20%231/file%3F.txt")});
    QCOMPARE(fileManager.startupIds, QStringList{QString()});

    // Without a file manager, the parent folder opens. Replies come in order, so once this has
    // happened the answered request above has shown that it opened nothing.
    QVERIFY(bus.unregisterService(kFileManagerService));
    bus.unregisterObject(kFileManagerPath);
    shell.revealItem("/home/u/caf\xe9/item");
    QTRY_COMPARE(m_urls.opened, QList<QByteArray>{"file:///home/u/caf%E9"});
    // Still the one call from before: the second request never reached the fake.
    QCOMPARE(fileManager.shown.size(), 1);
}

int runDesktopShellTests(int argc, char** argv)
{
    TestDesktopShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopshell.moc"
