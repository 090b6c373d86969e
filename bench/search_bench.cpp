// Times the name search over a synthetic listing of 1,000,000 files.

#include "EntryList.h"
#include "ListingStore.h"
#include "SearchResults.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

static std::shared_ptr<const ListingStore> makeListing(int folders, int filesPerFolder)
{
    static const char* const kinds[] = {".txt", ".pdf", ".jpg", ".mp3", ".doc"};
    auto store = std::make_shared<ListingStore>("/data");
    store->reserveFiles(std::size_t(folders) * std::size_t(filesPerFolder));
    int serial = 0;
    for (int f = 0; f < folders; ++f) {
        const ListingStore::Node folder =
            store->addNode(ListingStore::kRoot, QByteArray("Folder ") + QByteArray::number(f));
        for (int i = 0; i < filesPerFolder; ++i, ++serial) {
            // One name in twenty is not ASCII, as in a listing of mixed-language names.
            QByteArray name;
            if (serial % 40 == 0)
                name = "Übersicht_" + QByteArray::number(serial);
            else if (serial % 40 == 20)
                name = "фото_" + QByteArray::number(serial);
            else
                name = "document_" + QByteArray::number(serial);
            name += kinds[serial % 5];
            store->appendFile(store->addNode(folder, name));
        }
        store->appendFolder(folder, std::uint64_t(f) * 4096);
    }
    return store;
}

// The machine may be shared with other work: each search runs several times and the best and
// the median time are shown, on one thread and on every hardware thread.
constexpr int kRuns = 9;

struct Times {
    double best;
    double median;
};

static Times timeSearch(const EntryList& list, const QString& text, const QLocale& locale,
                        int threads, qsizetype& hits)
{
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const SearchResults results = SearchResults::search(list, text, locale, threads);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        hits = results.count();
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

static void timeSearches(const char* title, const EntryList& list, const QStringList& texts,
                         const QLocale& locale)
{
    std::printf("%s (%lld entries, locale %s; best / median of %d runs, ms)\n", title,
                static_cast<long long>(list.count()), qPrintable(locale.name()), kRuns);
    std::printf("  %-16s %8s %18s %18s\n", "text", "hits", "one thread", "all threads");
    for (const QString& text : texts) {
        qsizetype hitsOne = 0;
        qsizetype hitsAll = 0;
        const Times one = timeSearch(list, text, locale, 1, hitsOne);
        const Times all = timeSearch(list, text, locale, 0, hitsAll);
        std::printf("  %-16s %8lld %8.1f / %7.1f %8.1f / %7.1f%s\n",
                    qPrintable(QLatin1Char('"') + text + QLatin1Char('"')),
                    static_cast<long long>(hitsAll), one.best, one.median, all.best, all.median,
                    hitsOne == hitsAll ? "" : "  HITS DIFFER");
    }
}

int main()
{
    std::printf("%u hardware threads\n", std::thread::hardware_concurrency());
    const std::shared_ptr<const ListingStore> store = makeListing(1000, 1000);
    EntryList files;
    files.bind(store, ListingColumn::FileNames);
    EntryList folders;
    folders.bind(store, ListingColumn::FolderSizes);

    const QStringList texts = {QStringLiteral("doc"),  QStringLiteral(".MP3"),
                               QStringLiteral("zzq"),  QStringLiteral("_999999"),
                               QStringLiteral("über"), QStringLiteral("ФОТО_5")};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    timeSearches("File search", files, texts, english);
    // Turkish upper-cases ASCII 'i' to a dotted capital, so every entry takes the Unicode path.
    timeSearches("File search", files, texts, QLocale(QLocale::Turkish, QLocale::Turkey));
    timeSearches("Folder search", folders, {QStringLiteral("kB)"), QStringLiteral("older 99")},
                 english);
    return 0;
}
