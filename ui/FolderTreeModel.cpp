/*
 * Presents a folder hierarchy as a Qt item model that grows as reads finish. The folders sit in
 * one flat vector, and a folder's number is its place there, carried as the internal id of its
 * model index; entries are only appended until setRoot empties the vector, so a number holds until
 * then. A read starts in request, for the view or for the walk towards a wanted path, and its
 * result comes back through the gatherer to addSubfolders, which inserts the rows and resumes the
 * walk.
 */
#include "FolderTreeModel.h"

#include "FolderGatherer.h"
#include "PathText.h"

#include <algorithm>

FolderTreeModel::FolderTreeModel(QObject* parent)
    : FolderTreeModel(std::make_shared<SubfolderReader>(), parent)
{
}

FolderTreeModel::FolderTreeModel(std::shared_ptr<SubfolderSource> source, QObject* parent)
    : QAbstractItemModel(parent)
{
    startGatherer(std::move(source));
}

FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::startGatherer(std::shared_ptr<SubfolderSource> source)
{
    // With the model as context, results arrive on the model's own thread, so m_folders needs no
    // lock. The assignment destroys an earlier gatherer, and with it the delivery of its results.
    m_gatherer = std::make_unique<FolderGatherer>(
        std::move(source), this, [this](int folder, std::vector<Subfolder> subfolders) {
            addSubfolders(folder, std::move(subfolders));
        });
}

void FolderTreeModel::setSource(std::shared_ptr<SubfolderSource> source)
{
    // This must be a copy: setRoot takes its path by reference and empties m_folders, which holds
    // the root's name, before it uses the path.
    const QByteArray rootPath = root();
    // The new gatherer comes first so that the reads after setRoot go to the new source. A path
    // still waited for is lost, as setRoot clears it.
    startGatherer(std::move(source));
    if (!rootPath.isEmpty())
        setRoot(rootPath);
}

void FolderTreeModel::setRoot(const QByteArray& rootPath)
{
    beginResetModel();
    // Folder numbers start again at 0 below, so a late result for the old folder 3 could otherwise
    // land in the new folder 3.
    m_gatherer->clear();
    m_folders.clear();
    m_folders.push_back({rootPath, -1, 0, State::NotRead, SubfolderHint::Unknown, {}});
    m_wantedPath.clear();
    endResetModel();
}

// Builds the path by climbing to folder 0, whose name is already a whole path.
QByteArray FolderTreeModel::pathOf(int folder) const
{
    if (folder == 0)
        return m_folders[0].name;
    // A root such as "/" brings its own slash: "home" below it gives "/home", while "a" below
    // "/mnt" gets one added and gives "/mnt/a".
    const QByteArray above = pathOf(m_folders[std::size_t(folder)].parent);
    return (above.endsWith('/') ? above : above + '/') + m_folders[std::size_t(folder)].name;
}

QByteArray FolderTreeModel::path(const QModelIndex& index) const
{
    return index.isValid() ? pathOf(int(index.internalId())) : QByteArray();
}

QModelIndex FolderTreeModel::indexOfFolder(int folder) const
{
    // The stored row stays right because a folder's sub-folders are inserted in one go and not
    // moved or removed singly afterwards.
    return createIndex(m_folders[std::size_t(folder)].row, 0, quintptr(folder));
}

QModelIndex FolderTreeModel::indexOf(const QByteArray& path) const
{
    if (m_folders.empty())
        return {};
    const QByteArray& rootPath = m_folders[0].name;
    if (path == rootPath)
        return indexOfFolder(0);
    // The closing slash keeps "/mnt/data2" from passing as a folder below "/mnt/data".
    const QByteArray prefix = rootPath.endsWith('/') ? rootPath : rootPath + '/';
    if (!path.startsWith(prefix))
        return {};
    int folder = 0;
    for (const QByteArray& name : path.mid(prefix.size()).split('/')) {
        // Doubled or trailing slashes leave empty names: below "/mnt", the path "/mnt/a//b/"
        // splits into "a", "", "b" and "".
        if (name.isEmpty())
            continue;
        const std::vector<int>& children = m_folders[std::size_t(folder)].children;
        const auto found = std::find_if(children.begin(), children.end(), [&](int child) {
            return m_folders[std::size_t(child)].name == name;
        });
        // An unread folder has no children yet, so it ends the search here just as an unknown name
        // does.
        if (found == children.end())
            return {};
        folder = *found;
    }
    return indexOfFolder(folder);
}

void FolderTreeModel::showPath(const QByteArray& path)
{
    // Call this after setRoot, which forgets the wanted path. pathReady can be emitted before this
    // returns, so connect to it first.
    m_wantedPath = path;
    continueToWantedPath();
}

// Walks down to the wanted path as far as the tree is read, and asks for the next folder.
void FolderTreeModel::continueToWantedPath()
{
    if (m_wantedPath.isEmpty() || m_folders.empty())
        return;
    const QByteArray& rootPath = m_folders[0].name;
    const QByteArray prefix = rootPath.endsWith('/') ? rootPath : rootPath + '/';
    if (m_wantedPath != rootPath && !m_wantedPath.startsWith(prefix)) {
        m_wantedPath.clear();
        return;
    }
    int folder = 0;
    const QByteArrayList names =
        m_wantedPath == rootPath ? QByteArrayList() : m_wantedPath.mid(prefix.size()).split('/');
    for (const QByteArray& name : names) {
        if (name.isEmpty())
            continue;
        const Folder& at = m_folders[std::size_t(folder)];
        // The wanted path stays set, and addSubfolders comes back here when the read is done. If
        // the view has already asked for this folder, request does nothing and the same result
        // serves both.
        if (at.state != State::Read) {
            request(folder);
            return;
        }
        const auto found = std::find_if(at.children.begin(), at.children.end(), [&](int child) {
            return m_folders[std::size_t(child)].name == name;
        });
        if (found == at.children.end()) { // not a folder of this tree
            m_wantedPath.clear();
            return;
        }
        folder = *found;
    }
    // Cleared before the signal, so that a slot which calls showPath again does not have its new
    // path wiped.
    m_wantedPath.clear();
    emit pathReady(indexOfFolder(folder));
}

void FolderTreeModel::request(int folder)
{
    Folder& at = m_folders[std::size_t(folder)];
    if (at.state != State::NotRead)
        return;
    at.state = State::Reading;
    m_gatherer->request(folder, pathOf(folder));
}

void FolderTreeModel::addSubfolders(int folder, std::vector<Subfolder> subfolders)
{
    // Only a folder waiting for a result takes one, so its rows cannot be inserted twice.
    if (std::size_t(folder) >= m_folders.size() ||
        m_folders[std::size_t(folder)].state != State::Reading)
        return;
    m_folders[std::size_t(folder)].state = State::Read;
    const QModelIndex parentIndex = indexOfFolder(folder);
    // Qt wants the last row inclusive, and an empty result would give the range 0 to -1.
    if (!subfolders.empty()) {
        beginInsertRows(parentIndex, 0, int(subfolders.size()) - 1);
        for (std::size_t row = 0; row < subfolders.size(); ++row) {
            // The size before the append is the number the new folder is about to get. The parent
            // is looked up afresh on each turn because push_back may move the vector's elements
            // and leave a kept reference dangling.
            m_folders[std::size_t(folder)].children.push_back(int(m_folders.size()));
            m_folders.push_back({std::move(subfolders[row].name),
                                 folder,
                                 int(row),
                                 State::NotRead,
                                 subfolders[row].hint,
                                 {}});
        }
        endInsertRows();
    }
    // The view keeps whether a row has an expander; this row's answer may have changed.
    emit dataChanged(parentIndex, parentIndex);
    emit folderRead(parentIndex);
    continueToWantedPath();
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
    // The root folder's parent is -1, which is no place in the vector, so the climb has to stop
    // here.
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
    // Once read, the real children decide; until then, also during the read, only the hint can.
    if (folder.state == State::Read)
        return !folder.children.empty();
    return folder.hint != SubfolderHint::None;
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    // A folder in Reading answers no, so the view does not ask again while the result is on its
    // way.
    return parent.isValid() && m_folders[std::size_t(parent.internalId())].state == State::NotRead;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        request(int(parent.internalId()));
}
