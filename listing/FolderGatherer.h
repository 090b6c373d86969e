#pragma once

#include "Mailbox.h"
#include "SubfolderReader.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class FolderWatch;

// Reads folders for the folder box on a thread of its own, at low priority, one request at a
// time in the order asked, and hands each folder's sub-folders, sorted for the screen, back to
// the thread of `context` in one piece. The user-interface thread never waits for a read, and a
// read that hangs (a dead network mount) holds up no other: threads are not joined, and the
// requests after one that has not finished within the patience, or after clear(), go to a
// new thread while the old one ends on its own.
class FolderGatherer {
public:
    // `watch`: the folder's watch in `watches`, or -1 when none was asked for or it could not
    // be made.
    using Deliver = std::function<void(quint64 read, std::vector<Subfolder> subfolders, int watch)>;

    // `deliver` runs on the thread of `context`, never after `context` or the gatherer is gone.
    FolderGatherer(std::shared_ptr<SubfolderSource> source, std::shared_ptr<FolderWatch> watches,
                   QObject* context, Deliver deliver);
    ~FolderGatherer();
    FolderGatherer(const FolderGatherer&) = delete;
    FolderGatherer& operator=(const FolderGatherer&) = delete;

    void setPatience(std::chrono::milliseconds patience) { m_patience = patience; }

    // Asks for the sub-folders of the folder at `path`; `read` comes back with them. With
    // `watch`, the folder is watched once it is read.
    void request(quint64 read, const QByteArray& path, bool watch);
    // Forgets every request made so far: queued ones are dropped, the read under way stops and
    // no result of them is delivered.
    void clear();

private:
    struct Shared;
    static void startReader(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    QObject* m_context;
    Mailbox m_mailbox;
    std::chrono::milliseconds m_patience{1000};
};
