/*
 * Tests how mounted volumes are found, classified, labelled and asked whether their root can be
 * listed. Table-driven tests feed the parsing and classifying functions with made-up input or
 * small folder trees, and VolumeWatch runs against a fake whose answers can be changed or held
 * back. The remaining tests use LinuxVolumes itself, mostly in a child process with private
 * mounts: the child mounts, lists and sends its volumes back as text lines, which listedInChild()
 * parses into a map by root path. A recurring rule is that a volume that never answers must not
 * hold up the others.
 */
#include "ChildProcess.h"
#include "FakePlatform.h"
#include "FileAccessOverride.h"
#include "LinuxVolumes.h"
#include "PlatformTests.h"
#include "SilentFuseMount.h"
#include "TestTree.h"
#include "VolumeWatch.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <dirent.h>
#include <future>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

// The mounts the child makes below its folder, as the file system's bytes.
static const QByteArray kRamDisk = "/ram\xe9 disk";
static const QByteArray kRamFs = "/ramfs";
static const QByteArray kLocked = "/locked";

static const QByteArray kSilent = "/silent";

// The volumes as the child sees them, one line each, every field but two in hex: the type and
// what the root answered when asked whether it can be listed, within about a second.
static QByteArray volumeLines()
{
    // Listing them touches no mounted file system, so it ends even while one hangs.
    auto listing = std::make_shared<std::promise<QList<Volume>>>();
    // The future is taken before the thread starts. The shared pointer lets the detached thread
    // keep the promise after this function has left.
    std::future<QList<Volume>> listed = listing->get_future();
    std::thread([listing] { listing->set_value(LinuxVolumes().mounted()); }).detach();
    // The limit is far above what a listing needs, so that reaching it means the listing hangs.
    if (listed.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        childFails("listing the volumes did not end");
    const QList<Volume> volumes = listed.get();
    std::vector<std::future<bool>> answers;
    for (const Volume& volume : volumes) {
        // Each thread holds its own promise through the shared pointer, so a late answer can still
        // be stored after this function has returned.
        auto answer = std::make_shared<std::promise<bool>>();
        answers.push_back(answer->get_future());
        // Not joined: a question to a dead mount never ends.
        std::thread([answer, root = volume.rootPath] {
            answer->set_value(LinuxVolumes::canList(root));
        }).detach();
    }
    // One deadline serves all the volumes, so the waits do not add up: ten hanging mounts cost
    // about one second together, not ten.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    QByteArray lines;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Volume& volume = volumes[qsizetype(i)];
        // Stands unless the answer arrives before the deadline. Once that has passed, wait_until()
        // returns at once but still picks up answers that are ready.
        VolumeAnswer answer = VolumeAnswer::NotAnswering;
        if (answers[i].wait_until(deadline) == std::future_status::ready)
            answer = answers[i].get() ? VolumeAnswer::Listable : VolumeAnswer::NotListable;
        // Hex keeps blanks and line ends in a path from splitting a line. An empty field stays a
        // field: "/" with neither type name nor device becomes "2f", two numbers and two empty
        // strings, which still makes five when split at blanks.
        lines += volume.rootPath.toHex() + ' ' + QByteArray::number(int(volume.type)) + ' ' +
                 QByteArray::number(int(answer)) + ' ' +
                 QFile::encodeName(volume.fileSystemType).toHex() + ' ' +
                 QFile::encodeName(volume.device).toHex() + '\n';
    }
    return lines;
}

// Meant for the child, whose private mount table it changes. `options` may be null for a file
// system that is given none.
static void mountOrFail(const char* source, const QByteArray& target, const char* type,
                        const char* options)
{
    if (::mount(source, target.constData(), type, 0, options) != 0)
        childFailsWithErrno(QByteArray("mount ") + type + " on " + target);
}

// What one line of volumeLines() says about a volume, apart from its root path, which is the key
// of the map. The defaulted comparison covers all four fields, so a single QCOMPARE checks a whole
// volume.
struct ListedVolume {
    int type;
    VolumeAnswer answer;
    QByteArray fileSystemType;
    QByteArray device;
    bool operator==(const ListedVolume&) const = default;
};

// Qt Test runs a slot once for each row that the slot of the same name with _data adds; the slots
// without such a partner run once.
class TestVolumes : public QObject {
    Q_OBJECT

private slots:
    void driveTypeFor_data();
    void driveTypeFor();
    void parseMountInfo();
    void holdsRealFileSystem_data();
    void holdsRealFileSystem();
    void removableBlockDevice_data();
    void removableBlockDevice();
    void volumeLabel_data();
    void volumeLabel();
    void watchAnswers();
    void watchNeverWaitsOnAVolume();
    void listsRootOfThisMachine();
    void listsVolumesOfPrivateMounts();
    void silentMountIsNotAnswering();
    void listsRootWithoutMountTable();

private:
    // Gives an empty map and marks the test as failed if the child fails, so callers check
    // currentTestFailed() before they look at the volumes.
    QMap<QByteArray, ListedVolume> listedInChild(const std::function<void()>& mount);
};

void TestVolumes::driveTypeFor_data()
{
    QTest::addColumn<QByteArray>("fileSystemType");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<bool>("removable");
    QTest::addColumn<DriveType>("expected");

    const auto row = [](const char* name, const char* type, const char* device, bool removable,
                        DriveType expected) {
        QTest::newRow(name) << QByteArray(type) << QByteArray(device) << removable << expected;
    };
    row("nfs", "nfs", "server:/export", false, DriveType::Network);
    row("nfs4", "nfs4", "server:/", false, DriveType::Network);
    row("cifs", "cifs", "//server/share", false, DriveType::Network);
    row("smb3", "smb3", "//server/share", false, DriveType::Network);
    // The type of a FUSE mount carries its subtype after the dot, and here that subtype alone
    // tells that the files are remote.
    row("sshfs", "fuse.sshfs", "user@host:", false, DriveType::Network);
    row("9p", "9p", "hostshare", false, DriveType::Network);
    row("ceph", "ceph", "10.0.0.1:/", false, DriveType::Network);
    // The file system outranks the removable flag: a removable device with iso9660 is still a
    // CD/DVD, and udf is one even without the flag.
    row("iso9660 on an optical drive", "iso9660", "/dev/sr0", true, DriveType::CdDvd);
    row("udf", "udf", "/dev/sr0", false, DriveType::CdDvd);
    row("tmpfs", "tmpfs", "tmpfs", false, DriveType::RamDisk);
    row("ramfs", "ramfs", "none", false, DriveType::RamDisk);
    // Compared with the plain ext4 row further down, these two show the flag at work: ext4 gives
    // Removable with it and Fixed without it.
    row("vfat on a stick", "vfat", "/dev/sdb1", true, DriveType::Removable);
    row("ext4 on a stick", "ext4", "/dev/sdc", true, DriveType::Removable);
    row("ext4", "ext4", "/dev/sda1", false, DriveType::Fixed);
    row("xfs", "xfs", "/dev/nvme0n1p2", false, DriveType::Fixed);
    row("btrfs", "btrfs", "/dev/mapper/root", false, DriveType::Fixed);
    // The source is no device path here, so the known type has to be enough for Fixed.
    row("overlay", "overlay", "overlay", false, DriveType::Fixed);
    // With no type, the device decides: a path below /dev gives Fixed, while a bare name or
    // nothing at all gives Unknown.
    row("block device, type unknown", "", "/dev/sda1", false, DriveType::Fixed);
    row("nothing known", "", "", false, DriveType::Unknown);
    row("only a source name", "", "something", false, DriveType::Unknown);
}

void TestVolumes::driveTypeFor()
{
    QFETCH(QByteArray, fileSystemType);
    QFETCH(QByteArray, device);
    QFETCH(bool, removable);
    QFETCH(DriveType, expected);
    // The leading :: is needed, because inside the class the plain name finds this slot, which
    // takes no arguments and hides the free function.
    QCOMPARE(::driveTypeFor(fileSystemType, device, removable), expected);
}

void TestVolumes::parseMountInfo()
{
    // The number of optional fields before the lone "-" varies: one, two and none in the first
    // three lines, so type and source can only be found from that separator. Blanks, tabs,
    // backslashes and other bytes come as octal escapes: \040 is a blank, \011 a tab, \134 a
    // backslash and \351 the byte 0xE9. The last two lines lack the separator and must be skipped
    // without spoiling the rest.
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "40 22 0:35 / /mnt/my\\040disk rw master:2 shared:3 - nfs4 "
                             "srv:/export\\040x rw,vers=4.2\n"
                             "41 22 8:17 / /media/caf\\351 rw - vfat /dev/sdb1 rw\n"
                             "42 22 0:37 /sub /back\\134slash\\011tab rw - fuse.sshfs u@h: rw\n"
                             "not a mount line\n"
                             "43 22 0:38 / /no-separator rw shared:4 ext4 /dev/sda2 rw\n";
    // Each entry is mount point, source and type, although the table gives the type before the
    // source. The /sub of the fourth line is the folder within the file system that is mounted
    // there, and it does not appear in the result.
    const QList<MountEntry> expected = {
        {"/", "/dev/sda1", "ext4"},
        {"/mnt/my disk", "srv:/export x", "nfs4"},
        {"/media/caf\xe9", "/dev/sdb1", "vfat"},
        {"/back\\slash\ttab", "u@h:", "fuse.sshfs"},
    };
    QCOMPARE(::parseMountInfo(table), expected);
}

void TestVolumes::holdsRealFileSystem_data()
{
    QTest::addColumn<QByteArray>("mountPoint");
    QTest::addColumn<QByteArray>("fileSystemType");
    QTest::addColumn<bool>("expected");
    const auto row = [](const char* mountPoint, const char* type, bool expected) {
        QTest::addRow("%s on %s", type, mountPoint)
            << QByteArray(mountPoint) << QByteArray(type) << expected;
    };
    row("/proc", "proc", false);
    row("/sys", "sysfs", false);
    row("/sys/fs/cgroup", "cgroup2", false);
    row("/sys/fs/cgroup/cpu", "cgroup", false);
    row("/dev/pts", "devpts", false);
    row("/dev", "devtmpfs", false);
    // The same type gives true on /run below, so for tmpfs the mount point decides.
    row("/dev/shm", "tmpfs", false);
    // Below /run, where a tmpfs counts as real, so this one is turned down for its type.
    row("/run/user/1000/doc", "fuse.portal", false);
    row("/", "ext4", true);
    row("/run", "tmpfs", true);
    row("/mnt/nfs", "nfs", true);
    row("/mnt/ram", "ramfs", true);
    row("/system", "ext4", true); // not below /sys
    // An overlay is the usual root in a container, so it has to count.
    row("/", "overlay", true);
}

void TestVolumes::holdsRealFileSystem()
{
    QFETCH(QByteArray, mountPoint);
    QFETCH(QByteArray, fileSystemType);
    QFETCH(bool, expected);
    // The source is the same in each row, so the result can rest on mount point and type alone.
    QCOMPARE(::holdsRealFileSystem({mountPoint, "source", fileSystemType}), expected);
}

// A block device node of this machine, found in /dev. Making one takes a capability even a
// user namespace does not give, so the test's device names lead to this one, and its numbers to
// the folders of the test's own sysfs.
static QByteArray blockDeviceNode()
{
    // An empty result means that /dev could not be opened or holds no block device directly; the
    // caller turns that into a failure.
    DIR* dev = ::opendir("/dev");
    if (!dev)
        return {};
    QByteArray node;
    while (const dirent* entry = ::readdir(dev)) {
        const QByteArray path = QByteArray("/dev/") + entry->d_name;
        struct stat status {};
        // lstat() does not follow links, so a link to a block device is passed over and the path
        // returned is the node itself.
        if (::lstat(path.constData(), &status) == 0 && S_ISBLK(status.st_mode)) {
            node = path;
            // Leaves just the loop, so that the folder is still closed below.
            break;
        }
    }
    ::closedir(dev);
    return node;
}

void TestVolumes::removableBlockDevice_data()
{
    // The folder below sys/devices/block to which the node's numbers lead in the test's sysfs.
    // Left empty, no such link is made.
    QTest::addColumn<QByteArray>("numbersLeadTo");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<bool>("expected");
    const auto row = [](const char* name, const char* folder, const char* device, bool expected) {
        QTest::newRow(name) << QByteArray(folder) << QByteArray(device) << expected;
    };
    row("a removable disk", "sdz", "sdz", true);
    // The partition's folder has no file "removable" of its own; the "1" is in the disk's folder
    // above it.
    row("a partition of a removable disk", "sdz/sdz1", "sdz1", true);
    // Two links in a row: by-uuid/0b1e leads to sdz1, which leads to the real node.
    row("the partition by a link", "sdz/sdz1", "by-uuid/0b1e", true);
    row("a fixed disk", "fixed0", "fixed0", false);
    row("a partition of a fixed disk", "fixed0/fixed0p1", "fixed0p1", false);
    row("numbers sysfs does not know", "", "sdz", false);
    // The numbers lead to a removable disk here, yet the answer must be false, because the path
    // itself is no block device.
    row("a regular file", "sdz", "regular", false);
    row("a missing device", "sdz", "missing", false);
}

void TestVolumes::removableBlockDevice()
{
    QFETCH(QByteArray, numbersLeadTo);
    QFETCH(QByteArray, device);
    QFETCH(bool, expected);
    const QByteArray node = blockDeviceNode();
    QVERIFY2(!node.isEmpty(), "this machine has no block device node in /dev to stand for a disk");
    struct stat status {};
    QVERIFY(::stat(node.constData(), &status) == 0);
    // st_rdev holds the numbers of the device that the node stands for, whereas st_dev would be
    // those of the file system holding /dev. Numbers 8 and 0 give "8:0", the form of the names in
    // /sys/dev/block.
    const QByteArray numbers =
        QByteArray::number(major(status.st_rdev)) + ':' + QByteArray::number(minor(status.st_rdev));

    // A sysfs of its own: disk sdz (removable) with partition sdz1, disk fixed0 with fixed0p1.
    const TestTree dir;
    QVERIFY(dir.isValid());
    const QByteArray root = dir.root();
    // Every device link leads to the same real node, so the rows differ in where its numbers lead,
    // not in the node. In this tree a disk's folder has the file "removable" and a partition's has
    // "partition".
    QList<TreeEntry> entries = {
        {"sys", 'd'},
        {"sys/devices", 'd'},
        {"sys/devices/block", 'd'},
        {"sys/devices/block/sdz", 'd'},
        {"sys/devices/block/sdz/removable", 'f', "1\n", 0644},
        {"sys/devices/block/sdz/sdz1", 'd'},
        {"sys/devices/block/sdz/sdz1/partition", 'f', "1\n", 0644},
        {"sys/devices/block/fixed0", 'd'},
        {"sys/devices/block/fixed0/removable", 'f', "0\n", 0644},
        {"sys/devices/block/fixed0/fixed0p1", 'd'},
        {"sys/devices/block/fixed0/fixed0p1/partition", 'f', "1\n", 0644},
        {"sys/dev", 'd'},
        {"sys/dev/block", 'd'},
        {"dev", 'd'},
        {"dev/sdz", 'l', node},
        {"dev/sdz1", 'l', node},
        {"dev/fixed0", 'l', node},
        {"dev/fixed0p1", 'l', node},
        {"dev/by-uuid", 'd'},
        {"dev/by-uuid/0b1e", 'l', "../sdz1"},
        {"dev/regular", 'f', "not a device", 0644},
    };
    // The target is relative to sys/dev/block: for a node 8:0 and "sdz/sdz1", the link
    // sys/dev/block/8:0 leads two folders up to sys and then to sys/devices/block/sdz/sdz1.
    if (!numbersLeadTo.isEmpty())
        entries.append({"sys/dev/block/" + numbers, 'l', "../../devices/block/" + numbersLeadTo});
    QVERIFY(buildTree(root, entries));
    // Both paths point into the test's tree, so the machine's own sysfs has no say in the result.
    QCOMPARE(isRemovableBlockDevice(root + "/dev/" + device, root + "/sys"), expected);
}

void TestVolumes::volumeLabel_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("label");
    QTest::newRow("escaped blank") << QByteArray("dev/sda1") << QStringLiteral("My Disk");
    // The by-uuid link and the label's link have different names but end at the same file,
    // dev/sda1, so both have to be followed before they are compared.
    QTest::newRow("through another link")
        << QByteArray("dev/by-uuid/0b1e") << QStringLiteral("My Disk");
    // A slash cannot be part of a file name, so the link's name carries it as \x2f; the two bytes
    // of the accented letter stand there unescaped, as UTF-8.
    QTest::newRow("not ASCII, escaped slash")
        << QByteArray("dev/sdb1") << QString::fromUtf8("caf\xc3\xa9/x");
    // "zz" is not hex, so the backslash and what follows stay as they are.
    QTest::newRow("a backslash not followed by hex digits")
        << QByteArray("dev/sdc1") << QStringLiteral("a\\xzz");
    QTest::newRow("no label") << QByteArray("dev/sdd1") << QString();
    QTest::newRow("no such device") << QByteArray("dev/missing") << QString();
}

void TestVolumes::volumeLabel()
{
    QFETCH(QByteArray, device);
    QFETCH(QString, label);
    // The devices are plain files here: only where the links lead counts.
    const TestTree dir;
    QVERIFY(dir.isValid());
    const QByteArray root = dir.root();
    // The label is the name of a link in dev/by-label, and the device is what it leads to. The
    // link "gone" leads to a file that does not exist and must not disturb the others.
    QVERIFY(buildTree(root, {
                                {"dev", 'd'},
                                {"dev/sda1", 'f', "", 0644},
                                {"dev/sdb1", 'f', "", 0644},
                                {"dev/sdc1", 'f', "", 0644},
                                {"dev/sdd1", 'f', "", 0644},
                                {"dev/by-uuid", 'd'},
                                {"dev/by-uuid/0b1e", 'l', "../sda1"},
                                {"dev/by-label", 'd'},
                                {"dev/by-label/gone", 'l', "../sdz9"},
                                {"dev/by-label/My\\x20Disk", 'l', "../sda1"},
                                {"dev/by-label/caf\xc3\xa9\\x2fx", 'l', "../sdb1"},
                                {"dev/by-label/a\\xzz", 'l', "../sdc1"},
                            }));
    QCOMPARE(::volumeLabel(root + '/' + device, readVolumeLabels(root + "/dev/by-label")), label);
    // A missing label folder is no error: each device then simply has no label.
    QCOMPARE(::volumeLabel(root + '/' + device, readVolumeLabels(root + "/dev/no-labels")),
             QString());
}

static const QByteArray kAlive = "/mnt/alive";
static const QByteArray kNoMedium = "/media/cdrom";
static const QByteArray kDead = "/mnt/dead";

void TestVolumes::watchAnswers()
{
    // Declared before the watch, so it is destroyed after it; the watch puts its questions to this
    // object.
    FakeVolumes volumes;
    Volume alive;
    alive.rootPath = kAlive;
    alive.label = QStringLiteral("Alive");
    Volume noMedium;
    noMedium.rootPath = kNoMedium;
    volumes.volumes = {alive, noMedium};
    volumes.setListable(kNoMedium, false);
    VolumeWatch watch(volumes);
    QSignalSpy answered(&watch, &VolumeWatch::answered);

    // Asks the watch afresh at each call, so it shows the answers known at that moment.
    const auto answers = [&watch] {
        QList<std::pair<QByteArray, VolumeAnswer>> seen;
        for (const Volume& volume : watch.mounted())
            seen.append({volume.rootPath, volume.answer});
        return seen;
    };
    using Answers = QList<std::pair<QByteArray, VolumeAnswer>>;
    // Listing asks no questions, so both start as NotAsked. The extra parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    QCOMPARE(answers(),
             (Answers{{kAlive, VolumeAnswer::NotAsked}, {kNoMedium, VolumeAnswer::NotAsked}}));
    watch.ask(watch.mounted());
    // QTRY_COMPARE runs the event loop while it waits, which lets the answers from the threads be
    // delivered.
    QTRY_COMPARE(answered.count(), 2);
    QCOMPARE(answers(),
             (Answers{{kAlive, VolumeAnswer::Listable}, {kNoMedium, VolumeAnswer::NotListable}}));
    QCOMPARE(watch.mounted().at(0).label, QStringLiteral("Alive"));

    // Asked again, each answers as it is now.
    volumes.setListable(kNoMedium, true);
    // Back to zero, so that a count of 2 means two new answers and not those of the first round.
    answered.clear();
    watch.ask(watch.mounted());
    QTRY_COMPARE(answered.count(), 2);
    QCOMPARE(answers(),
             (Answers{{kAlive, VolumeAnswer::Listable}, {kNoMedium, VolumeAnswer::Listable}}));
}

// One answer that VolumeWatch::answered reported.
static std::pair<QByteArray, VolumeAnswer> answerAt(const QSignalSpy& answered, qsizetype i)
{
    // The signal's first argument is the root path and its second the answer, which has to be
    // taken out of a QVariant.
    return {answered.at(i).at(0).toByteArray(), answered.at(i).at(1).value<VolumeAnswer>()};
}

void TestVolumes::watchNeverWaitsOnAVolume()
{
    FakeVolumes volumes;
    Volume alive;
    alive.rootPath = kAlive;
    Volume dead;
    dead.rootPath = kDead;
    volumes.volumes = {alive, dead};
    volumes.setHanging(kDead);
    // On the heap, so that the test can destroy the watch below while a question still hangs and
    // the fake lives on.
    auto watch = std::make_unique<VolumeWatch>(volumes);
    // Short, so that the hanging volume is soon reported as NotAnswering.
    watch->setDeadline(std::chrono::milliseconds(50));
    QSignalSpy answered(watch.get(), &VolumeWatch::answered);

    watch->ask(watch->mounted());
    QCOMPARE(answered.count(), 0); // answers come on the event loop, never inside ask()
    QTRY_COMPARE(answered.count(), 2);
    // The living volume answers at once and the dead one is reported when the deadline passes,
    // which fixes the order of the two signals.
    QCOMPARE(answerAt(answered, 0), std::pair(kAlive, VolumeAnswer::Listable));
    QCOMPARE(answerAt(answered, 1), std::pair(kDead, VolumeAnswer::NotAnswering));
    QCOMPARE(watch->mounted().at(1).answer, VolumeAnswer::NotAnswering);

    // However often it is asked, a volume that hangs holds one thread.
    for (int i = 0; i < 5; ++i) {
        // Each round adds one signal, from the living volume: the count goes from 2 to 3 and on to
        // 7. The dead one still has its first question open, so it is neither asked nor reported
        // again.
        watch->ask(watch->mounted());
        QTRY_COMPARE(answered.count(), 2 + i + 1);
    }
    // Six calls of ask() so far, and still a single question hanging.
    QCOMPARE(volumes.hangingQuestions(), 1);
    for (qsizetype i = 2; i < answered.count(); ++i)
        QCOMPARE(answerAt(answered, i).first, kAlive);

    // Its late answer follows.
    volumes.letGo();
    // Two answers from the first round, five from the loop and the late one make 8, so the late
    // one has index 7.
    QTRY_COMPARE(answered.count(), 2 + 5 + 1);
    QCOMPARE(answerAt(answered, 7), std::pair(kDead, VolumeAnswer::Listable));

    // A watch that goes while a question hangs: the late answer finds nobody.
    volumes.setHanging(kDead);
    watch->ask(watch->mounted());
    // Waits until the question really hangs; otherwise the watch might go before its thread had
    // begun to ask.
    QTRY_COMPARE(volumes.hangingQuestions(), 1);
    watch.reset();
    volumes.letGo();
    // The question has to end even though the watch that asked it is gone.
    QTRY_COMPARE(volumes.hangingQuestions(), 0);
    QVERIFY(!volumes.timedOut());
}

void TestVolumes::listsRootOfThisMachine()
{
    const QList<Volume> volumes = LinuxVolumes().mounted();
    const auto root = std::find_if(volumes.begin(), volumes.end(),
                                   [](const Volume& volume) { return volume.rootPath == "/"; });
    QVERIFY(root != volumes.end());
    QVERIFY(LinuxVolumes::canList("/"));
    // Whatever this machine has mounted, nothing may be listed that the filter for real file
    // systems would refuse.
    for (const Volume& volume : volumes) {
        QVERIFY2(::holdsRealFileSystem({volume.rootPath, QFile::encodeName(volume.device),
                                        QFile::encodeName(volume.fileSystemType)}),
                 volume.rootPath.constData());
    }
}

// The volumes a child lists after `mount` has changed its private mount table. It lists them
// without the capability to override permission bits, so that a locked volume stays locked to
// its owner too.
QMap<QByteArray, ListedVolume> TestVolumes::listedInChild(const std::function<void()>& mount)
{
    QMap<QByteArray, ListedVolume> listed;
    const ChildResult child = inChild(
        [&] {
            // Mounting comes before the capabilities are dropped. The drop in turn has to come
            // before volumeLines() starts its threads: Linux keeps capabilities per thread, and a
            // new thread takes over those of its creator. `noOverride` lives until the lines are
            // complete.
            mount();
            const WithoutFileAccessOverride noOverride;
            if (!noOverride.active())
                childFails("the capabilities to override permission bits could not be dropped");
            return volumeLines();
        },
        ChildSetup::PrivateMounts);
    if (!child.failure.isEmpty()) {
        // Called directly because QFAIL contains a plain return, which does not compile in a
        // function with a result. It marks the test as failed but does not leave the caller.
        QTest::qFail(child.failure.constData(), __FILE__, __LINE__);
        return listed;
    }
    for (const QByteArray& line : child.report.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The text ends with a line end, so the last piece of the split is empty and has one
        // field; it is skipped here.
        if (fields.size() == 5) {
            listed.insert(QByteArray::fromHex(fields[0]),
                          {fields[1].toInt(), VolumeAnswer(fields[2].toInt()),
                           QByteArray::fromHex(fields[3]), QByteArray::fromHex(fields[4])});
        }
    }
    return listed;
}

void TestVolumes::listsVolumesOfPrivateMounts()
{
    const TestTree dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = dir.root();
    // The mount points have to exist before the child can mount on them.
    for (const QByteArray& mountPoint : {kRamDisk, kRamFs, kLocked})
        QVERIFY(makeFolder(folder + mountPoint));

    const QMap<QByteArray, ListedVolume> listed = listedInChild([&] {
        mountOrFail("tavrolin-ram", folder + kRamDisk, "tmpfs", "size=1m");
        mountOrFail("none", folder + kRamFs, "ramfs", nullptr);
        mountOrFail("tavrolin-locked", folder + kLocked, "tmpfs", "size=1m,mode=000");
    });
    // A failure in listedInChild() does not end this function by itself; going on would compare an
    // empty map and add misleading messages.
    if (QTest::currentTestFailed())
        return;

    const int ramDisk = int(DriveType::RamDisk);
    QCOMPARE(listed.value(folder + kRamDisk),
             (ListedVolume{ramDisk, VolumeAnswer::Listable, "tmpfs", "tavrolin-ram"}));
    QCOMPARE(listed.value(folder + kRamFs),
             (ListedVolume{ramDisk, VolumeAnswer::Listable, "ramfs", "none"}));
    // Mode 000 keeps out a process without the capability to override file permissions.
    QCOMPARE(listed.value(folder + kLocked),
             (ListedVolume{ramDisk, VolumeAnswer::NotListable, "tmpfs", "tavrolin-locked"}));
    // Checked first, because value() gives a default entry for a missing key and the next line
    // alone could not tell that from a listed root.
    QVERIFY(listed.contains("/"));
    QCOMPARE(listed.value("/").answer, VolumeAnswer::Listable);
}

// A mount whose server never answers is listed at once, and the question whether its root can
// be listed never ends; the other volumes answer as usual.
void TestVolumes::silentMountIsNotAnswering()
{
    // Without access to /dev/fuse the test fails with the reason instead of being skipped.
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        QFAIL(("this user cannot serve a FUSE file system here: /dev/fuse: " +
               QByteArray(strerror(errno)))
                  .constData());
    const TestTree dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = dir.root();
    QVERIFY(makeFolder(folder + kSilent));

    const QMap<QByteArray, ListedVolume> listed = listedInChild([&] {
        // Static because volumeLines() runs after this lambda has returned; a local object would
        // be destroyed before the volumes are listed.
        static std::unique_ptr<SilentFuseMount> silent; // served until the child ends
        silent = std::make_unique<SilentFuseMount>(folder + kSilent);
        if (!silent->mounted())
            childFails(silent->error);
    });
    if (QTest::currentTestFailed())
        return;
    // The type is Fixed because this FUSE subtype is not one of the known network ones.
    // NotAnswering comes from volumeLines(), whose deadline passes while the question is still
    // open.
    QCOMPARE(listed.value(folder + kSilent),
             (ListedVolume{int(DriveType::Fixed), VolumeAnswer::NotAnswering,
                           "fuse.tavrolin-silent", "tavrolin-silent"}));
    QCOMPARE(listed.value("/").answer, VolumeAnswer::Listable);
}

void TestVolumes::listsRootWithoutMountTable()
{
    // As in a chroot without /proc: no mount table to read.
    const QMap<QByteArray, ListedVolume> listed =
        listedInChild([] { mountOrFail("tavrolin-empty", "/proc", "tmpfs", "size=64k"); });
    if (QTest::currentTestFailed())
        return;
    // With an empty tmpfs over /proc the table cannot be read, and the root is still listed,
    // alone.
    QCOMPARE(listed.keys(), QList<QByteArray>{"/"});
    // Without a table neither type nor device is known, which is the "nothing known" row of
    // driveTypeFor(); the root itself can still be asked and listed.
    QCOMPARE(listed.value("/"),
             (ListedVolume{int(DriveType::Unknown), VolumeAnswer::Listable, "", ""}));
}

// Gives back the result of qExec(), which is not 0 if a test failed.
int runVolumesTests(int argc, char** argv)
{
    TestVolumes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_volumes.moc"
