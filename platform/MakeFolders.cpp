/*
 * Tries the folder itself first and recurses to its parent only on ENOENT, then tries once more.
 */
#include "MakeFolders.h"

#include "FolderPaths.h"

#include <cerrno>
#include <sys/stat.h>

static int makeOne(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    // EEXIST tells nothing of the kind: a plain file may hold the name too.
    if (errno == EEXIST)
        return isFolderPath(path) ? 0 : ENOTDIR;
    return errno;
}

int makeFolders(const QByteArray& path)
{
    const QByteArray folder = withoutTrailingSlashes(path);
    const int error = makeOne(folder);
    if (error != ENOENT)
        return error;
    const QByteArray parent = parentOf(folder);
    if (parent == "/" || parent == ".")
        return ENOENT;
    if (const int above = makeFolders(parent))
        return above;
    return makeOne(folder);
}
