#include "FolderGatherer.h"

#include "DisplayText.h"
#include "FolderWatch.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

struct FolderGatherer::Shared {
    struct Request {
        quint64 read;
        QByteArray path;
        bool watch;
        quint64 generation;
    };

    Shared(std::shared_ptr<SubfolderSource> folders, std::shared_ptr<FolderWatch> watching,
           Deliver delivering, Mailbox::Sender posting)
        : source(std::move(folders)), watches(std::move(watching)), deliver(std::move(delivering)),
          sender(std::move(posting))
    {
    }

    const std::shared_ptr<SubfolderSource> source;
    const std::shared_ptr<FolderWatch> watches;
    const Deliver deliver;
    const Mailbox::Sender sender;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Request> queue;
    quint64 generation = 0; // raised by clear(); results of older requests are dropped
    quint64 reader = 0;     // the thread that takes requests; any other ends after its read
    quint64 reads = 0;      // reads begun, so that a patience check knows its read
    bool reading = false;   // the taking thread is inside a read
    std::shared_ptr<std::atomic<bool>> stopRead;
    bool closed = false;
};

namespace {

// The folder box's order: case-insensitive as the screen shows the names, ties by their bytes.
void sortForScreen(std::vector<Subfolder>& subfolders, const QCollator& collator)
{
    std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
    keys.reserve(subfolders.size());
    for (std::size_t i = 0; i < subfolders.size(); ++i)
        keys.emplace_back(collator.sortKey(displayText(subfolders[i].name)), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0 : subfolders[a.second].name < subfolders[b.second].name;
    });
    std::vector<Subfolder> sorted;
    sorted.reserve(subfolders.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(subfolders[key.second]));
    subfolders = std::move(sorted);
}

} // namespace

FolderGatherer::FolderGatherer(std::shared_ptr<SubfolderSource> source,
                               std::shared_ptr<FolderWatch> watches, QObject* context,
                               Deliver deliver)
    : m_context(context), m_mailbox(context)
{
    m_shared = std::make_shared<Shared>(std::move(source), std::move(watches), std::move(deliver),
                                        m_mailbox.sender());
    startReader(m_shared);
}

FolderGatherer::~FolderGatherer()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->closed = true;
    if (m_shared->stopRead)
        *m_shared->stopRead = true;
    m_shared->queue.clear();
    m_shared->wake.notify_all();
}

// Under the lock, or before any thread runs.
void FolderGatherer::startReader(const std::shared_ptr<Shared>& shared)
{
    const quint64 self = ++shared->reader;
    shared->reading = false;
    std::thread([shared, self] {
        // Below the user-interface thread and the walk: the folder box can wait.
        ::setpriority(PRIO_PROCESS, ::gettid(), 10);
        QCollator collator; // each thread its own: a collator is not for two at once
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (;;) {
            Shared::Request request;
            std::shared_ptr<std::atomic<bool>> stop;
            {
                std::unique_lock lock(shared->mutex);
                shared->wake.wait(lock, [&] {
                    return shared->closed || shared->reader != self || !shared->queue.empty();
                });
                if (shared->closed || shared->reader != self)
                    return;
                request = std::move(shared->queue.front());
                shared->queue.pop_front();
                shared->reading = true;
                ++shared->reads;
                stop = shared->stopRead = std::make_shared<std::atomic<bool>>(false);
            }
            std::vector<Subfolder> subfolders;
            shared->source->read(request.path, subfolders, *stop);
            const int watch = request.watch && shared->watches && !*stop
                                  ? shared->watches->add(request.path)
                                  : -1;
            sortForScreen(subfolders, collator);

            const std::lock_guard lock(shared->mutex);
            if (shared->reader == self)
                shared->reading = false;
            if (shared->closed || request.generation != shared->generation) {
                if (shared->watches)
                    shared->watches->remove(watch);
                continue;
            }
            shared->sender.post(
                [shared, request, watch, subfolders = std::move(subfolders)]() mutable {
                    if (!shared->closed && request.generation == shared->generation)
                        shared->deliver(request.read, std::move(subfolders), watch);
                });
        }
    }).detach();
}

void FolderGatherer::request(quint64 read, const QByteArray& path, bool watch)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->queue.push_back({read, path, watch, m_shared->generation});
    m_shared->wake.notify_all();
    if (m_shared->reading) {
        // A read still under way since before the request gives its place to a new thread.
        QTimer::singleShot(m_patience, m_context, [shared = m_shared, underWay = m_shared->reads] {
            const std::lock_guard later(shared->mutex);
            if (!shared->closed && shared->reading && shared->reads == underWay &&
                !shared->queue.empty()) {
                startReader(shared);
                shared->wake.notify_all();
            }
        });
    }
}

void FolderGatherer::clear()
{
    const std::lock_guard lock(m_shared->mutex);
    ++m_shared->generation;
    m_shared->queue.clear();
    if (m_shared->stopRead)
        *m_shared->stopRead = true;
    // The read may be one that hangs: the requests to come do not wait for it.
    if (m_shared->reading)
        startReader(m_shared);
}
