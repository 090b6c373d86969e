#include "MakeFolders.h"

#include <cerrno>
#include <sys/stat.h>

static bool isFolder(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

static int makeOne(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    if (errno == EEXIST)
        return isFolder(path) ? 0 : ENOTDIR;
    return errno;
}

int makeFolders(const QByteArray& path)
{
    QByteArray folder = path;
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    const int error = makeOne(folder);
    if (error != ENOENT)
        return error;
    const qsizetype separator = folder.lastIndexOf('/');
    if (separator <= 0)
        return ENOENT;
    if (const int above = makeFolders(folder.left(separator)))
        return above;
    return makeOne(folder);
}
