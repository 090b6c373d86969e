/*
 * Keeps a folder tree in one vector, m_folders, whose slot numbers serve as the ids of the model's
 * indexes, and fills it from reads that finish later. A view's fetchMore(), a path to show or a
 * change reported by a watch leads to request(), which numbers the read and hands it to the
 * gatherer. The result comes back to addSubfolders(), which merges the rows, stores the watch and
 * goes on towards the wanted path. Until setRoot() is called, m_folders is empty and the model has
 * no rows.
 */
#include "FolderTreeModel.h"

#include "FolderGatherer.h"
#include "FolderPaths.h"
#include "FolderWatch.h"
#include "PathText.h"

#include <QSet>
#include <QSocketNotifier>

#include <algorithm>

FolderTreeModel::FolderTreeModel(QObject* parent)
    : FolderTreeModel(std::make_shared<SubfolderReader>(), parent)
{
}

FolderTreeModel::FolderTreeModel(std::shared_ptr<SubfolderSource> source, QObject* parent)
    : QAbstractItemModel(parent), m_watches(std::make_shared<FolderWatch>())
{
    if (m_watches->descriptor() >= 0) {
        auto* notifier = new QSocketNotifier(m_watches->descriptor(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &FolderTreeModel::takeNews);
    }
    startGatherer(std::move(source));
}

// Defined here because the header only declares FolderGatherer, and the unique_ptr needs the whole
// type to delete it.
FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::startGatherer(std::shared_ptr<SubfolderSource> source)
{
    m_gatherer = std::make_unique<FolderGatherer>(
        std::move(source), m_watches, this,
        [this](quint64 read, std::vector<Subfolder> subfolders, int watch) {
            addSubfolders(read, std::move(subfolders), watch);
        });
}

void FolderTreeModel::setSource(std::shared_ptr<SubfolderSource> source)
{
    // Taken before setRoot() empties m_folders, where the root's path is stored. setRoot() also
    // forgets the wanted path, so a caller still waiting for one has to call showPath() again.
    const QByteArray rootPath = root();
    startGatherer(std::move(source));
    if (!rootPath.isEmpty())
        setRoot(rootPath);
}

void FolderTreeModel::setRoot(const QByteArray& rootPath)
{
    beginResetModel();
    m_gatherer->clear();
    for (auto watch = m_folderOfWatch.cbegin(); watch != m_folderOfWatch.cend(); ++watch)
        m_watches->remove(watch.key());
    m_folderOfWatch.clear();
    // m_lastRead is not reset with this: a late result of the old tree then carries a number that
    // no read of the new tree has, and addSubfolders() drops it.
    m_folderOfRead.clear();
    m_watchesComing = 0;
    m_folders.clear();
    m_free.clear();
    // The root takes slot 0 and keeps it until the next reset, since forget() is called on
    // children only. pathOf(), parent() and indexOf() rely on that.
    m_folders.push_back({rootPath, -1, 0, State::NotRead, SubfolderHint::Unknown, {}});
    m_wantedPath.clear();
    endResetModel();
}

QByteArray FolderTreeModel::pathOf(int folder) const
{
    if (folder == 0)
        return m_folders[0].name;
    return joined(pathOf(m_folders[std::size_t(folder)].parent),
                  m_folders[std::size_t(folder)].name);
}

QByteArray FolderTreeModel::path(const QModelIndex& index) const
{
    return index.isValid() ? pathOf(int(index.internalId())) : QByteArray();
}

QModelIndex FolderTreeModel::indexOfFolder(int folder) const
{
    // The id is the slot, not the row: a folder keeps its slot while rows above it come and go,
    // and only its stored row has to be renumbered.
    return createIndex(m_folders[std::size_t(folder)].row, 0, quintptr(folder));
}

int FolderTreeModel::childNamed(int folder, const QByteArray& name) const
{
    for (int child : m_folders[std::size_t(folder)].children) {
        if (m_folders[std::size_t(child)].name == name)
            return child;
    }
    return -1;
}

QModelIndex FolderTreeModel::indexOf(const QByteArray& path) const
{
    if (m_folders.empty())
        return {};
    const QByteArray& rootPath = m_folders[0].name;
    if (path == rootPath)
        return indexOfFolder(0);
    const QByteArray prefix = joined(rootPath, {});
    if (!path.startsWith(prefix))
        return {};
    int folder = 0;
    // With the prefix "/mnt/", the path "/mnt/a//b/" splits into "a", "", "b" and "". The empty
    // names are skipped, so doubled and trailing slashes do no harm.
    for (const QByteArray& name : path.mid(prefix.size()).split('/')) {
        if (name.isEmpty())
            continue;
        folder = childNamed(folder, name);
        if (folder < 0)
            return {};
    }
    return indexOfFolder(folder);
}

void FolderTreeModel::showPath(const QByteArray& path)
{
    m_wantedPath = path;
    // Each call gets its own second read of a folder that lacks the next name, even if an earlier
    // path has used one on the same folder.
    m_wantedReadAgain = -1;
    continueToWantedPath();
}

// Walks down to the wanted path as far as the tree is read, and asks for the next folder.
void FolderTreeModel::continueToWantedPath()
{
    if (m_wantedPath.isEmpty() || m_folders.empty())
        return;
    const QByteArray& rootPath = m_folders[0].name;
    const QByteArray prefix = joined(rootPath, {});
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
        // The walk stops at the first unread folder and starts over from the root when
        // addSubfolders() calls it again. If that folder is being read already, request() does
        // nothing and the walk simply waits.
        if (m_folders[std::size_t(folder)].state != State::Read) {
            request(folder);
            return;
        }
        const int child = childNamed(folder, name);
        if (child < 0 && m_wantedReadAgain != folder) {
            // Made since the folder was read, perhaps: read it again, once.
            m_wantedReadAgain = folder;
            request(folder);
            return;
        }
        if (child < 0) { // not a folder of this tree
            m_wantedPath.clear();
            return;
        }
        folder = child;
    }
    // Cleared before the signal, so that a slot may call showPath() with another path without
    // losing it, and later reads don't report this one again.
    m_wantedPath.clear();
    emit pathReady(indexOfFolder(folder));
}

// Asks for the folder's sub-folders, unless a read of them is under way.
void FolderTreeModel::request(int folder)
{
    Folder& at = m_folders[std::size_t(folder)];
    if (at.read != 0 || at.state == State::Gone)
        return;
    // Numbers start at 1, which leaves 0 free to mean that no read is under way.
    at.read = ++m_lastRead;
    at.stale = false;
    at.closedSinceRead = false;
    m_folderOfRead.insert(at.read, folder);
    // Reads under way reserve their watches, so that many started together can't exceed the limit.
    // With a limit of 256, 250 watches held and 6 coming, the next folder is read without one.
    at.watchComing = at.watch < 0 && watchCount() + m_watchesComing < m_maxWatches;
    if (at.watchComing)
        ++m_watchesComing;
    m_gatherer->request(at.read, pathOf(folder), at.watch >= 0 || at.watchComing);
}

void FolderTreeModel::opened(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // A folder not read yet is left to fetchMore(); this covers only rows that may have gone out
    // of date while the folder was closed.
    const Folder& folder = m_folders[std::size_t(index.internalId())];
    if (folder.state == State::Read && folder.closedSinceRead)
        request(int(index.internalId()));
}

void FolderTreeModel::closed(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    m_folders[std::size_t(index.internalId())].closedSinceRead = true;
    dropWatch(int(index.internalId()));
}

void FolderTreeModel::changed(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    Folder& folder = m_folders[std::size_t(index.internalId())];
    // The read under way may have passed the changed place already, so addSubfolders() starts
    // another when it ends. A folder never read needs nothing: its first read will see the change.
    if (folder.read != 0)
        folder.stale = true;
    else if (folder.state == State::Read)
        request(int(index.internalId()));
}

void FolderTreeModel::takeNews()
{
    const FolderWatch::News news = m_watches->takeNews();
    // Lost news doesn't say which folders it was about, so all watched ones count as changed.
    if (news.lost) {
        const QList<int> watched = m_folderOfWatch.values();
        for (int folder : watched)
            changed(indexOfFolder(folder));
    }
    // Changes are handled before ended watches: with its entry already erased, a watch in both
    // lists would be taken for one that came too late.
    for (int watch : news.changed) {
        const auto folder = m_folderOfWatch.constFind(watch);
        if (folder != m_folderOfWatch.cend())
            changed(indexOfFolder(*folder));
        else // a watch of a read that came too late to be kept
            m_watches->remove(watch);
    }
    for (int watch : news.gone) {
        const auto folder = m_folderOfWatch.constFind(watch);
        if (folder != m_folderOfWatch.cend()) {
            m_folders[std::size_t(*folder)].watch = -1;
            m_folderOfWatch.erase(folder);
        }
    }
}

void FolderTreeModel::setWatch(int folder, int watch)
{
    Folder& at = m_folders[std::size_t(folder)];
    // A negative number means the read brought no watch, and the folder keeps the one it has.
    if (watch < 0 || watch == at.watch)
        return;
    dropWatch(folder);
    // The same folder seen at two places (a bind mount) has one watch: the last place keeps it.
    const auto other = m_folderOfWatch.constFind(watch);
    if (other != m_folderOfWatch.cend())
        m_folders[std::size_t(*other)].watch = -1;
    at.watch = watch;
    m_folderOfWatch.insert(watch, folder);
}

void FolderTreeModel::noWatchComing(int folder)
{
    // The flag lets both addSubfolders() and forget() call this while a reservation is given back
    // just once.
    if (m_folders[std::size_t(folder)].watchComing) {
        m_folders[std::size_t(folder)].watchComing = false;
        --m_watchesComing;
    }
}

void FolderTreeModel::dropWatch(int folder)
{
    Folder& at = m_folders[std::size_t(folder)];
    if (at.watch < 0)
        return;
    m_watches->remove(at.watch);
    m_folderOfWatch.remove(at.watch);
    at.watch = -1;
}

void FolderTreeModel::addSubfolders(quint64 read, std::vector<Subfolder> subfolders, int watch)
{
    const auto found = m_folderOfRead.constFind(read);
    if (found == m_folderOfRead.cend()) { // a read of a folder no longer in the tree
        m_watches->remove(watch);
        return;
    }
    const int folder = *found;
    m_folderOfRead.erase(found);
    // The reservation ends before setWatch() enters the real watch, which would otherwise count
    // twice against the limit.
    noWatchComing(folder);
    // Must be 0 again before request() is called below, which returns at once for a folder with a
    // read under way.
    m_folders[std::size_t(folder)].read = 0;
    if (m_folders[std::size_t(folder)].state == State::Read)
        update(folder, subfolders);
    else
        fill(folder, subfolders);
    setWatch(folder, watch);
    const QModelIndex parentIndex = indexOfFolder(folder);
    // The view keeps whether a row has an expander; this row's answer may have changed.
    emit dataChanged(parentIndex, parentIndex);
    emit folderRead(parentIndex);
    if (m_folders[std::size_t(folder)].stale)
        request(folder);
    continueToWantedPath();
}

// The first read: all sub-folders in one piece.
void FolderTreeModel::fill(int folder, std::vector<Subfolder>& subfolders)
{
    // Set before the rows go in, so that hasChildren() answers from the children by then. For an
    // empty folder no row is inserted and this state alone takes the expander away.
    m_folders[std::size_t(folder)].state = State::Read;
    insertRows(folder, 0, subfolders, 0, subfolders.size());
}

// A read again: the rows of folders gone go, the rows of new ones come, the others stay (and
// with them what is read and open below them).
void FolderTreeModel::update(int folder, std::vector<Subfolder>& subfolders)
{
    const QModelIndex parentIndex = indexOfFolder(folder);
    QSet<QByteArray> names;
    for (const Subfolder& subfolder : subfolders)
        names.insert(subfolder.name);
    const auto kept = [&](int row) {
        const int child = m_folders[std::size_t(folder)].children[std::size_t(row)];
        return names.contains(m_folders[std::size_t(child)].name);
    };
    // Runs from the last row up, so the rows still to be checked keep their numbers. With a, b, c,
    // d and b and c gone, d stays, rows 1 to 2 go in one piece, d becomes row 1 and the loop goes
    // on at row 0.
    for (int last = int(m_folders[std::size_t(folder)].children.size()) - 1; last >= 0;) {
        if (kept(last)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !kept(first - 1))
            --first;
        beginRemoveRows(parentIndex, first, last);
        std::vector<int>& children = m_folders[std::size_t(folder)].children;
        for (int row = first; row <= last; ++row)
            forget(children[std::size_t(row)]);
        children.erase(children.begin() + first, children.begin() + last + 1);
        // Rows are renumbered before endRemoveRows(), because the view may then ask for indexes
        // and parents, which are built from them.
        for (std::size_t row = std::size_t(first); row < children.size(); ++row)
            m_folders[std::size_t(children[row])].row = int(row);
        endRemoveRows();
        last = first - 1;
    }

    // The folders that stay are in the new order already: both are sorted the same way.
    std::size_t at = 0;
    // With a, d in the tree and a, b, c, d read, a matches, b and c are inserted at row 1 as one
    // run, and d then matches at row 3.
    for (std::size_t next = 0; next < subfolders.size();) {
        // Fetched anew in each round, since insertRows() can grow m_folders and move its entries.
        const std::vector<int>& children = m_folders[std::size_t(folder)].children;
        if (at < children.size() &&
            m_folders[std::size_t(children[at])].name == subfolders[next].name) {
            Folder& child = m_folders[std::size_t(children[at])];
            // The hint decides about the expander only until the folder is read, so a read one
            // needs no update.
            if (child.state == State::NotRead && child.hint != subfolders[next].hint) {
                child.hint = subfolders[next].hint;
                const QModelIndex changedRow = indexOfFolder(children[at]);
                emit dataChanged(changedRow, changedRow);
            }
            ++at;
            ++next;
            continue;
        }
        std::size_t end = next;
        while (end < subfolders.size() &&
               (at >= children.size() ||
                m_folders[std::size_t(children[at])].name != subfolders[end].name))
            ++end;
        insertRows(folder, int(at), subfolders, next, end);
        at += end - next;
        next = end;
    }
}

// Rows for subfolders[from, to) at `row` of `folder`.
void FolderTreeModel::insertRows(int folder, int row, std::vector<Subfolder>& subfolders,
                                 std::size_t from, std::size_t to)
{
    if (from >= to)
        return;
    // The last row is inclusive: two folders at row 1 give rows 1 to 2. An empty range has no such
    // pair, hence the return above.
    beginInsertRows(indexOfFolder(folder), row, row + int(to - from) - 1);
    std::vector<int> added;
    for (std::size_t i = from; i < to; ++i)
        added.push_back(newFolder(folder, std::move(subfolders[i])));
    // Taken only after the newFolder() calls, which may reallocate m_folders and leave an earlier
    // reference dangling.
    std::vector<int>& children = m_folders[std::size_t(folder)].children;
    children.insert(children.begin() + row, added.begin(), added.end());
    for (std::size_t at = std::size_t(row); at < children.size(); ++at)
        m_folders[std::size_t(children[at])].row = int(at);
    endInsertRows();
}

int FolderTreeModel::newFolder(int parent, Subfolder subfolder)
{
    Folder folder{std::move(subfolder.name), parent, 0, State::NotRead, subfolder.hint, {}};
    if (m_free.empty()) {
        m_folders.push_back(std::move(folder));
        return int(m_folders.size()) - 1;
    }
    // A freed slot is overwritten whole, so no flag or read number of its former folder survives.
    // The row stays 0 until insertRows() numbers it.
    const int reused = m_free.back();
    m_free.pop_back();
    m_folders[std::size_t(reused)] = std::move(folder);
    return reused;
}

// A folder and everything below it leave the tree; their reads and watches with them.
void FolderTreeModel::forget(int folder)
{
    // The reference holds through the recursion, as forgetting only resets entries and never
    // resizes m_folders.
    Folder& at = m_folders[std::size_t(folder)];
    for (int child : at.children)
        forget(child);
    dropWatch(folder);
    noWatchComing(folder);
    // A result that still arrives for this read finds no folder and is dropped. For a folder
    // without a read this removes key 0, which is never in use.
    m_folderOfRead.remove(at.read);
    at = Folder{{}, -1, 0, State::Gone, SubfolderHint::Unknown, {}};
    m_free.push_back(folder);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || m_folders.empty())
        return {};
    // The root is the single top-level row, so its path shows as a row of its own.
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
    // An unread folder counts 0 rows even if it has sub-folders; hasChildren() and canFetchMore()
    // tell the view that more may come.
    return int(m_folders[std::size_t(parent.internalId())].children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    // The hover text is the name again: the box is narrow, and the name may be cut there.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return displayText(m_folders[std::size_t(index.internalId())].name);
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !m_folders.empty();
    const Folder& folder = m_folders[std::size_t(parent.internalId())];
    if (folder.state == State::Read)
        return !folder.children.empty();
    return folder.hint != SubfolderHint::None;
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return false;
    const Folder& folder = m_folders[std::size_t(parent.internalId())];
    // False while a read is under way, so a view that asks repeatedly starts one read. Reading
    // again goes through opened() and changed() instead.
    return folder.state == State::NotRead && folder.read == 0;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    // No rows are there yet when this returns; they come with addSubfolders().
    if (canFetchMore(parent))
        request(int(parent.internalId()));
}
