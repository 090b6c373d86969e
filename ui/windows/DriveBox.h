#pragma once

#include "Volumes.h"

#include <QComboBox>

// The drive box: one entry per mounted volume, each beginning with the volume's root path.
class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget* parent = nullptr);

    // Keeps the current entry when its volume is still there, without reporting a change.
    void setVolumes(const QList<Volume>& volumes);
    const QList<Volume>& volumes() const { return m_volumes; }
    // Records a volume's answer and shows it in its entry, without reporting a change.
    void setAnswer(const QByteArray& rootPath, VolumeAnswer answer);
    // The volume of the current entry; a default volume, of no root path, when there is none.
    Volume currentVolume() const;
    // Selects the entry of `index` without reporting a change.
    void selectQuietly(int index);

    // Asks for the volumes again before the list opens, so it offers what is mounted now.
    void showPopup() override;

signals:
    void Change();      // the user picked another entry
    void aboutToOpen(); // the list is about to open

private:
    QList<Volume> m_volumes;
    bool m_quiet = false;
};
