/*
 * Decides from the mount table whether a short directory read can be taken as the folder's end:
 * the mount holding the start folder and those below it must all have a listed type.
 */
#include "ShortReads.h"

#include "FolderPaths.h"
#include "MountTable.h"

namespace {

bool fillsWholeBuffer(const QByteArray& fileSystemType)
{
    static const QByteArray kLocal[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "tmpfs", "f2fs"};
    for (const QByteArray& type : kLocal)
        if (fileSystemType == type)
            return true;
    return false;
}

} // namespace

bool shortReadEndsFolder(const QByteArray& start, const QList<MountEntry>& mounts)
{
    // The mount that holds the folder: the last listed one with the longest containing point.
    qsizetype holder = -1;
    // With / and /data mounted, a start of /data/x picks /data, as its point is longer; on equal
    // length the later mount covers the earlier.
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        if (isSameOrBelow(start, mounts[i].mountPoint) &&
            (holder < 0 || mounts[i].mountPoint.size() >= mounts[holder].mountPoint.size()))
            holder = i;
    }
    if (holder < 0 || !fillsWholeBuffer(mounts[holder].fileSystemType))
        return false;
    for (const MountEntry& mount : mounts)
        if (isSameOrBelow(mount.mountPoint, start) && !fillsWholeBuffer(mount.fileSystemType))
            return false;
    return true;
}
