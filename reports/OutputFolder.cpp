#include "OutputFolder.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

static bool isFolder(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

static int makeFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    if (errno == EEXIST)
        return isFolder(path) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const qsizetype separator = path.lastIndexOf('/');
    if (separator <= 0)
        return ENOENT;
    if (const int error = makeFolder(path.left(separator)))
        return error;
    if (::mkdir(path.constData(), 0777) == 0 || (errno == EEXIST && isFolder(path)))
        return 0;
    return errno == EEXIST ? ENOTDIR : errno;
}

OutputFolder::OutputFolder(const QString& path)
    : m_path(QFile::encodeName(QDir::cleanPath(path))), m_displayPath(QDir::cleanPath(path))
{
}

QByteArray OutputFolder::filePath(QByteArrayView name) const
{
    QByteArray result;
    result.reserve(m_path.size() + 1 + name.size());
    return result.append(m_path).append('/').append(name);
}

bool OutputFolder::exists() const
{
    return isFolder(m_path);
}

int OutputFolder::ensureExists() const
{
    return isFolder(m_path) ? 0 : makeFolder(m_path);
}
