// Times the name search over a synthetic listing of 1,000,000 files.

#include "EntryList.h"
#include "ListingStore.h"
#include "SearchResults.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>

#include <cstdio>
#include <memory>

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

static void timeSearches(const char* title, const EntryList& list, const QStringList& texts,
                         const QLocale& locale)
{
    std::printf("%s (%lld entries, locale %s)\n", title, static_cast<long long>(list.count()),
                qPrintable(locale.name()));
    for (const QString& text : texts) {
        QElapsedTimer timer;
        timer.start();
        const SearchResults results = SearchResults::search(list, text, locale);
        const qint64 ms = timer.elapsed();
        std::printf("  %-14s %8lld hits %6lld ms\n", qPrintable(QLatin1Char('"') + text + '"'),
                    static_cast<long long>(results.count()), static_cast<long long>(ms));
    }
}

int main()
{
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
