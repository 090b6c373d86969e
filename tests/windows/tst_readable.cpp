/*
 * Checks with Qt Test what a user can read in the program's windows: names holding line breaks,
 * paths and numbers too long for their box, accessible descriptions, window icons, and where a
 * main window opens. Each test builds its own WindowFixture or ChooserFixture, drives the widgets
 * by clicks, keys or direct slot calls, and compares the shown text, pictures or positions. Tests
 * that run for both editions reach the lists through viewsOf, so the small helpers need only
 * QAbstractItemView. Shell requests and messages are read back from the fixture's platform. The
 * tests share only the temporary home that initTestCase sets up before them.
 */
#include "WindowFixture.h"

#include "ChooserFixture.h"
#include "FlexGrid.h"
#include "FolderBox.h"
#include "ListBox.h"
#include "Options.h"
#include "PathBox.h"
#include "Picture.h"

#include <QAccessible>
#include <QApplication>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// U+240D and U+240A are the visible symbols for carriage return and line feed. They are single
// printable characters, so a name keeps its length when its breaks are shown this way.
const QString kCrSign = QString(QChar(0x240D));
const QString kLfSign = QString(QChar(0x240A));

// The folder-size, file-path and file-name lists of either edition.
struct ListingViews {
    QAbstractItemView* folderSizes;
    QAbstractItemView* filePaths;
    QAbstractItemView* fileNames;
};

// Picks the edition by its runtime type. Whatever is not a Tavrolin is taken to be a TavrolinMSF
// without a check, so a third kind of main window would need its own branch here.
ListingViews viewsOf(MainWindowCore& window)
{
    if (auto* list = qobject_cast<Tavrolin*>(&window))
        return {controlsOf(*list).List2(), controlsOf(*list).List3(), controlsOf(*list).List4()};
    auto& grid = static_cast<TavrolinMSF&>(window);
    return {controlsOf(grid).MSFlexGrid2(), controlsOf(grid).MSFlexGrid3(),
            controlsOf(grid).MSFlexGrid4()};
}

// Reads the display text of column 0 from the model, so rows scrolled out of sight are included.
QStringList shownRows(const QAbstractItemView* view)
{
    QStringList rows;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        rows << view->model()->index(i, 0).data().toString();
    return rows;
}

// Matches the whole row text, not a part of it, and gives the first match or -1. Callers therefore
// test for >= 0 before using the result as a row.
int rowShowing(const QAbstractItemView* view, const QString& text)
{
    return int(shownRows(view).indexOf(text));
}

// visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
// itself. The row's centre must lie in the visible part, or the point falls outside the viewport.
void click(QAbstractItemView* view, int row)
{
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Waits until the window is exposed, because row rectangles and scroll bars are only meaningful
// once it is laid out. A timeout records a failure but returns from this helper alone, not from
// the calling test.
void showAndWait(QWidget& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Whether every character of `text` is drawn from a glyph of some font in `font`'s fallbacks,
// not as the empty box of a missing glyph.
bool everyGlyphDrawn(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Glyphs are counted across all runs, since font fallback can split one line into several runs
    // with a different raw font each.
    qsizetype glyphs = 0;
    QList<QRawFont> used;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            // Index 0 is the font's glyph for a missing character.
            if (glyph == 0)
                return false;
            ++glyphs;
        }
        used << run.rawFont();
    }
    // A nonzero glyph is not enough: one of the fonts really used must also claim the character.
    for (QChar character : text) {
        if (std::none_of(used.begin(), used.end(), [character](const QRawFont& raw) {
                return raw.supportsCharacter(character);
            }))
            return false;
    }
    // Expects one glyph per UTF-16 unit, so a character laid out without a glyph is caught. Text
    // with ligatures or surrogate pairs would fail here too; the three-character sample used below
    // needs exactly three glyphs.
    return glyphs == text.size();
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the test of the same name, which then runs once per row; editionRows must supply the
// "edition" column the tests fetch.
class TestReadable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestHome(m_home); }

    void lineBreaksShowAsSigns_data() { editionRows(); }
    void lineBreaksShowAsSigns();
    void signsAreDrawnFromAFont();
    void listsScrollSideways_data() { editionRows(); }
    void listsScrollSideways();
    void goToBoxesShowTheStartOfTheirNumber_data();
    void goToBoxesShowTheStartOfTheirNumber();
    void goToButtonsSayWhichListTheyGoTo();
    void windowsCarryTheProgramsIcon();
    void mainWindowOpensWhereTheChooserStands_data();
    void mainWindowOpensWhereTheChooserStands();

private:
    // A member, so the directory outlasts every test and is removed with the test object.
    QTemporaryDir m_home;
};

void TestReadable::lineBreaksShowAsSigns()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("two\nlines/in\rside.txt", 1);
    // This file lies directly in the root, so it adds a second path and name but no folder row;
    // the folder list is expected to hold one row further down.
    fixture.tree.file("lf\nname.txt", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    window.setOuterWidthTwips(13560); // the file names in view
    showAndWait(window);
    const ListingViews views = viewsOf(window);
    const QByteArray root = fixture.tree.root();
    const QString shownRoot = QString::fromUtf8(root);

    // One line per entry, each break as its sign.
    for (const QAbstractItemView* view : {views.folderSizes, views.filePaths, views.fileNames})
        for (const QString& row : shownRows(view))
            QVERIFY2(!row.contains(u'\r') && !row.contains(u'\n'), qPrintable(row));
    const QString folder = QStringLiteral("two") + kLfSign + QStringLiteral("lines");
    const QString name = QStringLiteral("in") + kCrSign + QStringLiteral("side.txt");
    const QString path = shownRoot + u'/' + folder + u'/' + name;
    // The row carries a size after the name, and rowShowing compares whole rows, so the suffix has
    // to be part of the text looked for.
    QVERIFY(rowShowing(views.folderSizes, folder + QStringLiteral(" (0kB)")) >= 0);
    QVERIFY(rowShowing(views.fileNames, name) >= 0);
    QVERIFY(rowShowing(views.fileNames,
                       QStringLiteral("lf") + kLfSign + QStringLiteral("name.txt")) >= 0);
    const int row = rowShowing(views.filePaths, path);
    QVERIFY(row >= 0);

    // The path box and the hover text show the signs; every action gets the exact bytes.
    const QByteArray bytes = root + "/two\nlines/in\rside.txt";
    // There are exactly two paths, so 1 - row is the other one: 0 gives 1 and 1 gives 0.
    click(views.filePaths, 1 - row); // a listing selects the first entry: come from the other
    click(views.filePaths, row);
    const auto ui = controlsOf(window);
    QCOMPARE(ui.Text2()->text(), path);
    // text() is what the user sees, with signs, while path() must still hold the real "\n" and
    // "\r", as a path spelled with signs would name a different file.
    QCOMPARE(ui.Text2()->path(), bytes);
    QCOMPARE(views.filePaths->toolTip(), path);
    window.OpenThisFile_Click();
    // A count of one also shows that selecting the row had not sent a request by itself.
    QCOMPARE(fixture.platform.shell.requests.size(), 1);
    QCOMPARE(fixture.platform.shell.requests.last().path, bytes);

    // A message names the file on one line.
    if (auto* list = qobject_cast<Tavrolin*>(&window))
        list->AbsoluteFileName_Click();
    else
        static_cast<TavrolinMSF&>(window).FolderPathName_Click();
    QCOMPARE(fixture.platform.dialogs.messages.size(), 1);
    const QString message = fixture.platform.dialogs.messages.last().text;
    // The message's own "\r\n" breaks stay real; only the break inside the upper-cased name turns
    // into a sign.
    QVERIFY2(message.endsWith(QStringLiteral("\r\n\r\nIN") + kCrSign + QStringLiteral("SIDE.TXT")),
             qPrintable(message));

    QCOMPARE(views.folderSizes->model()->rowCount(), 1);
    click(views.folderSizes, 0);
    QCOMPARE(ui.Text1()->text(), shownRoot + u'/' + folder);
    QCOMPARE(ui.Text1()->path(), root + "/two\nlines");
    window.OpenFolder_Click();
    QCOMPARE(fixture.platform.shell.requests.last().path, root + "/two\nlines");

    // The parent folder's label and the folder box.
    ui.Dir1()->setPath(root + "/two\nlines");
    QCOMPARE(ui.Label2()->text(), shownRoot + u'/' + folder);
    QCOMPARE(window.parentFolder(), root + "/two\nlines");
    // Polled, as the folder box may take up its new current entry only after events have run.
    QTRY_COMPARE(ui.Dir1()->currentIndex().data().toString(), folder);
    // Checked last, so that it covers every step above.
    QCOMPARE(fixture.platform.dialogs.unexpected, 0);
}

void TestReadable::signsAreDrawnFromAFont()
{
    WindowFixture fixture(Edition::List);
    const auto& window = static_cast<Tavrolin&>(*fixture.window);
    // The letter between the signs makes the line mix ordinary text with the symbols, as real
    // names do, so fallback within one line is tried as well.
    const QString signs = kCrSign + QStringLiteral("a") + kLfSign;
    const auto ui = controlsOf(window);
    for (const QWidget* control :
         {static_cast<QWidget*>(ui.List3()), static_cast<QWidget*>(ui.Text2()),
          static_cast<QWidget*>(ui.Label2())})
        QVERIFY2(everyGlyphDrawn(control->font(), signs), qPrintable(control->objectName()));
}

void TestReadable::listsScrollSideways()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    QByteArray deep;
    // Ten parts of 34 characters and two of 35 give 410, and "file.txt" makes 418 below the root,
    // meant to be far wider than the list.
    for (int i = 0; i < 12; ++i)
        deep += "level-" + QByteArray::number(i) + "-a-rather-long-folder-name/";
    fixture.tree.file(deep + "file.txt", 1);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    showAndWait(window);
    const ListingViews views = viewsOf(window);

    // Scroll bars sideways, and Shift with the wheel moves along the long paths.
    QScrollBar* sideways = views.filePaths->horizontalScrollBar();
    // Polled, because the view may lay out its items and show the bar after the window is exposed.
    QTRY_VERIFY(sideways->isVisible());
    QVERIFY(sideways->maximum() > 0);
    if (edition == Edition::Grid)
        QVERIFY(views.folderSizes->horizontalScrollBar()->isVisible());
    const QPointF at(20, 10);
    // The wheel delta is purely vertical, one notch of a common mouse wheel. Only the Shift
    // modifier asks for sideways movement, so the horizontal bar must move while the vertical one
    // stays at 0.
    QWheelEvent turn(at, views.filePaths->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(views.filePaths->viewport(), &turn);
    QVERIFY(sideways->value() > 0);
    QCOMPARE(views.filePaths->verticalScrollBar()->value(), 0);
}

void TestReadable::goToBoxesShowTheStartOfTheirNumber_data()
{
    // The values are object names, by which the test finds each box with findChild.
    QTest::addColumn<QString>("box");
    QTest::newRow("Text4") << "Text4";
    QTest::newRow("Text3") << "Text3";
    QTest::newRow("Text5") << "Text5";
}

void TestReadable::goToBoxesShowTheStartOfTheirNumber()
{
    QFETCH(QString, box);
    WindowFixture fixture(Edition::Grid);
    fixture.list();
    auto& window = static_cast<TavrolinMSF&>(*fixture.window);
    showAndWait(window);
    // Keyboard focus takes effect only in the active window, and the typing below depends on focus
    // moving in and out of the box.
    QApplication::setActiveWindow(&window);
    auto* edit = window.findChild<QLineEdit*>(box);
    QVERIFY(edit);

    // The user types a number too long for the box and goes on to the button.
    const auto shownAfterTyping = [&](const QString& number) {
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, number);
        controlsOf(window).GoToFolder()->setFocus();
        return edit->grab().toImage();
    };
    const QString longNumber = QStringLiteral("1000000000000000");
    // The test means something only if the number overflows the box, so that is made certain
    // first.
    QVERIFY(edit->fontMetrics().horizontalAdvance(longNumber) > edit->width());
    const QImage shown = shownAfterTyping(longNumber);
    // The box must hold the full number, not a shortened one. This has to come before the next
    // typing replaces the text.
    QCOMPARE(edit->text(), longNumber);
    // Its start shows: another end looks the same, another start does not.
    QCOMPARE(shownAfterTyping(QStringLiteral("1000000000000009")), shown);
    // Guards against pictures that match for the wrong reason, such as an empty box: changing the
    // first digit from 1 to 9 must be visible.
    QVERIFY(shownAfterTyping(QStringLiteral("9000000000000000")) != shown);
}

void TestReadable::goToButtonsSayWhichListTheyGoTo()
{
    WindowFixture fixture(Edition::Grid);
    const auto& window = static_cast<TavrolinMSF&>(*fixture.window);
    const auto ui = controlsOf(window);
    // The order matters: the checks at the end use these positions, with each button at an even
    // index and its box right after it.
    const std::pair<QWidget*, const FlexGrid*> pairs[] = {
        {ui.GoToFolder(), ui.MSFlexGrid2()},   {ui.Text4(), ui.MSFlexGrid2()},
        {ui.GoToFilePath(), ui.MSFlexGrid3()}, {ui.Text3(), ui.MSFlexGrid3()},
        {ui.GoToFile(), ui.MSFlexGrid4()},     {ui.Text5(), ui.MSFlexGrid4()}};
    QStringList descriptions;
    for (const auto& [control, grid] : pairs) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
        QVERIFY(access);
        const QString description = access->text(QAccessible::Description);
        // Comparing with the grid's own accessible name ties the description to the right list
        // without fixing its full wording.
        QVERIFY2(description.endsWith(grid->accessibleName()), qPrintable(description));
        descriptions << description;
    }
    // The two buttons and boxes that read "Go To File at #" tell their lists apart.
    QCOMPARE(QAccessible::queryAccessibleInterface(ui.GoToFile())->text(QAccessible::Name),
             QStringLiteral("Go To File at #"));
    QCOMPARE(QAccessible::queryAccessibleInterface(ui.GoToFilePath())->text(QAccessible::Name),
             QStringLiteral("Go To File at #"));
    // Entries 2 and 4 are the two buttons with equal names, 3 and 5 their boxes.
    QVERIFY(descriptions[2] != descriptions[4]);
    QVERIFY(descriptions[3] != descriptions[5]);
}

void TestReadable::windowsCarryTheProgramsIcon()
{
    ChooserFixture chooser;
    Options& options = chooser.options;
    QVERIFY(options.start());
    options.Option1[0]->click();
    // Goes back from the list edition to the chooser, so that the second option can be picked.
    // Afterwards both editions and the chooser have been opened, and each has the native window
    // that windowHandle() needs below.
    options.listEdition()->Image6_Click();
    options.Option1[1]->click();

    // QIcon has no comparison of its own, so icons are compared as images rendered at one size.
    const QImage mark = artworkIcon(Artwork::Product).pixmap(32).toImage();
    QVERIFY(!mark.isNull());
    for (const QWidget* window :
         {static_cast<QWidget*>(&options), static_cast<QWidget*>(options.listEdition()),
          static_cast<QWidget*>(options.gridEdition())}) {
        QVERIFY2(!window->windowIcon().isNull(), qPrintable(window->windowTitle()));
        QCOMPARE(window->windowIcon().pixmap(32).toImage(), mark);
        // The widget's icon and that of its native window are separate properties; this shows that
        // the icon got through to the latter.
        QCOMPARE(window->windowHandle()->icon().pixmap(32).toImage(), mark);
    }
}

void TestReadable::mainWindowOpensWhereTheChooserStands_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QPoint>("chooserAt");
    QTest::addColumn<bool>("movedToFit");

    // The edition number is also the index into the chooser's Option1 buttons: 0 for list, 1 for
    // grid.
    QTest::newRow("list edition") << 0 << QPoint(120, 90) << false;
    QTest::newRow("grid edition") << 1 << QPoint(300, 200) << false;
    // Near the screen's lower right corner, the window is moved just enough to be seen whole.
    QTest::newRow("list edition, in a corner") << 0 << QPoint(1000, 800) << true;
    QTest::newRow("grid edition, in a corner") << 1 << QPoint(1000, 800) << true;
}

void TestReadable::mainWindowOpensWhereTheChooserStands()
{
    QFETCH(int, edition);
    QFETCH(QPoint, chooserAt);
    QFETCH(bool, movedToFit);
    ChooserFixture chooser;
    Options& options = chooser.options;
    QVERIFY(options.start());
    options.move(chooserAt);
    // The window system may apply a move late. Picking an edition before the chooser has arrived
    // would test the wrong starting place.
    QTRY_COMPARE(options.frameGeometry().topLeft(), chooserAt);

    options.Option1[std::size_t(edition)]->click();
    QWidget* window = edition == 0 ? static_cast<QWidget*>(options.listEdition())
                                   : static_cast<QWidget*>(options.gridEdition());
    QVERIFY(window->isVisible());
    const QRect available = options.screen()->availableGeometry();
    QTRY_VERIFY(available.contains(window->frameGeometry()));
    if (movedToFit) {
        // Touching the corner exactly proves the smallest shift: a window moved further up or left
        // would also fit, but would leave a gap.
        QCOMPARE(window->frameGeometry().bottomRight(), available.bottomRight());
    } else {
        QCOMPARE(window->frameGeometry().topLeft(), chooserAt);
    }

    // Moved by the user, it opens there again after a visit to the chooser.
    const QPoint moved(40, 30);
    window->move(moved);
    QTRY_COMPARE(window->frameGeometry().topLeft(), moved);
    static_cast<MainWindowCore*>(window)->Image6_Click();
    QVERIFY(options.isVisible());
    // The chooser is put somewhere new, so the two possible outcomes differ. In the first row it
    // goes from (120, 90) to (137, 101); a window that followed it would open there and not at
    // (40, 30).
    options.move(chooserAt + QPoint(17, 11));
    options.Option1[std::size_t(edition)]->click();
    QVERIFY(window->isVisible());
    QCOMPARE(window->frameGeometry().topLeft(), moved);
}

QTEST_MAIN(TestReadable)
#include "tst_readable.moc"
