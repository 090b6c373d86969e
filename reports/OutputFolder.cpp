/*
 * Cleans the folder path once and keeps it as encoded bytes for the file system calls and as text
 * for display.
 */
#include "OutputFolder.h"

#include "FolderPaths.h"
#include "MakeFolders.h"

#include <QFile>

OutputFolder::OutputFolder(const QString& path)
    : m_path(QFile::encodeName(QDir::cleanPath(path))), m_displayPath(QDir::cleanPath(path))
{
}

QByteArray OutputFolder::filePath(QByteArrayView name) const
{
    return joined(m_path, name.toByteArray());
}

bool OutputFolder::exists() const
{
    return isFolderPath(m_path);
}

int OutputFolder::ensureExists() const
{
    return makeFolders(m_path);
}
