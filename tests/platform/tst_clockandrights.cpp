#include "ChildProcess.h"
#include "PlatformTests.h"
#include "PosixRights.h"
#include "SystemClock.h"

#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// The ids a child takes before it asks whether it is the administrator.
enum class Identity {
    Root,
    RootWithoutCapabilities,
    OrdinaryUser,
    RealRootEffectiveOrdinary,
    RealOrdinaryEffectiveRoot,
};
Q_DECLARE_METATYPE(Identity)

class TestClockAndRights : public QObject {
    Q_OBJECT

private slots:
    void tickCountCountsMilliseconds();
    void administratorIsTheEffectiveRoot_data();
    void administratorIsTheEffectiveRoot();
};

// The monotonic clock's milliseconds, cut to 32 bits.
static quint32 monotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint32(quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000);
}

// Each tick count lies between the monotonic clock's milliseconds read just before and just
// after it, however long the machine takes between the three readings; and the count moves on.
void TestClockAndRights::tickCountCountsMilliseconds()
{
    const SystemClock clock;
    const quint32 start = clock.tickCount();
    bool between = true;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const quint32 before = monotonicMilliseconds();
            const quint32 tick = clock.tickCount();
            const quint32 after = monotonicMilliseconds();
            between = between && ticksBetween(before, tick) <= ticksBetween(before, after);
            return !between || ticksBetween(start, tick) >= 30;
        }(),
        60000);
    QVERIFY(between);
}

void TestClockAndRights::administratorIsTheEffectiveRoot_data()
{
    QTest::addColumn<Identity>("identity");
    QTest::addColumn<bool>("administrator");
    QTest::newRow("root") << Identity::Root << true;
    QTest::newRow("root without capabilities") << Identity::RootWithoutCapabilities << true;
    QTest::newRow("an ordinary user") << Identity::OrdinaryUser << false;
    QTest::newRow("real root, effective ordinary user")
        << Identity::RealRootEffectiveOrdinary << false;
    QTest::newRow("real ordinary user, effective root")
        << Identity::RealOrdinaryEffectiveRoot << true;
}

// Asked in a child that is root of a user namespace of its own, where it may take the ids of
// each row, for root and an ordinary user alike.
void TestClockAndRights::administratorIsTheEffectiveRoot()
{
    QFETCH(Identity, identity);
    QFETCH(bool, administrator);
    const ChildResult child = inChild(
        [identity] {
            const uid_t other = secondUser();
            bool set = true;
            switch (identity) {
            case Identity::Root:
                break;
            case Identity::RootWithoutCapabilities: {
                __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct none[2] = {};
                set = syscall(SYS_capset, &header, none) == 0;
                break;
            }
            case Identity::OrdinaryUser:
                set = ::setresuid(other, other, other) == 0;
                break;
            case Identity::RealRootEffectiveOrdinary:
                set = ::setresuid(0, other, 0) == 0;
                break;
            case Identity::RealOrdinaryEffectiveRoot:
                set = ::setresuid(other, 0, other) == 0;
                break;
            }
            if (!set)
                childFailsWithErrno("taking the row's ids");
            return QByteArray(PosixRights().isAdministrator() ? "administrator" : "not");
        },
        ChildSetup::RootWithSecondUser);
    QVERIFY2(child.failure.isEmpty(), child.failure.constData());
    QCOMPARE(child.report, QByteArray(administrator ? "administrator" : "not"));
}

int runClockAndRightsTests(int argc, char** argv)
{
    TestClockAndRights test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clockandrights.moc"
