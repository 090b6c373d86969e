#pragma once

#include "Mailbox.h"

#include <QByteArray>
#include <QTreeView>

#include <memory>

class FolderTreeModel;
class SubfolderSource;

// The folder box: the folder tree of one volume, opened down to the current folder and showing
// the current folder's own sub-folders. Folders are read off the user-interface thread, so a slow
// or hanging folder never holds up the window; the current folder is the chosen one at once, and
// the tree opens down to it as the reads finish. The open folders are kept current while the
// box shows them. Names are never cut: the box scrolls sideways, and each row's hover text is
// its whole name.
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
    // The user chose a folder that no longer exists; the current folder stays.
    void folderGone(const QByteArray& folder);

protected:
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // A click or Enter on a row: it becomes the current folder once it is known to be there,
    // which is asked off this thread (the folder may be on a mount that no longer answers).
    void choose(const QModelIndex& index);
    void chosen(const QByteArray& folder, quint64 choice, bool exists);
    void showCurrent(const QModelIndex& index);
    void showSubfolders(const QModelIndex& folder);

    FolderTreeModel* m_model;
    QByteArray m_path;
    quint64 m_lastChoice = 0;
    Mailbox m_mailbox;
};
