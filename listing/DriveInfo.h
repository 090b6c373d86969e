#pragma once

#include "Volumes.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The drive box's entry for a volume: its root path, then its label in brackets when it has one,
// then " (not answering)" when it did not answer in time.
QString driveBoxEntry(const Volume& volume);

// Whether the volume's root can be listed as far as its last answer tells: one not asked yet is
// taken to be listable until it says otherwise.
bool presumedListable(const Volume& volume);

// The type word of a volume: "Unknown", "Removable", "Fixed", "Network", "CD/ DVD", "RAM Disk".
QString DriveTypeInfo(const Volume& volume);

// The volume's label; empty for a volume without one; "EMPTY" when it cannot be read (it cannot
// be listed, or does not answer).
QString GetDriveName(const Volume& volume);

// The drive line: " " + entry + ": HD DRIVE " for a fixed volume or one without a name, the
// entry's path in its own case and its label in capitals; otherwise " CD/ DVD Volume: " + name
// in capitals + " ".
QString driveLine(const QString& currentDrive, const Volume& volume);

// `chosen` as `mounted` has it now; not listable once it is no longer mounted.
Volume volumeNow(const QList<Volume>& mounted, const Volume& chosen);

// The volume that holds `path`: the one with the longest root path that contains it.
qsizetype volumeHolding(const QList<Volume>& volumes, const QByteArray& path);
