#include "FolderTreeModel.h"

#include "PathText.h"

#include <QCollator>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

FolderTreeModel::FolderTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void FolderTreeModel::setRoot(const QByteArray& rootPath)
{
    beginResetModel();
    m_folders.clear();
    m_folders.push_back({rootPath, -1, 0, false, {}});
    endResetModel();
}

QByteArray FolderTreeModel::pathOf(int folder) const
{
    if (folder == 0)
        return m_folders[0].name;
    const QByteArray above = pathOf(m_folders[std::size_t(folder)].parent);
    return (above.endsWith('/') ? above : above + '/') + m_folders[std::size_t(folder)].name;
}

QByteArray FolderTreeModel::path(const QModelIndex& index) const
{
    return index.isValid() ? pathOf(int(index.internalId())) : QByteArray();
}

QModelIndex FolderTreeModel::indexOfFolder(int folder) const
{
    return createIndex(m_folders[std::size_t(folder)].row, 0, quintptr(folder));
}

QModelIndex FolderTreeModel::indexOf(const QByteArray& path)
{
    if (m_folders.empty())
        return {};
    const QByteArray& rootPath = m_folders[0].name;
    if (path == rootPath)
        return indexOfFolder(0);
    const QByteArray prefix = rootPath.endsWith('/') ? rootPath : rootPath + '/';
    if (!path.startsWith(prefix))
        return {};
    int folder = 0;
    for (const QByteArray& name : path.mid(prefix.size()).split('/')) {
        if (name.isEmpty())
            continue;
        if (!m_folders[std::size_t(folder)].read)
            fetchMore(indexOfFolder(folder));
        const std::vector<int>& children = m_folders[std::size_t(folder)].children;
        const auto found = std::find_if(children.begin(), children.end(), [&](int child) {
            return m_folders[std::size_t(child)].name == name;
        });
        if (found == children.end())
            return {};
        folder = *found;
    }
    return indexOfFolder(folder);
}

void FolderTreeModel::readChildren(int folder)
{
    const QByteArray folderPath = pathOf(folder);
    std::vector<QByteArray> names;
    if (DIR* dir = ::opendir(folderPath.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat status {};
                isFolder = ::lstat((folderPath + '/' + name).constData(), &status) == 0 &&
                           S_ISDIR(status.st_mode);
            }
            if (isFolder)
                names.push_back(name);
        }
        ::closedir(dir);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QByteArray& a, const QByteArray& b) {
        const int order = collator.compare(displayText(a), displayText(b));
        return order != 0 ? order < 0 : a < b;
    });

    Folder& parentFolder = m_folders[std::size_t(folder)];
    parentFolder.read = true;
    if (names.empty())
        return;
    beginInsertRows(indexOfFolder(folder), 0, int(names.size()) - 1);
    for (std::size_t row = 0; row < names.size(); ++row) {
        m_folders[std::size_t(folder)].children.push_back(int(m_folders.size()));
        m_folders.push_back({names[row], folder, int(row), false, {}});
    }
    endInsertRows();
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || m_folders.empty())
        return {};
    if (!parent.isValid())
        return row == 0 ? indexOfFolder(0) : QModelIndex();
    const std::vector<int>& children = m_folders[std::size_t(parent.internalId())].children;
    return row < int(children.size()) ? indexOfFolder(children[std::size_t(row)]) : QModelIndex();
}

QModelIndex FolderTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return {};
    return indexOfFolder(m_folders[std::size_t(index.internalId())].parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0 || m_folders.empty())
        return 0;
    if (!parent.isValid())
        return 1;
    return int(m_folders[std::size_t(parent.internalId())].children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return displayText(m_folders[std::size_t(index.internalId())].name);
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !m_folders.empty();
    const Folder& folder = m_folders[std::size_t(parent.internalId())];
    return !folder.read || !folder.children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return parent.isValid() && !m_folders[std::size_t(parent.internalId())].read;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        readChildren(int(parent.internalId()));
}
