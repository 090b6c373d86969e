/*
 * Tests searching lists of folder and file names, the result lines made from the hits, reading
 * such a line back to a list position, and what happens when a hit is acted on. Small helpers
 * build a ListingStore, bind it to an EntryList column and collect the result lines. Most tests
 * compare against tables of rows; the larger ones work out the expected hits by applying
 * NameMatcher to each entry. Case matching depends on the default QLocale, which is shared by the
 * whole process, so it is set again before each test.
 */
#include "EntryList.h"
#include "ItemActions.h"
#include "ListingStore.h"
#include "NameMatcher.h"
#include "RecordingMediaPlayer.h"
#include "RecordingShell.h"
#include "ResultLine.h"
#include "ScriptedDialogs.h"
#include "SearchResults.h"

#include <QTest>

#include <limits>
#include <memory>

using Request = RecordingShell::Request;
using Kind = RecordingShell::Kind;

// Test tables keep their values as QMetaType values; these declarations make the three types
// usable with addColumn and QFETCH.
Q_DECLARE_METATYPE(SearchKind)
Q_DECLARE_METATYPE(OpenMode)
Q_DECLARE_METATYPE(ItemAction)

// A listing of folders (name, bytes) and files directly below one root.
static std::shared_ptr<const ListingStore>
makeListing(const QList<std::pair<QByteArray, quint64>>& folders, const QByteArrayList& files,
            const QByteArray& root = "/data")
{
    // The store is filled through a non-const pointer and handed out as const, so callers can
    // share it but not add to it. The order in the arguments becomes the order of the list
    // entries, on which the expected positions rely.
    auto store = std::make_shared<ListingStore>(root);
    for (const auto& [name, bytes] : folders)
        store->appendFolder(store->addNode(ListingStore::kRoot, name), bytes);
    // Adding a node and appending it to the file list are two steps: addNode gives the name a
    // place under its parent, appendFile makes it an entry.
    for (const QByteArray& name : files)
        store->appendFile(store->addNode(ListingStore::kRoot, name));
    return store;
}

// The shared pointer is moved into the list. A caller that passes a temporary store, as several
// tests do, keeps no hold on it itself.
static EntryList listOf(std::shared_ptr<const ListingStore> store, ListingColumn column)
{
    EntryList list;
    list.bind(std::move(store), column);
    return list;
}

// Gives the full display lines in hit order, number prefix included, so one QCOMPARE checks count,
// order, numbering and text together.
static QByteArrayList linesOf(const SearchResults& results)
{
    QByteArrayList lines;
    for (qsizetype i = 0; i < results.count(); ++i)
        lines << results.at(i);
    return lines;
}

// Qt Test finds the tests through the private slots. A slot with a partner ending in _data runs
// once for each row that partner adds; a new test must be declared here to be run.
class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs once after the last test.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void matching_data();
    void matching();
    void turkishLocale_data();
    void turkishLocale();
    void searchFollowsDefaultLocale();
    void quickPathAgreesWithTheLocale();

    void folderSearchLines();
    void fileSearchLines();
    void emptyTextFindsNothing();
    void placeholderIsAnOrdinaryEntry();
    void fileNamesReadInPlaceMatchTheListsEntries();
    void linesKeepTheirTextAfterANewListing();
    void parallelSearchKeepsTheOneThreadResult();
    void countCaption_data();
    void countCaption();

    void resultLine_data();
    void resultLine();
    void readingLinesBack_data();
    void readingLinesBack();
    void everyResultLineNamesItsHit();

    void mediaTest_data();
    void mediaTest();
    void mediaTestIgnoresTheLocale();
    void actionChoice_data();
    void actionChoice();
    void actingOnItems_data();
    void actingOnItems();
    void modeMessages();
};

// The rule behind these rows: entry and text are both upper-cased, and the text must then occur as
// a plain substring. For example "doc" becomes "DOC", which lies in "MYDOCS (12KB)".
void TestSearch::matching_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    QTest::newRow("case ignored") << QByteArray("MyDocs (12kB)") << "doc" << true;
    QTest::newRow("anywhere in the entry") << QByteArray("report.doc") << "PORT.D" << true;
    QTest::newRow("not contained") << QByteArray("report.doc") << "docx" << false;
    // The size shown after a folder name is part of the entry, so it is searched and its case is
    // ignored like any other text.
    QTest::newRow("size part kB)") << QByteArray("Invoices (153kB)") << "kB)" << true;
    QTest::newRow("size part KB") << QByteArray("Invoices (153kB)") << "KB" << true;
    QTest::newRow("opening parenthesis") << QByteArray("a (1) (0kB)") << "(" << true;
    QTest::newRow("digits of a size") << QByteArray("Invoices (153kB)") << "53" << true;
    QTest::newRow("single blank in a folder entry") << QByteArray("Docs (0kB)") << " " << true;
    QTest::newRow("blank not in a file name") << QByteArray("notes.txt") << " " << false;
    QTest::newRow("placeholder") << QByteArray("NO FOLDER FOUND") << "found" << true;
    // Wildcard characters stand for themselves. A pattern-based matcher would fail the "does not
    // stand for" rows.
    QTest::newRow("star is plain, present") << QByteArray("a*b.txt") << "*" << true;
    QTest::newRow("star is plain, absent") << QByteArray("ab.txt") << "*" << false;
    QTest::newRow("star does not stand for text") << QByteArray("axxb.txt") << "a*b" << false;
    QTest::newRow("question mark is plain, present") << QByteArray("why?.txt") << "?" << true;
    QTest::newRow("question mark does not stand for a character")
        << QByteArray("abc.txt") << "a?c" << false;
    QTest::newRow("blanks are not trimmed") << QByteArray("report.doc") << "report " << false;
    QTest::newRow("leading blank kept") << QByteArray("final report.doc") << " report" << true;
    QTest::newRow("non-ASCII entry, non-ASCII text")
        << QByteArray("ÜBERSICHT (3kB)") << QString::fromUtf8("über") << true;
    QTest::newRow("non-ASCII entry, ASCII text") << QByteArray("übersicht.pdf") << "SICHT" << true;
    QTest::newRow("Cyrillic") << QByteArray("фото_1.jpg") << QString::fromUtf8("ФОТО") << true;
    // Upper-casing can change the length: "Straße.txt" has 10 characters, "STRASSE.TXT" has 11.
    // Comparing character by character without regard to case would miss this hit.
    QTest::newRow("sharp s upper-cases to SS") << QByteArray("Straße.txt") << "STRASSE" << true;
    QTest::newRow("ASCII entry cannot hold an umlaut")
        << QByteArray("uber.txt") << QString::fromUtf8("über") << false;
    // The dotless i upper-cases to a plain I, so an ASCII entry can match a text that is not.
    QTest::newRow("non-ASCII text with an ASCII capital")
        << QByteArray("ISTANBUL.TXT") << QString::fromUtf8("ıstanbul") << true;
    // The byte e9 followed by a blank is not valid UTF-8, so it decodes to the replacement
    // character while "caf" before it stays readable.
    QTest::newRow("bytes that are not UTF-8 still match around")
        << QByteArray("caf\xe9 menu.txt") << "CAF" << true;
    QTest::newRow("bytes that are not UTF-8 are not the letter")
        << QByteArray("caf\xe9.txt") << QString::fromUtf8("café") << false;
    // The Kelvin sign is a capital of its own: it does not upper-case to K, nor K to it.
    QTest::newRow("Kelvin sign does not find K")
        << QByteArray("K.txt") << QString::fromUtf8("\u212A") << false;
    QTest::newRow("Kelvin sign finds itself")
        << QByteArray("\xe2\x84\xaa.txt") << QString::fromUtf8("\u212A") << true;
    QTest::newRow("k does not find the Kelvin sign")
        << QByteArray("\xe2\x84\xaa.txt") << "k" << false;
    // Together with the dotless i above, this shows that a non-ASCII text cannot be ruled out for
    // an ASCII entry until it has been upper-cased: the sharp s becomes "SS", which is plain
    // ASCII.
    QTest::newRow("sharp s finds SS")
        << QByteArray("STRASSE.txt") << QString::fromUtf8("ß") << true;
    QTest::newRow("bytes that are not UTF-8 show as the replacement character")
        << QByteArray("caf\xe9.txt") << QString::fromUtf8("\uFFFD") << true;
    // The hit begins after 600 other bytes, so the entry has to be examined to its end.
    QTest::newRow("long ASCII entry") << QByteArray(600, 'a') + "Needle"
                                      << "NEEDLE" << true;
    // The first 600 bytes are ASCII and just the last two are not. Deciding from the beginning
    // alone that the entry is ASCII would lose the hit.
    QTest::newRow("long entry with a late non-ASCII byte")
        << QByteArray(600, 'a') + "\xc3\xbc" << QString::fromUtf8("Ü") << true;
    QTest::newRow("empty entry") << QByteArray() << "a" << false;
    QTest::newRow("text longer than the entry") << QByteArray("ab") << "abc" << false;
}

void TestSearch::matching()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, text);
    QFETCH(bool, found);

    // Checks the matcher by itself first, so a failure here can be told apart from one in the
    // search around it.
    QCOMPARE(NameMatcher(text).matches(entry), found);

    // The same answer through a search of a list holding the entry among others.
    EntryList list;
    // The entry under test goes to position 1, behind a neighbour that may match as well.
    list.append("unrelated");
    list.append(entry);
    const SearchResults results = SearchResults::search(list, text);
    // Hits come in list order, so the entry was found exactly when the last hit is at position 1.
    // Looking at the count alone would not do: for the empty entry and the text "a", "unrelated"
    // matches, giving one hit at position 0. The count test comes first so that position is not
    // asked for index -1.
    const bool foundEntry = results.count() > 0 && results.position(results.count() - 1) == 1;
    QCOMPARE(foundEntry, found);
}

void TestSearch::turkishLocale_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    // In Turkish, i and I are different letters: i upper-cases to a dotted capital.
    QTest::newRow("i finds i") << QByteArray("istanbul.txt") << "ist" << true;
    // The text becomes "İST" while the entry keeps its plain I, so the two differ in their first
    // letter. In English the same pair is a hit.
    QTest::newRow("i does not find I") << QByteArray("ISTANBUL.TXT") << "ist" << false;
    QTest::newRow("I finds dotless i") << QByteArray("ırmak.txt") << "IRMAK" << true;
    QTest::newRow("I does not find i") << QByteArray("irmak.txt") << "IRMAK" << false;
    QTest::newRow("dotted capital finds i")
        << QByteArray("izmir.txt") << QString::fromUtf8("İZMİR") << true;
    QTest::newRow("non-ASCII entry") << QByteArray("İzmir.txt") << "izm" << true;
    // The text upper-cases to "FİLE", which "FILE.TXT" does not contain.
    QTest::newRow("lower-case file does not find FILE")
        << QByteArray("FILE.TXT") << "file" << false;
    QTest::newRow("other letters as usual") << QByteArray("Report.DOC") << "report.doc" << true;
}

void TestSearch::turkishLocale()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, text);
    QFETCH(bool, found);
    // The locale is passed in here, while the default stays English; the matcher has to use the
    // one it was given.
    QCOMPARE(NameMatcher(text, QLocale(QLocale::Turkish, QLocale::Turkey)).matches(entry), found);
}

void TestSearch::searchFollowsDefaultLocale()
{
    EntryList list;
    list.append("ISTANBUL.TXT");
    // In English "i" becomes "I", the first letter of the entry.
    QCOMPARE(SearchResults::search(list, QStringLiteral("i")).count(), 1);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The list is unchanged; just the default locale differs. The search must therefore read the
    // default when it runs, not keep one from an earlier search or from when the list was filled.
    QCOMPARE(SearchResults::search(list, QStringLiteral("i")).count(), 0);
}

// The reference is the slow way: decode the entry, upper-case both sides with QLocale and look for
// the substring. Turkish and Azerbaijani matter most, since there even the ASCII letter i has a
// capital outside ASCII.
void TestSearch::quickPathAgreesWithTheLocale()
{
    // ASCII entries skip decoding; whatever the locale, the answer must be the one that
    // upper-casing both sides with the locale gives.
    const QList<QLocale> locales = {QLocale(QLocale::English, QLocale::UnitedStates),
                                    QLocale(QLocale::Turkish, QLocale::Turkey),
                                    QLocale(QLocale::Azerbaijani, QLocale::Azerbaijan),
                                    QLocale(QLocale::German, QLocale::Germany),
                                    QLocale(QLocale::Lithuanian, QLocale::Lithuania),
                                    QLocale(QLocale::Greek, QLocale::Greece),
                                    QLocale::c()};
    QByteArray everyAscii;
    // Collects the bytes 1 to 127. Where char is signed, the step after 127 gives a negative value
    // and ends the loop.
    for (char c = 1; c > 0; ++c)
        everyAscii += c;
    // The last four characters after the 700 z's are the direct neighbours of the ASCII letter
    // ranges: @ before A, [ after Z, ` before a and { after z. A range test that is off by one
    // would change them.
    const QByteArrayList entries = {
        "istanbul.txt", "ISTANBUL.TXT", "Invoice (12kB)", "file_i_I.dat", "a*b?c d",
        "MIXED case Iiİı.txt", everyAscii, QByteArray(700, 'z') + "@[`{",
        // Around the eight bytes taken at once.
        "abcdefg", "abcdefgh", "abcdefghi", "i-I-i-I-i-I-i-I-", "i-I-i-I-i-I-i-I-zi"};
    // Some texts are chosen for the eight-byte steps. "GHI" covers bytes 6 to 8 of "abcdefghi" and
    // so crosses the first border, "FGH" ends right at it, and "-ZI" starts at byte 15 of the
    // 18-byte entry and runs into its remainder.
    QStringList texts = {
        QStringLiteral("i"),        QStringLiteral("I"),    QStringLiteral("ist"),
        QStringLiteral("ISTANBUL"), QString::fromUtf8("İ"), QString::fromUtf8("ı"),
        QStringLiteral("kb)"),      QStringLiteral(" d"),   QStringLiteral("*b?"),
        QStringLiteral("ii"),       QString::fromUtf8("ß"), QString::fromUtf8("\u212A"),
        QStringLiteral("GHI"),      QStringLiteral("-ZI"),  QStringLiteral("FGH"),
        QStringLiteral("I-I-I")};
    // Every ASCII character alone, the letters' neighbours among them.
    for (char16_t c = 1; c < 0x80; ++c)
        texts << QString(QChar(c));
    for (const QLocale& locale : locales) {
        for (const QString& text : texts) {
            // One matcher serves all entries, as in a search, so an answer must not depend on the
            // entries tested before it.
            const NameMatcher matcher(text, locale);
            for (const QByteArray& entry : entries) {
                const bool expected =
                    locale.toUpper(QString::fromUtf8(entry)).contains(locale.toUpper(text));
                // Reports the locale, text and entry, because a bare comparison of two bools would
                // not tell which of the many combinations failed. The arg call with three strings
                // fills them in one pass, so a text of "%" is not taken for a place marker.
                if (matcher.matches(entry) != expected) {
                    QFAIL(qPrintable(QStringLiteral("%1: \"%2\" in \"%3\"")
                                         .arg(locale.name(), text, QString::fromUtf8(entry))));
                }
            }
        }
    }
}

void TestSearch::folderSearchLines()
{
    // Sizes are given in bytes and shown in whole kB of 1024 bytes, rounded down: 2560 bytes is
    // 2.5 kB and shows as 2kB, 10240000 bytes shows as 10000kB.
    const auto store = makeListing({{"Invoices", 153 * 1024},
                                    {"Docs", 0},
                                    {"MyDocs", 12 * 1024},
                                    {"Music", 10240000},
                                    {"docs old", 2560}},
                                   {});
    const EntryList sizes = listOf(store, ListingColumn::FolderSizes);

    const SearchResults results = SearchResults::search(sizes, QStringLiteral("DOC"));
    // The number in a line is the entry's place in the list, counted from 1, and not its rank
    // among the hits: the second hit reads 00003.
    QCOMPARE(linesOf(results), QByteArrayList({"# 00002. Docs (0kB)", "# 00003. MyDocs (12kB)",
                                               "# 00005. docs old (2kB)"}));
    // Positions count from 0, one less than the number shown in the line.
    QCOMPARE(results.position(0), 1);
    QCOMPARE(results.position(2), 4);

    // Each folder entry has a blank before its size, so a single blank finds all five.
    QCOMPARE(SearchResults::search(sizes, QStringLiteral(" ")).count(), 5);
    // Matches the size of "Music (10000kB)"; no folder name contains these digits.
    QCOMPARE(SearchResults::search(sizes, QStringLiteral("10000")).count(), 1);
    QCOMPARE(SearchResults::search(sizes, QStringLiteral("nothing")).count(), 0);
}

void TestSearch::fileSearchLines()
{
    QByteArrayList names;
    for (int i = 1; i <= 12; ++i)
        names << "file" + QByteArray::number(i) + ".txt";
    // Indexes 2 and 9 replace the third and tenth names, which is why the lines below read 00003
    // and 00010.
    names[2] = "Report.DOC";
    names[9] = "old report.doc";
    const auto store = makeListing({}, names);

    const SearchResults results =
        SearchResults::search(listOf(store, ListingColumn::FileNames), QStringLiteral("report"));
    // Hits in the list's order, each in its own letter case.
    QCOMPARE(linesOf(results), QByteArrayList({"# 00003. Report.DOC", "# 00010. old report.doc"}));
}

void TestSearch::emptyTextFindsNothing()
{
    EntryList list;
    list.append("anything");
    // A plain substring test would find the empty text in each entry, so "no text, no hits" is a
    // rule of its own that the search has to keep.
    QCOMPARE(SearchResults::search(list, QString()).count(), 0);
    // This list was neither bound nor appended to; searching it must simply give an empty result.
    QCOMPARE(SearchResults::search(EntryList(), QStringLiteral("a")).count(), 0);
}

// An appended "NO FOLDER FOUND" is searched and numbered like a real folder, although no folder
// stands behind the hit.
void TestSearch::placeholderIsAnOrdinaryEntry()
{
    EntryList sizes;
    sizes.append("NO FOLDER FOUND");
    QCOMPARE(linesOf(SearchResults::search(sizes, QStringLiteral("found"))),
             QByteArrayList({"# 00001. NO FOLDER FOUND"}));
}

void TestSearch::fileNamesReadInPlaceMatchTheListsEntries()
{
    // A bound file-name list followed by appended entries: every hit, and only the hits,
    // whichever part of the list holds them.
    QByteArrayList names;
    // Each seventh name, beginning with the first, starts with a non-ASCII letter, so ASCII and
    // non-ASCII entries alternate within the bound part.
    for (int i = 0; i < 300; ++i)
        names << (i % 7 == 0 ? "Übung" : "note") + QByteArray::number(i) + ".txt";
    EntryList list = listOf(makeListing({}, names), ListingColumn::FileNames);
    // The two appended entries follow the 300 bound ones, at positions 300 and 301. Positions must
    // run on across the border between the two parts.
    list.append("note-after.txt");
    list.append("ÜBUNG after.txt");

    // The first two texts have hits in both parts, "1" just in the bound part and "after" just in
    // the appended one.
    for (const QString& text : {QStringLiteral("NOTE"), QString::fromUtf8("übung"),
                                QStringLiteral("1"), QStringLiteral("after")}) {
        QList<qint32> expected;
        const NameMatcher matcher(text);
        // Builds the expected positions from at(), the entries as the list shows them, independent
        // of how the search reads the names.
        for (qsizetype i = 0; i < list.count(); ++i) {
            if (matcher.matches(list.at(i)))
                expected << qint32(i);
        }
        const SearchResults results = SearchResults::search(list, text);
        QList<qint32> positions;
        for (qsizetype i = 0; i < results.count(); ++i)
            positions << results.position(i);
        // Without this, a text that matches nothing would let two empty lists compare equal and
        // the test would prove nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(positions, expected);
    }
}

// Results must stay readable on their own: neither binding the list to another store nor clearing
// it may change or invalidate lines already found.
void TestSearch::linesKeepTheirTextAfterANewListing()
{
    EntryList files =
        listOf(makeListing({}, {"a.txt", "clip.mp3", "b.mp3"}), ListingColumn::FileNames);
    const SearchResults results = SearchResults::search(files, QStringLiteral("mp3"));

    // The first store was passed in as a temporary and this test kept no pointer to it, so from
    // here on the results cannot count on the list to keep the names available.
    files.bind(makeListing({}, {"other.mp3"}, "/elsewhere"), ListingColumn::FileNames);
    QCOMPARE(linesOf(results), QByteArrayList({"# 00002. clip.mp3", "# 00003. b.mp3"}));
    files.clear();
    QCOMPARE(results.at(1), QByteArray("# 00003. b.mp3"));
}

// Names for a listing large enough to be searched in several pieces: ASCII and not, the sharp s,
// the Kelvin sign, Turkish i's, bytes that are not UTF-8.
static QByteArray generatedName(int i)
{
    // Some literals are split because a hex escape takes in all hex digits that follow it:
    // unsplit, the "e" after \x9f or \xaa would be read as part of the escape.
    static const QByteArrayList parts = {"report",
                                         "Stra\xc3\x9f"
                                         "e",
                                         "STRASSE",
                                         "\xe2\x84\xaa"
                                         "elvin",
                                         "kelvin",
                                         "caf\xe9",
                                         "\xff\xfe",
                                         "\xc4\xb1stanbul",
                                         "\xc4\xb0zmir",
                                         "a*b?",
                                         " ",
                                         "NO FOLDER FOUND",
                                         "x"};
    const qsizetype n = parts.size();
    // The first part changes with each i, the second with each seventh, so the pairs vary. With 13
    // parts, i = 20 gives part 7, the number, then part 2: "ıstanbul20STRASSE.doc".
    return parts[i % n] + QByteArray::number(i) + parts[(i / 7) % n] + ".doc";
}

// The result must not depend on the number of threads. The one-thread result is first checked
// against the matcher, then the other thread counts are checked against the one-thread result.
void TestSearch::parallelSearchKeepsTheOneThreadResult()
{
    auto store = std::make_shared<ListingStore>("/data");
    // Makes 4000 folders with three files each. The different factors give the files names unlike
    // their folder's, so hits fall at different places in the two lists.
    for (int i = 0; i < 4000; ++i) {
        const ListingStore::Node folder = store->addNode(ListingStore::kRoot, generatedName(i));
        store->appendFile(store->addNode(folder, generatedName(i * 3 + 1)));
        store->appendFile(store->addNode(folder, generatedName(i * 5 + 2)));
        store->appendFile(store->addNode(folder, generatedName(i * 11 + 3)));
        store->appendFolder(folder, std::uint64_t(i) * 1000);
    }
    EntryList files = listOf(store, ListingColumn::FileNames);
    // Adds 50 entries behind the 12000 bound names, so the search in pieces also has to cover the
    // part of the list that does not come from the store.
    for (int i = 0; i < 50; ++i)
        files.append(generatedName(i));
    const EntryList sizes = listOf(store, ListingColumn::FolderSizes);

    // "zzz" occurs in no generated name, so the case without hits is covered too.
    const QStringList texts = {
        QStringLiteral("doc"),       QStringLiteral("SS"),        QString::fromUtf8("ß"),
        QString::fromUtf8("\u212A"), QStringLiteral("k"),         QStringLiteral("i"),
        QString::fromUtf8("ı"),      QString::fromUtf8("\uFFFD"), QStringLiteral("7"),
        QStringLiteral(" "),         QStringLiteral("kB)"),       QStringLiteral("NO FOLDER"),
        QStringLiteral("zzz")};
    const QList<QLocale> locales = {QLocale(QLocale::English, QLocale::UnitedStates),
                                    QLocale(QLocale::Turkish, QLocale::Turkey),
                                    QLocale(QLocale::German, QLocale::Germany)};
    auto positionsOf = [](const SearchResults& results) {
        std::vector<qint32> positions;
        for (qsizetype i = 0; i < results.count(); ++i)
            positions.push_back(results.position(i));
        return positions;
    };
    // The cast gives both elements the same pointer type; files is not const and sizes is, and the
    // braced list could not be deduced from mixed types.
    for (const EntryList* list : {static_cast<const EntryList*>(&files), &sizes}) {
        for (const QLocale& locale : locales) {
            for (const QString& text : texts) {
                const QString what = QStringLiteral("\"%1\" in %2 entries, %3")
                                         .arg(text)
                                         .arg(list->count())
                                         .arg(locale.name());
                const std::vector<qint32> oneThread =
                    positionsOf(SearchResults::search(*list, text, locale, 1));
                // The one-thread result is the rule applied to every entry in turn.
                const NameMatcher matcher(text, locale);
                // Positions are gathered in ascending order, so the comparison checks the order of
                // the hits as well as the set.
                std::vector<qint32> expected;
                for (qsizetype i = 0; i < list->count(); ++i) {
                    if (matcher.matches(list->at(i)))
                        expected.push_back(qint32(i));
                }
                QVERIFY2(oneThread == expected, qPrintable(what));
                // Zero is accepted as a thread count too and must give the same hits as any
                // number.
                for (const int threads : {2, 3, 0}) {
                    const SearchResults results =
                        SearchResults::search(*list, text, locale, threads);
                    // Vectors are equal just when the order matches, so hits found in separate
                    // pieces must be joined in list order, whichever piece finishes first.
                    QVERIFY2(positionsOf(results) == oneThread,
                             qPrintable(what + QStringLiteral(", %1 threads").arg(threads)));
                }
            }
        }
    }
    // The texts find something in both lists, so the comparisons above compared hits.
    QCOMPARE(SearchResults::search(files, QString::fromUtf8("\u212A")).count() > 0, true);
    QCOMPARE(SearchResults::search(sizes, QString::fromUtf8("\uFFFD")).count() > 0, true);
}

void TestSearch::countCaption_data()
{
    QTest::addColumn<SearchKind>("kind");
    // The values in the rows are wrapped in qsizetype because Qt Test requires the exact column
    // type; a plain 12 would be an int and be rejected.
    QTest::addColumn<qsizetype>("hits");
    QTest::addColumn<QString>("caption");

    // The blanks at both ends belong to the caption.
    QTest::newRow("folders") << SearchKind::Folders << qsizetype(12) << " Folders Found: 12 ";
    QTest::newRow("no folder") << SearchKind::Folders << qsizetype(0) << " Folders Found: 0 ";
    QTest::newRow("files") << SearchKind::Files << qsizetype(1) << " Files Found: 1 ";
    // The number has no group separators, although the default locale set by init is US English,
    // which would write 1,234,567.
    QTest::newRow("many files") << SearchKind::Files << qsizetype(1234567)
                                << " Files Found: 1234567 ";
}

void TestSearch::countCaption()
{
    QFETCH(SearchKind, kind);
    QFETCH(qsizetype, hits);
    QFETCH(QString, caption);
    QCOMPARE(searchCountCaption(kind, hits), caption);
}

// The number is the index plus one, padded with zeros to at least five digits. Longer numbers are
// not cut: index 99998 gives 99999, and index 99999 gives 100000 with six digits.
void TestSearch::resultLine_data()
{
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("line");

    const QByteArray entry = "entry";
    QTest::newRow("first") << qsizetype(0) << entry << QByteArray("# 00001. entry");
    QTest::newRow("example") << qsizetype(11) << entry << QByteArray("# 00012. entry");
    QTest::newRow("list box limit") << qsizetype(32766) << entry << QByteArray("# 32767. entry");
    QTest::newRow("last of five digits")
        << qsizetype(99998) << entry << QByteArray("# 99999. entry");
    QTest::newRow("six digits") << qsizetype(123455) << entry << QByteArray("# 123456. entry");
    QTest::newRow("first of six digits")
        << qsizetype(99999) << entry << QByteArray("# 100000. entry");
    // CR and LF show as their signs, so the hit stays one line; other bytes stay as they are.
    QTest::newRow("CR and LF in the name")
        << qsizetype(2) << QByteArray("evil\r\nline.txt")
        << QByteArray("# 00003. evil\xe2\x90\x8d\xe2\x90\x8aline.txt");
    // The byte ff is not valid UTF-8 and would be lost if the entry were decoded and encoded
    // again; the line has to be built from the raw bytes.
    QTest::newRow("other bytes unchanged")
        << qsizetype(2) << QByteArray("t\tab\xff\x01") << QByteArray("# 00003. t\tab\xff\x01");
}

void TestSearch::resultLine()
{
    QFETCH(qsizetype, index);
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, line);
    // The leading :: is needed because this test method has the same name as the function it tests
    // and would hide it.
    QCOMPARE(::resultLine(index, entry), line);
}

// A line is accepted if it has "# ", digits, a dot and a blank, and if its number lies between 1
// and the list's count. The result is the number minus one.
void TestSearch::readingLinesBack_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qsizetype>("listCount");
    QTest::addColumn<qsizetype>("index"); // -1: names nothing

    QTest::newRow("first") << QByteArray("# 00001. a.txt") << qsizetype(5) << qsizetype(0);
    QTest::newRow("last of the list")
        << QByteArray("# 00005. a.txt") << qsizetype(5) << qsizetype(4);
    QTest::newRow("report.doc") << QByteArray("# 00007. report.doc") << qsizetype(10)
                                << qsizetype(6);
    QTest::newRow("list box limit")
        << QByteArray("# 32767. a") << qsizetype(40000) << qsizetype(32766);
    QTest::newRow("past 16 bits") << QByteArray("# 40000. a") << qsizetype(40000)
                                  << qsizetype(39999);
    QTest::newRow("six digits") << QByteArray("# 123456. a") << qsizetype(200000)
                                << qsizetype(123455);
    // Just the number in front counts; digits and dots in the entry itself must not be taken for
    // it.
    QTest::newRow("entry with digits and a dot")
        << QByteArray("# 00003. 12. chapter.txt") << qsizetype(5) << qsizetype(2);
    // Nothing has to follow the blank, since an entry may be empty.
    QTest::newRow("empty entry") << QByteArray("# 00002. ") << qsizetype(5) << qsizetype(1);
    // A line can outlive the listing it came from. Number 6 has no entry in a list of 5, so it
    // must name nothing instead of an index past the end.
    QTest::newRow("shorter listing since")
        << QByteArray("# 00006. a") << qsizetype(5) << qsizetype(-1);
    QTest::newRow("six digits, shorter listing")
        << QByteArray("# 123456. a") << qsizetype(123455) << qsizetype(-1);
    QTest::newRow("empty listing") << QByteArray("# 00001. a") << qsizetype(0) << qsizetype(-1);
    // Numbers start at 1, so zero cannot come from a list position.
    QTest::newRow("position zero") << QByteArray("# 00000. a") << qsizetype(5) << qsizetype(-1);
    // 4294967297 is 2 to the power of 32, plus 1. Cut to 32 bits it would become 1 and wrongly
    // name the first entry.
    QTest::newRow("beyond 32 bits")
        << QByteArray("# 4294967297. a") << qsizetype(std::numeric_limits<qint32>::max())
        << qsizetype(-1);
    QTest::newRow("no digits") << QByteArray("# . a") << qsizetype(5) << qsizetype(-1);
    QTest::newRow("no dot") << QByteArray("# 00001 a") << qsizetype(5) << qsizetype(-1);
    QTest::newRow("no blank after the dot")
        << QByteArray("# 00001.a") << qsizetype(5) << qsizetype(-1);
    QTest::newRow("no hash") << QByteArray("00001. a") << qsizetype(5) << qsizetype(-1);
    QTest::newRow("empty line") << QByteArray() << qsizetype(5) << qsizetype(-1);
}

void TestSearch::readingLinesBack()
{
    QFETCH(QByteArray, line);
    QFETCH(qsizetype, listCount);
    QFETCH(qsizetype, index);
    // The function returns an empty optional for a line that names nothing; -1 stands for that in
    // the table because no valid index is negative.
    QCOMPARE(resultLineIndex(line, listCount).value_or(-1), index);
}

void TestSearch::everyResultLineNamesItsHit()
{
    QByteArrayList names;
    // Names whose number is divisible by 3 end in .dat: 0, 3, up to 999, which makes the 334 hits
    // expected below.
    for (int i = 0; i < 1000; ++i)
        names << "f" + QByteArray::number(i) + (i % 3 ? ".txt" : ".dat");
    const EntryList files = listOf(makeListing({}, names), ListingColumn::FileNames);
    const SearchResults results = SearchResults::search(files, QStringLiteral(".dat"));
    QCOMPARE(results.count(), 334);
    // Goes the full way round: the second hit is at position 3, its line is "# 00004. f3.dat", and
    // reading that line must give 3 again. The list's count is passed, not the number of hits,
    // since the line numbers refer to the list.
    for (qsizetype i = 0; i < results.count(); ++i)
        QCOMPARE(resultLineIndex(results.at(i), files.count()).value_or(-1),
                 qsizetype(results.position(i)));
}

// The rows fit a test of the last three characters without regard to case. That is why "demo_avi"
// counts without a dot, ".au" needs its dot to fill three characters, and "song.mpeg", ending in
// "peg", does not count.
void TestSearch::mediaTest_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("media");

    QTest::newRow("clip.mp3") << QByteArray("/music/clip.mp3") << true;
    QTest::newRow("sound.au, the dot counts") << QByteArray("/music/sound.au") << true;
    QTest::newRow("song.mpeg") << QByteArray("/music/song.mpeg") << false;
    QTest::newRow("tune.midi") << QByteArray("/music/tune.midi") << false;
    QTest::newRow("CLIP.Wav") << QByteArray("/music/CLIP.Wav") << true;
    QTest::newRow("demo_avi, no dot") << QByteArray("/video/demo_avi") << true;
    QTest::newRow("au without its dot") << QByteArray("/music/soundau") << false;
    QTest::newRow("text file") << QByteArray("/docs/notes.txt") << false;
    // Paths shorter than three characters must give false and not be read before their start.
    QTest::newRow("two characters") << QByteArray("au") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("non-ASCII name") << QByteArray("/musik/Überblick.wma") << true;
    // Bytes ahead of the ending do not matter, even if they are not valid UTF-8.
    QTest::newRow("non-UTF-8 name") << QByteArray("/music/caf\xe9.mp3") << true;
    QTest::newRow("non-ASCII ending") << QByteArray("/music/clip.wmä") << false;
    const QByteArrayList endings = {"au",  "amr", "mp4", "mpg", "wmv", "mov",
                                    "avi", "m4a", "mid", "mp3", "wav", "wma"};
    // Adds one row per ending. The path supplies the dot, so "au" is tested as "/media/x.au".
    for (const QByteArray& ending : endings)
        QTest::addRow("ending %s", ending.constData()) << "/media/x." + ending << true;
}

void TestSearch::mediaTest()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, media);
    QCOMPARE(isMediaFile(path), media);
}

void TestSearch::mediaTestIgnoresTheLocale()
{
    // With Turkish rules "mid" would upper-case to "MİD" and no longer equal "MID". File endings
    // are not words of a language, so the media test must not use the default locale.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QVERIFY(isMediaFile("/music/tune.mid"));
}

// Locate leads to Reveal for folders and files alike. With Open, a folder is shown, a media file
// is played and another file is opened.
void TestSearch::actionChoice_data()
{
    QTest::addColumn<OpenMode>("mode");
    QTest::addColumn<bool>("folderResult");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<ItemAction>("action");

    QTest::newRow("folder, Open") << OpenMode::Open << true << QByteArray("/data/Music")
                                  << ItemAction::ShowFolder;
    QTest::newRow("folder, Locate")
        << OpenMode::Locate << true << QByteArray("/data/Music") << ItemAction::Reveal;
    // A folder is never played, whatever its name ends with.
    QTest::newRow("folder named like media, Open")
        << OpenMode::Open << true << QByteArray("/data/old.wav") << ItemAction::ShowFolder;
    QTest::newRow("media file, Open")
        << OpenMode::Open << false << QByteArray("/m/clip.wma") << ItemAction::Play;
    QTest::newRow("media file, Locate")
        << OpenMode::Locate << false << QByteArray("/m/clip.wma") << ItemAction::Reveal;
    // "song.mpeg" is not a media file by the ending rule, so it is opened rather than played.
    QTest::newRow("other file, Open")
        << OpenMode::Open << false << QByteArray("/m/song.mpeg") << ItemAction::Open;
    QTest::newRow("other file, Locate")
        << OpenMode::Locate << false << QByteArray("/m/song.mpeg") << ItemAction::Reveal;
}

void TestSearch::actionChoice()
{
    QFETCH(OpenMode, mode);
    QFETCH(bool, folderResult);
    QFETCH(QByteArray, path);
    QFETCH(ItemAction, action);

    QCOMPARE(resultAction(mode, folderResult, path), action);
    // fileAction has no parameter for folders, so it is compared just on the rows for files, where
    // both functions must agree.
    if (!folderResult)
        QCOMPARE(fileAction(mode, path), action);
}

void TestSearch::actingOnItems_data()
{
    QTest::addColumn<ItemAction>("action");
    QTest::addColumn<QList<Request>>("shellRequests");
    QTest::addColumn<QByteArrayList>("playerCalls");

    // The blank and the non-ASCII letter check that the path reaches the shell or the player
    // unchanged. The same path is written out again in actingOnItems, so the two must be changed
    // together.
    const QByteArray path = "/data/My Music/clip ü.mp3";
    // The player is closed for each action, including those that go to the shell, so earlier
    // playback does not go on.
    QTest::newRow("show a folder")
        << ItemAction::ShowFolder << QList<Request>{{Kind::ShowFolder, path}}
        << QByteArrayList{"close"};
    QTest::newRow("reveal") << ItemAction::Reveal << QList<Request>{{Kind::Reveal, path}}
                            << QByteArrayList{"close"};
    QTest::newRow("open") << ItemAction::Open << QList<Request>{{Kind::Open, path}}
                          << QByteArrayList{"close"};
    // Playing makes no shell request, and "close" must come before "play"; the other way round
    // would end the new playback at once.
    QTest::newRow("play") << ItemAction::Play << QList<Request>{}
                          << QByteArrayList{"close", "play " + path};
}

void TestSearch::actingOnItems()
{
    QFETCH(ItemAction, action);
    QFETCH(QList<Request>, shellRequests);
    QFETCH(QByteArrayList, playerCalls);

    RecordingShell shell;
    RecordingMediaPlayer player;
    actOnItem(action, "/data/My Music/clip ü.mp3", shell, player);
    QCOMPARE(shell.requests, shellRequests);
    QCOMPARE(player.calls, playerCalls);
}

void TestSearch::modeMessages()
{
    // The line break is CR LF and part of the expected text.
    const QString open =
        QStringLiteral("By choosing this option, you can directly open any FILE/ FOLDER from\r\n"
                       "the generated FILE/ FOLDER lists item.");
    const QString locate =
        QStringLiteral("By choosing this option, you can locate any FILE/ FOLDER by double\r\n"
                       "clicking the generated FILE/ FOLDER lists item.");
    QCOMPARE(modeMessage(OpenMode::Open), open);
    QCOMPARE(modeMessage(OpenMode::Locate), locate);

    ScriptedDialogs dialogs;
    // The scripted dialogs record each message, so the two calls must appear in this order in the
    // comparison below.
    showModeMessage(dialogs, OpenMode::Open);
    showModeMessage(dialogs, OpenMode::Locate);
    QCOMPARE(dialogs.messages.size(), 2);
    QCOMPARE(dialogs.texts(), QStringList({open, locate}));
    // Both modes must use the same kind of box: information icon, OK as its button choice and the
    // same title.
    for (const MessageRequest& request : std::as_const(dialogs.messages)) {
        QCOMPARE(request.icon, MessageIcon::Information);
        QCOMPARE(request.buttons, MessageButtons::Ok);
        QCOMPARE(request.title, QStringLiteral("Tavrolin"));
    }
    QCOMPARE(dialogs.unexpected, 0);
}

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// because the class with Q_OBJECT is defined in a .cpp file and its meta-object code needs that
// definition.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
