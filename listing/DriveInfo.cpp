#include "DriveInfo.h"

#include "DisplayText.h"

#include <QLocale>

QString driveBoxEntry(const Volume& volume)
{
    const QString root = displayText(volume.rootPath);
    return volume.label.isEmpty() ? root : root + QStringLiteral(" [") + volume.label + u']';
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
    return volume.readable ? volume.label : QStringLiteral("EMPTY");
}

QString driveLine(const QString& currentDrive, const Volume& volume)
{
    const QLocale locale;
    const QString name = GetDriveName(volume);
    if (name.isEmpty() || DriveTypeInfo(volume) == QLatin1String("Fixed")) {
        // A path keeps its own case, or it would name a folder that does not exist; only the
        // volume's name is written in capitals.
        QString shown = currentDrive;
        const QString labelPart = QStringLiteral(" [") + volume.label + u']';
        if (!volume.label.isEmpty() && shown.endsWith(labelPart))
            shown = shown.chopped(labelPart.size()) + QStringLiteral(" [") +
                    locale.toUpper(volume.label) + u']';
        return u' ' + shown + QStringLiteral(": HD DRIVE ");
    }
    return QStringLiteral(" CD/ DVD Volume: ") + locale.toUpper(GetDriveName(volume)) + u' ';
}

qsizetype volumeHolding(const QList<Volume>& volumes, const QByteArray& path)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const QByteArray& root = volumes[i].rootPath;
        const bool holds = path == root || (path.startsWith(root) &&
                                            (root.endsWith('/') || path.at(root.size()) == '/'));
        if (holds && (best < 0 || root.size() > volumes[best].rootPath.size()))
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
    Volume gone = chosen;
    gone.readable = false;
    return gone;
}
