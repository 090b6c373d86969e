#pragma once

#include <QByteArray>
#include <QList>

// One line of /proc/self/mountinfo, with the kernel's octal escapes (\040 for a blank) undone.
struct MountEntry {
    QByteArray mountPoint;
    QByteArray source;
    QByteArray fileSystemType;
    bool operator==(const MountEntry&) const = default;
};

QList<MountEntry> parseMountInfo(const QByteArray& mountInfo);

// The calling process's mount table, in the kernel's order (a later mount on the same folder
// hides the earlier one); empty where there is none, as in a chroot without /proc. Reading it
// asks no mounted file system anything, so a dead mount cannot hold the caller.
QList<MountEntry> readMountTable();
