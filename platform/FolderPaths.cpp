/*
 * Splits, joins and compares paths as bytes, and asks the file system where names alone do not
 * settle the matter. The lexical helpers never touch the disk, while leadsInto combines resolving
 * with parentOf to climb real folders up to the root.
 */
#include "FolderPaths.h"

#include <climits>
#include <cstdlib>

QByteArrayView pathOfFile(QByteArrayView path)
{
    const qsizetype separator = path.lastIndexOf('/');
    return separator < 0 ? path : path.sliced(separator + 1);
}

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QByteArray parentOf(const QByteArray& path)
{
    const QByteArray trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : trimmed.left(slash);
}

bool isSameOrBelow(const QByteArray& path, const QByteArray& folder)
{
    if (path == folder)
        return true;
    // Equal paths are already handled, so a matching prefix means `path` is longer and the index
    // is in range. The "/" test keeps "/a/bc" from counting as below "/a/b", since its byte at 4
    // is "c".
    return path.startsWith(folder) && (folder.endsWith('/') || path.at(folder.size()) == '/');
}

QByteArray resolvedPath(const QByteArray& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

bool isFolderPath(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool itemExists(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool leadsInto(const QByteArray& path, const struct stat& folder)
{
    QByteArray existing = path;
    QByteArray at = resolvedPath(existing);
    // With only "/a" existing, "/a/new/x" is tried as "/a/new" and then "/a". parentOf returns "."
    // and "/" unchanged, which ends the climb when nothing resolves.
    while (at.isEmpty()) {
        const QByteArray up = parentOf(existing);
        if (up == existing)
            return false;
        existing = up;
        at = resolvedPath(existing);
    }
    for (;;) {
        struct stat status {};
        if (::stat(at.constData(), &status) == 0 && sameFile(status, folder))
            return true;
        // Checked after the comparison, so the root itself can still match `folder`.
        if (at == "/")
            return false;
        at = parentOf(at);
    }
}
