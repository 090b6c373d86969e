// Writes the four listing text files of a large listing and prints the time taken and the peak
// memory before and after writing: the writer streams, so the peak should barely move.
//
//   reports_bench            a synthetic listing of 1,000,000 files in 100,000 folders
//   reports_bench FOLDER     the listing of FOLDER, walked first

#include "EntryList.h"
#include "FolderWalk.h"
#include "ListingStore.h"
#include "ListingText.h"
#include "OutputFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

static long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 100 top folders of 999 sub-folders each, ten files in every folder.
static std::shared_ptr<ListingStore> syntheticListing()
{
    auto store = std::make_shared<ListingStore>("/bench/root");
    store->reserveFiles(1'000'000);
    char name[32];
    for (int top = 0; top < 100; ++top) {
        std::snprintf(name, sizeof name, "folder-%03d", top);
        const ListingStore::Node topNode = store->addNode(ListingStore::kRoot, name);
        std::uint64_t topBytes = 0;
        for (int sub = 0; sub < 999; ++sub) {
            std::snprintf(name, sizeof name, "sub-folder-%04d", sub);
            const ListingStore::Node subNode = store->addNode(topNode, name);
            for (int file = 0; file < 10; ++file) {
                std::snprintf(name, sizeof name, "file-%02d.dat", file);
                store->appendFile(store->addNode(subNode, name));
            }
            store->appendFolder(subNode, 10 * 4096);
            topBytes += 10 * 4096;
        }
        for (int file = 0; file < 10; ++file) {
            std::snprintf(name, sizeof name, "top-file-%02d.dat", file);
            store->appendFile(store->addNode(topNode, name));
        }
        store->appendFolder(topNode, topBytes + 10 * 4096);
    }
    store->shrinkToFit();
    return store;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<ListingStore> store;
    if (argc > 1) {
        store =
            sbBrowseAll(QFile::encodeName(QDir::cleanPath(QString::fromLocal8Bit(argv[1])))).store;
        std::printf("walked %s in %lld ms\n", argv[1], static_cast<long long>(timer.elapsed()));
    } else {
        store = syntheticListing();
        std::printf("built a synthetic listing in %lld ms\n",
                    static_cast<long long>(timer.elapsed()));
    }
    std::printf("folders: %lld, files: %lld, store: %.1f MiB\n",
                static_cast<long long>(store->folderCount()),
                static_cast<long long>(store->fileCount()), store->memoryBytes() / 1048576.0);

    EntryList lists[4];
    const ListingColumn columns[4] = {ListingColumn::FolderPaths, ListingColumn::FolderSizes,
                                      ListingColumn::FileNames, ListingColumn::FilePaths};
    const char* const stems[4] = {"Folders List WithPath ", "Folders List - ", "Files List - ",
                                  "Files List WithPath "};
    for (int i = 0; i < 4; ++i)
        lists[i].bind(store, columns[i]);

    QTemporaryDir temporary;
    const OutputFolder folder(temporary.path() + QStringLiteral("/Kelvarin"));
    if (const int error = folder.ensureExists()) {
        std::fprintf(stderr, "cannot make the output folder: %s\n",
                     qPrintable(qt_error_string(error)));
        return 1;
    }

    const long before = peakKiB();
    std::printf("peak memory before writing: %ld KiB\n", before);
    timer.restart();
    std::vector<ListingTextFile> set;
    for (int i = 0; i < 4; ++i) {
        set.push_back({folder.filePath(QByteArray(stems[i]) + "bench.txt"),
                       {QDate::currentDate(), QStringLiteral(" /: HD DRIVE "), store->rootPath(),
                        QStringLiteral("LIST (%1):").arg(lists[i].count())},
                       lists[i]});
    }
    if (const int error = writeListingTextFiles(set)) {
        std::fprintf(stderr, "writing failed: %s\n", qPrintable(qt_error_string(error)));
        return 1;
    }
    qint64 written = 0;
    for (const ListingTextFile& file : set)
        written += QFileInfo(QFile::decodeName(file.target)).size();
    const qint64 elapsed = timer.elapsed();
    const long after = peakKiB();
    std::printf("wrote 4 files, %.1f MiB, in %lld ms (%.0f MiB/s)\n", written / 1048576.0,
                static_cast<long long>(elapsed),
                elapsed > 0 ? written / 1048576.0 / (elapsed / 1000.0) : 0.0);
    std::printf("peak memory after writing: %ld KiB (%+ld KiB)\n", after, after - before);
    return 0;
}
