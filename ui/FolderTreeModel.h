#pragma once

#include <QAbstractItemModel>
#include <QByteArray>

#include <vector>

// The folders of one volume as a tree, read as the view opens them. Names stay the file
// system's bytes, so every folder can be chosen, whatever its name; the screen gets them decoded.
// Symbolic links are not followed, as the walk does not follow them.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderTreeModel(QObject* parent = nullptr);

    // Shows the tree below `rootPath`, its root as the one top-level row.
    void setRoot(const QByteArray& rootPath);
    QByteArray root() const { return m_folders.empty() ? QByteArray() : m_folders[0].name; }
    QByteArray path(const QModelIndex& index) const;
    // The row of `path`, reading the folders on the way; invalid when it is not a folder below
    // the root.
    QModelIndex indexOf(const QByteArray& path);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Folder {
        QByteArray name; // the whole path for the root
        int parent = -1;
        int row = 0;
        bool read = false;
        std::vector<int> children;
    };

    QByteArray pathOf(int folder) const;
    QModelIndex indexOfFolder(int folder) const;
    void readChildren(int folder);

    std::vector<Folder> m_folders;
};
