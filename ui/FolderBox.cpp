#include "FolderBox.h"

#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>

FolderBox::FolderBox(QWidget* parent) : QTreeView(parent), m_model(new QFileSystemModel(this))
{
    m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    m_model->setReadOnly(true);
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    // The model reads folders in the background: open the tree to the current folder as its
    // parents arrive.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] { showCurrent(); });
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        setPath(QFile::encodeName(m_model->filePath(index)));
    });
    connect(this, &QTreeView::activated, this, [this](const QModelIndex& index) {
        setPath(QFile::encodeName(m_model->filePath(index)));
    });
}

void FolderBox::setVolumeRoot(const QByteArray& root)
{
    const QString rootPath = QFile::decodeName(root);
    m_model->setRootPath(rootPath);
    setRootIndex(m_model->index(rootPath).parent());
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
    const QString path = QFile::decodeName(m_path);
    if (m_model->rootPath() != path)
        m_model->setRootPath(path); // loads the folder and the chain above it
    const QModelIndex index = m_model->index(path);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    if (index != currentIndex())
        setCurrentIndex(index);
    scrollTo(index);
}
