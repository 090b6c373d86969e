#include "FolderBox.h"

#include "FolderReader.h"
#include "FolderTreeModel.h"
#include "SidewaysScrolling.h"

#include <QEvent>
#include <QHeaderView>

#include <dirent.h>
#include <fcntl.h>
#include <thread>

FolderBox::FolderBox(QWidget* parent)
    : QTreeView(parent), m_model(new FolderTreeModel(this)), m_mailbox(this)
{
    setModel(m_model);
    header()->hide();
    // The one column is as wide as the widest name shown, so a long name scrolls into view
    // rather than being cut.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(ScrollPerPixel);
    fitSidewaysStep(*this);
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    connect(this, &QTreeView::clicked, this, &FolderBox::choose);
    connect(this, &QTreeView::activated, this, &FolderBox::choose);
    connect(this, &QTreeView::expanded, m_model, &FolderTreeModel::opened);
    connect(this, &QTreeView::collapsed, m_model, &FolderTreeModel::closed);
    connect(m_model, &FolderTreeModel::pathReady, this, &FolderBox::showCurrent);
    connect(m_model, &FolderTreeModel::folderRead, this, [this](const QModelIndex& folder) {
        if (m_model->path(folder) == m_path)
            showSubfolders(folder);
    });
}

void FolderBox::setSubfolderSource(std::shared_ptr<SubfolderSource> source)
{
    m_model->setSource(std::move(source));
    m_model->showPath(m_path);
}

void FolderBox::setVolumeRoot(const QByteArray& root)
{
    if (root == m_model->root())
        return;
    m_model->setRoot(root);
    m_model->showPath(m_path);
}

void FolderBox::setPath(const QByteArray& folder)
{
    if (folder == m_path)
        return;
    m_path = folder;
    m_model->showPath(m_path);
    emit Change();
}

void FolderBox::choose(const QModelIndex& index)
{
    const QByteArray folder = m_model->path(index);
    if (folder.isEmpty())
        return;
    const quint64 choice = ++m_lastChoice;
    std::thread([sender = m_mailbox.sender(), this, folder, choice] {
        const bool exists = FolderReader::isFolder(AT_FDCWD, folder.constData(), DT_UNKNOWN);
        sender.post([this, folder, choice, exists] { chosen(folder, choice, exists); });
    }).detach();
}

void FolderBox::chosen(const QByteArray& folder, quint64 choice, bool exists)
{
    if (choice != m_lastChoice) // a later choice counts
        return;
    if (exists) {
        setPath(folder);
        return;
    }
    // The row goes when its folder is read again; the current row is the current folder's.
    m_model->changed(m_model->indexOf(folder).parent());
    const QModelIndex current = m_model->indexOf(m_path);
    if (current.isValid())
        setCurrentIndex(current);
    emit folderGone(folder);
}

void FolderBox::showCurrent(const QModelIndex& index)
{
    if (m_model->path(index) != m_path)
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    expand(index); // its sub-folders show below it
    if (index != currentIndex())
        setCurrentIndex(index);
    showSubfolders(index);
}

// As many of the current folder's sub-folders as fit below it, the folder itself in view.
void FolderBox::showSubfolders(const QModelIndex& folder)
{
    executeDelayedItemsLayout(); // rows just read are not laid out yet, nor is the scroll range
    const int rows = m_model->rowCount(folder);
    if (rows > 0)
        scrollTo(m_model->index(rows - 1, 0, folder));
    scrollTo(folder);
}

void FolderBox::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitSidewaysStep(*this);
}

void FolderBox::wheelEvent(QWheelEvent* event)
{
    if (!scrollSidewaysWithShift(*this, *event))
        QTreeView::wheelEvent(event);
}
