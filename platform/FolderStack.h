#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <vector>

// The folders from a start folder down to the one a depth-first pass works in, each opened
// relative to the one above it, never by a path, so any depth can be reached. A folder has a
// descriptor per side: the tree being read and, for a copy, the tree being made beside it.
//
// Descriptors stay bounded: the start and the top folder always keep theirs, a folder further
// up only while the pass will come back to it (it has sub-folders left) and the budget allows.
// One that was given up is opened again when the pass returns to it: from the folder below by
// "..", taken only when it is the same folder (device and inode), otherwise from the nearest
// folder above that kept its descriptor, by the names on the way down.
class FolderStack {
public:
    static constexpr int kMaxSides = 2;

    struct Level {
        QByteArray name; // in the folder above; the start's own name
        int fd[kMaxSides] = {-1, -1};
        std::vector<QByteArray> folders; // sub-folders still to enter, the next one last
        mode_t mode = 0;                 // for the caller: the folder's mode
        bool made = false;               // for the caller: the target folder was made by it
        bool done = false;               // for the caller: nothing more is made in it

    private:
        friend class FolderStack;
        dev_t m_device[kMaxSides] = {};
        ino_t m_inode[kMaxSides] = {};
        bool m_counted = false; // its descriptors count against the budget
    };

    // `keptLevels`: how many folders between the start and the top may keep their descriptors.
    FolderStack(int sides, int keptLevels);
    ~FolderStack();
    FolderStack(const FolderStack&) = delete;
    FolderStack& operator=(const FolderStack&) = delete;

    bool empty() const { return m_levels.empty(); }
    std::size_t depth() const { return m_levels.size(); }
    Level& top() { return m_levels.back(); }
    const Level& at(std::size_t index) const { return m_levels[index]; }

    // Enters a folder whose descriptors are open; the stack closes them from now on. The folder
    // that was on top keeps its descriptors only when it has sub-folders left, is not done, and
    // the budget allows.
    void push(Level level);
    // Leaves the top folder and opens the descriptors of the one above again where they were
    // given up. Returns 0, or the errno when that failed (its descriptors stay -1).
    int pop();
    // Gives up the descriptors of every folder between the start and the top (but `except`),
    // for when the process has run out of them. False when there were none to give up.
    bool releaseKept(std::size_t except = 0);

private:
    int reopen(std::size_t index, int side);
    int reopenOnce(std::size_t index, int side);
    void close(Level& level);

    std::vector<Level> m_levels;
    int m_sides;
    int m_keptLevels;
    int m_kept = 0;
};
