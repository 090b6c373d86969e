/*
 * Keeps the volume list and the combo box entries in step, so an entry's index is also its
 * volume's index, and reports a change of entry unless the code asks for silence.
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
    m_volumes = volumes;
    // Clearing and refilling move the current index; with signals blocked, none of that reaches
    // Change().
    const QSignalBlocker blocker(this);
    clear();
    for (const Volume& volume : volumes)
        addItem(driveBoxEntry(volume));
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
