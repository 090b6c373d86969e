#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Numbered as the drive-type query numbers them.
enum class DriveType { Unknown = 0, Removable = 1, Fixed = 2, Network = 3, CdDvd = 4, RamDisk = 5 };

struct Volume {
    QByteArray rootPath;    // mount point, as the file system's bytes
    QString device;         // e.g. /dev/sda1, tmpfs, server:/export
    QString fileSystemType; // e.g. ext4, nfs, iso9660
    DriveType type = DriveType::Unknown;
    QString label;         // empty for a volume without one
    bool readable = false; // its root folder can be opened and listed
};

// The mounted volumes that hold real file systems.
class Volumes {
public:
    virtual ~Volumes() = default;
    virtual QList<Volume> mounted() const = 0;
};
