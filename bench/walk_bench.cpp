// Walks a tree with the program's own walk and store, on one thread and on every hardware
// thread, and sets the figures beside find, du, fd and gdu, run interleaved on the same tree.
//
//   walk_bench --make DIR [FOLDERS FILES]   make a deterministic tree (default 100000 1000000)
//   walk_bench DIR [RUNS] [--cold]          measure (best of RUNS, default 3, after a warm-up);
//                                           --cold drops the page cache before every run
//
// Each contender runs as a process of its own, so its peak memory (the largest resident set,
// from wait4) is its own. Our walk runs through `walk_bench --once DIR THREADS`, which reports
// its own wall time (the walk only, from inside), its peak less the process's resident set
// before the walk, the store's bytes and a checksum of the four lists. The floor line is a bare
// reading of the same tree on every hardware thread, in no order and keeping nothing: what the
// machine allows at best.

#include "EntryList.h"
#include "FolderReader.h"
#include "FolderWalk.h"
#include "TreeMaker.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* status = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(status, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(status);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::uint64_t checksum(const WalkResult& result)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (ListingColumn which : {ListingColumn::FolderPaths, ListingColumn::FolderSizes,
                                ListingColumn::FilePaths, ListingColumn::FileNames}) {
        EntryList list;
        list.bind(result.store, which);
        for (qsizetype i = 0; i < list.count(); ++i) {
            for (char c : list.at(i))
                hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
            hash = (hash ^ 0xA) * 1099511628211ull;
        }
    }
    return hash;
}

// The child's side of one walk: prints "seconds peakKiB storeBytes entries checksum".
int walkOnce(const QByteArray& tree, int threads)
{
    const long before = residentKilobytes();
    WalkOptions options;
    options.threads = threads;
    const auto start = std::chrono::steady_clock::now();
    WalkResult result = sbBrowseAll(tree, options);
    const double seconds = secondsSince(start);
    const long peak = peakKilobytes() - before;
    const qint64 entries = result.store->folderCount() + result.store->fileCount();
    std::printf("%.6f %ld %zu %lld %llu\n", seconds, peak, result.store->memoryBytes(),
                (long long)entries, (unsigned long long)checksum(result));
    return 0;
}

// The floor: every hardware thread reading folders and stat'ing files as fast as it can, in no
// order, keeping nothing but a count. Prints "seconds 0 0 entries 0".
int floorOnce(const QByteArray& tree)
{
    const int root = ::open(tree.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::mutex mutex;
    std::condition_variable more;
    std::vector<std::string> work{"."};
    int busy = 0;
    std::atomic<long long> entries{0};
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&] {
        FolderReader reader;
        std::unique_lock lock(mutex);
        for (;;) {
            more.wait(lock, [&] { return !work.empty() || busy == 0; });
            if (work.empty())
                return;
            const std::string folder = std::move(work.back());
            work.pop_back();
            ++busy;
            lock.unlock();
            std::vector<std::string> found;
            const int fd = ::openat(root, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            long long seen = 0;
            if (fd >= 0) {
                reader.forEach(fd, [&](const char* name, std::size_t, unsigned char type) {
                    ++seen;
                    if (type == DT_DIR) {
                        found.push_back(folder + '/' + name);
                    } else {
                        struct stat status {};
                        ::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW);
                    }
                });
                ::close(fd);
            }
            entries += seen;
            lock.lock();
            --busy;
            for (std::string& next : found)
                work.push_back(std::move(next));
            more.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();
    std::printf("%.6f 0 0 %lld 0\n", secondsSince(start), entries.load());
    ::close(root);
    return 0;
}

struct Run {
    double seconds = -1;
    long peakKilobytes = 0;
    std::string output;
};

// Runs `arguments` with its output to a pipe (kept) or /dev/null; wall time and peak memory. A
// run whose output is kept (our own) keeps its error output too, so that a fault it reports shows.
Run runProcess(const std::vector<std::string>& arguments, bool keepOutput)
{
    int pipeEnds[2] = {-1, -1};
    if (keepOutput && ::pipe(pipeEnds) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = keepOutput ? pipeEnds[1] : ::open("/dev/null", O_WRONLY);
        ::dup2(out, 1);
        if (!keepOutput)
            ::dup2(out, 2);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Run run;
    if (keepOutput) {
        ::close(pipeEnds[1]);
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            run.output.append(buffer, std::size_t(got));
        ::close(pipeEnds[0]);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    run.seconds = secondsSince(start);
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

bool dropPageCache()
{
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    const bool dropped = fd >= 0 && ::write(fd, "3", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return dropped;
}

struct Contender {
    std::string name;
    std::vector<std::string> command;
    int ourThreads = -1; // >= 0: our walk with this many threads; 99: the floor
    double best = 1e300;
    long peakKilobytes = 0;
    bool available = true;
    std::string report; // our walk's last report
};

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--make") {
        TreeShape shape;
        if (argc >= 5) {
            shape.folders = std::atoll(argv[3]);
            shape.files = std::atoll(argv[4]);
        }
        const std::uint64_t bytes = makeTree(argv[2], shape);
        std::printf("%lld folders, %lld files, %llu bytes\n", (long long)shape.folders,
                    (long long)shape.files, (unsigned long long)bytes);
        return 0;
    }
    if (argc >= 3 && std::string(argv[1]) == "--floor")
        return floorOnce(argv[2]);
    if (argc >= 4 && std::string(argv[1]) == "--once")
        return walkOnce(argv[2], std::atoi(argv[3]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s --make DIR [FOLDERS FILES] | %s DIR [RUNS] [--cold]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string tree = argv[1];
    int runs = 3;
    bool cold = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--cold")
            cold = true;
        else
            runs = std::atoi(argv[i]);
    }
    char me[4096];
    const ssize_t length = ::readlink("/proc/self/exe", me, sizeof me - 1);
    const std::string program = length > 0 ? std::string(me, std::size_t(length)) : argv[0];

    const auto contender = [](std::string name, std::vector<std::string> command,
                              int ourThreads = -1) {
        Contender made;
        made.name = std::move(name);
        made.command = std::move(command);
        made.ourThreads = ourThreads;
        return made;
    };
    std::vector<Contender> contenders = {
        contender("walk, one thread", {program, "--once", tree, "1"}, 1),
        contender("walk, all threads", {program, "--once", tree, "0"}, 0),
        contender("floor: getdents64 + fstatat", {program, "--floor", tree}, 99),
        contender("find -printf '%p\\n'", {"find", tree, "-printf", "%p\n"}),
        contender("du -abl", {"du", "-abl", tree}),
        contender("fdfind -HI --no-ignore .", {"fdfind", "-HI", "--no-ignore", ".", tree}),
        contender("gdu -n -p -a", {"gdu", "-n", "-p", "-a", tree}),
    };
    if (cold && !dropPageCache()) {
        std::fprintf(stderr, "the page cache cannot be dropped here (needs root)\n");
        return 1;
    }
    // A warm-up that fills the cache, and tells which tools are installed.
    for (Contender& contender : contenders)
        if (contender.ourThreads < 0)
            contender.available = runProcess(contender.command, false).seconds >= 0;

    // Interleaved, so that a machine that slows down or speeds up meanwhile treats all alike.
    std::vector<std::uint64_t> checksums;
    bool failed = false;
    for (int i = 0; i < runs; ++i) {
        for (Contender& contender : contenders) {
            if (!contender.available)
                continue;
            if (cold)
                dropPageCache();
            const Run run = runProcess(contender.command, contender.ourThreads >= 0);
            if (run.seconds < 0) {
                // A tool that is missing is left out; a run of our own that failed fails us.
                if (contender.ourThreads >= 0) {
                    std::fprintf(stderr, "%s failed\n", contender.name.c_str());
                    failed = true;
                }
                contender.available = false;
                continue;
            }
            double seconds = run.seconds;
            long peak = run.peakKilobytes;
            if (contender.ourThreads >= 0) {
                double inside = 0;
                unsigned long long sum = 0;
                long long entries = 0;
                std::size_t storeBytes = 0;
                std::sscanf(run.output.c_str(), "%lf %ld %zu %lld %llu", &inside, &peak,
                            &storeBytes, &entries, &sum);
                seconds = inside;
                if (contender.ourThreads != 99) {
                    checksums.push_back(sum);
                    contender.report = run.output;
                }
            }
            contender.best = std::min(contender.best, seconds);
            contender.peakKilobytes = std::max(contender.peakKilobytes, peak);
        }
    }

    long long entries = 0;
    std::size_t storeBytes = 0;
    for (const Contender& contender : contenders) {
        if (contender.ourThreads == 0) {
            double seconds = 0;
            long peak = 0;
            std::sscanf(contender.report.c_str(), "%lf %ld %zu %lld", &seconds, &peak, &storeBytes,
                        &entries);
        }
    }
    const double ours = contenders[1].best;
    std::printf("tree        %s (%lld entries), %s cache, best of %d interleaved runs\n",
                tree.c_str(), entries, cold ? "cold" : "warm", runs);
    std::printf("%-28s %9s %11s %14s\n", "", "wall s", "peak MiB", "vs all threads");
    for (const Contender& contender : contenders) {
        if (!contender.available) {
            std::printf("%-28s not installed\n", contender.name.c_str());
            continue;
        }
        std::printf("%-28s %9.3f %11.1f %13.2fx\n", contender.name.c_str(), contender.best,
                    double(contender.peakKilobytes) / 1024, contender.best / ours);
    }
    const bool same = std::all_of(checksums.begin(), checksums.end(),
                                  [&](std::uint64_t sum) { return sum == checksums.front(); });
    std::printf("our walk's peak is its own growth; the tools' is the whole process\n");
    std::printf("peak of walk, all threads   %.1f bytes per entry\n",
                double(contenders[1].peakKilobytes) * 1024 / double(std::max(1ll, entries)));
    std::printf("store                       %.1f MiB, %.1f bytes per entry\n",
                double(storeBytes) / (1 << 20),
                double(storeBytes) / double(std::max(1ll, entries)));
    std::printf("lists of every run          %s\n", same ? "the same bytes" : "DIFFER");
    return same && !failed ? 0 : 1;
}
