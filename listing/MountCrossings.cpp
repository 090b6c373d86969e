#include "MountCrossings.h"

#include "MountTable.h"

#include <sys/stat.h>

namespace {

bool sameFolder(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

MountCrossings::MountCrossings(const QByteArray& start, const QList<MountEntry>& mounts)
{
    const QByteArray prefix = start.endsWith('/') ? start : start + '/';
    for (const MountEntry& mount : mounts) {
        if (!mount.mountPoint.startsWith(prefix) || mount.mountPoint.size() == prefix.size())
            continue;
        struct stat mounted {};
        if (::stat(mount.mountPoint.constData(), &mounted) != 0)
            continue;
        Step* step = &m_start;
        QByteArray ancestor = start;
        bool loop = false;
        for (const QByteArray& name : mount.mountPoint.mid(prefix.size()).split('/')) {
            struct stat above {};
            if (::stat(ancestor.constData(), &above) == 0 && sameFolder(above, mounted))
                loop = true;
            ancestor = ancestor.endsWith('/') ? ancestor + name : ancestor + '/' + name;
            Step* found = nullptr;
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
        // A later mount on the same point hides the earlier one.
        step->loop = loop;
    }
}

const MountCrossings::Step* MountCrossings::below(const Step* step, QByteArrayView name)
{
    if (!step)
        return nullptr;
    for (const auto& next : step->next)
        if (next->name == name)
            return next.get();
    return nullptr;
}
