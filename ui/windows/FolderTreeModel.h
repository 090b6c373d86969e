#pragma once

#include "SubfolderReader.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>

#include <memory>
#include <vector>

class FolderGatherer;
class FolderWatch;

// The folders of one volume as a tree, read as the view opens them. Names stay the file
// system's bytes, so every folder can be chosen, whatever its name; the screen gets them decoded.
// Symbolic links are not followed, as the walk does not follow them.
//
// Folders are read off the user-interface thread: a folder being read shows what is known of it
// (its expander) and fills in when its read finishes, all its sub-folders at once. A folder shows
// an expander unless it is read and empty, or its link count already said it has no sub-folders.
// An open folder is read again when it opens and whenever its sub-folders change (an inotify
// watch, for up to maxWatches() folders at once); a re-read changes only the rows that changed,
// so what is open below stays open.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderTreeModel(QObject* parent = nullptr);
    FolderTreeModel(std::shared_ptr<SubfolderSource> source, QObject* parent);
    ~FolderTreeModel() override;

    // Reads folders from `source` from now on; what was read is read again.
    void setSource(std::shared_ptr<SubfolderSource> source);

    // Shows the tree below `rootPath`, its root as the one top-level row.
    void setRoot(const QByteArray& rootPath);
    QByteArray root() const { return m_folders.empty() ? QByteArray() : m_folders[0].name; }
    QByteArray path(const QModelIndex& index) const;
    // The row of `path` as far as the tree has been read; invalid when a folder on the way is not
    // read yet, or `path` is not a folder below the root.
    QModelIndex indexOf(const QByteArray& path) const;
    // Reads the folders on the way to `path` that are not read yet and reports pathReady once
    // its row is there, at once when it already is. A later call replaces the path waited for.
    void showPath(const QByteArray& path);

    // The view opened the folder: one read before it was last closed is read again, so that it
    // shows what is there.
    void opened(const QModelIndex& index);
    // The view closed the folder: it is no longer kept current.
    void closed(const QModelIndex& index);
    // Something changed in the folder: it is read again (once more, when a read is under way).
    void changed(const QModelIndex& index);

    // How many folders are kept current at most, and now.
    int maxWatches() const { return m_maxWatches; }
    void setMaxWatches(int watches) { m_maxWatches = watches; }
    int watchCount() const { return int(m_folderOfWatch.size()); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void pathReady(const QModelIndex& index);
    // A folder's read has finished and its sub-folders are in the tree.
    void folderRead(const QModelIndex& index);

private:
    enum class State { NotRead, Read, Gone };
    struct Folder {
        QByteArray name; // the whole path for the root
        int parent = -1;
        int row = 0;
        State state = State::NotRead;
        SubfolderHint hint = SubfolderHint::Unknown;
        std::vector<int> children;
        int watch = -1;
        quint64 read = 0;   // the read under way, or 0
        bool stale = false; // changed since the read under way began
        bool closedSinceRead = false;
        bool watchComing = false; // the read under way asked for a watch
    };

    QByteArray pathOf(int folder) const;
    QModelIndex indexOfFolder(int folder) const;
    int childNamed(int folder, const QByteArray& name) const;
    void startGatherer(std::shared_ptr<SubfolderSource> source);
    void request(int folder);
    void addSubfolders(quint64 read, std::vector<Subfolder> subfolders, int watch);
    void fill(int folder, std::vector<Subfolder>& subfolders);
    void update(int folder, std::vector<Subfolder>& subfolders);
    void insertRows(int folder, int row, std::vector<Subfolder>& subfolders, std::size_t from,
                    std::size_t to);
    int newFolder(int parent, Subfolder subfolder);
    void forget(int folder);
    void setWatch(int folder, int watch);
    void dropWatch(int folder);
    void noWatchComing(int folder);
    void takeNews();
    void continueToWantedPath();

    std::shared_ptr<FolderWatch> m_watches;
    std::unique_ptr<FolderGatherer> m_gatherer;
    std::vector<Folder> m_folders;
    std::vector<int> m_free; // folders no longer in the tree, to be used again
    QHash<quint64, int> m_folderOfRead;
    QHash<int, int> m_folderOfWatch;
    quint64 m_lastRead = 0;
    int m_maxWatches = 256;
    int m_watchesComing = 0;
    QByteArray m_wantedPath;
    int m_wantedReadAgain = -1; // the folder read again for the wanted path, which it lacked
};
