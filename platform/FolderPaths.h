#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <sys/stat.h>

// Paths as the file system's bytes.

// The name of a path: the text after its last "/", or the whole text when it has none. A path
// ending in "/" has an empty name.
QByteArrayView pathOfFile(QByteArrayView path);

// `name` inside `folder`, with one "/" between them.
QByteArray joined(const QByteArray& folder, const QByteArray& name);
// `path` without the "/" at its end ("/" stays itself).
QByteArray withoutTrailingSlashes(QByteArray path);
// The folder that holds `path`: "." for a bare name, "/" for one right below the root.
QByteArray parentOf(const QByteArray& path);
// Whether `path` is `folder` or lies below it, by their names alone ("/" holds every path).
bool isSameOrBelow(const QByteArray& path, const QByteArray& folder);
// `path` with every link and "." or ".." resolved; empty when it does not exist.
QByteArray resolvedPath(const QByteArray& path);

// Whether `path` leads to a folder, symbolic links followed: the rule for a path the program or
// the user names. The entries of a folder being read follow FolderReader::isFolder, where a
// symbolic link is never a folder.
bool isFolderPath(const QByteArray& path);
// Whether there is an item of any kind at `path`; a symbolic link counts, whatever it points at.
bool itemExists(const QByteArray& path);

// Whether two items are the same one (device and inode).
bool sameFile(const struct stat& a, const struct stat& b);
// Whether `path`, or the nearest of its parents that exists, is `folder` or lies below it.
// Folders are compared by device and inode, so neither a symbolic link nor a bind mount hides
// `folder` on the way up.
bool leadsInto(const QByteArray& path, const struct stat& folder);
