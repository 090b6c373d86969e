#include "FolderWalk.h"

#include "MountCrossings.h"
#include "MountTable.h"
#include "ReaderPool.h"
#include "ShortReads.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Node = ListingStore::Node;

// One folder on the path from the start folder down to the folder being assembled.
struct Frame {
    FolderRecord* record;
    Node node = ListingStore::kRoot;
    Node firstSubfolder = 0; // its sub-folders' nodes follow one another from here
    std::uint32_t next = 0;
    FolderBytes bytes = 0; // its own files and the sub-folders finished so far
    bool listed = true;    // begun before the file limit was reached, so it gets its entries
};

int readerThreads(int threads)
{
    // Three readers for every four hardware threads, two at least (so that the walk can stop
    // while one read does not return). With a reader on every hardware thread besides the
    // assembler, a reader holding the readers' lock was often put off its processor, and a small
    // tree took twice as long (measured); more are started while they wait on the disk.
    if (threads == kAllThreads)
        threads = int(std::max(2u, std::thread::hardware_concurrency() * 3 / 4));
    // With one thread the assembler reads every folder itself.
    return threads <= 1 ? 0 : threads;
}

// Descriptors open now in this process.
long openDescriptors()
{
    long count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] != '.';
        ::closedir(dir);
        return count - 1; // the listing's own
    }
    return 16; // no /proc: a guess, kept small
}

// What the open-file limit leaves the walk: the limit less the descriptors open now and a share
// for the rest of the program, which may open files meanwhile (an eighth, at least 4).
int descriptorBudget(int asked)
{
    if (asked > 0)
        return std::max(2, asked);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 2;
    const long current = long(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
    const long left = current - openDescriptors() - std::max(4l, current / 8);
    return int(std::clamp(left, 2l, 4096l));
}

class Walk {
public:
    Walk(const QByteArray& root, const WalkOptions& options) : m_options(options), m_rootPath(root)
    {
        m_result.store = std::make_shared<ListingStore>(root, options.capacity);
    }

    WalkResult run();

private:
    void assemble(Frame& frame);
    bool admitFile();
    void listStartFolderFiles();
    bool roomFor(QByteArrayView name);
    bool stopping() const;

    const WalkOptions& m_options;
    QByteArray m_rootPath;
    WalkResult m_result;
    ReaderPool* m_pool = nullptr;
    std::vector<Frame> m_stack;
    bool m_startFolderFilesListed = false;
    bool m_aborted = false; // the file limit was reached: nothing more is listed
};

bool Walk::roomFor(QByteArrayView name)
{
    if (m_result.store->hasRoomFor(name))
        return true;
    m_result.cutShort = true;
    return false;
}

bool Walk::stopping() const
{
    return m_result.cutShort || (m_options.cancel && m_options.cancel->load());
}

// The file-limit check, made for each file before it is listed.
bool Walk::admitFile()
{
    if (!m_options.fileLimit)
        return true;
    if (m_result.FileCount == kAbortMark)
        return false;
    if (++m_result.FileCount > *m_options.fileLimit) {
        m_result.FileCount = kAbortMark;
        m_result.limitReached = true;
        m_aborted = true;
        // The folders being unwound still need their whole trees measured; the start folder's
        // later sub-folders are not needed at all.
        m_pool->keepOnly(m_stack.size() > 1 ? m_stack[1].record->index : 0);
        return false;
    }
    return true;
}

// Adds a folder's sub-folders and files to the store as the one-thread walk met them.
void Walk::assemble(Frame& frame)
{
    ListingStore& store = *m_result.store;
    const FolderRecord& record = *frame.record;
    frame.bytes = record.fileBytes;
    if (!frame.listed)
        return;
    for (std::uint32_t i = 0; i < record.folders.count(); ++i) {
        const QByteArrayView name = record.folders.name(i);
        if (!roomFor(name))
            return;
        const Node node = store.addNode(frame.node, name);
        if (i == 0)
            frame.firstSubfolder = node;
    }
    if (frame.record == m_stack.front().record)
        return; // the start folder's files wait for their turn
    for (std::uint32_t i = 0; i < record.files.count() && !m_aborted; ++i) {
        const QByteArrayView name = record.files.name(i);
        if (!admitFile() || !roomFor(name))
            break;
        store.appendFile(store.addNode(frame.node, name));
    }
    m_pool->filesUsed(frame.record);
}

void Walk::listStartFolderFiles()
{
    m_startFolderFilesListed = true;
    ListingStore& store = *m_result.store;
    const FolderRecord& root = *m_stack.front().record;
    for (std::uint32_t i = 0; i < root.files.count(); ++i) {
        const QByteArrayView name = root.files.name(i);
        if (!admitFile() || !roomFor(name))
            break;
        store.appendFile(store.addNode(ListingStore::kRoot, name));
    }
    m_pool->filesUsed(m_stack.front().record);
}

WalkResult Walk::run()
{
    char resolved[PATH_MAX];
    const bool found = ::realpath(m_rootPath.constData(), resolved) != nullptr;
    const QList<MountEntry> mounts = found ? readMountTable() : QList<MountEntry>();
    auto crossings =
        std::make_shared<const MountCrossings>(QByteArray(found ? resolved : ""), mounts);

    // Readers that could not have two descriptors each would only wait for them.
    const int descriptors = descriptorBudget(m_options.descriptors);
    const int threads = readerThreads(m_options.threads);
    const int readers = threads == 0 ? 0 : std::clamp(descriptors / 4, 2, threads);
    const auto pool = std::make_shared<ReaderPool>(ReaderPool::Settings{
        m_rootPath, readers, std::max(readers, std::min(2 * readers, descriptors / 4)), descriptors,
        found && shortReadEndsFolder(QByteArray(resolved), mounts), std::move(crossings),
        m_options.progress, m_options.cancel});
    // Also when the store runs out of memory: the readers use the pool until it says stop.
    struct Finish {
        ReaderPool& pool;
        ~Finish() { pool.finish(); }
    } finish{*pool};
    m_pool = pool.get();
    ListingStore& store = *m_result.store;
    m_stack.push_back({pool->root()});
    assemble(m_stack.back());

    while (!m_stack.empty() && !stopping()) {
        Frame& top = m_stack.back();
        const bool measuring = m_aborted && m_stack.size() == 1; // nothing left to measure
        if (top.next < top.record->folders.count() && !measuring) {
            const std::uint32_t i = top.next++;
            FolderRecord* child = pool->take(top.record, i);
            if (!child)
                break;
            m_stack.push_back({child, top.firstSubfolder + i});
            Frame& frame = m_stack.back();
            frame.listed = !m_aborted;
            assemble(frame);
            // The limit was reached among this folder's files: it is not listed, but it counts
            // towards the size of the folders above it.
            if (m_aborted)
                frame.listed = false;
            continue;
        }

        // Every sub-folder of `top` is done.
        if (!m_aborted && !m_startFolderFilesListed && store.folderCount() == 0)
            listStartFolderFiles();
        const Frame done = top;
        m_stack.pop_back();
        pool->done(done.record);
        if (m_stack.empty())
            break;
        if (done.listed)
            store.appendFolder(done.node, done.bytes);
        m_stack.back().bytes += done.bytes;
    }
    for (const Frame& left : m_stack)
        pool->done(left.record);
    m_stack.clear();

    m_result.cancelled = m_options.cancel && m_options.cancel->load();
    m_result.lostFolders = pool->lostFolders();
    m_result.FolderCount = std::int32_t(store.folderCount());
    store.shrinkToFit();
    return std::move(m_result);
}

} // namespace

WalkResult sbBrowseAll(const QByteArray& sStartPath, const WalkOptions& options)
{
    return Walk(sStartPath, options).run();
}
