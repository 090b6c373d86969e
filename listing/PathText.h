#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

#include "DisplayText.h" // the names built here are shown through it
#include "ListingStore.h"

// A folder's size in kilobytes as the lists show it: bytes / 1024, rounded half to even.
FolderBytes ShowFolderSize(FolderBytes bytes);

// The folder-size list's entry: name, " (", size in kB, "kB)".
QByteArray folderSizeEntry(QByteArrayView name, FolderBytes bytes);

// A count in plain decimal digits.
QByteArray decimalText(FolderBytes value);
