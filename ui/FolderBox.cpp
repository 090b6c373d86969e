/*
 * Links the tree view to its model. A click, an activation or a caller's setPath moves the current
 * folder at once and reports it; the model is asked to show that folder and answers with
 * pathReady, on which showCurrent opens and scrolls the tree.
 */
#include "FolderBox.h"

#include "FolderTreeModel.h"

#include <QHeaderView>

FolderBox::FolderBox(QWidget* parent) : QTreeView(parent), m_model(new FolderTreeModel(this))
{
    setModel(m_model);
    header()->hide();
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    auto choose = [this](const QModelIndex& index) { setPath(m_model->path(index)); };
    connect(this, &QTreeView::clicked, this, choose);
    connect(this, &QTreeView::activated, this, choose);
    connect(m_model, &FolderTreeModel::pathReady, this, &FolderBox::showCurrent);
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
    // Stored before the model is asked, because showCurrent compares against it when the answer
    // comes.
    m_path = folder;
    m_model->showPath(m_path);
    emit Change();
}

void FolderBox::showCurrent(const QModelIndex& index)
{
    // An answer for a folder that has since been left must not move the selection.
    if (m_model->path(index) != m_path)
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    if (index != currentIndex())
        setCurrentIndex(index);
    scrollTo(index);
}
