#include "FileAccessOverride.h"
#include "LinuxVolumes.h"
#include "PlatformTests.h"
#include "TestTree.h"

#include <QProcess>
#include <QTest>

#include <errno.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

static constexpr int kNamespaceRefused = 77;

// The mounts the child makes below its folder, as the file system's bytes.
static const QByteArray kRamDisk = "/ram\xe9 disk";
static const QByteArray kRamFs = "/ramfs";
static const QByteArray kLocked = "/locked";

static void printVolumes()
{
    for (const Volume& volume : LinuxVolumes().mounted()) {
        printf("%s %d %d %s %s\n", volume.rootPath.toHex().constData(), int(volume.type),
               int(volume.readable), QFile::encodeName(volume.fileSystemType).toHex().constData(),
               QFile::encodeName(volume.device).toHex().constData());
    }
}

int volumesChild(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    if (unshare(CLONE_NEWNS) != 0) {
        printf("unshare(CLONE_NEWNS): %s\n", strerror(errno));
        return errno == EPERM ? kNamespaceRefused : 1;
    }
    const auto mounted = [](const char* source, const QByteArray& target, const char* type,
                            const char* options) {
        if (mount(source, target.constData(), type, 0, options) == 0)
            return true;
        printf("mount %s on %s: %s\n", type, target.constData(), strerror(errno));
        return false;
    };
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        printf("making mounts private: %s\n", strerror(errno));
        return 1;
    }
    if (strcmp(argv[2], "without-proc") == 0) {
#if defined(__SANITIZE_ADDRESS__)
        // LeakSanitizer needs /proc to check at exit; check now, while it is there.
        __lsan_do_leak_check();
#endif
        // As in a chroot without /proc: no mount table to read.
        if (!mounted("tavrolin-empty", "/proc", "tmpfs", "size=64k"))
            return 1;
        printVolumes();
        return 0;
    }
    if (argc < 4)
        return 2;
    const QByteArray folder = argv[3];
    if (!mounted("tavrolin-ram", folder + kRamDisk, "tmpfs", "size=1m") ||
        !mounted("none", folder + kRamFs, "ramfs", nullptr) ||
        !mounted("tavrolin-locked", folder + kLocked, "tmpfs", "size=1m,mode=000"))
        return 1;
    const WithoutFileAccessOverride noOverride;
    if (!noOverride.active())
        return 1;
    printVolumes();
    return 0;
}

struct ListedVolume {
    int type;
    bool readable;
    QByteArray fileSystemType;
    QByteArray device;
    bool operator==(const ListedVolume&) const = default;
};

class TestVolumes : public QObject {
    Q_OBJECT

private slots:
    void driveTypeFor_data();
    void driveTypeFor();
    void parseMountInfo();
    void holdsRealFileSystem_data();
    void holdsRealFileSystem();
    void removableBlockDevice();
    void listsRootOfThisMachine();
    void listsVolumesOfPrivateMounts();
    void listsRootWithoutMountTable();

private:
    QMap<QByteArray, ListedVolume> runChild(const QStringList& arguments);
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
    row("sshfs", "fuse.sshfs", "user@host:", false, DriveType::Network);
    row("9p", "9p", "hostshare", false, DriveType::Network);
    row("ceph", "ceph", "10.0.0.1:/", false, DriveType::Network);
    row("iso9660 on an optical drive", "iso9660", "/dev/sr0", true, DriveType::CdDvd);
    row("udf", "udf", "/dev/sr0", false, DriveType::CdDvd);
    row("tmpfs", "tmpfs", "tmpfs", false, DriveType::RamDisk);
    row("ramfs", "ramfs", "none", false, DriveType::RamDisk);
    row("vfat on a stick", "vfat", "/dev/sdb1", true, DriveType::Removable);
    row("ext4 on a stick", "ext4", "/dev/sdc", true, DriveType::Removable);
    row("ext4", "ext4", "/dev/sda1", false, DriveType::Fixed);
    row("xfs", "xfs", "/dev/nvme0n1p2", false, DriveType::Fixed);
    row("btrfs", "btrfs", "/dev/mapper/root", false, DriveType::Fixed);
    row("overlay", "overlay", "overlay", false, DriveType::Fixed);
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
    QCOMPARE(::driveTypeFor(fileSystemType, device, removable), expected);
}

void TestVolumes::parseMountInfo()
{
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "40 22 0:35 / /mnt/my\\040disk rw master:2 shared:3 - nfs4 "
                             "srv:/export\\040x rw,vers=4.2\n"
                             "41 22 8:17 / /media/caf\\351 rw - vfat /dev/sdb1 rw\n"
                             "42 22 0:37 /sub /back\\134slash\\011tab rw - fuse.sshfs u@h: rw\n"
                             "not a mount line\n"
                             "43 22 0:38 / /no-separator rw shared:4 ext4 /dev/sda2 rw\n";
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
    row("/dev/shm", "tmpfs", false);
    row("/run/user/1000/doc", "fuse.portal", false);
    row("/", "ext4", true);
    row("/run", "tmpfs", true);
    row("/mnt/nfs", "nfs", true);
    row("/mnt/ram", "ramfs", true);
    row("/system", "ext4", true); // not below /sys
    row("/", "overlay", true);
}

void TestVolumes::holdsRealFileSystem()
{
    QFETCH(QByteArray, mountPoint);
    QFETCH(QByteArray, fileSystemType);
    QFETCH(bool, expected);
    QCOMPARE(::holdsRealFileSystem({mountPoint, "source", fileSystemType}), expected);
}

void TestVolumes::removableBlockDevice()
{
    // A sysfs of its own: disk sdz (removable) with partition sdz1, and disk fixed0.
    const TestTree dir;
    QVERIFY(dir.isValid());
    const QByteArray root = dir.root();
    QVERIFY(buildTree(root, {
                                {"sys", 'd'},
                                {"sys/devices", 'd'},
                                {"sys/devices/block", 'd'},
                                {"sys/devices/block/sdz", 'd'},
                                {"sys/devices/block/sdz/removable", 'f', "1\n", 0644},
                                {"sys/devices/block/sdz/sdz1", 'd'},
                                {"sys/devices/block/sdz/sdz1/partition", 'f', "1\n", 0644},
                                {"sys/devices/block/fixed0", 'd'},
                                {"sys/devices/block/fixed0/removable", 'f', "0\n", 0644},
                                {"sys/dev", 'd'},
                                {"sys/dev/block", 'd'},
                                {"sys/dev/block/240:0", 'l', "../../devices/block/sdz"},
                                {"sys/dev/block/240:1", 'l', "../../devices/block/sdz/sdz1"},
                                {"sys/dev/block/240:5", 'l', "../../devices/block/fixed0"},
                                {"dev", 'd'},
                                {"dev/by-uuid", 'd'},
                                {"dev/by-uuid/0b1e", 'l', "../sdz1"},
                                {"dev/regular", 'f', "not a device", 0644},
                            }));
    for (const auto& [name, minorNumber] : {std::pair("sdz", 0), {"sdz1", 1}, {"fixed0", 5}}) {
        const QByteArray node = root + "/dev/" + name;
        if (mknod(node.constData(), S_IFBLK | 0600, makedev(240, minorNumber)) != 0) {
            QVERIFY2(errno == EPERM, strerror(errno));
            QSKIP("mknod of a block device node was refused (EPERM): it needs CAP_MKNOD");
        }
    }
    const QByteArray sysfs = root + "/sys";
    QVERIFY(isRemovableBlockDevice(root + "/dev/sdz1", sysfs));
    QVERIFY(isRemovableBlockDevice(root + "/dev/sdz", sysfs));
    QVERIFY(isRemovableBlockDevice(root + "/dev/by-uuid/0b1e", sysfs));
    QVERIFY(!isRemovableBlockDevice(root + "/dev/fixed0", sysfs));
    QVERIFY(!isRemovableBlockDevice(root + "/dev/regular", sysfs));
    QVERIFY(!isRemovableBlockDevice(root + "/dev/missing", sysfs));
}

void TestVolumes::listsRootOfThisMachine()
{
    const QList<Volume> volumes = LinuxVolumes().mounted();
    const auto root = std::find_if(volumes.begin(), volumes.end(),
                                   [](const Volume& volume) { return volume.rootPath == "/"; });
    QVERIFY(root != volumes.end());
    QVERIFY(root->readable);
    for (const Volume& volume : volumes) {
        QVERIFY2(::holdsRealFileSystem({volume.rootPath, QFile::encodeName(volume.device),
                                        QFile::encodeName(volume.fileSystemType)}),
                 volume.rootPath.constData());
    }
}

QMap<QByteArray, ListedVolume> TestVolumes::runChild(const QStringList& arguments)
{
    QMap<QByteArray, ListedVolume> listed;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--volumes-child")} + arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit) {
        qWarning() << "the child did not finish";
        return listed;
    }
    const QByteArray output = child.readAllStandardOutput();
    if (child.exitCode() == kNamespaceRefused) {
        listed.insert("refused", {});
        return listed;
    }
    if (child.exitCode() != 0) {
        qWarning() << "the child failed:" << output << child.readAllStandardError();
        return listed;
    }
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 5) {
            listed.insert(QByteArray::fromHex(fields[0]),
                          {fields[1].toInt(), fields[2] == "1", QByteArray::fromHex(fields[3]),
                           QByteArray::fromHex(fields[4])});
        }
    }
    return listed;
}

#define SKIP_WHEN_REFUSED(listed)                                                                  \
    if (listed.contains("refused"))                                                                \
    QSKIP("unshare(CLONE_NEWNS) was refused (EPERM): a private mount namespace needs "             \
          "CAP_SYS_ADMIN, which this process lacks")

void TestVolumes::listsVolumesOfPrivateMounts()
{
    const TestTree dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = dir.root();
    for (const QByteArray& mountPoint : {kRamDisk, kRamFs, kLocked})
        QVERIFY(makeFolder(folder + mountPoint));

    const QMap<QByteArray, ListedVolume> listed =
        runChild({QStringLiteral("mounts"), QFile::decodeName(folder)});
    SKIP_WHEN_REFUSED(listed);

    const int ramDisk = int(DriveType::RamDisk);
    QCOMPARE(listed.value(folder + kRamDisk),
             (ListedVolume{ramDisk, true, "tmpfs", "tavrolin-ram"}));
    QCOMPARE(listed.value(folder + kRamFs), (ListedVolume{ramDisk, true, "ramfs", "none"}));
    // Mode 000 keeps out a process without the capability to override file permissions.
    QCOMPARE(listed.value(folder + kLocked),
             (ListedVolume{ramDisk, false, "tmpfs", "tavrolin-locked"}));
    QVERIFY(listed.contains("/"));
    QVERIFY(listed.value("/").readable);
}

void TestVolumes::listsRootWithoutMountTable()
{
#if defined(__SANITIZE_ADDRESS__)
    qInfo("LeakSanitizer cannot check the child at exit without /proc: it checks before hiding it");
#endif
    const QMap<QByteArray, ListedVolume> listed = runChild({QStringLiteral("without-proc")});
    SKIP_WHEN_REFUSED(listed);
    QCOMPARE(listed.keys(), QList<QByteArray>{"/"});
    QCOMPARE(listed.value("/"), (ListedVolume{int(DriveType::Unknown), true, "", ""}));
}

int runVolumesTests(int argc, char** argv)
{
    TestVolumes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_volumes.moc"
