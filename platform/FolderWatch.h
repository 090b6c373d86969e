#pragma once

#include <QByteArray>

#include <vector>

// Tells when the sub-folders of watched folders change: one made, removed or renamed (not what
// happens inside a sub-folder, which has a watch of its own). Folders are named by their bytes, so
// a name that is not UTF-8 is watched too. Adding a watch resolves a path, which may wait on the
// file system: add() is for a reading thread, and such threads share the watch (hold it by
// std::shared_ptr), so it lives as long as the last of them. When the system's limit of watches
// is reached, add() fails silently: such a folder is simply not watched.
class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The watch's number, or -1 when `folder` cannot be watched. From any thread.
    int add(const QByteArray& folder) const;
    // Touches no file system, so it is safe on any thread.
    void remove(int watch) const;

    // Readable while news waits, for a QSocketNotifier.
    int descriptor() const { return m_fd; }

    struct News {
        std::vector<int> changed; // each watch once
        std::vector<int> gone;    // the folder was removed or unmounted: its watch has ended
        bool lost = false;        // the system dropped news: any watched folder may have changed
    };
    // The news that waits, without waiting for more.
    News takeNews() const;

private:
    int m_fd;
};
