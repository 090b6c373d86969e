/*
 * Checks where the two editions of the main window place their controls, and how those controls
 * react to clicks and window states. The layout is tested twice: formLayout() alone is held
 * against a table of pixel values, then a real window is taken through its states and its widgets
 * are read back into the same Expected struct. Each window test builds its own fixture for every
 * data row, so no widget carries over from one row to the next; the temporary home directory is
 * shared by the whole run. The fixtures' platform records message boxes and shell requests, so a
 * test can count them and read their contents.
 */
#include "ChooserFixture.h"
#include "DriveBox.h"
#include "FakePlatform.h"
#include "FittingLabel.h"
#include "FlexGrid.h"
#include "FolderBox.h"
#include "FormLayout.h"
#include "ListBox.h"
#include "MediaPlayerPanel.h"
#include "Options.h"
#include "PathBox.h"
#include "StatusBand.h"
#include "Tavrolin.h"
#include "TavrolinMSF.h"
#include "TestTree.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every value the two layouts set, in pixels, in the order of their steps.
struct Expected {
    // The constants, the table rows, actual() and shown() all fill this struct by position. A
    // field added or moved here has to move in each of them, because two swapped ints still
    // compile.
    int frame3Left, frame2Width, frame4Width, filePathListWidth, mediaPanelLeft, label5Width,
        label1_6Left, text1Width, frame3Height, frame2Height, filePathListHeight,
        folderSizeListHeight, fileNameListHeight;
    // True in the normal and minimized rows, false in the maximized ones. The window tests poll
    // this state on the real label to learn that the maximized layout has been applied.
    bool label8Enabled;
    int frame4Top, label10Top, image3Top, image4Top;
    // Stays false throughout the list edition, for which shown() is given a null panel.
    bool showGoToPanel;
};

// The fixed layout of each edition, worked out from the design values.
const Expected kListFixed{702, 364, 696, 320,  11,  319, 250, 516, 522,  429,
                          394, 395, 395, true, 448, 422, 474, 481, false};
// Differs from the list edition in six values: the media panel starts at 2 instead of 11, the
// selection label at 255 instead of 250, Frame3 is 13 pixels taller, and Label10, Image3 and
// Image4 each sit 12 pixels lower.
const Expected kGridFixed{702, 364, 696, 320,  2,   319, 255, 516, 535,  429,
                          394, 395, 395, true, 448, 434, 486, 493, false};

// Flattens a computed layout into the compared values. No widget is involved, so it serves both
// the table test and the expected side of the window test.
Expected actual(const FormLayout& layout)
{
    return {
        layout.Frame3.left(),         layout.Frame2.width(),        layout.Frame4.width(),
        layout.filePathList.width(),  layout.mediaPanel.left(),     layout.Label5.width(),
        layout.Label1_6.left(),       layout.Text1.width(),         layout.Frame3.height(),
        layout.Frame2.height(),       layout.filePathList.height(), layout.folderSizeList.height(),
        layout.fileNameList.height(), layout.label8Enabled,         layout.Frame4.top(),
        layout.Label10.top(),         layout.Image3.top(),          layout.Image4.top(),
        layout.showGoToPanel};
}

// Compares field by field, so a failure names the value that is off. A failed QCOMPARE returns
// from this function only: the test is marked failed, but the caller carries on with its next
// step.
void compareExpected(const Expected& got, const Expected& want)
{
    QCOMPARE(got.frame3Left, want.frame3Left);
    QCOMPARE(got.frame2Width, want.frame2Width);
    QCOMPARE(got.frame4Width, want.frame4Width);
    QCOMPARE(got.filePathListWidth, want.filePathListWidth);
    QCOMPARE(got.mediaPanelLeft, want.mediaPanelLeft);
    QCOMPARE(got.label5Width, want.label5Width);
    QCOMPARE(got.label1_6Left, want.label1_6Left);
    QCOMPARE(got.text1Width, want.text1Width);
    QCOMPARE(got.frame3Height, want.frame3Height);
    QCOMPARE(got.frame2Height, want.frame2Height);
    QCOMPARE(got.filePathListHeight, want.filePathListHeight);
    QCOMPARE(got.folderSizeListHeight, want.folderSizeListHeight);
    QCOMPARE(got.fileNameListHeight, want.fileNameListHeight);
    QCOMPARE(got.label8Enabled, want.label8Enabled);
    QCOMPARE(got.frame4Top, want.frame4Top);
    QCOMPARE(got.label10Top, want.label10Top);
    QCOMPARE(got.image3Top, want.image3Top);
    QCOMPARE(got.image4Top, want.image4Top);
    QCOMPARE(got.showGoToPanel, want.showGoToPanel);
}

// What a window shows of the layout's values.
Expected shown(MainWindowCore& window, QWidget* folderSizeList, QWidget* filePathList,
               QWidget* fileNameList, QWidget* goToPanel)
{
    // Looked up by type and then dereferenced, so the window must hold a MediaPlayerPanel.
    auto* mediaPanel = window.findChild<MediaPlayerPanel*>();
    const auto ui = controlsOf(window);
    auto* frame2 = ui.Frame2();
    // The order must follow the fields of Expected. The last value uses isVisible(), which is true
    // only while the panel and all its ancestors are shown, so the window has to be on screen
    // before it is read.
    return {ui.Frame3()->x(),
            frame2->width(),
            ui.Frame4()->width(),
            filePathList->width(),
            mediaPanel->x(),
            ui.Label5()->width(),
            ui.Label1(6)->x(),
            ui.Text1()->width(),
            ui.Frame3()->height(),
            frame2->height(),
            filePathList->height(),
            folderSizeList->height(),
            fileNameList->height(),
            ui.Label8()->isEnabled(),
            ui.Frame4()->y(),
            ui.Label10()->y(),
            ui.Image3()->y(),
            ui.Image4()->y(),
            goToPanel && goToPanel->isVisible()};
}

// What the window shows of the layout's values.
Expected shown(MainWindowCore& window)
{
    // The editions show their three lists in different widgets, List2 to List4 or MSFlexGrid2 to
    // MSFlexGrid4. Picking them here, in the order folder sizes, file paths, file names, lets the
    // overload above treat both windows alike.
    if (auto* list = qobject_cast<Tavrolin*>(&window))
        return shown(window, controlsOf(*list).List2(), controlsOf(*list).List3(),
                     controlsOf(*list).List4(), nullptr);
    // A window that is not a Tavrolin has to be a TavrolinMSF, since the result of this cast is
    // dereferenced straight away.
    auto* grid = qobject_cast<TavrolinMSF*>(&window);
    return shown(window, controlsOf(*grid).MSFlexGrid2(), controlsOf(*grid).MSFlexGrid3(),
                 controlsOf(*grid).MSFlexGrid4(), controlsOf(*grid).Frame5());
}

// Returns null for the list edition, so callers must know they hold a grid window before they use
// the result.
QWidget* goToPanel(MainWindowCore& window)
{
    auto* grid = qobject_cast<TavrolinMSF*>(&window);
    return grid ? controlsOf(*grid).Frame5() : nullptr;
}

} // namespace

// Lets QTest store these types in data columns and QFETCH read them back. The macro specializes a
// Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FormState)
Q_DECLARE_METATYPE(Expected)

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the home directory is in place before any
    // window or chooser is built.
    void initTestCase() { useTestHome(m_home); }

    // Qt Test pairs a slot with its _data slot by name and runs the test once for each row.
    // Renaming one without the other leaves the test without its rows.
    void layoutTable_data();
    void layoutTable();
    // The tests fed by editionRows() read a column called "edition" from it, and run once for each
    // row it adds.
    void windowFollowsItsState_data() { editionRows(); }
    void windowFollowsItsState();
    void fileNameToggle_data() { editionRows(); }
    void fileNameToggle();
    void disabledControlsDoNothing_data() { editionRows(); }
    void disabledControlsDoNothing();
    void statusLabelsStayReadable_data();
    void statusLabelsStayReadable();
    void hintShowsOneAmpersand_data();
    void hintShowsOneAmpersand();
    void productInformation_data() { editionRows(); }
    void productInformation();
    void chooserInformation();
    void searchSectionCoversOnlyTheFolderChoice_data();
    void searchSectionCoversOnlyTheFolderChoice();
    void searchSectionShowsItsControlsWhole_data() { editionRows(); }
    void searchSectionShowsItsControlsWhole();

private:
    // A member rather than a local, because a QTemporaryDir removes its directory on destruction
    // and the tests need it until the last one has run.
    QTemporaryDir m_home;
};

void TestLayout::layoutTable_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<FormState>("state");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<Expected>("expected");

    const auto add = [](const char* name, Edition edition, FormState state, QSize outer,
                        Expected expected) {
        QTest::newRow(name) << edition << state << outer << expected;
    };
    // Normal and minimized windows keep the fixed layout whatever their size.
    add("list normal", Edition::List, FormState::Normal, {703, 569}, kListFixed);
    // Same expected values as the row before although the window is larger: in the normal state
    // the outer size must have no influence.
    add("list normal dragged larger", Edition::List, FormState::Normal, {1000, 800}, kListFixed);
    add("list minimized", Edition::List, FormState::Minimized, {160, 30}, kListFixed);
    add("grid normal", Edition::Grid, FormState::Normal, {699, 561}, kGridFixed);
    add("grid minimized", Edition::Grid, FormState::Minimized, {160, 30}, kGridFixed);

    // Widths follow the outer width by a constant difference: Frame3 starts 204 pixels before the
    // right edge and Frame2 is 568 narrower than the window. So 1280 gives 1076 and 712, and 1920
    // gives 1716 and 1352. At 500 the first is 296, while the second would be -68 and is held at
    // 0.
    add("list maximized 1280x1024", Edition::List, FormState::Maximized, {1280, 1024},
        {1076, 712, 1066, 684, 375, 684, 610, 882, 968, 857, 816, 824, 824, false, 878, 861, 913,
         920, false});
    add("list maximized 1920x1080", Edition::List, FormState::Maximized, {1920, 1080},
        {1716, 1352, 1706, 1324, 1015, 1324, 1250, 1509, 1023, 912, 868, 877, 877, false, 933, 914,
         966, 973, false});
    // So small that several values would fall below 0: they stay at 0.
    add("list maximized 500x120", Edition::List, FormState::Maximized, {500, 120},
        {296, 0, 286, 0, 0, 0, 0, 117, 91, 0, 0, 0, 0, false, 1, 1, 53, 60, false});
    // For the grid edition the differences are 206 and 575, so 1280 gives 1074 and 705. The go-to
    // panel is shown in each maximized grid row, even the smallest.
    add("grid maximized 1280x1024", Edition::Grid, FormState::Maximized, {1280, 1024},
        {1074, 705, 1064, 676, 358, 676, 602, 880, 971, 857, 816, 816, 824, false, 879, 862, 914,
         921, true});
    add("grid maximized 1920x1080", Edition::Grid, FormState::Maximized, {1920, 1080},
        {1714, 1345, 1704, 1316, 998, 1316, 1242, 1507, 1026, 912, 868, 868, 877, false, 934, 915,
         967, 974, true});
    add("grid maximized 500x120", Edition::Grid, FormState::Maximized, {500, 120},
        {294, 0, 284, 0, 0, 0, 0, 115, 94, 0, 0, 0, 0, false, 2, 2, 54, 61, true});
}

// Tests the calculation alone, then the relations between its rectangles. QRect::right() is the
// last pixel inside, so 1 is added to reach the edge where the next panel begins, and one pixel of
// difference is allowed. A Frame2 squeezed to width 0 is left out, as the panels need not meet
// then.
void TestLayout::layoutTable()
{
    QFETCH(Edition, edition);
    QFETCH(FormState, state);
    QFETCH(QSize, outer);
    QFETCH(Expected, expected);
    const LayoutDesign& design =
        edition == Edition::List ? listEditionDesign() : gridEditionDesign();
    const FormLayout layout = formLayout(design, state, outer);
    compareExpected(actual(layout), expected);

    // The panels meet: the file-path panel ends on the file-name panel's left edge, the path
    // boxes are one width, and the selection label ends with its band.
    if (state == FormState::Maximized && layout.Frame2.width() > 0)
        QVERIFY(qAbs(layout.Frame2.right() + 1 - layout.Frame3.left()) <= 1);
    // For the label check that follows: a QRect of width 0 has right() equal to left() - 1. The
    // maximum accepts that value when the band is too narrow to leave the selection label any
    // width.
    QCOMPARE(layout.Text2.width(), layout.Text1.width());
    QCOMPARE(layout.Label1_6.right(), std::max(layout.Label1_6.left() - 1, layout.Label5.right()));
}

void TestLayout::windowFollowsItsState()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    const Expected& fixedLayout = edition == Edition::List ? kListFixed : kGridFixed;
    // The maximized size is compared with 1280 x 1024 below, so the test needs a screen of exactly
    // that size and stops here on any other.
    QCOMPARE(window.screen()->size(), QSize(1280, 1024));

    window.show();
    // Showing and resizing take effect through the event loop, so the geometry is read only once
    // the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    compareExpected(shown(window), fixedLayout);

    window.showMaximized();
    QTRY_COMPARE(window.frameGeometry().size(), QSize(1280, 1024));
    // The expected values come from formLayout() with the size the window really got. The numbers
    // themselves are covered by layoutTable(), so what is tested here is that the window applies
    // them.
    const Expected maximized =
        actual(formLayout(edition == Edition::List ? listEditionDesign() : gridEditionDesign(),
                          FormState::Maximized, window.frameGeometry().size()));
    const auto ui = controlsOf(window);
    // The frame can reach its new size before the controls are rearranged. Waiting for Label8 to
    // be disabled makes sure the maximized layout is in place before it is read.
    QTRY_VERIFY(!ui.Label8()->isEnabled());
    compareExpected(shown(window), maximized);
    if (edition == Edition::Grid)
        QVERIFY(goToPanel(window)->isVisible());

    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    // Minimizing brings back the fixed layout, in which Label8 is enabled, even though the window
    // was maximized just before.
    QVERIFY(ui.Label8()->isEnabled());
    window.showNormal();
    QTRY_VERIFY(!window.isMinimized() && !window.isMaximized());
    // A copy, because one field has to differ from the shared constant: the grid edition's panel
    // was false at first show and is true by now.
    Expected restored = fixedLayout;
    // The go-to panel stays once maximizing has shown it.
    restored.showGoToPanel = edition == Edition::Grid;
    compareExpected(shown(window), restored);
}

void TestLayout::fileNameToggle()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto ui = controlsOf(window);
    QTest::mouseClick(ui.Label8(), Qt::LeftButton);
    QCOMPARE(ui.Label8()->text(), QStringLiteral("Hide File Names only"));
    // Frame3 starts at x = 702 in both fixed layouts, so a width of 904 leaves 202 pixels for it.
    QCOMPARE(window.frameGeometry().width(), 904);
    // Wide, the file-name panel lies whole inside the window.
    QVERIFY(window.rect().contains(ui.Frame3()->geometry()));

    QTest::mouseClick(ui.Label8(), Qt::LeftButton);
    QCOMPARE(ui.Label8()->text(), QStringLiteral("Show File Names only"));
    // At 702 wide the last visible column is at most 701, so Frame3 starts just past the edge and
    // must not show a single pixel.
    QCOMPARE(window.frameGeometry().width(), 702);
    QVERIFY(!window.rect().intersects(ui.Frame3()->geometry()));

    // The caption alone decides: a window widened by hand is still widened by the first click.
    window.resize(1000, window.height());
    // From 1000 the click leads to 904, which is narrower than before: the toggle sets a given
    // width and does not add to the current one.
    QTest::mouseClick(ui.Label8(), Qt::LeftButton);
    QCOMPARE(window.frameGeometry().width(), 904);
    QTest::mouseClick(ui.Label8(), Qt::LeftButton);
    QCOMPARE(window.frameGeometry().width(), 702);

    // While maximized the toggle does nothing.
    window.showMaximized();
    // Label8 is disabled as part of the maximized layout, and a disabled widget ignores mouse
    // clicks. The size is stored only after that, so that it is the final maximized one.
    QTRY_VERIFY(!ui.Label8()->isEnabled());
    const QSize maximized = window.size();
    QTest::mouseClick(ui.Label8(), Qt::LeftButton);
    QCOMPARE(ui.Label8()->text(), QStringLiteral("Show File Names only"));
    QCOMPARE(window.size(), maximized);
}

void TestLayout::disabledControlsDoNothing()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy chooser(&window, &MainWindowCore::chooserRequested);

    // During a listing the way back to the chooser is greyed and does nothing.
    fixture.tree.file("a/one.txt", 10);
    // The files are created before the listing starts, so that the walk has folders to go through.
    fixture.tree.file("b/two.txt", 20);
    // Connected before the listing starts, so its end cannot be missed.
    QSignalSpy done(&window, &MainWindowCore::listingFinished);
    window.List_Folders_Click();
    // The walk's end reaches the window only through its event loop, so the listing still runs.
    QVERIFY(done.isEmpty());
    const auto ui = controlsOf(window);
    QVERIFY(!ui.Image6()->isEnabled());
    QTest::mouseClick(ui.Image6(), Qt::LeftButton);
    QVERIFY(window.isVisible());
    QCOMPARE(chooser.count(), 0);
    // Runs the event loop until the listing reports its end, for at most 20 seconds. The checks
    // that follow need a window with no listing under way.
    QVERIFY(done.wait(20000));

    // Every picture and label that acts on a click, disabled.
    const QList<QLabel*> acting = {ui.Image6(), ui.Image2(), ui.Label8(), ui.Label4(1)};
    const QString caption = ui.Label8()->text();
    const QSize size = window.size();
    for (QLabel* control : acting) {
        control->setEnabled(false);
        QTest::mouseClick(control, Qt::LeftButton);
    }
    // Nothing may have changed by any route: window, chooser signal, message boxes, shell
    // requests, caption and size are all as before the clicks.
    QVERIFY(window.isVisible());
    QCOMPARE(chooser.count(), 0);
    QCOMPARE(fixture.platform.dialogs.messages.size(), 0);
    QCOMPARE(fixture.platform.shell.requests.size(), 0);
    QCOMPARE(ui.Label8()->text(), caption);
    QCOMPARE(window.size(), size);

    // Enabled again, each acts.
    for (QLabel* control : acting)
        control->setEnabled(true);
    QTest::mouseClick(ui.Image2(), Qt::LeftButton);
    QCOMPARE(fixture.platform.dialogs.messages.size(), 1);
    QTest::mouseClick(ui.Label8(), Qt::LeftButton);
    QCOMPARE(ui.Label8()->text(), QStringLiteral("Hide File Names only"));
    // Has to be the last click, since it hides the window that the others need.
    QTest::mouseClick(ui.Image6(), Qt::LeftButton);
    QCOMPARE(chooser.count(), 1);
    QVERIFY(window.isHidden());
}

void TestLayout::statusLabelsStayReadable_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QList<int>>("whole"); // labels whose text is never cut at this count

    // Label1 indexes, ordered in pairs of total and selection: 0 with 5, 3 with 6, 4 with 2.
    const QList<int> every = {0, 5, 3, 6, 4, 2};
    for (Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list edition" : "grid edition";
        QTest::addRow("%s, 1145", name) << edition << QStringLiteral("1145") << every;
        // The file-path band has room for a million files, and for their selection.
        QTest::addRow("%s, 1000000", name)
            << edition << QStringLiteral("1000000") << QList<int>{3, 6};
        // The largest 32-bit signed count. No label is promised whole here, but the rules on how a
        // text may be cut still apply to all six.
        QTest::addRow("%s, 2147483647", name)
            << edition << QStringLiteral("2147483647") << QList<int>{};
    }
}

// Every total and selection label, with the count in each, drawn as its band lets it.
void TestLayout::statusLabelsStayReadable()
{
    QFETCH(Edition, edition);
    QFETCH(QString, count);
    QFETCH(QList<int>, whole);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto ui = controlsOf(window);
    // Gives null if the label is not a FittingLabel, and the callers dereference it at once, so
    // all six indexes below must be of that class.
    auto fitting = [&](int i) { return qobject_cast<FittingLabel*>(ui.Label1(i)); };
    // Each band's total and selection label.
    const struct {
        int total;
        QString caption;
        int selection;
    } bands[] = {{0, QStringLiteral("Total Folders: "), 5},
                 {3, QStringLiteral("Total Files with path: "), 6},
                 {4, QStringLiteral("Total Files: "), 2}};
    // The texts are set once and kept for both states, so the maximized pass shows the same labels
    // fitted again to bands of another size.
    for (const auto& band : bands) {
        fitting(band.total)->setText(band.caption + count);
        fitting(band.selection)->setText(QStringLiteral("Selected: ") + count);
    }
    // The window's font must be sized in points, as pointSizeF() gives -1 for one sized in pixels.
    // With 10 points the limit is 8; the 0.01 in the checks absorbs rounding.
    const double smallest = 0.8 * window.font().pointSizeF();
    for (FormState state : {FormState::Normal, FormState::Maximized}) {
        if (state == FormState::Maximized) {
            window.showMaximized();
            QTRY_VERIFY(!ui.Label8()->isEnabled());
        }
        for (const auto& band : bands) {
            // Both labels must report the same band, otherwise the comparison of their fonts and
            // rectangles would say nothing about sharing the space.
            const StatusBand* holder = fitting(band.total)->band();
            QVERIFY(holder);
            QCOMPARE(fitting(band.selection)->band(), holder);
            const FittedText drawn[2] = {fitting(band.total)->fitted(),
                                         fitting(band.selection)->fitted()};
            // One font in a band, never below 80 % of the window's; the texts side by side.
            QCOMPARE(drawn[0].font, drawn[1].font);
            QVERIFY(drawn[0].font.pointSizeF() >= smallest - 0.01);
            QVERIFY(!drawn[0].rect.intersects(drawn[1].rect));
            for (int i : {0, 1}) {
                const FittedText& text = drawn[i];
                const int index = i == 0 ? band.total : band.selection;
                const FittingLabel* label = fitting(index);
                const QString name = label->objectName() + QStringLiteral(": ") + label->text();
                // The band's geometry() is relative to its parent, so the fitted rectangles have
                // to be in the parent's coordinates too, not in the band's own.
                QVERIFY2(holder->geometry().contains(text.rect), qPrintable(name));
                QVERIFY(QFontMetrics(text.font).horizontalAdvance(text.shown) <= text.rect.width());
                // Cut only in the smallest font, keeping the start and the count; the whole
                // text is then the hover text.
                QCOMPARE(text.cut, text.shown != label->text());
                QVERIFY2(!text.cut || !whole.contains(index), qPrintable(name));
                if (text.cut) {
                    QVERIFY(text.font.pointSizeF() < smallest + 0.01);
                    // For "Selected: 1000000" a cut text must still begin with "Sel" and end with
                    // "00".
                    QVERIFY(text.shown.startsWith(label->text().left(3)));
                    QVERIFY(text.shown.endsWith(label->text().right(2)));
                }
                QCOMPARE(label->hoverText(), text.cut ? label->text() : QString());
            }
        }
    }
}

void TestLayout::hintShowsOneAmpersand_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("hint");
    QTest::newRow("list edition") << Edition::List
                                  << QStringLiteral(
                                         "Set Option &  Double Click Folder or File to open");
    QTest::newRow("grid edition") << Edition::Grid
                                  << QStringLiteral(
                                         " Set Option &  Double Click Folder or File to open");
}

// text() returns the string as it was set, so a doubled ampersand would fail. The two spaces after
// it count as well, as does the leading space that only the grid edition has.
void TestLayout::hintShowsOneAmpersand()
{
    QFETCH(Edition, edition);
    QFETCH(QString, hint);
    WindowFixture fixture(edition);
    QCOMPARE(controlsOf(*fixture.window).Label10()->text(), hint);
}

void TestLayout::productInformation()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.window->show();
    QTest::mouseClick(controlsOf(*fixture.window).Image2(), Qt::LeftButton);
    const auto& messages = fixture.platform.dialogs.messages;
    // Also guards the access to messages[0] below, since a failed comparison leaves the test.
    QCOMPARE(messages.size(), 1);
    const QString expected =
        QStringLiteral("This Software can be used to create text files & display:\r\n"
                       "\r\n"
                       "1. LIST OF FOLDERS WITH THEIR SIZE\r\n"
                       "2. LIST OF FOLDERS WITH THEIR PATH\r\n"
                       "3. LIST OF FILES IN FOLDERS/ SUB FOLDERS\r\n"
                       "4. LIST OF ALL FILES WITH THEIR PATH \r\n"
                       "5. SEARCH FACILTY FOR FILES AND FOLDERS\r\n"
                       "6. OPTION FOR OPENING FILES DIRECTLY FROM THE FILE LISTS\r\n"
                       "\r\n"
                       "Tavrolin is free to use: no licence is needed.\r\n"
                       "It is made by the Tavrolin developers.\r\n");
    // An exact match, including the CRLF line ends, the spelling and the space at the end of item
    // 4. Any change to the program's text has to be made here too.
    QCOMPARE(messages[0].text, expected);
    QCOMPARE(messages[0].icon, MessageIcon::Information);
    QCOMPARE(messages[0].buttons, MessageButtons::Ok);
    QCOMPARE(messages[0].title, kProgramTitle);
}

void TestLayout::chooserInformation()
{
    ChooserFixture chooser;
    Options& options = chooser.options;
    QVERIFY(options.start());
    QTest::mouseClick(options.Image1, Qt::LeftButton);
    QCOMPARE(chooser.platform.dialogs.messages.size(), 1);
    const MessageRequest& message = chooser.platform.dialogs.messages[0];
    // Only the mention of README is required, so the rest of the chooser's message can change
    // freely.
    QVERIFY(message.text.contains(QStringLiteral("README")));
    QCOMPARE(message.icon, MessageIcon::Information);
    QCOMPARE(message.buttons, MessageButtons::Ok);
    QCOMPARE(message.title, kProgramTitle);
    QVERIFY(options.isVisible());
}

void TestLayout::searchSectionCoversOnlyTheFolderChoice_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<bool>("maximized");
    for (const Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        QTest::addRow("%s edition, normal", name) << edition << false;
        QTest::addRow("%s edition, maximized", name) << edition << true;
    }
}

// The search section lies over the drive and folder boxes and nothing else: the Open/Locate
// choice, the go-to panel, the lists, the parent folder and the commands stay in sight.
void TestLayout::searchSectionCoversOnlyTheFolderChoice()
{
    QFETCH(Edition, edition);
    QFETCH(bool, maximized);
    WindowFixture fixture(edition);
    fixture.tree.file("a/one.txt", 1);
    // The listing comes first because the section is tested with a filled window. In the normal
    // state the grid edition's go-to panel starts hidden, yet it has to be visible by the time it
    // is checked below.
    fixture.list();
    MainWindowCore& window = *fixture.window;
    if (maximized)
        window.showMaximized();
    else
        window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.isMaximized(), maximized);
    const auto ui = controlsOf(window);
    ui.Label9Com()->click();
    QVERIFY(ui.Frame1()->isVisible());

    const QRect section = ui.Frame1()->geometry();
    QVERIFY(section.contains(ui.Drive1()->geometry()));
    QVERIFY(section.contains(ui.Dir1()->geometry()));
    QVERIFY(window.rect().contains(section));
    // Requiring the choice's container to be a visible direct child of the window makes sure the
    // loop below includes it.
    const QWidget* modes = ui.Option1()->parentWidget();
    QVERIFY(modes->isVisible() && modes->parentWidget() == &window);
    if (edition == Edition::Grid)
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("Frame5"))->isVisible());
    // Direct children share the window's coordinates, so their geometries can be compared with the
    // section's as they are. Hidden widgets are skipped, since nothing of them can be covered.
    for (const QWidget* other : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == ui.Frame1() || other == ui.Drive1() || other == ui.Dir1() ||
            !other->isVisible())
            continue;
        QVERIFY2(!section.intersects(other->geometry()), qPrintable(other->objectName()));
    }
}

// Inside its narrow column the search section keeps each control whole, none over another, from
// the heading down to the two buttons that share the bottom row.
void TestLayout::searchSectionShowsItsControlsWhole()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto ui = controlsOf(window);
    ui.Frame1()->show();

    const QList<QWidget*> topToBottom = {ui.Label1(8), ui.Label1(7), ui.List5(), ui.srchFolder(),
                                         ui.SearchFolders()};
    // bottom() is the last row inside a widget, so neighbours may touch but not overlap: a bottom
    // of 19 followed by a top of 20 passes.
    for (qsizetype i = 0; i + 1 < topToBottom.size(); ++i)
        QVERIFY2(topToBottom[i]->geometry().bottom() < topToBottom[i + 1]->geometry().top(),
                 qPrintable(topToBottom[i]->objectName()));
    QVERIFY(ui.Label9()->geometry().right() < ui.srchFolder()->geometry().left());
    QCOMPARE(ui.Label9()->geometry().center().y(), ui.srchFolder()->geometry().center().y());
    QCOMPARE(ui.SearchFiles()->y(), ui.SearchFolders()->y());
    QVERIFY(ui.SearchFolders()->geometry().right() < ui.SearchFiles()->geometry().left());

    // contentsRect() is in the section's own coordinates and leaves out its border, so a control
    // drawn over the border fails too.
    const QRect room = ui.Frame1()->contentsRect();
    // Label9 and SearchFiles are added here because each stands beside another control and so has
    // no place in the top-to-bottom order.
    for (QWidget* control : topToBottom + QList<QWidget*>{ui.Label9(), ui.SearchFiles()})
        QVERIFY2(room.contains(control->geometry()), qPrintable(control->objectName()));
    // The heading wraps rather than being cut; the buttons' captions show whole.
    QVERIFY(ui.Label1(8)->height() >= ui.Label1(8)->heightForWidth(ui.Label1(8)->width()));
    // Leaves at least 4 pixels beyond the caption: one that is 50 pixels wide needs a button of
    // 54.
    for (QPushButton* button : {ui.SearchFolders(), ui.SearchFiles()})
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 4,
                 qPrintable(button->objectName()));
    QVERIFY(ui.Label9()->width() >=
            ui.Label9()->fontMetrics().horizontalAdvance(ui.Label9()->text()));
}

// Supplies main(), which runs the private slots in turn. The .moc include has to follow because
// the Q_OBJECT class is declared in a .cpp file, and its generated code needs the class in sight.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
