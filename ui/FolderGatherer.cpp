/*
 * Reads folders on one background thread and hands each sorted result to the context object's
 * thread. Requests queue up under the mutex, the thread takes them one at a time, and the result
 * travels back as a queued call. The gatherer, the thread and each posted call share ownership of
 * the state, so it outlives whichever goes first. The generation number and the closed flag decide
 * whether a result is still wanted.
 */
#include "FolderGatherer.h"

#include "PathText.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

struct FolderGatherer::Shared {
    struct Request {
        int folder;
        QByteArray path;
        quint64 generation;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Request> queue;
    quint64 generation = 0; // raised by clear(); results of older requests are dropped
    bool closed = false;
    std::atomic<bool> stopRead{false};
    QObject* context = nullptr;
    Deliver deliver;
};

namespace {

// The folder box's order: case-insensitive as the screen shows the names, ties by their bytes.
void sortForScreen(std::vector<Subfolder>& subfolders, const QCollator& collator)
{
    // Sort keys are built once per name instead of at each comparison. The index leads back to the
    // subfolder, which must stay in place until sorting ends because ties read its name: "A" and
    // "a" tie, and "A" comes first by its byte.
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

FolderGatherer::FolderGatherer(std::shared_ptr<SubfolderSource> source, QObject* context,
                               Deliver deliver)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->context = context;
    m_shared->deliver = std::move(deliver);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    std::thread([shared = m_shared, source = std::move(source), collator] {
        // Below the user-interface thread and the walk: the folder box can wait.
        ::setpriority(PRIO_PROCESS, ::gettid(), 10);
        for (;;) {
            Shared::Request request;
            {
                std::unique_lock lock(shared->mutex);
                shared->wake.wait(lock, [&] { return shared->closed || !shared->queue.empty(); });
                if (shared->closed)
                    return;
                request = std::move(shared->queue.front());
                shared->queue.pop_front();
                // Reset in the same locked step that takes the request, so a clear() that follows
                // can still stop this read.
                shared->stopRead = false;
            }
            std::vector<Subfolder> subfolders;
            // Runs without the mutex so that request() and clear() need not wait for a slow
            // folder; stopRead is atomic for that reason.
            source->read(request.path, subfolders, shared->stopRead);
            sortForScreen(subfolders, collator);

            const std::lock_guard lock(shared->mutex);
            if (shared->closed)
                return;
            // A request made at generation 0 is dropped here once clear() has raised the number to
            // 1.
            if (request.generation != shared->generation)
                continue;
            // Posted while the context is known to be alive; a context that goes drops it.
            QMetaObject::invokeMethod(
                shared->context,
                [shared, request, subfolders = std::move(subfolders)]() mutable {
                    // Tested again, as clear() or the destructor may have run between posting and
                    // delivery. The mutex is not held here, so the callback may itself call
                    // request() or clear().
                    if (!shared->closed && request.generation == shared->generation)
                        shared->deliver(request.folder, std::move(subfolders));
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

FolderGatherer::~FolderGatherer()
{
    // The lock keeps the thread from posting to the context while it is being given up. Nothing
    // waits for a running read: the thread finds `closed` set afterwards and ends.
    const std::lock_guard lock(m_shared->mutex);
    m_shared->closed = true;
    m_shared->stopRead = true;
    m_shared->queue.clear();
    m_shared->context = nullptr;
    m_shared->wake.notify_one();
}

void FolderGatherer::request(int folder, const QByteArray& path)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->queue.push_back({folder, path, m_shared->generation});
    m_shared->wake.notify_one();
}

void FolderGatherer::clear()
{
    const std::lock_guard lock(m_shared->mutex);
    ++m_shared->generation;
    m_shared->queue.clear();
    m_shared->stopRead = true;
}
