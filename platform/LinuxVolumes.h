#pragma once

#include "MountTable.h"
#include "Volumes.h"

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

// The mounted volumes read from /proc/self/mountinfo. QStorageInfo::mountedVolumes() of Qt 6.4
// leaves out every mount whose source is not a path (NFS "server:/export", sshfs, 9p, ramfs),
// so the table is read here and QStorageInfo is asked only for the label.
class LinuxVolumes final : public Volumes {
public:
    QList<Volume> mounted() const override;
};
