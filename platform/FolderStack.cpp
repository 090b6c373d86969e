/*
 * Keeps the chain of open folders for a depth-first walk and limits how many descriptors it costs.
 * push() decides whether the folder that was on top keeps its descriptors, and pop() gets back the
 * ones given up, through reopen() and reopenOnce(). close() closes a level's descriptors and takes
 * the level off m_kept in the same step, so the count matches what is really open.
 */
#include "FolderStack.h"

#include "FolderReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderStack::FolderStack(int sides, int keptLevels) : m_sides(sides), m_keptLevels(keptLevels) {}

FolderStack::~FolderStack()
{
    for (Level& level : m_levels)
        close(level);
}

void FolderStack::close(Level& level)
{
    for (int side = 0; side < m_sides; ++side) {
        if (level.fd[side] >= 0)
            ::close(level.fd[side]);
        level.fd[side] = -1;
    }
    if (level.m_counted)
        --m_kept;
    level.m_counted = false;
}

void FolderStack::push(Level level)
{
    // Device and inode are noted while the descriptors are open: reopenOnce() recognises the
    // folder by them when it comes up from below.
    for (int side = 0; side < m_sides; ++side) {
        struct stat status {};
        if (level.fd[side] >= 0 && ::fstat(level.fd[side], &status) == 0) {
            level.m_device[side] = status.st_dev;
            level.m_inode[side] = status.st_ino;
        }
    }
    // With only the start on the stack nothing is closed: reopenOnce() falls back on the start
    // when no nearer folder kept a descriptor.
    if (m_levels.size() > 1) {
        Level& above = m_levels.back();
        if (above.folders.empty() || above.done || m_kept >= m_keptLevels) {
            close(above);
        } else {
            above.m_counted = true;
            ++m_kept;
        }
    }
    m_levels.push_back(std::move(level));
}

int FolderStack::pop()
{
    const std::size_t below = m_levels.size() - 1;
    int error = 0;
    if (below > 0) {
        for (int side = 0; side < m_sides; ++side) {
            if (m_levels[below - 1].fd[side] < 0 && error == 0)
                error = reopen(below - 1, side);
        }
        // On top now: it counts against the budget no more.
        Level& above = m_levels[below - 1];
        if (above.m_counted)
            --m_kept;
        above.m_counted = false;
    }
    // Closed only after the reopening, which goes up from this folder's descriptor by "..".
    close(m_levels[below]);
    m_levels.pop_back();
    return error;
}

int FolderStack::reopen(std::size_t index, int side)
{
    const int error = reopenOnce(index, side);
    // Out of descriptors: the ones kept for later go first.
    if ((error == EMFILE || error == ENFILE) && releaseKept(index))
        return reopenOnce(index, side);
    return error;
}

int FolderStack::reopenOnce(std::size_t index, int side)
{
    Level& level = m_levels[index];
    const int child = m_levels[index + 1].fd[side];
    if (child >= 0) {
        const int up = ::openat(child, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status {};
        if (up >= 0 && ::fstat(up, &status) == 0 && status.st_dev == level.m_device[side] &&
            status.st_ino == level.m_inode[side]) {
            level.fd[side] = up;
            return 0;
        }
        if (up >= 0)
            ::close(up); // moved or mounted over meanwhile: the names decide
    }
    // Goes up to the nearest folder still open on this side, then down by name: in start/a/b/c
    // with only the start open above c, getting b back opens a, then b, closing each one passed.
    std::size_t kept = index;
    while (kept > 0 && m_levels[kept].fd[side] < 0)
        --kept;
    int fd = ::openat(m_levels[kept].fd[side], ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t next = kept + 1; next <= index && fd >= 0; ++next) {
        const int opened = FolderReader::openSubfolder(fd, m_levels[next].name.constData());
        // Saved because close() may change errno, which is returned below as the reason.
        const int error = errno;
        ::close(fd);
        fd = opened;
        errno = error;
    }
    if (fd < 0)
        return errno;
    level.fd[side] = fd;
    return 0;
}

bool FolderStack::releaseKept(std::size_t except)
{
    bool released = false;
    for (std::size_t i = 1; i + 1 < m_levels.size(); ++i) {
        if (i != except && (m_levels[i].fd[0] >= 0 || m_levels[i].fd[1] >= 0)) {
            close(m_levels[i]);
            released = true;
        }
    }
    return released;
}
