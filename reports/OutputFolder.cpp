#include "OutputFolder.h"

#include "MakeFolders.h"

#include <QFile>

#include <sys/stat.h>

static bool isFolder(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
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
    return makeFolders(m_path);
}
