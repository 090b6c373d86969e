#pragma once

#include <QByteArray>
#include <QList>

struct MountEntry;

// Whether every file system at or below `resolvedFolder` (a path without symbolic links) fills a
// getdents64 buffer until the folder's end, so that a read which leaves room for another entry
// was the last. True only for local file systems known to do so; a network or FUSE file system
// may hand out a folder in pieces.
bool shortReadEndsFolder(const QByteArray& resolvedFolder, const QList<MountEntry>& mounts);
