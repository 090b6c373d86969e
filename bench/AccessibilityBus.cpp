/*
 * Runs both ends of an event listener on the AT-SPI bus. In the benchmark's process, start()
 * launches the bus, runs the program again as the listener and waits for its first line. That
 * second process subscribes to the signals, tells the registry, prints "listening" and counts from
 * its event loop. The two talk only through pipes: closing the listener's standard input asks for
 * the count, which comes back as a line of text.
 */
#include "AccessibilityBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// The signals a screen reader hears, by interface.
const struct {
    const char* interface;
    QStringList names;
} kEvents[] = {
    {"org.a11y.atspi.Event.Object",
     {QStringLiteral("PropertyChange"), QStringLiteral("BoundsChanged"),
      QStringLiteral("StateChanged"), QStringLiteral("ChildrenChanged"),
      QStringLiteral("VisibleDataChanged"), QStringLiteral("SelectionChanged"),
      QStringLiteral("ModelChanged"), QStringLiteral("ActiveDescendantChanged"),
      QStringLiteral("RowInserted"), QStringLiteral("RowDeleted"), QStringLiteral("ColumnInserted"),
      QStringLiteral("ColumnDeleted"), QStringLiteral("TextChanged"),
      QStringLiteral("TextCaretMoved"), QStringLiteral("TextSelectionChanged"),
      QStringLiteral("AttributesChanged")}},
    {"org.a11y.atspi.Event.Window",
     {QStringLiteral("Create"), QStringLiteral("Destroy"), QStringLiteral("Activate"),
      QStringLiteral("Deactivate"), QStringLiteral("Minimize"), QStringLiteral("Maximize"),
      QStringLiteral("Restore"), QStringLiteral("Move"), QStringLiteral("Resize")}},
    {"org.a11y.atspi.Event.Focus", {QStringLiteral("Focus")}},
};

// Empty both when the call fails and when no answer comes within two seconds, so start() can poll
// it while the launcher is still coming up.
QString accessibilityBusAddress()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    return reply.isValid() ? reply.value() : QString();
}

// Counts the events and, as a screen reader does, asks each event's object what it is now: its
// role, state, name and number of children, each a call the program answers on its window thread.
class EventCounter : public QObject {
    Q_OBJECT
public:
    explicit EventCounter(QDBusConnection bus) : m_bus(std::move(bus)) {}
    long long count = 0;
public slots:
    // Makes four blocking calls for each event and drops the replies. Events that arrive meanwhile
    // wait in the queue, so the count can lag behind what was sent until the queue is drained at
    // the end of input.
    void received(const QDBusMessage& event)
    {
        ++count;
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        for (const char* method : {"GetRole", "GetState"})
            m_bus.call(QDBusMessage::createMethodCall(event.service(), event.path(), accessible,
                                                      QString::fromLatin1(method)),
                       QDBus::Block, 2000);
        // Properties have no call of their own in D-Bus: they are read through the standard
        // Properties interface, with the owning interface and the property's name as arguments.
        for (const char* property : {"Name", "ChildCount"}) {
            QDBusMessage get = QDBusMessage::createMethodCall(
                event.service(), event.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            get << accessible << QString::fromLatin1(property);
            m_bus.call(get, QDBus::Block, 2000);
        }
    }

private:
    QDBusConnection m_bus;
};

} // namespace

// The bus must answer before the listener is started, because the listener asks for its address
// only once. After a failure the processes already started stay in their members, and the
// destructor ends them.
bool AccessibilityBus::start(const QString& program, QString& whyNot)
{
    if (!QFile::exists(kLauncher)) {
        whyNot = QStringLiteral("no %1 (apt-get install at-spi2-core)").arg(kLauncher);
        return false;
    }
    if (!QDBusConnection::sessionBus().isConnected()) {
        whyNot = QStringLiteral("no D-Bus session");
        return false;
    }
    m_launcher = std::make_unique<QProcess>();
    m_launcher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher->start(kLauncher, {QStringLiteral("--launch-immediately")});
    QElapsedTimer waited;
    waited.start();
    while (accessibilityBusAddress().isEmpty()) {
        // The limit is checked only between calls, and one call can itself block for two seconds,
        // so giving up can take about 12 seconds rather than 10.
        if (waited.elapsed() > 10000) {
            whyNot = QStringLiteral("the accessibility bus did not start");
            return false;
        }
        QThread::msleep(20); // a process starting up, not a test's wait
    }
    m_listener = std::make_unique<QProcess>();
    m_listener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_listener->start(program, {QStringLiteral("--listen")});
    // The line comes only after the listener has registered for its events, so whatever the caller
    // triggers after start() returns true falls within the count.
    if (!m_listener->waitForReadyRead(10000) || !m_listener->readLine().startsWith("listening")) {
        whyNot = QStringLiteral("the listener could not register");
        return false;
    }
    return true;
}

// Closing the pipe is the request for the count; start() has already read the "listening" line, so
// the number is all that remains. Gives -1 when there is no listener, which includes a second
// call, and 0 when the output is not a number.
long long AccessibilityBus::stopListening()
{
    if (!m_listener)
        return -1;
    m_listener->closeWriteChannel();
    m_listener->waitForFinished(10000);
    const long long count = m_listener->readAll().trimmed().toLongLong();
    m_listener.reset();
    return count;
}

// The listener goes first, while the bus it is connected to still runs. If stopListening() was
// called before, calling it again here does nothing.
AccessibilityBus::~AccessibilityBus()
{
    stopListening();
    if (m_launcher) {
        m_launcher->terminate();
        m_launcher->waitForFinished(5000);
    }
}

int listenToAccessibilityBus(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus =
        QDBusConnection::connectToBus(accessibilityBusAddress(), QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "listener: cannot reach the accessibility bus\n");
        return 1;
    }
    EventCounter counter(bus);
    // The null service and path match signals from any sender and any object. A signal that cannot
    // be connected is reported and left out of the count; the others still work.
    for (const auto& events : kEvents)
        for (const QString& name : events.names)
            if (!bus.connect(QString(), QString(), QString::fromLatin1(events.interface), name,
                             &counter, SLOT(received(QDBusMessage))))
                std::fprintf(stderr, "listener: no %s\n", qPrintable(name));
    // The registry is told of whole event classes, where the connections above name single
    // signals. An error here ends the process before "listening" is printed, so start() reports
    // failure.
    for (const char* event : {"object:", "window:", "focus:"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        call << QString::fromLatin1(event) << QStringList() << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "listener: %s\n", qPrintable(reply.errorMessage()));
            return 1;
        }
    }
    std::printf("listening\n");
    // Standard output is a pipe here and therefore buffered: without the flush the line would stay
    // in this process and start() would time out.
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        // Bytes that do arrive are read and ignored; only the end of input or a read error ends
        // the count.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            // Whatever is still queued for us arrives first; the end of input stays readable.
            input.setEnabled(false);
            app.processEvents();
            std::printf("%lld\n", counter.count);
            std::fflush(stdout);
            app.quit();
        }
    });
    return app.exec();
}

#include "AccessibilityBus.moc"
