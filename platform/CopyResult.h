#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct CopyFailure {
    QByteArray path;
    QString error;
    bool operator==(const CopyFailure&) const = default;
};

// How a folder-tree copy ended.
struct CopyResult {
    enum class Outcome { Finished, Cancelled, NotStarted };
    // The failures a result lists; the rest are only counted.
    static constexpr qsizetype kFailuresListed = 1000;

    Outcome outcome = Outcome::Finished;
    QString error;               // why nothing was copied (NotStarted)
    QList<CopyFailure> failures; // the first items that could not be read or written
    qint64 failureCount = 0;     // every such item, listed or not
    // The items of the source that were not copied: each failed item, and everything below a
    // folder that could not be made. Items the user chose not to replace are not among them.
    qint64 notCopied = 0;
    bool operator==(const CopyResult&) const = default;
};
