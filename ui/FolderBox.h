#pragma once

#include <QByteArray>
#include <QTreeView>

#include <memory>

class FolderTreeModel;
class SubfolderSource;

// The folder box: the folder tree of one volume, opened down to the current folder. Folders are
// read off the user-interface thread, so a slow or hanging folder never holds up the window; the
// current folder is the chosen one at once, and the tree opens down to it as the reads finish.
class FolderBox : public QTreeView {
    Q_OBJECT
public:
    explicit FolderBox(QWidget* parent = nullptr);

    // Reads folders from `source` from now on (the file system's, through the walk's reader,
    // until this is called).
    void setSubfolderSource(std::shared_ptr<SubfolderSource> source);
    // Shows the tree below `root`; the current folder is kept until setPath moves it.
    void setVolumeRoot(const QByteArray& root);
    QByteArray path() const { return m_path; }
    // Moves to `folder` and reports Change() when that is another folder.
    void setPath(const QByteArray& folder);

signals:
    void Change();

private:
    void showCurrent(const QModelIndex& index);

    FolderTreeModel* m_model;
    QByteArray m_path;
};
