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
    Outcome outcome = Outcome::Finished;
    QString error;               // why nothing was copied (NotStarted)
    QList<CopyFailure> failures; // items that could not be read or written; the rest was copied
    bool operator==(const CopyResult&) const = default;
};
