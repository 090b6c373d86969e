#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <functional>
#include <span>

class ListEntries;

// The header of a listing text file, as the window shows it when the file is written.
struct ListingTextHeader {
    QDate date;
    QString driveLine;       // the drive line; it begins with a blank
    QByteArray parentFolder; // the parent folder, as the file system's bytes
    QString listLine;        // e.g. "LIST OF ALL FILES (3):"
};

// Receives a listing text file piece by piece; returning false stops the layout.
using ListingTextSink = std::function<bool(QByteArrayView)>;

// The first six lines of a listing text file, the header's.
QByteArray listingTextHead(const ListingTextHeader& header);
// Appends the lines of entries [begin, end) to `to`: each entry as oneLine() writes it, then CR LF.
void appendEntryLines(const ListEntries& entries, qsizetype begin, qsizetype end, QByteArray& to);

// The layout of every listing text file: "Date: " + date ("dd MMMM yyyy", the month named by
// the default locale), "SOURCE:" + drive line, an empty line, "Parent Folder: " + parent folder,
// the list line, an empty line, one line per entry, and an empty line: n + 7 lines, each ended
// by CR LF, no byte-order mark. Texts go out as UTF-8; the parent folder and the entries as
// their own bytes, except that CR and LF in them are written as the signs of oneLine(), so the
// file keeps one line per entry. Returns false when `out` stopped it.
bool layOutListingText(const ListingTextHeader& header, const ListEntries& entries,
                       const ListingTextSink& out);

struct ListingTextFile {
    QByteArray target;
    ListingTextHeader header;
    const ListEntries& entries;
};

// Writes listing text files in place of their targets without holding them in memory: all are
// written beside their targets first, then put in place together. A failure keeps every old
// file whole and leaves no temporary file. Returns 0 or the errno of the failure.
// The lines are laid out on every hardware thread in blocks and written in order while the next
// blocks are laid out; each file is synced while the next one is written. The entries are read
// from several threads at once.
int writeListingTextFiles(std::span<const ListingTextFile> files);
