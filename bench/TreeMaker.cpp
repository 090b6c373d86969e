/*
 * Makes a benchmark tree on disk in two stages. A generator for the chosen shape first fills a
 * Plan in memory from a fixed random seed; make() then goes through that plan depth first and
 * creates folders and sparse files relative to open descriptors. makeTree ties the stages together
 * and raises the open-file limit in between. Within a random plan, names, nesting and sizes draw
 * from one shared engine, so adding, dropping or moving a single draw changes what is made after
 * it.
 */
#include "TreeMaker.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is to be made, planned in memory first and then made in one depth-first pass.
struct Plan {
    struct File {
        std::string name;
        std::uint64_t size;
    };
    // Children are kept as indexes into Plan::folders, not as pointers, because that vector moves
    // its elements when it grows.
    struct Folder {
        std::string name;
        std::vector<int> children;
        std::vector<File> files;
        int depth = 0;
    };
    std::vector<Folder> folders{Folder{}}; // [0] is the start folder

    // Returns the index of the new folder; `parent` must be the index of a folder already there.
    // References into `folders` taken before a call may dangle after it, so callers hold indexes
    // while they still add folders.
    int add(int parent, std::string name)
    {
        Folder folder;
        folder.name = std::move(name);
        folder.depth = folders[std::size_t(parent)].depth + 1;
        folders.push_back(std::move(folder));
        const int index = int(folders.size() - 1);
        folders[std::size_t(parent)].children.push_back(index);
        return index;
    }
};

// Rounds to the nearest whole count but never goes below `least`: 3,000 at scale 0.01 gives 30,
// while at 0.0001 the 0.3 rounds to 0 and `least` is returned.
std::int64_t scaled(std::int64_t count, double scale, std::int64_t least = 1)
{
    return std::max(least, std::int64_t(std::llround(double(count) * scale)));
}

// Writes n in base 36, so 35 is "z" and 36 is "10". Different numbers give different texts, which
// is what keeps the generated names apart. The do loop gives 0 a digit too.
std::string tag(std::uint64_t n)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    do {
        text.insert(text.begin(), digits[n % 36]);
        n /= 36;
    } while (n);
    return text;
}

// Sparse file sizes, mostly small with a long tail, as on real disks.
class Sizes {
public:
    explicit Sizes(std::mt19937_64& random) : m_random(random) {}
    // The median is e^7, about 1,100 bytes, and the long tail is cut at 1 MiB. The fraction is
    // dropped, so a size of 0 can occur.
    std::uint64_t next() { return std::uint64_t(std::min(m_sizes(m_random), double(1 << 20))); }

private:
    // Borrowed from the plan function, which draws from the same engine and must keep it alive as
    // long as this object.
    std::mt19937_64& m_random;
    std::lognormal_distribution<double> m_sizes{7.0, 2.5};
};

// The even tree: folders mostly below a recent folder, files in random folders.
Plan evenPlan(double scale)
{
    static const char* const kWords[] = {"src",    "data",      "IMG", "report", "backup",
                                         "build",  "Documents", "lib", "cache",  "tmp",
                                         "photos", "notes",     "v2",  "x"};
    static const char* const kEndings[] = {".txt",  ".jpg",    ".c",   ".h", ".o",
                                           ".json", ".tar.gz", ".log", ""};
    std::mt19937_64 random(1);
    std::uint64_t uid = 0;
    // Folders and files share the one counter, so no two names are equal even when word, separator
    // and ending repeat. make() depends on this, since it refuses a name that exists.
    auto name = [&](bool isFile) {
        std::string text = kWords[random() % std::size(kWords)];
        text += (random() % 4 == 0) ? " " : "_";
        text += tag(uid++);
        if (isFile)
            text += kEndings[random() % std::size(kEndings)];
        return text;
    };
    Plan plan;
    const std::int64_t folders = scaled(100000, scale);
    for (std::int64_t i = 0; i < folders; ++i) {
        const std::size_t count = plan.folders.size();
        // Picks among the newest 64 folders: with 100 folders, one of 36 to 99. While only the
        // start folder exists the remainder is 0 and the parent is folder 0.
        std::size_t parent = count - 1 - random() % std::min<std::size_t>(count, 64);
        // One folder in eight goes below any earlier folder instead, which widens the tree at
        // older places.
        if (random() % 8 == 0)
            parent = random() % count;
        // A parent at depth 30 would give a child at 31, so such a child goes directly below the
        // start folder.
        if (plan.folders[parent].depth >= 30)
            parent = 0;
        plan.add(int(parent), name(false));
    }
    Sizes sizes(random);
    for (std::int64_t i = scaled(1000000, scale); i > 0; --i) {
        // The start folder can be drawn as well. The reference holds because no folder is added in
        // this loop.
        Plan::Folder& folder = plan.folders[random() % plan.folders.size()];
        std::string fileName = name(true);
        folder.files.push_back({std::move(fileName), sizes.next()});
    }
    return plan;
}

// Names as people and programs give them: several words, spaces, accents, other scripts, now
// and then very long, and a few in a legacy 8-bit code page (not UTF-8).
class SkewedNames {
public:
    explicit SkewedNames(std::mt19937_64& random) : m_random(random) {}

    std::string folder() { return words() + ' ' + tag(m_uid++); }
    std::string file()
    {
        static const char* const kEndings[] = {".pdf", ".jpg", ".JPG", ".mp3",    ".docx",
                                               ".txt", ".c",   ".js",  ".tar.gz", ".flac",
                                               ".mkv", ".odt", "",     ".json",   ".png"};
        return words() + ' ' + tag(m_uid++) + kEndings[m_random() % std::size(kEndings)];
    }

private:
    std::string words()
    {
        static const char* const kWords[] = {
            "Documents",  "old backup",    "node_modules", "src",          "Photos 2019",
            "Reports Q3", "final (2)",     "Kopie von",    "résumé",       "Überweisungen",
            "Café",       "Año nuevo",     "crème brûlée", "Škoda",        "Ærø",
            "naïve",      "Фотографии",    "Документы",    "Музыка",       "Φωτογραφίες",
            "写真",       "資料",          "音楽",         "プロジェクト", "문서",
            "مستندات",    "מסמכים",        "दस्तावेज़",       "เอกสาร",       "🎵 mix",
            "IMG",        "data",          "build",        "lib",          "notes",
            "Invoice",    "meeting notes", "draft",        "vacation",     "Screenshot"};
        // Latin-1 and code page 1252 bytes, which are not UTF-8.
        static const char* const kLegacy[] = {"caf\xe9", "\xe9t\xe9", "\x93quoted\x94", "\xff\xfe"};
        // About one name in 2,500 is a legacy one. The callers still append a tag, so repeats of
        // the same bytes do not collide.
        if (m_random() % 2500 == 0)
            return kLegacy[m_random() % std::size(kLegacy)];
        // One name in ten gets 4 to 9 words, the others 1 to 3.
        const int count = m_random() % 10 == 0 ? 4 + int(m_random() % 6) : 1 + int(m_random() % 3);
        std::string text;
        for (int i = 0; i < count; ++i) {
            const char* word = kWords[m_random() % std::size(kWords)];
            // Counts bytes, not characters. With a separator of up to 3 bytes the words end at 183
            // at most, which leaves room for the tag and ending below the usual 255-byte limit on
            // a name. The first word always fits, so the text is never empty.
            if (text.size() + std::char_traits<char>::length(word) > 180)
                break;
            if (!text.empty())
                text += m_random() % 5 == 0 ? " - " : " ";
            text += word;
        }
        return text;
    }

    std::mt19937_64& m_random;
    std::uint64_t m_uid = 0;
};

// A disk in use: a dozen top folders, most folders 8 to 16 deep with chains down to 30, files
// spread unevenly over folders and one folder holding 5% of them.
Plan skewedPlan(double scale)
{
    static const char* const kTops[] = {"Documents", "Pictures", "Music",  "Projects",
                                        "Downloads", "Desktop",  "Videos", "Archive",
                                        "Games",     ".cache",   ".local", "Öffentlich"};
    std::mt19937_64 random(7);
    SkewedNames names(random);
    Plan plan;
    // Folder indexes by depth. There are 31 slots so that depth 30 has one; slot 0 stays empty, as
    // the start folder is never listed.
    std::vector<std::vector<int>> byDepth(31);
    for (const char* top : kTops)
        byDepth[1].push_back(plan.add(0, top));
    // Every folder after the top ones must be added through here, or byDepth falls out of step
    // with the plan.
    const auto addBelow = [&](int parent) {
        const int made = plan.add(parent, names.folder());
        byDepth[std::size_t(plan.folders[std::size_t(made)].depth)].push_back(made);
        return made;
    };
    // Chains down to 30 levels, so every depth has folders to grow from.
    const std::int64_t chains = scaled(40, scale, 2);
    for (std::int64_t c = 0; c < chains; ++c) {
        int folder = byDepth[1][random() % byDepth[1].size()];
        // The first chain adds 29 levels below a top folder and so reaches depth 30. That leaves
        // no list from depth 1 to 30 empty, which the remainders by list size below need. Later
        // chains add 7 to 29 levels.
        const int levels = c == 0 ? 29 : 7 + int(random() % 23);
        for (int level = 0; level < levels; ++level)
            folder = addBelow(folder);
    }
    const std::int64_t folders = scaled(100000, scale, 200);
    // The top folders and chains count towards the total; the 1 taken off is the start folder.
    while (std::int64_t(plan.folders.size()) - 1 < folders) {
        const unsigned roll = unsigned(random() % 100);
        // Ten percent land at depth 2 to 7, eighty at 8 to 16 and ten at 17 to 30. A roll of 50
        // followed by a remainder of 3 gives depth 11.
        const int depth = roll < 10   ? 2 + int(random() % 6)
                          : roll < 90 ? 8 + int(random() % 9)
                                      : 17 + int(random() % 14);
        // Stays valid during addBelow, which appends to the list one level deeper and never
        // resizes the outer vector.
        const std::vector<int>& parents = byDepth[std::size_t(depth - 1)];
        addBelow(parents[random() % parents.size()]);
    }

    Sizes sizes(random);
    const std::int64_t files = scaled(1000000, scale);
    const std::vector<int>& deep = byDepth[4];
    // From here on no folder may be added, since `big` refers into plan.folders.
    Plan::Folder& big = plan.folders[std::size_t(deep[random() % deep.size()])];
    // At full scale this is 50,000 of 1,000,000 files. The braces evaluate left to right, so a
    // name is drawn before its size.
    for (std::int64_t i = 0; i < files / 20; ++i)
        big.files.push_back({names.file(), sizes.next()});
    std::lognormal_distribution<double> weight(0, 1.6);
    std::vector<double> weights(plan.folders.size());
    for (double& w : weights)
        w = weight(random);
    // A folder is drawn in proportion to its weight, so one of weight 4 gets about twice the files
    // of one of weight 2. The start folder and the big folder take part too.
    std::discrete_distribution<std::size_t> folderOf(weights.begin(), weights.end());
    // Starts where the big folder's share ended, so the two loops together make exactly `files`
    // files.
    for (std::int64_t i = files / 20; i < files; ++i)
        plan.folders[folderOf(random)].files.push_back({names.file(), sizes.next()});
    return plan;
}

Plan oneFolderPlan(double scale)
{
    std::mt19937_64 random(3);
    Sizes sizes(random);
    Plan plan;
    // The new folder is added before the subscript is applied, so the reference points into the
    // vector as it is after growing.
    Plan::Folder& folder = plan.folders[std::size_t(plan.add(0, "one folder"))];
    const std::int64_t files = scaled(1000000, scale);
    for (std::int64_t i = 0; i < files; ++i)
        folder.files.push_back({"file " + std::to_string(i) + ".dat", sizes.next()});
    return plan;
}

// Each folder is the only child of the one before. Even with one-letter names, 3,000 levels of
// "d/" make a path of 6,000 bytes, more than PATH_MAX. Only the depth scales; each level keeps its
// 10 files.
Plan chainPlan(double scale)
{
    std::mt19937_64 random(4);
    Sizes sizes(random);
    Plan plan;
    int folder = 0;
    for (std::int64_t level = scaled(3000, scale, 3); level > 0; --level) {
        folder = plan.add(folder, "d");
        for (int i = 0; i < 10; ++i)
            plan.folders[std::size_t(folder)].files.push_back(
                {"f" + std::to_string(i), sizes.next()});
    }
    return plan;
}

Plan siblingsPlan(double scale)
{
    std::mt19937_64 random(5);
    Sizes sizes(random);
    Plan plan;
    // Counts down, so the highest number is planned and created first. The number of siblings
    // scales, the 10 files in each do not.
    for (std::int64_t i = scaled(100000, scale); i > 0; --i) {
        const int folder = plan.add(0, "sibling " + std::to_string(i));
        for (int f = 0; f < 10; ++f)
            plan.folders[std::size_t(folder)].files.push_back(
                {"file " + std::to_string(f) + ".txt", sizes.next()});
    }
    return plan;
}

void check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::runtime_error("cannot make " + what);
}

// Makes one folder's files and sub-folders through descriptors (deep paths pass PATH_MAX).
void make(const Plan& plan, int index, int fd, TreeCounts& counts)
{
    const Plan::Folder& folder = plan.folders[std::size_t(index)];
    for (const Plan::File& file : folder.files) {
        // O_EXCL makes a name that already exists an error, so a duplicate in a plan stops the run
        // and the counts match what is on disk.
        const int made =
            ::openat(fd, file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        check(made >= 0, file.name);
        // Sets the length without writing data, which is what makes the file sparse. The byte
        // count therefore adds up lengths, not disk space used.
        check(::ftruncate(made, off_t(file.size)) == 0, file.name);
        ::close(made);
        ++counts.files;
        counts.bytes += file.size;
    }
    for (int child : folder.children) {
        const std::string& name = plan.folders[std::size_t(child)].name;
        check(::mkdirat(fd, name.c_str(), 0755) == 0, name);
        // This descriptor stays open during the whole recursion below it, so the number open at
        // once grows with the depth: about 3,000 for the full chain.
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        check(next >= 0, name);
        ++counts.folders;
        make(plan, child, next, counts);
        ::close(next);
    }
}

} // namespace

const std::vector<TreeShapeInfo>& treeShapes()
{
    static const std::vector<TreeShapeInfo> shapes = {
        {TreeShape::Even, "even", "100,000 folders and 1,000,000 files spread evenly"},
        {TreeShape::Skewed, "skewed",
         "100,000 folders, 1,000,000 files; one folder with 5%, most 8-16 deep, chains to 30"},
        {TreeShape::OneFolder, "onefolder", "one folder of 1,000,000 files"},
        {TreeShape::Chain, "chain", "a chain 3,000 folders deep, 10 files on every level"},
        {TreeShape::Siblings, "siblings", "100,000 sibling folders of 10 files"},
    };
    return shapes;
}

// The match is exact, including case. An empty result lets the caller read the word as something
// else, such as a scale.
std::optional<TreeShape> treeShapeNamed(std::string_view name)
{
    for (const TreeShapeInfo& info : treeShapes())
        if (name == info.name)
            return info.shape;
    return std::nullopt;
}

TreeCounts makeTree(const QByteArray& target, TreeShape shape, double scale)
{
    Plan plan;
    switch (shape) {
    case TreeShape::Even:
        plan = evenPlan(scale);
        break;
    case TreeShape::Skewed:
        plan = skewedPlan(scale);
        break;
    case TreeShape::OneFolder:
        plan = oneFolderPlan(scale);
        break;
    case TreeShape::Chain:
        plan = chainPlan(scale);
        break;
    case TreeShape::Siblings:
        plan = siblingsPlan(scale);
        break;
    }
    // The chain holds one descriptor per level while it is made.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        // A process may raise its soft limit up to the hard one without privileges. The higher
        // limit stays in force for the process after the tree is made.
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Creates the last path component only, and fails when the target exists, so a new tree is
    // never mixed into an old one.
    check(::mkdir(target.constData(), 0755) == 0, target.toStdString());
    const int fd = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(fd >= 0, target.toStdString());
    TreeCounts counts;
    make(plan, 0, fd, counts);
    ::close(fd);
    return counts;
}
