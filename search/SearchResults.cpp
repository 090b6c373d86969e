#include "SearchResults.h"

#include "ListingStore.h"
#include "NameMatcher.h"
#include "ResultLine.h"

#include <algorithm>
#include <limits>

QString searchCountCaption(SearchKind kind, qsizetype hits)
{
    const QString caption = kind == SearchKind::Folders ? QStringLiteral(" Folders Found: ")
                                                        : QStringLiteral(" Files Found: ");
    return caption + QString::number(hits) + QLatin1Char(' ');
}

SearchResults SearchResults::search(const EntryList& list, const QString& text,
                                    const QLocale& locale)
{
    SearchResults results;
    results.m_searched = list;
    if (text.isEmpty())
        return results;

    const NameMatcher matcher(text, locale);
    const qsizetype last = std::min(list.count(), qsizetype(std::numeric_limits<qint32>::max()));
    qsizetype i = 0;
    // File names are read in place from the listing, without a copy per entry: the file-name
    // list is the one that runs to millions of entries.
    if (list.column() == ListingColumn::FileNames) {
        const ListingStore& store = *list.store();
        for (const qsizetype bound = std::min(store.fileCount(), last); i < bound; ++i) {
            if (matcher.matches(store.fileName(i)))
                results.m_positions.push_back(qint32(i));
        }
    }
    for (; i < last; ++i) {
        if (matcher.matches(list.at(i)))
            results.m_positions.push_back(qint32(i));
    }
    return results;
}

QByteArray SearchResults::at(qsizetype i) const
{
    const qint32 index = position(i);
    return resultLine(index, m_searched.at(index));
}
