// The parent folder: the window's load, and the changes of drive and of folder.
#include "MainWindowCore.h"

#include "DisplayText.h"
#include "DriveBox.h"
#include "DriveInfo.h"
#include "FolderBox.h"
#include "FolderPaths.h"
#include "MainWindowTexts.h"
#include "PathBox.h"
#include "Volumes.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <filesystem>

// The process's current folder, by its bytes; the home folder, then the root, when it can no
// longer be read (it was removed, or moved out of reach).
static QByteArray startFolder()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error && isFolderPath(QByteArray(current.c_str())))
        return QByteArray(current.c_str());
    const QByteArray home = QFile::encodeName(QDir::homePath());
    if (home.startsWith('/') && isFolderPath(home))
        return home;
    return QByteArrayLiteral("/");
}

void MainWindowCore::Form_Load()
{
    const QList<Volume> volumes = m_volumeWatch.mounted();
    m_volumeWatch.ask(volumes);
    Drive1->setVolumes(volumes);
    const QByteArray current = startFolder();
    const qsizetype holder = volumeHolding(volumes, current);
    Drive1->selectQuietly(int(holder));
    if (holder >= 0)
        Dir1->setVolumeRoot(volumes[holder].rootPath);
    {
        const QSignalBlocker quiet(Dir1);
        Dir1->setPath(current);
    }
    Dir1_Change();
}

// The Empty state: no listing, no totals or selection, listing enabled.
void MainWindowCore::emptyModel()
{
    emptyListingLists();
    for (int i : {0, 1, 3, 4, 6, 2})
        Label1[std::size_t(i)]->setText(QString());
    Text1->clearPath();
    Text2->clearPath();
    Label1[5]->setText(QString());
    Label11->setText(kIdleTime);
    setState(WindowState::Empty);
}

void MainWindowCore::Dir1_Change()
{
    m_parentFolder = Dir1->path();
    Label2->setText(displayText(m_parentFolder));
    const qsizetype holder = volumeHolding(Drive1->volumes(), m_parentFolder);
    if (holder >= 0)
        m_folderOnVolume.insert(Drive1->volumes()[holder].rootPath, m_parentFolder);
    emptyModel();
    ShowDriveLabel();
}

void MainWindowCore::ShowDriveLabel()
{
    CurrentDrive = Drive1->currentText();
    Label4[3]->setText(driveLine(CurrentDrive, Drive1->currentVolume()));
}

// Opens the volume's last folder in the folder box; false (device unavailable) when the volume
// cannot be read.
bool MainWindowCore::setFolderBoxToDrive(const Volume& volume)
{
    if (!presumedListable(volume))
        return false;
    Dir1->setVolumeRoot(volume.rootPath);
    Dir1->setPath(m_folderOnVolume.value(volume.rootPath, volume.rootPath));
    return true;
}

void MainWindowCore::Drive1_Change()
{
    // Read again: since the box was filled it may have been unmounted or lost its medium. The
    // last answer decides now; the volume is asked again, and an answer that differs changes the
    // drive once more (volumeAnswered), so the window never waits on it.
    const QList<Volume> mounted = m_volumeWatch.mounted();
    const Volume volume = volumeNow(mounted, Drive1->currentVolume());
    for (const Volume& stillMounted : mounted) {
        if (stillMounted.rootPath == volume.rootPath)
            m_volumeWatch.ask({stillMounted});
    }
    m_awaitedVolume = volume.rootPath;
    m_folderBeforeDrive = Dir1->path();
    showDrive(volume);
}

void MainWindowCore::volumeAnswered(const QByteArray& rootPath, VolumeAnswer answer)
{
    Drive1->setAnswer(rootPath, answer);
    if (rootPath != m_awaitedVolume || rootPath != Drive1->currentVolume().rootPath)
        return;
    m_awaitedVolume.clear();
    // A listing started meanwhile keeps its volume; the user can stop it.
    const Volume volume = Drive1->currentVolume();
    const bool unavailable = m_state == WindowState::VolumeUnavailable;
    if (presumedListable(volume) != unavailable || isListing())
        return;
    if (!presumedListable(volume)) {
        // As had it said so when chosen: the folder before the change stays the parent folder.
        const QSignalBlocker quiet(Dir1);
        Dir1->setPath(m_folderBeforeDrive);
    }
    showDrive(volume);
}

void MainWindowCore::showDrive(const Volume& volume)
{
    // Each drive-change step runs whether the one before failed or not: for a volume that cannot
    // be listed, making it current hides the folder box and disables listing, the next step shows
    // and enables them again, and setting the folder box to it hides and disables them once more.
    // Only the end shows, so the state says it once, after the folder-change steps.
    const bool listable = setFolderBoxToDrive(volume);
    Dir1_Change();
    if (!listable)
        setState(WindowState::VolumeUnavailable);
}
