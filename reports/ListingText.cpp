#include "ListingText.h"

#include "FileSyncer.h"
#include "ListEntries.h"
#include "OneLine.h"
#include "OrderedBlocks.h"
#include "ReplacingFile.h"

#include <QLocale>

#include <algorithm>
#include <memory>
#include <vector>

static constexpr QByteArrayView kLineEnd("\r\n");

QByteArray listingTextHead(const ListingTextHeader& header)
{
    const QString date = QLocale().toString(header.date, QStringLiteral("dd MMMM yyyy"));
    QByteArray head;
    head.append("Date: ").append(date.toUtf8()).append(kLineEnd);
    head.append("SOURCE:").append(oneLine(header.driveLine.toUtf8())).append(kLineEnd);
    head.append(kLineEnd);
    head.append("Parent Folder: ").append(oneLine(header.parentFolder)).append(kLineEnd);
    head.append(header.listLine.toUtf8()).append(kLineEnd);
    head.append(kLineEnd);
    return head;
}

void appendEntryLines(const ListEntries& entries, qsizetype begin, qsizetype end, QByteArray& to)
{
    entries.forEach(begin, end, [&to](QByteArrayView entry) { appendLine(to, entry, kLineEnd); });
}

namespace {

// Entries laid out as one block: large enough that a block is one big write, small enough that
// a window of them stays a few tens of megabytes.
constexpr qsizetype kEntriesPerBlock = 2048;
// Blocks laid out ahead of the writer at most: enough that no thread waits for a slow one.
constexpr std::size_t kBlocksHeld = 32;

// The blocks of a file: its head, its entries in blocks, and the closing empty line.
std::size_t blocksOf(qsizetype entries)
{
    return std::size_t((entries + kEntriesPerBlock - 1) / kEntriesPerBlock) + 2;
}

} // namespace

bool layOutListingText(const ListingTextHeader& header, const ListEntries& entries,
                       const ListingTextSink& out)
{
    if (!out(listingTextHead(header)))
        return false;
    QByteArray lines;
    const qsizetype count = entries.count();
    for (qsizetype begin = 0; begin < count; begin += kEntriesPerBlock) {
        lines.resize(0);
        appendEntryLines(entries, begin, std::min(count, begin + kEntriesPerBlock), lines);
        if (!out(lines))
            return false;
    }
    return out(kLineEnd);
}

int writeListingTextFiles(std::span<const ListingTextFile> files)
{
    std::vector<std::unique_ptr<ReplacingFile>> written;
    // Block b of the whole set is block b - firstBlock[f] of file f.
    std::vector<std::size_t> firstBlock;
    std::vector<qsizetype> counts;
    std::size_t blocks = 0;
    for (const ListingTextFile& file : files) {
        written.push_back(std::make_unique<ReplacingFile>(file.target));
        if (!written.back()->open())
            return written.back()->error();
        counts.push_back(file.entries.count());
        firstBlock.push_back(blocks);
        blocks += blocksOf(counts.back());
    }
    firstBlock.push_back(blocks);
    auto fileOf = [&](std::size_t block) {
        return std::size_t(std::upper_bound(firstBlock.begin(), firstBlock.end(), block) -
                           firstBlock.begin() - 1);
    };

    auto make = [&](std::size_t block, QByteArray& bytes) {
        const std::size_t f = fileOf(block);
        const std::size_t piece = block - firstBlock[f];
        const std::size_t last = firstBlock[f + 1] - firstBlock[f] - 1;
        if (piece == 0) {
            bytes = listingTextHead(files[f].header);
        } else if (piece == last) {
            bytes.append(kLineEnd);
        } else {
            const qsizetype begin = qsizetype(piece - 1) * kEntriesPerBlock;
            appendEntryLines(files[f].entries, begin, std::min(counts[f], begin + kEntriesPerBlock),
                             bytes);
        }
    };
    std::vector<std::unique_ptr<FileSyncer>> syncers;
    for (const auto& file : written)
        syncers.push_back(std::make_unique<FileSyncer>(*file));
    auto take = [&](std::size_t block, const QByteArray& bytes) {
        const std::size_t f = fileOf(block);
        if (!written[f]->write(bytes))
            return false;
        syncers[f]->wrote(bytes.size());
        if (block + 1 == firstBlock[f + 1])
            syncers[f]->complete();
        return true;
    };
    // A write that fails stops the work; its file holds the error, as does one that fails to sync.
    makeInOrder(blocks, 0, kBlocksHeld, make, take);
    syncers.clear();
    for (const auto& file : written)
        if (file->error())
            return file->error();
    std::vector<ReplacingFile*> set;
    for (const auto& file : written)
        set.push_back(file.get());
    return replaceTogether(set);
}
