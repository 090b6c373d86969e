// Times the name search over a listing built in memory, on one thread and on every hardware
// thread.
//
//   search_bench [FILES]      FILES file names (default 10,000,000) in a tenth as many folders
//
// Fails when one thread and all threads find different hits.

#include "EntryList.h"
#include "ListingStore.h"
#include "SearchResults.h"
#include "SyntheticListing.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

// The machine may be shared with other work: each search runs several times and the best and
// the median time are shown, on one thread and on every hardware thread.
constexpr int kRuns = 5;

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

// Goal for a file search over ten million names on all threads; judged only at that size.
constexpr double kGoalMs = 500;
constexpr qsizetype kGoalNames = 10'000'000;

// False when one thread and all threads found different hits.
static bool timeSearches(const char* title, const EntryList& list, const QStringList& texts,
                         const QLocale& locale)
{
    bool same = true;
    std::printf("%s (%lld entries, locale %s; best / median of %d runs, ms)\n", title,
                static_cast<long long>(list.count()), qPrintable(locale.name()), kRuns);
    std::printf("  %-16s %8s %18s %18s\n", "text", "hits", "one thread", "all threads");
    for (const QString& text : texts) {
        qsizetype hitsOne = 0;
        qsizetype hitsAll = 0;
        const Times one = timeSearch(list, text, locale, 1, hitsOne);
        const Times all = timeSearch(list, text, locale, 0, hitsAll);
        std::printf("  %-16s %8lld %8.1f / %7.1f %8.1f / %7.1f  %s%s\n",
                    qPrintable(QLatin1Char('"') + text + QLatin1Char('"')),
                    static_cast<long long>(hitsAll), one.best, one.median, all.best, all.median,
                    list.count() < kGoalNames ? ""
                    : all.best <= kGoalMs     ? "met"
                                              : "MISSED",
                    hitsOne == hitsAll ? "" : "  HITS DIFFER");
        same = same && hitsOne == hitsAll;
    }
    return same;
}

int main(int argc, char** argv)
{
    const long long files = argc > 1 ? std::max(1LL, std::atoll(argv[1])) : 10'000'000;
    std::printf("%u hardware threads\n", std::thread::hardware_concurrency());
    const std::shared_ptr<const ListingStore> store = syntheticListing(files / 10, files);
    EntryList names;
    names.bind(store, ListingColumn::FileNames);
    EntryList folders;
    folders.bind(store, ListingColumn::FolderSizes);
    std::printf("goal: a file search over %lld names on all threads within %.0f ms\n",
                static_cast<long long>(kGoalNames), kGoalMs);

    // Texts with many hits, few and none; in other scripts; a tag near the end of the list.
    const QStringList texts = {QStringLiteral("."),       QStringLiteral("doc"),
                               QStringLiteral(".MP3"),    QStringLiteral("zzq"),
                               QStringLiteral("_98967"),  QStringLiteral("résumé"),
                               QStringLiteral("ПРИВЕТ 5")};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    bool same = timeSearches("File search", names, texts, english);
    // Turkish upper-cases ASCII 'i' to a dotted capital: its own table of capitals.
    same &= timeSearches("File search", names, texts, QLocale(QLocale::Turkish, QLocale::Turkey));
    same &= timeSearches("Folder search", folders, {QStringLiteral("kB)"), QStringLiteral("data_")},
                         english);
    return same ? 0 : 1;
}
