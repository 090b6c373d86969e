#pragma once

#include "SubfolderReader.h"

#include <QAbstractItemModel>
#include <QByteArray>

#include <memory>
#include <vector>

class FolderGatherer;

// The folders of one volume as a tree, read as the view opens them. Names stay the file
// system's bytes, so every folder can be chosen, whatever its name; the screen gets them decoded.
// Symbolic links are not followed, as the walk does not follow them.
//
// Folders are read off the user-interface thread: a folder being read shows what is known of it
// (its expander) and fills in when its read finishes, all its sub-folders at once. A folder shows
// an expander unless it is read and empty, or its link count already said it has no sub-folders.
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
    enum class State { NotRead, Reading, Read };
    struct Folder {
        QByteArray name; // the whole path for the root
        int parent = -1;
        int row = 0;
        State state = State::NotRead;
        SubfolderHint hint = SubfolderHint::Unknown;
        std::vector<int> children;
    };

    QByteArray pathOf(int folder) const;
    QModelIndex indexOfFolder(int folder) const;
    void startGatherer(std::shared_ptr<SubfolderSource> source);
    void request(int folder);
    void addSubfolders(int folder, std::vector<Subfolder> subfolders);
    void continueToWantedPath();

    std::unique_ptr<FolderGatherer> m_gatherer;
    std::vector<Folder> m_folders;
    QByteArray m_wantedPath;
};
