#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>
#include <vector>

struct MountEntry;

// The mount points below a walk's start folder, as a tree of the names that lead to them, so the
// walk learns where it crosses into another mount by following names (no stat per folder). A
// mount point that shows a folder which is also one of its own ancestors (a bind mount of a
// folder inside itself) is marked: the walk lists it but does not enter it.
class MountCrossings {
public:
    struct Step {
        QByteArray name;
        bool loop = false; // the folder here is the same folder as one above it
        std::vector<std::unique_ptr<Step>> next;
    };

    // From the mount table, for a start folder path without symbolic links. Each mount point
    // below it is compared with its ancestors up to the start folder by device and inode.
    MountCrossings(const QByteArray& resolvedStart, const QList<MountEntry>& mounts);

    // The step for the start folder; null when no mount lies below it.
    const Step* start() const { return m_start.next.empty() ? nullptr : &m_start; }
    // The step for the sub-folder `name` of a folder at `step`; null when no mount lies there.
    static const Step* below(const Step* step, QByteArrayView name);

private:
    Step m_start;
};
