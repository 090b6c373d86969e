// Walks trees of several shapes with the program's own walk and store, on one thread and with its
// own count of threads ("all threads"), and sets the figures beside a bare parallel read (the
// floor), find, du, fd and gdu, run interleaved on the same tree. See usage() for the commands.
//
// Each contender runs as a process of its own, so its peak memory (the largest resident set,
// from wait4) is its own. Our walk runs through `walk_bench --once TREE THREADS [LIMIT]`, which
// reports its own wall time (the walk only, from inside), its peak less the process's resident
// set before the walk, the store's bytes and a checksum of the four lists. The floor is a bare
// reading of the same tree on every hardware thread, in no order and keeping nothing: what the
// machine allows at best.

#include "BenchFloor.h"
#include "EntryList.h"
#include "FolderWalk.h"
#include "ProcessRun.h"
#include "TreeMaker.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

void usage(const char* program)
{
    std::fprintf(
        stderr,
        "usage:\n"
        "  %s --make DIR [SCALE] [SHAPE...]\n"
        "      makes each shape (all when none is named) as DIR/SHAPE; SCALE multiplies every\n"
        "      count (1, the default, is full size; 0.01 makes quick trees of the same shapes)\n"
        "  %s DIR [RUNS] [--cold] [--only TABLE]...\n"
        "      one table for each shape found below DIR, best of RUNS (default 5) interleaved\n"
        "      rounds; --cold drops the page cache before every run (root only)\n"
        "tables: even skewed cut onefolder chain siblings limits\n"
        "  cut     the list edition's 32,767-file limit on the skewed tree\n"
        "  limits  all threads on the skewed tree at open-file limits 16, 64, 128 and 1,024\n",
        program, program);
}

// ru_maxrss is a high-water mark in KiB on Linux. It never falls, so the moment of reading decides
// what it covers.
long peakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Takes the second field of statm, the resident pages, and turns it into KiB: 250 pages of 4,096
// bytes give 1,000. Returns 0 when the file cannot be read, and the peak is then reported without
// anything taken off.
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

// Folds each byte in by exclusive or and a multiplication that wraps at 64 bits, so the order of
// the entries counts as well as their content. Two walks agree only when all four lists come out
// in the same order.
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
            // Mixes in a line feed after each entry, so that "ab", "c" and "a", "bc" give
            // different sums.
            hash = (hash ^ 0xA) * 1099511628211ull;
        }
    }
    return hash;
}

// The child's side of one walk: prints "seconds peakKiB storeBytes entries checksum".
int walkOnce(const QByteArray& tree, int threads, std::optional<std::int32_t> fileLimit)
{
    const long before = residentKilobytes();
    WalkOptions options;
    options.threads = threads;
    options.fileLimit = fileLimit;
    const auto start = std::chrono::steady_clock::now();
    WalkResult result = sbBrowseAll(tree, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read before the checksum is worked out, so memory used for building the lists is not charged
    // to the walk.
    const long peak = peakKilobytes() - before;
    const qint64 entries = result.store->folderCount() + result.store->fileCount();
    // runOnce reads these five fields back by position with sscanf; the order and types must
    // change in both places together. The checksum is computed here, after the clock has stopped.
    std::printf("%.6f %ld %zu %lld %llu\n", seconds, peak, result.store->memoryBytes(),
                (long long)entries, (unsigned long long)checksum(result));
    return 0;
}

// The start folder's sub-folders in the order the file system gives them.
std::vector<std::string> topFolders(const std::string& tree)
{
    // The names are deliberately left unsorted, since topsUnderTheLimit counts positions in this
    // order. A symbolic link to a folder has a type of its own and is left out.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(tree.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && entry->d_type == DT_DIR)
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// How many of the start folder's sub-folders a walk with the list edition's limit reads whole:
// those before the one the limit is reached in, and that one, which is measured to its end.
int topsUnderTheLimit(const std::string& tree)
{
    WalkOptions options;
    options.threads = 1;
    options.fileLimit = kFileLimit;
    const WalkResult result = sbBrowseAll(QByteArray::fromStdString(tree), options);
    const std::vector<std::string> tops = topFolders(tree);
    // Without a cut the walk has read everything, so every top folder counts.
    if (!result.limitReached || result.store->folderCount() == 0)
        return int(tops.size());
    // The last folder listed is the start folder's sub-folder that was being unwound.
    const QByteArrayView last = result.store->folderName(result.store->folderCount() - 1);
    // Turns the position into a count: a folder found at index 3 means four top folders were read.
    // A name that is not found falls back to all of them.
    const auto at = std::find(tops.begin(), tops.end(), last.toByteArray().toStdString());
    return at == tops.end() ? int(tops.size()) : int(at - tops.begin()) + 1;
}

// Inserts from the right: 1234567 becomes 1234,567 and then 1,234,567. For a negative number the
// loop stops one place earlier, so -123456 gives -123,456 with no comma after the sign.
std::string withCommas(long long n)
{
    std::string digits = std::to_string(n);
    for (int at = int(digits.size()) - 3; at > (n < 0 ? 1 : 0); at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

// Decides how a run is measured and judged. Ours and Floor print their own figures and fail the
// benchmark when they fail; a Tool is timed from outside and may be missing.
enum class Kind { Ours, Floor, Tool };

// One row of a table: the command to run and the results that runOnce gathers over the rounds. The
// start of the name matters, because runTable looks up the rows it compares by prefix.
struct Contender {
    std::string name;
    std::vector<std::string> command;
    Kind kind = Kind::Tool;
    std::optional<long> openFiles;
    // Settled by the warm-up in runTable; a row marked false is run in no round.
    bool available = true;
    std::vector<double> seconds; // per round; < 0 where it failed
    long peakKilobytes = 0;
    long long entries = 0;
    std::size_t storeBytes = 0;
    // One for each successful run of our own walk; it stays empty for the floor and the tools.
    std::vector<unsigned long long> checksums;

    // The smallest time of the rounds that worked, or -1 when none did: -1, 2.1 and 1.9 give 1.9.
    double best() const
    {
        double best = -1;
        for (double s : seconds)
            if (s >= 0 && (best < 0 || s < best))
                best = s;
        return best;
    }
};

Contender contender(std::string name, std::vector<std::string> command, Kind kind = Kind::Tool)
{
    Contender made;
    made.name = std::move(name);
    made.command = std::move(command);
    made.kind = kind;
    return made;
}

struct Settings {
    std::string program; // this benchmark, for --once and --floor
    int rounds = 5;
    bool cold = false;
};

// Builds a row that starts this same program with --once. The file limit travels as an extra
// argument, while the open-file limit is not part of the command and is handed to runProcess.
Contender ours(const Settings& settings, std::string name, const std::string& tree, int threads,
               std::optional<std::int32_t> fileLimit = std::nullopt,
               std::optional<long> openFiles = std::nullopt)
{
    Contender made = contender(
        std::move(name), {settings.program, "--once", tree, std::to_string(threads)}, Kind::Ours);
    if (fileLimit)
        made.command.push_back(std::to_string(*fileLimit));
    made.openFiles = openFiles;
    return made;
}

// Without `tops` the argument is left off, and main then passes -1 to floorOnce.
Contender floorOf(const Settings& settings, const std::string& tree, int tops = -1)
{
    Contender made =
        contender("floor: getdents64 + fstatat", {settings.program, "--floor", tree}, Kind::Floor);
    if (tops >= 0)
        made.command.push_back(std::to_string(tops));
    return made;
}

// `paths` are the folders that find, du and fdfind read. gdu is always given the whole tree, and
// its label says so when the others read only a part.
std::vector<Contender> tools(const std::vector<std::string>& paths, const std::string& whole)
{
    auto with = [&](std::vector<std::string> command, const std::vector<std::string>& tail) {
        command.insert(command.end(), tail.begin(), tail.end());
        return command;
    };
    const bool part = paths.size() != 1 || paths.front() != whole;
    return {
        contender("find -printf '%p\\n'", with({"find"}, with(paths, {"-printf", "%p\n"}))),
        contender("du -abl", with({"du", "-abl"}, paths)),
        contender("fdfind -HI --no-ignore .", with({"fdfind", "-HI", "--no-ignore", "."}, paths)),
        contender(part ? "gdu -n -p -a (whole tree)" : "gdu -n -p -a",
                  {"gdu", "-n", "-p", "-a", whole}),
    };
}

void runOnce(Contender& contender, bool cold)
{
    // Dropped before the process starts, so the time this takes is not part of the run.
    if (cold)
        dropPageCache();
    const ProcessRun run =
        runProcess(contender.command, contender.kind != Kind::Tool, contender.openFiles);
    if (run.seconds < 0) {
        // Keeps the place of the failed round, so that seconds[r] belongs to round r in every row.
        // The ratios for each round depend on this.
        contender.seconds.push_back(-1);
        return;
    }
    double seconds = run.seconds;
    long peak = run.peakKilobytes;
    if (contender.kind != Kind::Tool) {
        unsigned long long sum = 0;
        // Replaces the time and peak seen from outside by those the child reports about itself.
        // Start-up and checksum are thereby left out of our walk's time.
        std::sscanf(run.output.c_str(), "%lf %ld %zu %lld %llu", &seconds, &peak,
                    &contender.storeBytes, &contender.entries, &sum);
        if (contender.kind == Kind::Ours)
            contender.checksums.push_back(sum);
    }
    contender.seconds.push_back(seconds);
    // The peak kept is the largest of all rounds, whereas the time shown as best is the smallest.
    contender.peakKilobytes = std::max(contender.peakKilobytes, peak);
}

// Returns the first row whose name starts with the prefix and which has a usable time, or nullptr.
// The pointer refers into the vector, which must not change while it is in use. "gdu" finds the
// row with either of its two labels.
const Contender* find(const std::vector<Contender>& contenders, const std::string& prefix)
{
    for (const Contender& contender : contenders)
        if (contender.available && contender.name.rfind(prefix, 0) == 0 && contender.best() > 0)
            return &contender;
    return nullptr;
}

// Runs the contenders in interleaved rounds and prints one table; false when a run of our own
// failed, or two runs of our walk that must agree gave different lists.
bool runTable(const Settings& settings, const std::string& title, const std::string& tree,
              std::vector<Contender> contenders)
{
    // A warm-up run of each, which also tells which tools are installed.
    for (Contender& contender : contenders) {
        // The result is not recorded. A tool that fails here is treated as not installed; the
        // floor and our walk stay in, so that their failure shows up in the table.
        const ProcessRun run = runProcess(contender.command, false, contender.openFiles);
        contender.available = run.seconds >= 0 || contender.kind != Kind::Tool;
    }
    // The rounds are the outer loop, so a slow spell of the machine touches neighbouring runs of
    // several contenders and not all the runs of one.
    for (int round = 0; round < settings.rounds; ++round)
        for (Contender& contender : contenders)
            if (contender.available)
                runOnce(contender, settings.cold);

    const Contender* floor = find(contenders, "floor");
    const Contender* all = find(contenders, "walk, all threads");
    const Contender* one = find(contenders, "walk, one thread");
    std::printf("\n%s\n  tree %s, %s entries listed, %s cache, best of %d interleaved rounds\n",
                title.c_str(), tree.c_str(), withCommas(one ? one->entries : 0).c_str(),
                settings.cold ? "cold" : "warm", settings.rounds);
    std::printf("  %-34s %8s %8s %9s  | each round: seconds, x that round's floor\n", "", "best s",
                "x floor", "peak MiB");
    bool same = true;
    for (const Contender& contender : contenders) {
        if (!contender.available) {
            std::printf("  %-34s not installed\n", contender.name.c_str());
            continue;
        }
        const double best = contender.best();
        std::printf("  %-34s %8.3f %7.2fx %9.1f  |", contender.name.c_str(), best,
                    floor ? best / floor->best() : 0.0, double(contender.peakKilobytes) / 1024);
        for (std::size_t r = 0; r < contender.seconds.size(); ++r) {
            const double s = contender.seconds[r];
            // Compares with the floor's time in the same round: 0.9 s against 0.6 s prints 1.50x.
            // Where the floor has no time for the round, the value is -1 and only the seconds are
            // printed.
            const double f = floor && r < floor->seconds.size() ? floor->seconds[r] : -1;
            if (s < 0)
                std::printf("  failed      ");
            else if (contender.kind == Kind::Floor || f <= 0)
                std::printf("  %6.3f      ", s);
            else
                std::printf("  %6.3f %4.2fx", s, s / f);
        }
        std::printf("\n");
        // A tool that is missing is left out; a run of our own that failed fails us.
        if (contender.kind != Kind::Tool &&
            std::any_of(contender.seconds.begin(), contender.seconds.end(),
                        [](double s) { return s < 0; })) {
            std::fprintf(stderr, "%s failed\n", contender.name.c_str());
            same = false;
        }
        if (contender.kind == Kind::Ours && one) {
            // front() is there to read: `one` is set only when a run of it succeeded, and each
            // successful run of our walk stores a checksum.
            for (unsigned long long sum : contender.checksums)
                if (sum != one->checksums.front())
                    same = false;
            // Printed for information only; whether the table passes is decided by the checksums
            // and failed runs.
            if (contender.entries != one->entries)
                std::printf("  %-34s listed %s entries, one thread %s\n", "",
                            withCommas(contender.entries).c_str(),
                            withCommas(one->entries).c_str());
        }
    }
    if (all && floor) {
        const double goal = settings.cold ? 1.0 : 1.5;
        // Uses the best time of each over all rounds, so it can differ from every ratio printed
        // for a single round.
        const double toFloor = all->best() / floor->best();
        std::printf("  goals: all threads %.2fx the floor (<= %.1fx: %s)", toFloor, goal,
                    toFloor <= goal ? "met" : "MISSED");
        for (const auto& [prefix, name, factor] :
             {std::tuple{"fdfind", "fd", 2.0}, std::tuple{"gdu", "gdu", 3.0}}) {
            if (const Contender* tool = find(contenders, prefix)) {
                // The tool's time divided by ours: 3.0 s against 1.0 s is 3.00x, which just meets
                // a factor of 3.
                const double faster = tool->best() / all->best();
                if (settings.cold) // cold, everyone waits on the same disk: the floor is the goal
                    std::printf("; %.2fx faster than %s", faster, name);
                else
                    std::printf("; %.2fx faster than %s (>= %.0fx: %s)", faster, name, factor,
                                faster >= factor ? "met" : "MISSED");
            }
        }
        std::printf(settings.cold ? " (no goal against the tools cold)\n" : "\n");
    }
    // The check also keeps the divisions below from dividing by zero. Peak memory is held in KiB,
    // hence the factor of 1,024.
    if (all && all->entries > 0)
        std::printf("  store %.1f bytes per entry; peak of the all-threads walk %.1f bytes per "
                    "entry (its own growth; the tools' peak is the whole process)\n",
                    double(all->storeBytes) / double(all->entries),
                    double(all->peakKilobytes) * 1024 / double(all->entries));
    std::printf("  lists of every run of our walk: %s\n",
                same ? "the same bytes as one thread" : "DIFFER from one thread");
    // A missed goal is printed but does not change this result.
    return same;
}

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// After DIR the arguments may come in any order: a known shape name selects that shape, and any
// other word is read as the scale.
int makeShapes(int argc, char** argv)
{
    const QByteArray base = argv[2];
    double scale = 1;
    std::vector<TreeShapeInfo> chosen;
    for (int i = 3; i < argc; ++i) {
        const std::optional<TreeShape> shape = treeShapeNamed(argv[i]);
        if (shape) {
            // treeShapeNamed returns only the enum value, so the full entry with its folder name
            // is looked up again here.
            for (const TreeShapeInfo& info : treeShapes())
                if (info.shape == *shape)
                    chosen.push_back(info);
        } else {
            scale = std::atof(argv[i]);
        }
    }
    if (chosen.empty())
        chosen = treeShapes();
    // Also catches a lone misspelled shape, for which atof gives 0, before anything is created.
    if (scale <= 0) {
        usage(argv[0]);
        return 2;
    }
    ::mkdir(base.constData(), 0755);
    for (const TreeShapeInfo& info : chosen) {
        const QByteArray target = base + '/' + info.name;
        const auto start = std::chrono::steady_clock::now();
        try {
            const TreeCounts counts = makeTree(target, info.shape, scale);
            std::printf(
                "%-10s %s folders, %s files, %s bytes, made in %.1f s\n", info.name,
                withCommas(counts.folders).c_str(), withCommas(counts.files).c_str(),
                withCommas((long long)counts.bytes).c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            // Stops at the first shape that fails; shapes finished before it stay on disk. A shape
            // folder that already exists ends up here too, because makeTree refuses it.
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The three modes that start with a dash must be tested before the check below, which answers
    // every other dash with the usage text. --floor and --once are the ones the benchmark starts
    // itself with.
    if (argc >= 3 && std::string(argv[1]) == "--make")
        return makeShapes(argc, argv);
    if (argc >= 3 && std::string(argv[1]) == "--floor")
        return floorOnce(argv[2], argc >= 4 ? std::atoi(argv[3]) : -1);
    if (argc >= 4 && std::string(argv[1]) == "--once")
        return walkOnce(argv[2], std::atoi(argv[3]),
                        argc >= 5 ? std::optional<std::int32_t>(std::atoi(argv[4])) : std::nullopt);
    if (argc < 2 || argv[1][0] == '-') {
        usage(argv[0]);
        return 2;
    }
    const std::string base = argv[1];
    Settings settings;
    std::vector<std::string> only;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--cold") {
            settings.cold = true;
        } else if (argument == "--only" && i + 1 < argc) {
            // Takes the next argument as the table name and skips it in the loop. The option can
            // be repeated, and the names add up.
            only.push_back(argv[++i]);
        } else if (std::atoi(argv[i]) > 0) {
            // Only a positive number gets here, so each table has at least one round.
            settings.rounds = std::atoi(argv[i]);
        } else {
            usage(argv[0]);
            return 2;
        }
    }
    char me[4096];
    // The children are started from this path, so it should not depend on how the program was
    // called. readlink writes no closing zero, which is why the length is passed to the string;
    // argv[0] serves when the link cannot be read.
    const ssize_t length = ::readlink("/proc/self/exe", me, sizeof me - 1);
    settings.program = length > 0 ? std::string(me, std::size_t(length)) : argv[0];
    // Tried once up front, so a cold run without the rights ends here and not after the first
    // warm-up.
    if (settings.cold && !dropPageCache()) {
        std::fprintf(stderr, "the page cache cannot be dropped here (needs root)\n");
        return 1;
    }
    const auto wanted = [&](const std::string& table) {
        return only.empty() || std::find(only.begin(), only.end(), table) != only.end();
    };

    bool same = true;
    int tables = 0;
    for (const TreeShapeInfo& info : treeShapes()) {
        const std::string tree = base + '/' + info.name;
        // A shape that was not made is passed over, so a folder with only some of the shapes can
        // be measured.
        if (!exists(tree))
            continue;
        if (wanted(info.name)) {
            std::vector<Contender> contenders = {
                floorOf(settings, tree), ours(settings, "walk, all threads", tree, kAllThreads),
                ours(settings, "walk, one thread", tree, 1)};
            for (Contender& tool : tools({tree}, tree))
                contenders.push_back(std::move(tool));
            // runTable stands on the left of && so that it still runs after an earlier table has
            // failed.
            same = runTable(settings, std::string(info.name) + ": " + info.description, tree,
                            std::move(contenders)) &&
                   same;
            ++tables;
        }
        // The two extra tables use the skewed tree only. They do not need the skewed table itself
        // to be wanted.
        if (info.shape != TreeShape::Skewed)
            continue;
        if (wanted("cut")) {
            // Found once by a walk of our own and then used for the floor and the tools alike, so
            // that they read the same top folders as the limited walk.
            const int tops = topsUnderTheLimit(tree);
            std::vector<std::string> paths;
            const std::vector<std::string> names = topFolders(tree);
            for (int i = 0; i < tops && i < int(names.size()); ++i)
                paths.push_back(tree + '/' + names[std::size_t(i)]);
            std::vector<Contender> contenders = {
                floorOf(settings, tree, tops),
                ours(settings, "walk, all threads", tree, kAllThreads, kFileLimit),
                ours(settings, "walk, one thread", tree, 1, kFileLimit)};
            for (Contender& tool : tools(paths, tree))
                contenders.push_back(std::move(tool));
            same = runTable(settings,
                            "cut: the skewed tree with the list edition's limit of 32,767 files "
                            "(the floor and the tools read the " +
                                std::to_string(tops) + " top folders the walk reads)",
                            tree, std::move(contenders)) &&
                   same;
            ++tables;
        }
        if (wanted("limits")) {
            std::vector<Contender> contenders = {
                floorOf(settings, tree), ours(settings, "walk, all threads", tree, kAllThreads),
                ours(settings, "walk, one thread", tree, 1)};
            // These names start with "all threads", not "walk, all threads", so the goals are
            // still worked out from the row without a limit. Their checksums are compared with the
            // one-thread walk like any other.
            for (long limit : {1024, 128, 64, 16})
                contenders.push_back(ours(settings,
                                          "all threads, " + withCommas(limit) + " open files", tree,
                                          kAllThreads, std::nullopt, limit));
            same = runTable(settings,
                            "limits: the skewed tree at open-file limits of 1,024, 128, 64 and 16",
                            tree, std::move(contenders)) &&
                   same;
            ++tables;
        }
    }
    // Reached when no shape folder exists below DIR, and also when --only names no table that
    // could be run.
    if (tables == 0) {
        std::fprintf(stderr, "no tree to walk below %s (make them with --make)\n", base.c_str());
        return 1;
    }
    // The exit status is 0 only when every table ran without a failure of our own and all the
    // lists agreed.
    return same ? 0 : 1;
}
