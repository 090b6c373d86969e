#include "LinuxVolumes.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

static bool isSameOrBelow(const QByteArray& path, const QByteArray& folder)
{
    return path == folder || path.startsWith(folder + '/');
}

bool holdsRealFileSystem(const MountEntry& entry)
{
    static const QList<QByteArray> kernelFileSystems = {
        "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",     "nsfs",        "proc",     "pstore",   "rootfs",  "rpc_pipefs",
        "securityfs", "selinuxfs",   "sysfs",    "tracefs",  "nfsd",    "fuse.portal"};
    if (kernelFileSystems.contains(entry.fileSystemType))
        return false;
    for (const char* system : {"/dev", "/proc", "/sys"}) {
        if (isSameOrBelow(entry.mountPoint, system))
            return false;
    }
    return true;
}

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

static QByteArray resolved(const QByteArray& path)
{
    char buffer[PATH_MAX];
    return realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

bool isRemovableBlockDevice(const QByteArray& device, const QByteArray& sysfsRoot)
{
    struct stat status {};
    if (stat(device.constData(), &status) != 0 || !S_ISBLK(status.st_mode))
        return false;
    // The numbers lead to the device's own sysfs folder whatever its name (sdb1, nvme0n1p2,
    // dm-0); a partition's folder sits inside its disk's.
    QByteArray folder =
        resolved(sysfsRoot + "/dev/block/" + QByteArray::number(major(status.st_rdev)) + ':' +
                 QByteArray::number(minor(status.st_rdev)));
    if (folder.isEmpty())
        return false;
    if (QFile::exists(QFile::decodeName(folder + "/partition")))
        folder.truncate(folder.lastIndexOf('/'));
    QFile removable(QFile::decodeName(folder + "/removable"));
    return removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1";
}

static bool canList(const QByteArray& folder)
{
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return false;
    errno = 0;
    const bool listed = readdir(dir) != nullptr || errno == 0;
    closedir(dir);
    return listed;
}

static QString labelOf(const QByteArray& rootPath)
{
    // QStorageInfo takes text: a mount point that is not valid in the local encoding would
    // find another volume, so only an exact round trip is asked.
    const QString root = QFile::decodeName(rootPath);
    if (QFile::encodeName(root) != rootPath)
        return {};
    const QStorageInfo storage(root);
    return QFile::encodeName(storage.rootPath()) == rootPath ? storage.name() : QString();
}

static Volume volumeFor(const QByteArray& rootPath, const QByteArray& device,
                        const QByteArray& fileSystemType)
{
    const bool removable = device.startsWith("/dev/") && isRemovableBlockDevice(device);
    return {rootPath,
            QFile::decodeName(device),
            QFile::decodeName(fileSystemType),
            driveTypeFor(fileSystemType, device, removable),
            labelOf(rootPath),
            canList(rootPath)};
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
        if (earlier != entries.end())
            *earlier = entry;
        else
            entries.append(entry);
    }

    QList<Volume> volumes;
    for (const MountEntry& entry : entries)
        volumes.append(volumeFor(entry.mountPoint, entry.source, entry.fileSystemType));
    if (volumes.isEmpty()) {
        // No mount table, as in a chroot without /proc.
        const QStorageInfo root = QStorageInfo::root();
        volumes.append(volumeFor("/", root.isValid() ? root.device() : QByteArray(),
                                 root.isValid() ? root.fileSystemType() : QByteArray()));
    }
    return volumes;
}
