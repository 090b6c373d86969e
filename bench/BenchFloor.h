#pragma once

// The floor of a walk: every hardware thread reading folders (getdents64) and stat'ing their
// files (fstatat, in the order the folder gives them) as fast as it can, in no order and keeping
// nothing but a count. With `tops` >= 0 only the start folder and its first `tops` sub-folders
// (in the order the file system gives them) are read. Prints "seconds 0 0 entries 0".
int floorOnce(const char* tree, int tops);
