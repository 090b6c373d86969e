/*
 * Fills a ListingStore with an invented tree that is the same for the same two counts. Folders are
 * made first, each under one made earlier or under the root; the files follow, folder by folder,
 * and the remainder goes to the root. One generator with a fixed start drives all the choices and
 * one serial number runs through all the names, so adding, removing or moving a single draw
 * changes what comes after it.
 */
#include "SyntheticListing.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// splitmix64: small, fast and the same on every machine.
class Random {
public:
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be above zero.
    int below(int n) { return int(next() % std::uint64_t(n)); }

private:
    std::uint64_t m_state = 1;
};

const char* const kWords[] = {"src",   "data",   "IMG",   "report", "backup",    "node_modules",
                              "build", "photos", "notes", "v2",     "Documents", "x"};
const char* const kScripts[] = {"résumé", "Übersicht", "日本語",   "Привет",
                                "café",   "ελληνικά",  "中文目录", "ñandú"};
const char* const kEndings[] = {".txt", ".jpg", ".JPG", ".c",   ".json",      ".tar.gz",
                                ".log", "",     ".mp3", ".pdf", ".backup.old"};

template <std::size_t N> const char* pick(Random& random, const char* const (&words)[N])
{
    return words[random.below(int(N))];
}

// A name that is unique through its serial number.
int makeName(Random& random, std::int64_t serial, bool file, char* out, std::size_t room)
{
    // The limits split 100 equally likely values: 45 for word_tag, 15 for two words, 10 for a
    // leading dot, 12 for a non-ASCII word, 10 for a ".d" ending and 8 for long names. Style 50
    // with "src", "data" and serial 26 gives "src data 1a".
    const int style = random.below(100);
    const char* word = pick(random, kWords);
    const long long tag = serial;
    int length;
    if (style < 45) {
        length = std::snprintf(out, room, "%s_%llx", word, tag);
    } else if (style < 60) {
        length = std::snprintf(out, room, "%s %s %llx", word, pick(random, kWords), tag);
    } else if (style < 70) {
        length = std::snprintf(out, room, ".%s%llx", word, tag);
    } else if (style < 82) {
        length = std::snprintf(out, room, "%s %llx", pick(random, kScripts), tag);
    } else if (style < 92) {
        length = std::snprintf(out, room, "%s.%llx.d", word, tag);
    } else {
        static const char letters[] = "abcdefghij klmnop_-.";
        // 20 to 169 letters for a file, 20 to 59 for a folder. With at most 16 hex digits and the
        // longest ending of 11 bytes a name stays under 200 bytes, within the caller's 256, so the
        // lengths snprintf returns are what was really written.
        const int letterCount = 20 + random.below(file ? 150 : 40);
        for (int i = 0; i < letterCount; ++i)
            out[i] = letters[random.below(int(sizeof letters - 1))];
        length = letterCount +
                 std::snprintf(out + letterCount, room - std::size_t(letterCount), "%llx", tag);
    }
    if (file)
        length +=
            std::snprintf(out + length, room - std::size_t(length), "%s", pick(random, kEndings));
    return length;
}

} // namespace

std::shared_ptr<ListingStore> syntheticListing(std::int64_t folders, std::int64_t files)
{
    auto store = std::make_shared<ListingStore>("/synthetic/listing");
    store->reserveFiles(std::size_t(files));
    Random random;
    char name[256];
    std::int64_t serial = 0;

    // Each folder hangs under a random earlier one no deeper than 15, so most paths are 8 to 16
    // levels long; every fiftieth lengthens a chain that runs down to 30 levels.
    struct Folder {
        ListingStore::Node node;
        int depth;
    };
    std::vector<Folder> made;
    made.reserve(std::size_t(folders));
    std::size_t chainTip = 0;
    for (std::int64_t f = 0; f < folders; ++f) {
        // The root stays the parent for the first folder, and when all four tries below meet a
        // folder that is too deep.
        Folder parent{ListingStore::kRoot, 0};
        if (f % 50 == 0 && !made.empty()) {
            // Folder 0 has depth 1, folder 50 depth 2, and so on to folder 1450 at depth 30;
            // folder 1500 then continues from a random folder.
            if (made[chainTip].depth >= 30)
                chainTip = std::size_t(random.next() % made.size());
            parent = made[chainTip];
        } else {
            for (int tries = 0; tries < 4 && !made.empty(); ++tries) {
                const Folder& candidate = made[std::size_t(random.next() % made.size())];
                if (candidate.depth < 16) {
                    parent = candidate;
                    break;
                }
            }
        }
        const int length = makeName(random, serial++, false, name, sizeof name);
        made.push_back(
            {store->addNode(parent.node, QByteArrayView(name, length)), parent.depth + 1});
        if (f % 50 == 0)
            chainTip = made.size() - 1;
    }

    // The files of a folder follow each other, as the walk lists them. One folder in the middle
    // holds about 5% of them, the others a random number around the mean; what is left over
    // lies in the start folder itself.
    const std::int64_t crowded = files / 20;
    const std::size_t crowdedFolder = made.size() / 2;
    // The draw below runs from 0 to twice the mean, so it averages the mean. For 1000 files in 10
    // folders, 50 go to the crowded one, the mean is 95 and the others draw 0 to 190.
    const std::int64_t mean = made.empty() ? 0 : (files - crowded) / std::int64_t(made.size());
    std::int64_t left = files;
    // Gives the folder's total of made-up file sizes, each under 1 MiB, and lowers `left` by the
    // number of files added.
    auto addFiles = [&](ListingStore::Node folder, std::int64_t count) {
        std::uint64_t bytes = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            const int length = makeName(random, serial++, true, name, sizeof name);
            store->appendFile(store->addNode(folder, QByteArrayView(name, length)));
            bytes += random.next() % (1u << 20);
        }
        left -= count;
        return bytes;
    };
    for (std::size_t f = 0; f < made.size(); ++f) {
        const std::int64_t count = f == crowdedFolder
                                       ? crowded
                                       : std::int64_t(random.next() % std::uint64_t(2 * mean + 1));
        // The min keeps the total from passing `files`: once they run out, later folders stay
        // empty, and that can include the crowded one. The files are appended before their
        // folder's own entry, as addFiles() must return first.
        store->appendFolder(made[f].node, addFiles(made[f].node, std::min(count, left)));
    }
    // Brings the total to exactly `files`, and takes all of them when there are no folders.
    addFiles(ListingStore::kRoot, left);
    store->shrinkToFit();
    return store;
}
