#pragma once

#include "Volumes.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The drive box's entry for a volume: its root path, then its label in brackets when it has one.
QString driveBoxEntry(const Volume& volume);

// The type word of a volume: "Unknown", "Removable", "Fixed", "Network", "CD/ DVD", "RAM Disk".
QString DriveTypeInfo(const Volume& volume);

// The volume's label; empty for a volume without one; "EMPTY" when it cannot be read.
QString GetDriveName(const Volume& volume);

// The drive line: " " + entry in capitals + ": HD DRIVE " for a fixed volume or one without a
// name, otherwise " CD/ DVD Volume: " + name in capitals + " ".
QString driveLine(const QString& currentDrive, const Volume& volume);

// The volume that holds `path`: the one with the longest root path that contains it.
qsizetype volumeHolding(const QList<Volume>& volumes, const QByteArray& path);
