/*
 * Lists the mounted volumes with their kind of drive and their label. mounted() filters the mount
 * table through holdsRealFileSystem(), keeps the last mount on each folder, reads the labels once
 * and has volumeFor() put each volume together from driveTypeFor(), isRemovableBlockDevice() and
 * volumeLabel(). Labels and devices meet on resolved paths: a label's link and a mount's source
 * are both followed to the device before they are compared.
 */
#include "LinuxVolumes.h"

#include "FolderPaths.h"
#include "FolderReader.h"

#include <QFile>

#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

bool holdsRealFileSystem(const MountEntry& entry)
{
    static const QList<QByteArray> kernelFileSystems = {
        "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",     "nsfs",        "proc",     "pstore",   "rootfs",  "rpc_pipefs",
        "securityfs", "selinuxfs",   "sysfs",    "tracefs",  "nfsd",    "fuse.portal"};
    if (kernelFileSystems.contains(entry.fileSystemType))
        return false;
    // Catches what the type does not tell: a tmpfs on /dev/shm is left out here, while one on /tmp
    // stays.
    for (const char* system : {"/dev", "/proc", "/sys"}) {
        if (isSameOrBelow(entry.mountPoint, system))
            return false;
    }
    return true;
}

// The first rule that fits decides: network types, then discs and memory, then the removable flag,
// so an ext4 stick is Removable and an ext4 disk Fixed. With neither a type nor a /dev/ path the
// answer is Unknown.
DriveType driveTypeFor(const QByteArray& fileSystemType, const QByteArray& device,
                       bool removableBlockDevice)
{
    static const QList<QByteArray> network = {
        "nfs", "nfs4", "cifs", "smb3",      "smbfs",          "sshfs",          "fuse.sshfs",
        "9p",  "afs",  "ceph", "glusterfs", "fuse.glusterfs", "fuse.ceph-fuse", "fuse.rclone"};
    if (network.contains(fileSystemType))
        return DriveType::Network;
    // Before the removable test: an optical drive reports itself removable too.
    if (fileSystemType == "iso9660" || fileSystemType == "udf")
        return DriveType::CdDvd;
    if (fileSystemType == "tmpfs" || fileSystemType == "ramfs")
        return DriveType::RamDisk;
    if (removableBlockDevice)
        return DriveType::Removable;
    if (!fileSystemType.isEmpty() || device.startsWith("/dev/"))
        return DriveType::Fixed;
    return DriveType::Unknown;
}

bool isRemovableBlockDevice(const QByteArray& device, const QByteArray& sysfsRoot)
{
    struct stat status {};
    if (stat(device.constData(), &status) != 0 || !S_ISBLK(status.st_mode))
        return false;
    // The numbers lead to the device's own sysfs folder whatever its name (sdb1, nvme0n1p2,
    // dm-0); a partition's folder sits inside its disk's.
    QByteArray folder =
        resolvedPath(sysfsRoot + "/dev/block/" + QByteArray::number(major(status.st_rdev)) + ':' +
                     QByteArray::number(minor(status.st_rdev)));
    if (folder.isEmpty())
        return false;
    // The `removable` file belongs to the whole disk: for sdb1 it is read from sdb's folder, one
    // up.
    if (QFile::exists(QFile::decodeName(folder + "/partition")))
        folder = parentOf(folder);
    QFile removable(QFile::decodeName(folder + "/removable"));
    return removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1";
}

// udev writes a byte it does not keep in a link's name as \xNN.
static QByteArray unescapeLabel(const QByteArray& name)
{
    // In My\x20Disk the escape starts at i = 2: its digits 20 give a space, and i moves to the
    // escape's last character, so the loop goes on with D. An escape cut short by the end of the
    // name, as in A\x2, fails the size test and is kept as written.
    QByteArray label;
    for (qsizetype i = 0; i < name.size(); ++i) {
        bool isHex = false;
        const int byte = name.mid(i, 2) == "\\x" ? name.mid(i + 2, 2).toInt(&isHex, 16) : 0;
        if (isHex && i + 3 < name.size()) {
            label.append(char(byte));
            i += 3;
        } else {
            label.append(name[i]);
        }
    }
    return label;
}

QHash<QByteArray, QString> readVolumeLabels(const QByteArray& labelFolder)
{
    QHash<QByteArray, QString> labels;
    const int fd = ::open(labelFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return labels;
    FolderReader reader;
    reader.forEach(fd, [&](const char* name, std::size_t, unsigned char) {
        // A link that cannot be resolved is left out, as there is no device to file its label
        // under.
        const QByteArray device = resolvedPath(joined(labelFolder, name));
        if (!device.isEmpty())
            labels.insert(device, QString::fromUtf8(unescapeLabel(name)));
    });
    ::close(fd);
    return labels;
}

QString volumeLabel(const QByteArray& device, const QHash<QByteArray, QString>& labels)
{
    const QByteArray path = resolvedPath(device);
    return path.isEmpty() ? QString() : labels.value(path);
}

bool LinuxVolumes::canList(const QByteArray& rootPath)
{
    const int fd = ::open(rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The first entry is answer enough: stop there rather than read a large root to its end.
    std::atomic_bool seen{false};
    FolderReader reader;
    const bool read = reader.forEach(
        fd, [&](const char*, std::size_t, unsigned char) { seen = true; }, &seen);
    ::close(fd);
    // `seen` doubles as the cancel flag, so a folder with several entries makes forEach() return
    // false although it can be listed; `read` covers the empty folder, which has no entry to show.
    return read || seen;
}

static Volume volumeFor(const QByteArray& rootPath, const QByteArray& device,
                        const QByteArray& fileSystemType, const QHash<QByteArray, QString>& labels)
{
    // A source such as host:/share or tmpfs is no device path, so neither sysfs nor the labels are
    // asked about it.
    const bool blockDevice = device.startsWith("/dev/");
    const bool removable = blockDevice && isRemovableBlockDevice(device);
    return {rootPath, QFile::decodeName(device), QFile::decodeName(fileSystemType),
            driveTypeFor(fileSystemType, device, removable),
            blockDevice ? volumeLabel(device, labels) : QString()};
}

QList<Volume> LinuxVolumes::mounted() const
{
    QList<MountEntry> entries;
    for (const MountEntry& entry : readMountTable()) {
        if (!holdsRealFileSystem(entry))
            continue;
        // A later mount on the same folder hides the earlier one.
        const auto same = [&](const MountEntry& seen) {
            return seen.mountPoint == entry.mountPoint;
        };
        const auto earlier = std::find_if(entries.begin(), entries.end(), same);
        // Replaced in place, so the folder is listed once, at the position of its first mount.
        if (earlier != entries.end())
            *earlier = entry;
        else
            entries.append(entry);
    }

    const QHash<QByteArray, QString> labels = readVolumeLabels();
    QList<Volume> volumes;
    for (const MountEntry& entry : entries)
        volumes.append(volumeFor(entry.mountPoint, entry.source, entry.fileSystemType, labels));
    // The root then stands alone; without a type or a device, driveTypeFor() makes it Unknown.
    if (volumes.isEmpty()) // no mount table, as in a chroot without /proc
        volumes.append(volumeFor("/", {}, {}, labels));
    return volumes;
}
