/*
 * Keeps row i of the combo box standing for m_volumes[i] while the list is replaced or an answer
 * arrives, and reports a changed row as Change() unless m_quiet or a signal blocker holds it back.
 */
#include "DriveBox.h"

#include "DriveInfo.h"

#include <QSignalBlocker>

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet)
            emit Change();
    });
}

void DriveBox::setVolumes(const QList<Volume>& volumes)
{
    const bool hadEntry = currentIndex() >= 0 && currentIndex() < m_volumes.size();
    const QByteArray current = hadEntry ? m_volumes[currentIndex()].rootPath : QByteArray();
    m_volumes = volumes;
    // clear() and the first addItem() both move the current row, which would otherwise be reported
    // as a pick.
    const QSignalBlocker blocker(this);
    clear();
    for (const Volume& volume : volumes)
        addItem(driveBoxEntry(volume));
    if (!hadEntry)
        return;
    // Stays -1 when the volume is gone: the box then has no current entry and currentVolume()
    // gives a default one.
    int kept = -1;
    for (int i = 0; i < m_volumes.size() && kept < 0; ++i) {
        if (m_volumes[i].rootPath == current)
            kept = i;
    }
    setCurrentIndex(kept);
}

void DriveBox::showPopup()
{
    emit aboutToOpen();
    QComboBox::showPopup();
}

void DriveBox::setAnswer(const QByteArray& rootPath, VolumeAnswer answer)
{
    for (int i = 0; i < m_volumes.size(); ++i) {
        if (m_volumes[i].rootPath == rootPath) {
            m_volumes[i].answer = answer;
            setItemText(i, driveBoxEntry(m_volumes[i]));
        }
    }
}

Volume DriveBox::currentVolume() const
{
    const int index = currentIndex();
    return index >= 0 && index < m_volumes.size() ? m_volumes[index] : Volume{};
}

void DriveBox::selectQuietly(int index)
{
    m_quiet = true;
    setCurrentIndex(index);
    m_quiet = false;
}
