/*
 * Turns the mount points below the start into a tree with one step per path part, which below()
 * descends one name at a time.
 */
#include "MountCrossings.h"

#include "MountTable.h"

MountCrossings::MountCrossings(const QByteArray& start, const QList<MountEntry>& mounts)
{
    // The closing separator keeps "/data2" from counting as below "/data".
    const QByteArray prefix = start.endsWith('/') ? start : start + '/';
    for (const MountEntry& mount : mounts) {
        if (!mount.mountPoint.startsWith(prefix) || mount.mountPoint.size() == prefix.size())
            continue;
        Step* step = &m_start;
        for (const QByteArray& name : mount.mountPoint.mid(prefix.size()).split('/')) {
            Step* found = nullptr;
            // Mount points with leading folders in common share those steps.
            for (const auto& next : step->next)
                if (next->name == name)
                    found = next.get();
            if (!found) {
                step->next.push_back(std::make_unique<Step>());
                found = step->next.back().get();
                found->name = name;
            }
            step = found;
        }
        // For start "/a" and a mount at "/a/b/c", only "c" is marked; "b" merely leads there.
        step->mountPoint = true;
    }
}

const MountCrossings::Step* MountCrossings::below(const Step* step, QByteArrayView name)
{
    // Once a folder is off the way to any mount, everything below it stays null too.
    if (!step)
        return nullptr;
    for (const auto& next : step->next)
        if (next->name == name)
            return next.get();
    return nullptr;
}
