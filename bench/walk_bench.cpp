// Walks a tree with the program's own walk and store and sets the figures beside find and du.
//
//   walk_bench --make DIR [FOLDERS FILES]   make a deterministic tree (default 100000 1000000)
//   walk_bench DIR [RUNS]                    measure (best of RUNS, default 3, after a warm-up)

#include "FolderWalk.h"
#include "TreeMaker.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

double secondsOf(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runQuietly(const std::string& command)
{
    if (std::system((command + " > /dev/null 2>&1").c_str()) != 0)
        std::fprintf(stderr, "warning: '%s' did not succeed\n", command.c_str());
}

std::string quoted(const QByteArray& path)
{
    std::string text = "'";
    for (char c : path) {
        if (c == '\'')
            text += "'\\''";
        else
            text += c;
    }
    return text + "'";
}

long peakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s --make DIR [FOLDERS FILES] | %s DIR [RUNS]\n", argv[0],
                     argv[0]);
        return 2;
    }
    const QByteArray tree = argv[1];
    const int runs = argc >= 3 ? std::atoi(argv[2]) : 3;

    const long baseline = peakKilobytes();
    WalkResult result = sbBrowseAll(tree); // warm-up: fills the cache and sets the peak
    const long walkPeak = peakKilobytes() - baseline;
    const qint64 entries = result.store->folderCount() + result.store->fileCount();
    const std::size_t storeBytes = result.store->memoryBytes();
    result = {};

    // Interleaved, so that a machine that slows down or speeds up meanwhile treats all alike.
    double walk = 1e300, find = 1e300, du = 1e300;
    for (int i = 0; i < runs; ++i) {
        walk = std::min(walk, secondsOf([&] { result = sbBrowseAll(tree); }));
        find = std::min(
            find, secondsOf([&] { runQuietly("find " + quoted(tree) + " -printf '%p\\n'"); }));
        du = std::min(du, secondsOf([&] { runQuietly("du -abl " + quoted(tree)); }));
    }

    std::printf("tree                 %s\n", tree.constData());
    std::printf("entries              %lld (%lld folders, %lld files)\n", (long long)entries,
                (long long)result.store->folderCount(), (long long)result.store->fileCount());
    std::printf("walk + sizes + store %.3f s  (%.2f us per entry)\n", walk,
                walk * 1e6 / double(entries));
    std::printf("find -printf '%%p\\n'  %.3f s  (walk is %.2fx its speed)\n", find, find / walk);
    std::printf("du -abl              %.3f s  (walk is %.2fx faster)\n", du, du / walk);
    std::printf("store                %.1f MiB, %.1f bytes per entry\n",
                double(storeBytes) / (1 << 20), double(storeBytes) / double(entries));
    std::printf("peak memory of walk  %.1f MiB (%.1f bytes per entry)\n", double(walkPeak) / 1024,
                double(walkPeak) * 1024 / double(entries));
    return 0;
}
