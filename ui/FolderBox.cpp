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
}

void FolderBox::setVolumeRoot(const QByteArray& root)
{
    if (root != m_model->root())
        m_model->setRoot(root);
}

void FolderBox::setPath(const QByteArray& folder)
{
    if (folder == m_path)
        return;
    m_path = folder;
    showCurrent();
    emit Change();
}

void FolderBox::showCurrent()
{
    const QModelIndex index = m_model->indexOf(m_path);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    if (index != currentIndex())
        setCurrentIndex(index);
    scrollTo(index);
}
