#pragma once

#include "Volumes.h"

#include <QComboBox>

// The drive box: one entry per mounted volume, each beginning with the volume's root path.
class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget* parent = nullptr);

    void setVolumes(const QList<Volume>& volumes);
    const QList<Volume>& volumes() const { return m_volumes; }
    // The volume of the current entry; a default (unreadable) volume when there is none.
    Volume currentVolume() const;
    // Selects the entry of `index` without reporting a change.
    void selectQuietly(int index);

signals:
    void Change(); // the user picked another entry

private:
    QList<Volume> m_volumes;
    bool m_quiet = false;
};
