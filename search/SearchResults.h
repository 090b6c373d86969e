#pragma once

#include "EntryList.h"
#include "ListEntries.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <vector>

// Which pair of lists a search looked at: folders (the folder-size list) or files (the file-name
// list). The window keeps it as bFolderSearch until the next search.
enum class SearchKind { Folders, Files };

// The search count label's caption: " Folders Found: " or " Files Found: ", the hits, a blank.
QString searchCountCaption(SearchKind kind, qsizetype hits);

// The search-result list's contents: one result line per hit, in the searched list's order.
// It keeps its own copy of the searched list, which shares the listing, so the lines keep their
// text after the window moves on to another listing; positions keep naming the places searched.
class SearchResults final : public ListEntries {
public:
    SearchResults() = default;

    // Every entry of `list` that contains `text`, as NameMatcher decides. The empty text finds
    // nothing: the search commands stop before searching for it. Positions are 32-bit, like the
    // grids' rows, so entries past that range are not visited. The list is searched on up to
    // `threads` threads (0: every hardware thread); the hits and their order do not depend on
    // the number.
    static SearchResults search(const EntryList& list, const QString& text,
                                const QLocale& locale = QLocale(), int threads = 0);

    qsizetype count() const override { return qsizetype(m_positions.size()); }
    // The result line of hit i.
    QByteArray at(qsizetype i) const override;

    // The 0-based position of hit i in the searched list.
    qint32 position(qsizetype i) const { return m_positions[std::size_t(i)]; }

private:
    EntryList m_searched;
    std::vector<qint32> m_positions;
};
