#pragma once

#include <QByteArray>
#include <QTreeView>

class FolderTreeModel;

// The folder box: the folder tree of one volume, opened down to the current folder.
class FolderBox : public QTreeView {
    Q_OBJECT
public:
    explicit FolderBox(QWidget* parent = nullptr);

    // Shows the tree below `root`; the current folder is kept until setPath moves it.
    void setVolumeRoot(const QByteArray& root);
    QByteArray path() const { return m_path; }
    // Moves to `folder` and reports Change() when that is another folder.
    void setPath(const QByteArray& folder);

signals:
    void Change();

private:
    void showCurrent();

    FolderTreeModel* m_model;
    QByteArray m_path;
};
