#pragma once

#include <QByteArray>

// Creates the folder `path` and any missing folder above it. Returns 0 when the folder is there
// (made now or before), ENOTDIR when something that is not a folder holds one of the names, or
// the errno of the failure.
int makeFolders(const QByteArray& path);
