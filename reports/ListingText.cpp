#include "ListingText.h"

#include "ListEntries.h"
#include "OneLine.h"
#include "ReplacingFile.h"

#include <QLocale>

#include <memory>
#include <vector>

static constexpr QByteArrayView kLineEnd("\r\n");

bool layOutListingText(const ListingTextHeader& header, const ListEntries& entries,
                       const ListingTextSink& out)
{
    const QString date = QLocale().toString(header.date, QStringLiteral("dd MMMM yyyy"));
    QByteArray head;
    head.append("Date: ").append(date.toUtf8()).append(kLineEnd);
    head.append("SOURCE:").append(oneLine(header.driveLine.toUtf8())).append(kLineEnd);
    head.append(kLineEnd);
    head.append("Parent Folder: ").append(oneLine(header.parentFolder)).append(kLineEnd);
    head.append(header.listLine.toUtf8()).append(kLineEnd);
    head.append(kLineEnd);
    if (!out(head))
        return false;

    const qsizetype count = entries.count();
    for (qsizetype i = 0; i < count; ++i) {
        if (!out(oneLine(entries.at(i))) || !out(kLineEnd))
            return false;
    }
    return out(kLineEnd);
}

int writeListingTextFiles(std::span<const ListingTextFile> files)
{
    std::vector<std::unique_ptr<ReplacingFile>> written;
    for (const ListingTextFile& file : files) {
        written.push_back(std::make_unique<ReplacingFile>(file.target));
        ReplacingFile& out = *written.back();
        if (!out.open())
            return out.error();
        if (!layOutListingText(file.header, file.entries,
                               [&out](QByteArrayView bytes) { return out.write(bytes); }) ||
            !out.finish())
            return out.error();
    }
    std::vector<ReplacingFile*> set;
    for (const auto& file : written)
        set.push_back(file.get());
    return replaceTogether(set);
}
