#pragma once

#include "SubfolderReader.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Reads folders for the folder box on a thread of its own, at low priority, one request at a
// time in the order asked, and hands each folder's sub-folders, sorted for the screen, back to
// the thread of `context` in one piece. The user-interface thread never waits for a read: the
// thread is not joined, so a read that hangs (a dead network mount) holds only that thread.
class FolderGatherer {
public:
    using Deliver = std::function<void(int folder, std::vector<Subfolder> subfolders)>;

    // `deliver` runs on the thread of `context`, never after `context` or the gatherer is gone.
    FolderGatherer(std::shared_ptr<SubfolderSource> source, QObject* context, Deliver deliver);
    ~FolderGatherer();
    FolderGatherer(const FolderGatherer&) = delete;
    FolderGatherer& operator=(const FolderGatherer&) = delete;

    // Asks for the sub-folders of the folder at `path`; `folder` comes back with them.
    void request(int folder, const QByteArray& path);
    // Forgets every request made so far: queued ones are dropped, the read under way stops and
    // no result of them is delivered.
    void clear();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
