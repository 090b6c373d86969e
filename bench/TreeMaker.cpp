#include "TreeMaker.h"

#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kWords[] = {"src", "data",  "IMG", "report", "backup", "build", "Documents",
                              "lib", "cache", "tmp", "photos", "notes",  "v2",    "x"};
const char* const kEndings[] = {".txt", ".jpg", ".c", ".h", ".o", ".json", ".tar.gz", ".log", ""};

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

void check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::runtime_error("cannot make " + what);
}

} // namespace

std::uint64_t makeTree(const QByteArray& target, const TreeShape& shape)
{
    std::mt19937_64 random(shape.seed);
    struct Folder {
        std::string path;
        int depth;
    };
    std::vector<Folder> folders{{target.toStdString(), 0}};
    check(::mkdir(target.constData(), 0755) == 0, target.toStdString());

    std::uint64_t uid = 0;
    auto name = [&](bool isFile) {
        std::string text = kWords[random() % std::size(kWords)];
        text += (random() % 4 == 0) ? " " : "_";
        text += tag(uid++);
        if (isFile)
            text += kEndings[random() % std::size(kEndings)];
        return text;
    };

    for (std::int64_t i = 0; i < shape.folders; ++i) {
        // Mostly below a recent folder, so the tree has depth as well as breadth.
        std::size_t parent =
            folders.size() - 1 - random() % std::min<std::size_t>(folders.size(), 64);
        if (random() % 8 == 0)
            parent = random() % folders.size();
        if (folders[parent].depth >= shape.maxDepth)
            parent = 0;
        Folder folder{folders[parent].path + '/' + name(false), folders[parent].depth + 1};
        check(::mkdir(folder.path.c_str(), 0755) == 0, folder.path);
        folders.push_back(std::move(folder));
    }

    std::uint64_t bytes = 0;
    std::lognormal_distribution<double> sizes(7.0, 2.5);
    for (std::int64_t i = 0; i < shape.files; ++i) {
        const Folder& folder = folders[random() % folders.size()];
        const std::string path = folder.path + '/' + name(true);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        check(fd >= 0, path);
        const auto size = std::uint64_t(std::min(sizes(random), double(1 << 20)));
        check(::ftruncate(fd, off_t(size)) == 0, path);
        ::close(fd);
        bytes += size;
    }
    return bytes;
}
