// Reading one folder: its entries, its files' sizes (handed round in batches when there are
// many), the mount it is on, and the progress counts.
#include "ReaderPool.h"

#include "StatBatch.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

// Files read are counted in the progress at least this often while a big folder is read.
constexpr std::uint32_t kProgressStep = 4096;

} // namespace

void ReaderPool::countRead(Scratch& scratch, std::int64_t folders, std::int64_t files)
{
    if (scratch.counts)
        scratch.counts->add(folders, files);
}

// Learns which folder `record` is; false when it is a mount point that shows one of the folders
// above it again (a bind mount of a folder inside itself): listed, but not entered.
bool ReaderPool::entersMount(FolderRecord& record, int fd) const
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return true;
    record.device = status.st_dev;
    record.inode = status.st_ino;
    if (!record.mount->mountPoint)
        return true;
    for (const FolderRecord* above = record.parent; above; above = above->parent)
        if (above->device == record.device && above->inode == record.inode)
            return false;
    return true;
}

// Reads a folder's entries. Its files are stat'ed in batches, in inode order within each; in a
// folder with more files than one batch holds, the batches are handed to the other readers while
// this one reads on, and stat'ed by this one too once the folder is read.
void ReaderPool::readInto(FolderRecord& record, int fd, Scratch& scratch,
                          const std::atomic_bool* cancel)
{
    std::vector<std::unique_ptr<StatBatch>> handedOut;
    std::unique_ptr<StatBatch>& batch = scratch.batch;
    if (!batch)
        batch = std::make_unique<StatBatch>();
    batch->reset(fd);
    std::uint32_t uncounted = 0;
    scratch.reader.forEach(
        fd,
        [&](const char* name, std::size_t length, unsigned char type, std::uint64_t inode) {
            struct stat status {};
            bool statted = false;
            if (FolderReader::isFolder(fd, name, type, status, statted)) {
                record.folders.add(name, length);
                return;
            }
            record.files.add(name, length);
            if (statted)
                record.fileBytes += std::uint64_t(status.st_size);
            else
                batch->add(name, length, inode);
            if (batch->full()) {
                if (m_settings.threads > 0) {
                    handOut(batch.get());
                    handedOut.push_back(std::move(batch));
                } else {
                    batch->run(cancel);
                    record.fileBytes += batch->bytes();
                }
                batch = std::make_unique<StatBatch>(fd);
            }
            if (++uncounted == kProgressStep) {
                countRead(scratch, 0, uncounted);
                uncounted = 0;
            }
        },
        cancel);
    countRead(scratch, 0, uncounted);
    batch->run(cancel);
    record.fileBytes += batch->bytes();
    if (!handedOut.empty())
        record.fileBytes += collect(handedOut, cancel);
}

void ReaderPool::handOut(StatBatch* batch)
{
    std::unique_lock lock(m_mutex);
    m_statJobs.push_back(batch);
    if (m_idleReaders > m_waking) {
        ++m_waking;
        ++m_deferred.wakes;
    }
    unlockAndSettle(lock);
}

// The sizes of the batches handed out: the ones nobody took are stat'ed here, the others waited
// for.
unsigned __int128 ReaderPool::collect(std::vector<std::unique_ptr<StatBatch>>& batches,
                                      const std::atomic_bool* cancel)
{
    std::vector<StatBatch*> mine;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& batch : batches) {
            if (batch->state == 0) {
                m_statJobs.erase(std::find(m_statJobs.begin(), m_statJobs.end(), batch.get()));
                batch->state = 1;
                mine.push_back(batch.get());
            }
        }
    }
    for (StatBatch* batch : mine) {
        batch->run(cancel);
        batch->state = 2;
    }
    unsigned __int128 bytes = 0;
    for (const auto& batch : batches) {
        for (int state; (state = batch->state.load()) != 2;)
            batch->state.wait(state);
        bytes += batch->bytes();
    }
    return bytes;
}
