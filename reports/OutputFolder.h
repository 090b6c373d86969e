#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QString>

// The folder that every text file and copy goes into: "Kelvarin" in the user's home folder.
// Messages and captions show its real path, in its own letter case.
class OutputFolder {
public:
    explicit OutputFolder(const QString& path = QDir::homePath() + QStringLiteral("/Kelvarin"));

    // The file system's bytes of the folder, without a trailing separator.
    const QByteArray& path() const { return m_path; }
    // The folder as messages and captions show it.
    const QString& displayPath() const { return m_displayPath; }
    // The full path of `name` inside the folder.
    QByteArray filePath(QByteArrayView name) const;

    bool exists() const;
    // Creates the folder (and any missing folder above it) unless it is there. Returns 0 or the
    // errno of the failure; ENOTDIR when something that is not a folder holds its name.
    int ensureExists() const;

private:
    QByteArray m_path;
    QString m_displayPath;
};
