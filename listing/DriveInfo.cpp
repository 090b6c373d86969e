/*
 * Turns the recorded state of a volume into the texts shown for it, and finds volumes in a list by
 * root path. The texts follow from the Volume's fields, chiefly its last answer and its type. The
 * box entry and the drive line share one builder, so the line can recognise an entry and rebuild
 * it with a capitalised label.
 */
#include "DriveInfo.h"

#include "DisplayText.h"
#include "FolderPaths.h"

#include <QLocale>

// The entry with `label` standing for the volume's label.
static QString entryText(const Volume& volume, const QString& label)
{
    QString text = displayText(volume.rootPath);
    if (!label.isEmpty())
        text += QStringLiteral(" [") + label + u']';
    if (volume.answer == VolumeAnswer::NotAnswering)
        text += QStringLiteral(" (not answering)");
    return text;
}

QString driveBoxEntry(const Volume& volume)
{
    return entryText(volume, volume.label);
}

bool presumedListable(const Volume& volume)
{
    return volume.answer == VolumeAnswer::NotAsked || volume.answer == VolumeAnswer::Listable;
}

QString DriveTypeInfo(const Volume& volume)
{
    switch (volume.type) {
    case DriveType::Unknown:
        return QStringLiteral("Unknown");
    case DriveType::Removable:
        return QStringLiteral("Removable");
    case DriveType::Fixed:
        return QStringLiteral("Fixed");
    case DriveType::Network:
        return QStringLiteral("Network");
    case DriveType::CdDvd:
        return QStringLiteral("CD/ DVD");
    case DriveType::RamDisk:
        return QStringLiteral("RAM Disk");
    }
    return {};
}

QString GetDriveName(const Volume& volume)
{
    return presumedListable(volume) ? volume.label : QStringLiteral("EMPTY");
}

QString driveLine(const QString& currentDrive, const Volume& volume)
{
    const QLocale locale;
    const QString name = GetDriveName(volume);
    // A fixed volume "/mnt/a" labelled "Data" whose entry is current gives " /mnt/a [DATA]: HD
    // DRIVE ". Text that no longer equals the volume's entry is shown as it stands.
    if (name.isEmpty() || DriveTypeInfo(volume) == QLatin1String("Fixed")) {
        // A path keeps its own case, or it would name a folder that does not exist; only the
        // volume's name is written in capitals.
        const QString shown = currentDrive == driveBoxEntry(volume)
                                  ? entryText(volume, locale.toUpper(volume.label))
                                  : currentDrive;
        return u' ' + shown + QStringLiteral(": HD DRIVE ");
    }
    // Any other type with a name ends here, also one that cannot be listed, whose name is then
    // "EMPTY".
    return QStringLiteral(" CD/ DVD Volume: ") + locale.toUpper(GetDriveName(volume)) + u' ';
}

qsizetype volumeHolding(const QList<Volume>& volumes, const QByteArray& path)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const QByteArray& root = volumes[i].rootPath;
        // With roots "/" and "/home", the path "/home/a" yields the index of "/home". Of equal
        // roots the first wins, and -1 means that none holds the path.
        if (isSameOrBelow(path, root) && (best < 0 || root.size() > volumes[best].rootPath.size()))
            best = i;
    }
    return best;
}

Volume volumeNow(const QList<Volume>& mounted, const Volume& chosen)
{
    for (const Volume& volume : mounted) {
        if (volume.rootPath == chosen.rootPath)
            return volume;
    }
    // The copy keeps root, label and type, so its box entry can still name it, while GetDriveName
    // turns to "EMPTY".
    Volume gone = chosen;
    gone.answer = VolumeAnswer::NotListable;
    return gone;
}
