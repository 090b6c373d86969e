#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

#include "DisplayText.h" // the names built here are shown through it

// The name of a path: the text after its last separator, or the whole text when it has none.
// A path ending in a separator has an empty name.
QByteArrayView pathOfFile(QByteArrayView path);

// A folder's size in kilobytes as the lists show it: bytes / 1024, rounded half to even.
std::int64_t ShowFolderSize(std::uint64_t bytes);

// The folder-size list's entry: name, " (", size in kB, "kB)".
QByteArray folderSizeEntry(QByteArrayView name, std::uint64_t bytes);
