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

// The drive line: " " + entry + ": HD DRIVE " for a fixed volume or one without a name, the
// entry's path in its own case and its label in capitals; otherwise " CD/ DVD Volume: " + name
// in capitals + " ".
QString driveLine(const QString& currentDrive, const Volume& volume);

// `chosen` as the system has it now: unreadable once it is no longer mounted or its root can no
// longer be listed.
Volume volumeNow(const QList<Volume>& mounted, const Volume& chosen);

// The volume that holds `path`: the one with the longest root path that contains it.
qsizetype volumeHolding(const QList<Volume>& volumes, const QByteArray& path);
