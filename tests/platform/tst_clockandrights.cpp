#include "PlatformTests.h"
#include "PosixRights.h"
#include "SystemClock.h"

#include <QElapsedTimer>
#include <QTest>

#include <unistd.h>

class TestClockAndRights : public QObject {
    Q_OBJECT

private slots:
    void tickCountCountsMilliseconds();
    void ticksBetweenWraps_data();
    void ticksBetweenWraps();
    void administratorIsEffectiveRoot();
};

void TestClockAndRights::tickCountCountsMilliseconds()
{
    const SystemClock clock;
    QElapsedTimer timer;
    timer.start();
    const quint32 start = clock.tickCount();
    quint32 previous = start;
    // Never backwards (modulo 2^32), and 50 ticks take 50 ms.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const quint32 now = clock.tickCount();
            const bool forward = ticksBetween(previous, now) < 0x80000000u;
            previous = now;
            return forward && ticksBetween(start, now) >= 50;
        }(),
        5000);
    QVERIFY(ticksBetween(start, previous) < 0x80000000u);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed >= 49 && elapsed < 1000, QByteArray::number(elapsed).constData());
}

void TestClockAndRights::ticksBetweenWraps_data()
{
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("end");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("across the wrap") << 0xFFFFFF00u << 0x00000100u << 512u;
    QTest::newRow("plain") << 1000u << 1250u << 250u;
    QTest::newRow("same reading") << 7u << 7u << 0u;
    QTest::newRow("whole range") << 0u << 0xFFFFFFFFu << 0xFFFFFFFFu;
}

void TestClockAndRights::ticksBetweenWraps()
{
    QFETCH(quint32, start);
    QFETCH(quint32, end);
    QFETCH(quint32, expected);
    QCOMPARE(ticksBetween(start, end), expected);
}

void TestClockAndRights::administratorIsEffectiveRoot()
{
    QCOMPARE(PosixRights().isAdministrator(), geteuid() == 0);
}

int runClockAndRightsTests(int argc, char** argv)
{
    TestClockAndRights test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clockandrights.moc"
