#pragma once

#include "MountTable.h"
#include "Volumes.h"

#include <QHash>

// False for the kernel's own file systems (proc, sysfs, cgroup, devpts and the like) and for
// anything mounted below /dev, /proc or /sys.
bool holdsRealFileSystem(const MountEntry& entry);

// Network, CD/DVD and RAM file systems by their type; then a removable disk; then any other
// local file system or block device is fixed. Unknown only when neither type nor device tells.
DriveType driveTypeFor(const QByteArray& fileSystemType, const QByteArray& device,
                       bool removableBlockDevice);

// Whether `device` (a /dev path, or a symbolic link to one such as /dev/disk/by-uuid/…) is a
// block device whose disk reports itself removable; a partition answers for its disk.
bool isRemovableBlockDevice(const QByteArray& device, const QByteArray& sysfsRoot = "/sys");

// The file-system labels from the links udev keeps in `labelFolder`, one per label (with \xNN
// for the bytes it escapes), each leading to its device; by the device's path without links.
QHash<QByteArray, QString> readVolumeLabels(const QByteArray& labelFolder = "/dev/disk/by-label");

// The label of `device` (a /dev path, or a link to one) among `labels`; empty when it has none.
QString volumeLabel(const QByteArray& device, const QHash<QByteArray, QString>& labels);

// The mounted volumes read from the mount table. QStorageInfo::mountedVolumes() of Qt 6.4 leaves
// out every mount whose source is not a path (NFS "server:/export", sshfs, 9p, ramfs), and
// QStorageInfo asks the file system itself (statvfs), which never returns from a dead mount.
class LinuxVolumes final : public Volumes {
public:
    QList<Volume> mounted() const override;
    RootLister rootLister() const override { return canList; }
    static bool canList(const QByteArray& rootPath);
};
