#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>
#include <vector>

struct MountEntry;

// The mount points below a walk's start folder, as a tree of the names that lead to them, so the
// walk learns where it crosses into another mount by following names (no stat per folder, and
// nothing asked of a mount until the walk reaches it: a dead one holds up only its reader).
class MountCrossings {
public:
    struct Step {
        QByteArray name;
        bool mountPoint = false; // something is mounted here; the folders above lead to it
        std::vector<std::unique_ptr<Step>> next;
    };

    // From the mount table, for a start folder path without symbolic links.
    MountCrossings(const QByteArray& resolvedStart, const QList<MountEntry>& mounts);

    // The step for the start folder; null when no mount lies below it.
    const Step* start() const { return m_start.next.empty() ? nullptr : &m_start; }
    // The step for the sub-folder `name` of a folder at `step`; null when no mount lies there.
    static const Step* below(const Step* step, QByteArrayView name);

private:
    Step m_start;
};
