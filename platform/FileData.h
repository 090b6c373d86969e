#pragma once

#include <QtGlobal>

#include <functional>

// Copying a regular file's bytes from one open file into another, empty one.

// Makes `to` share the blocks of `from` where the file system can (btrfs, xfs): no data moves
// and no room is taken. False when it cannot, with `to` still empty.
bool cloneFileData(int from, int to);

// Copies the data extents of `from` (found with SEEK_DATA / SEEK_HOLE) to the same offsets of
// `to`, in the kernel where it can (copy_file_range) and through a buffer where it cannot, then
// gives `to` the length `size`: holes stay holes. `progress` hears the offset reached after each
// piece and cancels with false. Returns 0, ECANCELED or the errno of the failure.
int copyFileData(int from, int to, qint64 size, const std::function<bool(qint64)>& progress);
