/*
 * Times a bare parallel walk of a folder tree. The workers share one stack of folders under a
 * mutex: each pops a folder, reads it unlocked, then locks again to push the sub-folders it found.
 * While busy is above zero more work may still appear, so the walk is over only when the stack is
 * empty and busy is 0.
 */
#include "BenchFloor.h"

#include "FolderReader.h"
#include "MountTable.h"
#include "ShortReads.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A folder's descriptor, closed when the last of its sub-folders has been opened from it.
struct SharedFd {
    explicit SharedFd(int opened) : fd(opened) {}
    ~SharedFd() { ::close(fd); }
    int fd;
};

struct Work {
    std::shared_ptr<SharedFd> parent;
    std::string name;
};

} // namespace

int floorOnce(const char* tree, int tops)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        // Folders with queued sub-folders keep their descriptors open, and a wide tree can hold
        // many at once, so the soft limit is raised to the hard one.
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    char resolved[PATH_MAX];
    const bool shortReads =
        ::realpath(tree, resolved) && shortReadEndsFolder(QByteArray(resolved), readMountTable());
    std::mutex mutex;
    std::condition_variable more;
    std::vector<Work> work;
    int busy = 0;
    int idle = 0;
    std::atomic<long long> entries{0};
    const auto start = std::chrono::steady_clock::now();
    work.push_back(
        {std::make_shared<SharedFd>(::open(tree, O_RDONLY | O_DIRECTORY | O_CLOEXEC)), "."});
    // Guarded by the mutex. The start folder is alone on the stack at first, so the first pop is
    // the one that `tops` applies to.
    bool atStart = true;
    auto worker = [&] {
        FolderReader reader;
        reader.setShortReadEndsFolder(shortReads);
        std::unique_lock lock(mutex);
        for (;;) {
            while (work.empty() && busy > 0) {
                ++idle;
                more.wait(lock);
                --idle;
            }
            if (work.empty()) {
                more.notify_all();
                return;
            }
            Work taken = std::move(work.back());
            work.pop_back();
            const bool isStart = atStart;
            atStart = false;
            ++busy;
            lock.unlock();
            const int fd = ::openat(taken.parent->fd, taken.name.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // Lets go of the parent before the long read: the last sub-folder to be opened closes
            // the parent's descriptor here, outside the lock.
            taken.parent.reset();
            std::vector<std::string> found;
            long long seen = 0;
            if (fd >= 0) {
                reader.forEach(fd, [&](const char* name, std::size_t, unsigned char type) {
                    ++seen;
                    if (FolderReader::isFolder(fd, name, type)) {
                        found.emplace_back(name);
                    } else {
                        struct stat status {};
                        ::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW);
                    }
                });
            }
            if (isStart && tops >= 0 && found.size() > std::size_t(tops))
                found.resize(std::size_t(tops));
            // Counts what was read, not what is followed: a start folder with 10 sub-folders and 5
            // files adds 15 even when `tops` is 3.
            entries += seen;
            std::shared_ptr<SharedFd> shared;
            if (fd >= 0 && !found.empty())
                shared = std::make_shared<SharedFd>(fd);
            else if (fd >= 0)
                ::close(fd);
            lock.lock();
            // Lowered under the same lock that pushes the sub-folders; otherwise another worker
            // could see an empty stack with nobody busy and quit too early.
            --busy;
            // Last found on top, so the folder's own sub-folders are read in its order.
            for (auto name = found.rbegin(); name != found.rend(); ++name)
                work.push_back({shared, std::move(*name)});
            // Starts at 1 because this worker takes one folder itself. With 5 found and 2 idle it
            // wakes 2; with 9 idle it wakes 4.
            for (std::size_t i = 1; i < found.size() && int(i) <= idle; ++i)
                more.notify_one();
            if (work.empty() && busy == 0)
                more.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f 0 0 %lld 0\n", seconds, entries.load());
    return 0;
}
