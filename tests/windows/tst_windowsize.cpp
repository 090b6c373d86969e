/*
 * Checks the main window's geometry: the size it opens at, that it can be resized and maximized,
 * and which controls fall inside it at given widths. Every test builds its own WindowFixture, so
 * no window state carries over from one row to the next. Whether a control is in sight is judged
 * by clipping its rectangle to the window's, not by its visible flag alone.
 */
#include "WindowFixture.h"

#include "ListBox.h"

#include <QFrame>
#include <QTest>

namespace {

// The part of `control` that the window shows, in window coordinates; empty when hidden.
QRect shownArea(const QWidget* control, const QWidget* window)
{
    // isVisibleTo answers as if the window itself were shown, so a hidden parent frame counts too.
    // mapTo needs `window` to be an ancestor of `control`, and only the window's edge clips, not
    // the frames in between.
    if (!control->isVisibleTo(window))
        return {};
    const QRect placed(control->mapTo(window, QPoint(0, 0)), control->size());
    return placed.intersected(window->rect());
}

} // namespace

// Qt Test calls a slot ending in _data first and then repeats the slot of the same name for each
// row, so rename the two together.
class TestWindowSize : public QObject {
    Q_OBJECT
private slots:
    void opensAtTheDesignSizeAndResizes_data();
    void opensAtTheDesignSizeAndResizes();
    void outerWidthShowsOrHidesTheFileNamePanel_data();
    void outerWidthShowsOrHidesTheFileNamePanel();
    void folderPathListStaysOutOfSight();
};

void TestWindowSize::opensAtTheDesignSizeAndResizes_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QSize>("designSize");
    QTest::newRow("list edition") << Edition::List << QSize(703, 569);
    QTest::newRow("grid edition") << Edition::Grid << QSize(699, 561);
}

void TestWindowSize::opensAtTheDesignSizeAndResizes()
{
    QFETCH(Edition, edition);
    QFETCH(QSize, designSize);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    window.show();
    QCOMPARE(window.size(), designSize);
    // A fixed size (minimum = maximum) keeps a window manager from resizing or maximizing it.
    QVERIFY(window.minimumSize() != window.maximumSize());
    QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    window.resize(1000, 700);
    QCOMPARE(window.size(), QSize(1000, 700));
    // Smaller than either design size in both directions: a minimum size set to the design size
    // would stop this resize and fail the comparison.
    window.resize(500, 400);
    QCOMPARE(window.size(), QSize(500, 400));
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
}

void TestWindowSize::outerWidthShowsOrHidesTheFileNamePanel_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("panelWhole");
    for (Edition edition : {Edition::List, Edition::Grid}) {
        const char* name = edition == Edition::List ? "list" : "grid";
        // Both rows use 15 twips to a pixel: 13560 / 15 = 904 and 10530 / 15 = 702.
        QTest::addRow("%s 13560", name) << edition << 13560 << 904 << true;
        QTest::addRow("%s 10530", name) << edition << 10530 << 702 << false;
    }
}

void TestWindowSize::outerWidthShowsOrHidesTheFileNamePanel()
{
    QFETCH(Edition, edition);
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QFETCH(bool, panelWhole);
    WindowFixture fixture(edition);
    MainWindowCore& window = *fixture.window;
    window.show();
    const int height = window.height();
    // From a width the user dragged to, and back from the other width.
    window.resize(1100, height);
    window.setOuterWidthTwips(twips);
    QCOMPARE(window.frameGeometry().width(), pixels);
    QCOMPARE(window.height(), height);
    const auto ui = controlsOf(window);
    const QRect panel = shownArea(ui.Frame3(), &window);
    // A panel cut by the window's edge fails in either case: it must be shown in full or not at
    // all.
    if (panelWhole)
        QCOMPARE(panel.size(), ui.Frame3()->size());
    else
        QVERIFY2(panel.isEmpty(),
                 qPrintable(QStringLiteral("%1 pixels of Frame3 shown").arg(panel.width())));
}

void TestWindowSize::folderPathListStaysOutOfSight()
{
    WindowFixture fixture(Edition::List);
    fixture.tree.file("a/x", 1);
    fixture.list();
    // The cast is unchecked and holds only while the fixture builds a Tavrolin for Edition::List.
    auto& window = static_cast<Tavrolin&>(*fixture.window);
    window.show();
    const auto ui = controlsOf(window);
    for (const QSize size : {QSize(703, 569), QSize(904, 569), QSize(1600, 1000)}) {
        window.resize(size);
        QVERIFY2(shownArea(ui.List1(), &window).isEmpty(),
                 qPrintable(QStringLiteral("List1 shown at width %1").arg(size.width())));
    }
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    QVERIFY(shownArea(ui.List1(), &window).isEmpty());
    // Out of sight, it still carries the folder paths the other handlers read.
    QCOMPARE(ui.List1()->entry(0), fixture.tree.path("a"));
}

QTEST_MAIN(TestWindowSize)
#include "tst_windowsize.moc"
