// Writes the four listing text files of a large listing, interleaved with `dd conv=fsync` of the
// same byte count into the same folder, and prints the best of RUNS (default 5) of each, their
// ratio and the peak memory before and after writing: the writer streams, so the peak should
// barely move.
//
//   reports_bench [FILES] [RUNS]    a listing of FILES files (default 10,000,000) in a tenth as
//                                   many folders, built in memory
//   reports_bench FOLDER [RUNS]     the listing of FOLDER, walked first
//
// The files go to a temporary folder in $TMPDIR (default /tmp).

#include "EntryList.h"
#include "FolderWalk.h"
#include "ListingStore.h"
#include "ListingText.h"
#include "OutputFolder.h"
#include "SyntheticListing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace {

// The goal: the four files of ten million entries written at this share of dd's throughput or
// more.
constexpr double kGoalShareOfDd = 0.80;

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Seconds dd took by its own account for `bytes` zero bytes synced into `path`.
std::optional<double> ddSeconds(const QString& path, qint64 bytes)
{
    QProcess dd;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    dd.setProcessEnvironment(environment);
    dd.start(QStringLiteral("dd"),
             {QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + path, QStringLiteral("bs=1M"),
              QStringLiteral("count=%1").arg(bytes), QStringLiteral("iflag=count_bytes"),
              QStringLiteral("conv=fsync")});
    dd.waitForFinished(-1);
    QFile::remove(path);
    const QString report = QString::fromLocal8Bit(dd.readAllStandardError());
    const QRegularExpressionMatch seconds =
        QRegularExpression(QStringLiteral("copied, ([0-9.e+-]+) s")).match(report);
    if (dd.exitCode() != 0 || !seconds.hasMatch()) {
        std::fprintf(stderr, "dd failed: %s\n", qPrintable(report));
        return std::nullopt;
    }
    return seconds.captured(1).toDouble();
}

double mibPerSecond(qint64 bytes, double seconds)
{
    return seconds > 0 ? bytes / 1048576.0 / seconds : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool isCount = false;
    const qint64 files = first.isEmpty() ? 10'000'000 : first.toLongLong(&isCount);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<ListingStore> store;
    if (first.isEmpty() || isCount) {
        store = syntheticListing(files / 10, files);
        std::printf("built a listing in memory in %lld ms\n",
                    static_cast<long long>(timer.elapsed()));
    } else {
        store = sbBrowseAll(QFile::encodeName(QDir::cleanPath(first))).store;
        std::printf("walked %s in %lld ms\n", argv[1], static_cast<long long>(timer.elapsed()));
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

    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/reports_bench-XXXXXX"));
    const OutputFolder folder(temporary.path() + QStringLiteral("/Kelvarin"));
    if (const int error = folder.ensureExists()) {
        std::fprintf(stderr, "cannot make the output folder: %s\n",
                     qPrintable(qt_error_string(error)));
        return 1;
    }
    std::vector<ListingTextFile> set;
    for (int i = 0; i < 4; ++i) {
        set.push_back({folder.filePath(QByteArray(stems[i]) + "bench.txt"),
                       {QDate::currentDate(), QStringLiteral(" /: HD DRIVE "), store->rootPath(),
                        QStringLiteral("LIST (%1):").arg(lists[i].count())},
                       lists[i]});
    }

    const long before = peakKiB();
    std::printf("peak memory before writing: %ld KiB\n", before);
    std::vector<double> ours;
    std::vector<double> dd;
    qint64 written = 0;
    for (int run = 0; run < runs; ++run) {
        timer.restart();
        if (const int error = writeListingTextFiles(set)) {
            std::fprintf(stderr, "writing failed: %s\n", qPrintable(qt_error_string(error)));
            return 1;
        }
        ours.push_back(double(timer.nsecsElapsed()) / 1e9);
        written = 0;
        for (const ListingTextFile& file : set) {
            const QString path = QFile::decodeName(file.target);
            written += QFileInfo(path).size();
            QFile::remove(path);
        }
        const std::optional<double> seconds =
            ddSeconds(temporary.path() + QStringLiteral("/dd.bin"), written);
        if (!seconds)
            return 1;
        dd.push_back(*seconds);
    }
    const long after = peakKiB();

    std::sort(ours.begin(), ours.end());
    std::sort(dd.begin(), dd.end());
    const double share = dd.front() / ours.front();
    std::printf("four files, %.1f MiB in all; best / median of %d interleaved runs into %s\n",
                written / 1048576.0, runs, qPrintable(temporary.path()));
    std::printf("  %-34s %8.0f / %5.0f ms  %7.0f MiB/s\n", "the four text files",
                ours.front() * 1e3, ours[ours.size() / 2] * 1e3,
                mibPerSecond(written, ours.front()));
    std::printf("  %-34s %8.0f / %5.0f ms  %7.0f MiB/s\n", "dd conv=fsync, the same bytes",
                dd.front() * 1e3, dd[dd.size() / 2] * 1e3, mibPerSecond(written, dd.front()));
    // The goal is for ten million files; a smaller listing is shown, not judged.
    if (store->fileCount() >= 10'000'000)
        std::printf("  throughput %.0f%% of dd's  (goal >= %.0f%%: %s)\n", share * 100,
                    kGoalShareOfDd * 100, share >= kGoalShareOfDd ? "met" : "MISSED");
    else
        std::printf("  throughput %.0f%% of dd's\n", share * 100);
    std::printf("peak memory after writing: %ld KiB (%+ld KiB)\n", after, after - before);
    return 0;
}
