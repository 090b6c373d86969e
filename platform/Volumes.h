#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Numbered as the drive-type query numbers them.
enum class DriveType { Unknown = 0, Removable = 1, Fixed = 2, Network = 3, CdDvd = 4, RamDisk = 5 };

// What a volume said when it was last asked whether its root folder can be opened and listed.
enum class VolumeAnswer {
    NotAsked, // taken to be listable until it says otherwise
    Listable,
    NotListable, // no medium, no permission, or no longer mounted
    NotAnswering // it did not answer in time (a dead network mount)
};

struct Volume {
    QByteArray rootPath;    // mount point, as the file system's bytes
    QString device;         // e.g. /dev/sda1, tmpfs, server:/export
    QString fileSystemType; // e.g. ext4, nfs, iso9660
    DriveType type = DriveType::Unknown;
    QString label; // empty for a volume without one
    VolumeAnswer answer = VolumeAnswer::NotAsked;
};

// The mounted volumes that hold real file systems.
class Volumes {
public:
    virtual ~Volumes() = default;
    // From the mount table and the system's device records alone: no mounted file system is
    // asked anything, so this returns at once even while one of them hangs. Answers are NotAsked.
    virtual QList<Volume> mounted() const = 0;
    // Whether the root folder at `rootPath` can be opened and listed. This asks the file system
    // and takes as long as it does, for ever on a dead network mount, so VolumeWatch calls it on
    // threads of their own, never on the user-interface thread. It holds what it needs: it may
    // run on any thread, also after this object is gone.
    using RootLister = std::function<bool(const QByteArray& rootPath)>;
    virtual RootLister rootLister() const = 0;
};
