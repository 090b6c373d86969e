#include "ListingText.h"

#include "ListEntries.h"
#include "ReplacingFile.h"

#include <QLocale>

static constexpr QByteArrayView kLineEnd("\r\n");

bool layOutListingText(const ListingTextHeader& header, const ListEntries& entries,
                       const ListingTextSink& out)
{
    const QString date = QLocale().toString(header.date, QStringLiteral("dd MMMM yyyy"));
    QByteArray head;
    head.append("Date: ").append(date.toUtf8()).append(kLineEnd);
    head.append("SOURCE:").append(header.driveLine.toUtf8()).append(kLineEnd);
    head.append(kLineEnd);
    head.append("Parent Folder: ").append(header.parentFolder).append(kLineEnd);
    head.append(header.listLine.toUtf8()).append(kLineEnd);
    head.append(kLineEnd);
    if (!out(head))
        return false;

    const qsizetype count = entries.count();
    for (qsizetype i = 0; i < count; ++i) {
        if (!out(entries.at(i)) || !out(kLineEnd))
            return false;
    }
    return out(kLineEnd);
}

int writeListingTextFile(const QByteArray& target, const ListingTextHeader& header,
                         const ListEntries& entries)
{
    ReplacingFile file(target);
    if (!file.open())
        return file.error();
    if (!layOutListingText(header, entries,
                           [&file](QByteArrayView bytes) { return file.write(bytes); }))
        return file.error();
    return file.commit() ? 0 : file.error();
}
