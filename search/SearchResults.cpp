#include "SearchResults.h"

#include "ListingStore.h"
#include "NameMatcher.h"
#include "ResultLine.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

namespace {

// Entries per piece of work: about eight pieces a thread, so threads that meet slow (non-ASCII)
// entries do not hold the others up, yet large enough that taking a piece costs nothing.
qsizetype pieceSize(qsizetype entries, int threads)
{
    return std::clamp(entries / (qsizetype(threads) * 8), qsizetype(1024), qsizetype(16 * 1024));
}

// The hits among entries [begin, end) of `list`, in order.
void searchPiece(const EntryList& list, const NameMatcher& matcher, qsizetype begin, qsizetype end,
                 std::vector<qint32>& hits)
{
    qsizetype i = begin;
    // File names are read in place from the listing, without a copy per entry: the file-name
    // list is the one that runs to millions of entries.
    if (list.column() == ListingColumn::FileNames) {
        const ListingStore& store = *list.store();
        for (const qsizetype bound = std::min(store.fileCount(), end); i < bound; ++i) {
            if (matcher.matches(store.fileName(i)))
                hits.push_back(qint32(i));
        }
    }
    for (; i < end; ++i) {
        if (matcher.matches(list.at(i)))
            hits.push_back(qint32(i));
    }
}

} // namespace

QString searchCountCaption(SearchKind kind, qsizetype hits)
{
    const QString caption = kind == SearchKind::Folders ? QStringLiteral(" Folders Found: ")
                                                        : QStringLiteral(" Files Found: ");
    return caption + QString::number(hits) + QLatin1Char(' ');
}

SearchResults SearchResults::search(const EntryList& list, const QString& text,
                                    const QLocale& locale, int threads)
{
    SearchResults results;
    results.m_searched = list;
    if (text.isEmpty())
        return results;

    const NameMatcher matcher(text, locale);
    const qsizetype last = std::min(list.count(), qsizetype(std::numeric_limits<qint32>::max()));
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    const qsizetype piece = pieceSize(last, threads);
    const qsizetype pieces = (last + piece - 1) / piece;
    const int helpers = int(std::min<qsizetype>(threads, pieces)) - 1;
    if (helpers <= 0) {
        searchPiece(list, matcher, 0, last, results.m_positions);
        return results;
    }

    // Threads take pieces in turn and keep each piece's hits apart; joining the pieces in order
    // gives the one-thread result.
    std::vector<std::vector<qint32>> hits(static_cast<std::size_t>(pieces));
    std::atomic<qsizetype> nextPiece{0};
    auto work = [&, matcher] {
        for (qsizetype taken; (taken = nextPiece.fetch_add(1)) < pieces;) {
            const qsizetype begin = taken * piece;
            searchPiece(list, matcher, begin, std::min(last, begin + piece),
                        hits[std::size_t(taken)]);
        }
    };
    {
        std::vector<std::jthread> started;
        started.reserve(std::size_t(helpers));
        for (int i = 0; i < helpers; ++i)
            started.emplace_back(work);
        work();
    }
    std::size_t total = 0;
    for (const std::vector<qint32>& found : hits)
        total += found.size();
    results.m_positions.reserve(total);
    for (const std::vector<qint32>& found : hits)
        results.m_positions.insert(results.m_positions.end(), found.begin(), found.end());
    return results;
}

QByteArray SearchResults::at(qsizetype i) const
{
    const qint32 index = position(i);
    return resultLine(index, m_searched.at(index));
}
