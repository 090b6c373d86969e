#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// One line of the search-result list: "# ", the entry's 1-based position with at least five
// digits (zero-padded; longer positions keep every digit), ". ", then the entry, with CR and
// LF written as the signs of oneLine() so that a hit stays one line.
QByteArray resultLine(qsizetype index, QByteArrayView entry);

// The 0-based index that a result line names, if the lists still hold it: the whole number
// between "# " and ". " must be a position from 1 to `listCount`. Anything else (a position past
// the end of a shorter listing, one beyond 32 bits, a line of another form) names nothing.
std::optional<qsizetype> resultLineIndex(QByteArrayView line, qsizetype listCount);
