/*
 * Drives the chooser and the two edition windows through Qt's accessibility interfaces and through
 * simulated keys and clicks, then checks what an assistive tool would hear and what the program
 * did. The window cases build a fresh fixture, reach controls by object name or through
 * controlsOf, act on them, and read the outcome from the widgets, from signal spies and from the
 * dialogs and shell requests the fake platform recorded. Rows from the _data functions choose the
 * edition, the control and the expected result. Dialog answers and spies have to be in place
 * before the action that uses them. The last cases render artwork to images and compare pixels
 * instead of driving a window.
 */
#include "ChooserFixture.h"
#include "ClickableControl.h"
#include "DriveBox.h"
#include "FakePlatform.h"
#include "FlexGrid.h"
#include "FolderBox.h"
#include "KeyboardAccess.h"
#include "ListBox.h"
#include "MediaPlayerPanel.h"
#include "Options.h"
#include "PathBox.h"
#include "Picture.h"
#include "Tavrolin.h"
#include "TavrolinMSF.h"
#include "TestTree.h"
#include "WindowFixture.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One file sits at each depth: three.txt in the root, one.txt in a and two.mp3 in a/b. A listing
// of this tree therefore has nested folders as well as files to show.
void smallTree(TestTree& tree)
{
    tree.file("a/one.txt", 10);
    tree.file("a/b/two.mp3", 20);
    tree.file("three.txt", 30);
}

// A window of either edition over a small tree, loaded and shown as the chooser shows it.
struct ShownWindow : WindowFixture {
    // The base class is built first, so the window exists when show() runs. Showing it here means
    // a test body can set focus and check visibility from its first line.
    explicit ShownWindow(Edition edition) : WindowFixture(edition, smallTree) { show(); }

    // Looks the panel up by type among the window's descendants at each call. The window keeps
    // ownership, so the pointer must not outlive the fixture.
    MediaPlayerPanel* mediaPanel() const { return window->findChild<MediaPlayerPanel*>(); }
};

// Qt keeps the returned interface in its own cache and drops it with the widget, so callers
// neither delete it nor use it after the window is gone. It is null when Qt has no interface for
// the widget.
QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

// findChild looks at descendants but not at the object it is called on, so the window's own name
// is compared first. The result is null when nothing has that name.
QWidget* named(QWidget* window, const QString& name)
{
    if (window->objectName() == name)
        return window;
    return window->findChild<QWidget*>(name);
}

// The names of the controls Tab visits from the first one, once round.
QStringList tabRound(QWidget* window, QWidget* first, Qt::Key key = Qt::Key_Tab)
{
    // Focus starts on the first control with the Tab reason, as if the user had arrived there by
    // keyboard. From then on the window's own focus handling decides where the key leads.
    first->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // The limit of 60 steps ends the walk if Tab gets trapped in a loop that misses the first
    // control. The i > 0 test lets the first pass through although the focus is still on the
    // start: with stops A, B and C the loop records A, B, C and breaks at i = 3, when A has the
    // focus again.
    for (int i = 0; i < 60; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (i > 0 && focus == first))
            break;
        visited << focus->objectName();
        // The key goes to the control that has the focus now, not to the first one, so a control
        // that handles or swallows Tab itself affects the walk as it would for a user.
        QTest::keyClick(focus, key);
    }
    // The extra entry makes a broken round fail the list comparison with a readable reason,
    // whether the focus was lost altogether or the step limit was reached.
    if (QApplication::focusWidget() != first)
        visited << QStringLiteral("(did not come round)");
    (void)window;
    return visited;
}

// Counts the clicks (a press and a release) and double-clicks the control receives.
class ClickCounter final : public QObject {
public:
    // Qt runs the filter installed last before earlier ones. A counter made after the window is
    // built therefore sees the mouse events even if a filter of the window's own consumes them
    // afterwards.
    explicit ClickCounter(QWidget* control) { control->installEventFilter(this); }
    int presses = 0, releases = 0, doubleClicks = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Each comparison adds 0 or 1. Qt delivers a double-click as press, release, double-click,
        // release, so one would count here as 1 press, 2 releases and 1 double-click, clearly
        // different from a plain click's 1, 1 and 0.
        presses += event->type() == QEvent::MouseButtonPress;
        releases += event->type() == QEvent::MouseButtonRelease;
        doubleClicks += event->type() == QEvent::MouseButtonDblClick;
        // Returning false passes the event on, so counting does not change what the control does.
        return false;
    }
};

// How often a window was shown.
class ShowCounter final : public QObject {
public:
    // Meant to be installed on the application rather than on a window, so it also catches the
    // first show of a window that is created after the counter.
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application-wide filter sees the Show events of child widgets and other windows too.
        // The cast keeps just the edition windows in the count.
        if (event->type() == QEvent::Show && qobject_cast<MainWindowCore*>(watched))
            ++shows;
        return false;
    }
};

// Ways to choose an option button. ArrowKey differs from the others: it starts on one button and
// is expected to choose its neighbour.
enum class Means { Mouse, Space, Enter, ArrowKey, ToggleAction, PressAction };

} // namespace

// Lets the enums travel through the test tables as QVariant values for QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace
// above.
Q_DECLARE_METATYPE(Means)
Q_DECLARE_METATYPE(Artwork)

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first case. The directory is a member, so it lasts
    // through all the cases and is removed with the test object.
    void initTestCase() { useTestHome(m_home); }

    void windowsHaveTheWindowRole();
    void chooserOpensTheEditionOnce_data();
    void chooserOpensTheEditionOnce();
    void pressActionClicksOnce_data();
    void pressActionClicksOnce();
    void pressActionDoesWhatAClickDoes_data();
    void pressActionDoesWhatAClickDoes();
    void keysActOnFocusedLabels();
    void disabledControlsOfferNoAction();
    void rolesAndNames_data();
    void rolesAndNames();
    void labelsSpeakTheirText_data();
    void labelsSpeakTheirText();
    void tabOrder_data();
    void tabOrder();
    void backtabGoesTheOtherWay_data();
    void backtabGoesTheOtherWay();
    void chooserTabOrder();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();

    void ownArtworkIsVectorAndDrawn_data();
    void ownArtworkIsVectorAndDrawn();
    void themeArtworkComesFirst();
    void picturesShowTheirArtwork_data();
    void picturesShowTheirArtwork();
    void pictureIsSharpAtTheScreensScale();

private:
    QTemporaryDir m_home;
};

void TestAccessibility::windowsHaveTheWindowRole()
{
    // The chooser is queried without calling start(), so its role and name must already be right
    // once it is constructed.
    ChooserFixture chooser;
    Options& options = chooser.options;
    ShownWindow list(Edition::List);
    ShownWindow grid(Edition::Grid);
    const std::pair<QWidget*, QString> windows[] = {
        {&options, QStringLiteral("TAVROLIN 4.50")},
        {list.window.get(), QStringLiteral("TAVROLIN (Short Version)")},
        {grid.window.get(), QStringLiteral("TAVROLIN (Long Version)")}};
    for (const auto& [window, title] : windows) {
        QAccessibleInterface* iface = accessible(window);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Window);
        QCOMPARE(iface->text(QAccessible::Name), title);
        // Its controls are still its children.
        QVERIFY(iface->childCount() > 0);
    }
    // Message boxes and menus keep their own roles.
    QVERIFY(accessible(controlsOf(*list.window).Frame2())->role() != QAccessible::Window);
}

void TestAccessibility::chooserOpensTheEditionOnce_data()
{
    QTest::addColumn<Means>("means");
    // "button" is the index in Option1 that gets the input and "edition" is the one that must
    // open, 0 for list and 1 for grid. They differ just in the arrow rows: Down on button 0
    // selects button 1, and Up on button 1 selects button 0.
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("edition");
    QTest::newRow("mouse, list edition") << Means::Mouse << 0 << 0;
    QTest::newRow("mouse, grid edition") << Means::Mouse << 1 << 1;
    QTest::newRow("space") << Means::Space << 0 << 0;
    QTest::newRow("enter") << Means::Enter << 1 << 1;
    QTest::newRow("arrow from the list edition") << Means::ArrowKey << 0 << 1;
    QTest::newRow("arrow from the grid edition") << Means::ArrowKey << 1 << 0;
    QTest::newRow("toggle action") << Means::ToggleAction << 0 << 0;
    QTest::newRow("press action") << Means::PressAction << 1 << 1;
}

// Makes the full trip from the chooser to an edition and back, twice, with one way of choosing.
// The chooser object is the same in both rounds, so state left over from the first choice would
// show up in the second.
void TestAccessibility::chooserOpensTheEditionOnce()
{
    QFETCH(Means, means);
    QFETCH(int, button);
    QFETCH(int, edition);
    ChooserFixture chooser;
    Options& options = chooser.options;
    QVERIFY(options.start());
    // Keyboard focus goes to widgets of the active window, so the chooser has to be active before
    // setFocus and the key events below can work.
    QApplication::setActiveWindow(&options);
    ShowCounter counter;
    qApp->installEventFilter(&counter);

    // Twice: the first time loads the window, the second shows it again.
    for (int round = 0; round < 2; ++round) {
        QRadioButton* target = options.Option1[std::size_t(button)];
        target->setFocus(Qt::TabFocusReason);
        switch (means) {
        case Means::Mouse: // on the button's circle
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
            break;
        case Means::Space:
            QTest::keyClick(target, Qt::Key_Space);
            break;
        case Means::Enter:
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case Means::ArrowKey:
            QTest::keyClick(target, button == 0 ? Qt::Key_Down : Qt::Key_Up);
            break;
        case Means::ToggleAction:
            accessible(target)->actionInterface()->doAction(
                QAccessibleActionInterface::toggleAction());
            break;
        case Means::PressAction:
            accessible(target)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            break;
        }
        // Asks the chooser again at each use instead of keeping a pointer, because the edition
        // window may not exist yet when the wait starts.
        auto editionWindow = [&options](int which) -> MainWindowCore* {
            if (which == 0)
                return options.listEdition();
            return options.gridEdition();
        };
        // The press action clicks a moment later, as a pointer would.
        QTRY_VERIFY(editionWindow(edition) && editionWindow(edition)->isVisible());
        MainWindowCore* opened = editionWindow(edition);
        // With 0 and 1 as the two editions, 1 - edition names the other one. Its pointer must
        // still be null, so choosing one edition does not create the other as a side effect.
        QVERIFY(!editionWindow(1 - edition));
        QVERIFY(!options.isVisible());
        QVERIFY(options.Option2->isChecked());
        QTRY_VERIFY(!target->isDown()); // a press action's click has come and gone
        // The total has to be 1 after the first round and 2 after the second. A choice that ran
        // its handler twice and showed the window twice would be caught here even though the final
        // state looks right.
        QCOMPARE(counter.shows, round + 1);
        // Calls the window's return handler directly, so going back does not depend on the input
        // method being tested. It leaves the chooser visible, which the next round needs.
        opened->Image6_Click();
        QVERIFY(options.isVisible());
        QApplication::setActiveWindow(&options);
    }
    QCOMPARE(chooser.platform.dialogs.unexpected, 0);
}

void TestAccessibility::pressActionClicksOnce_data()
{
    QTest::addColumn<int>("window"); // 0 chooser, 1 list edition, 2 grid edition
    QTest::addColumn<QString>("control");
    QTest::newRow("chooser Image1") << 0 << QStringLiteral("Image1");
    // Two windows with four controls each, plus the chooser row above, give nine rows. The row
    // name is built from both values to stay unique.
    for (int window : {1, 2})
        for (const char* control : {"Label8", "Image2", "Image6", "Label4(1)"})
            QTest::addRow("%s %s", window == 1 ? "list edition" : "grid edition", control)
                << window << QString::fromLatin1(control);
}

// Whatever the window's click handling for a label or picture is, the action runs it once.
void TestAccessibility::pressActionClicksOnce()
{
    QFETCH(int, window);
    QFETCH(QString, control);
    ChooserFixture chooser;
    Options& options = chooser.options;
    // Holds the edition window until the end of the case, so the widget pointer stays valid. For
    // the chooser row it stays null and the widget belongs to the chooser instead.
    std::unique_ptr<ShownWindow> shown;
    QWidget* widget = nullptr;
    if (window == 0) {
        QVERIFY(options.start());
        widget = options.Image1;
    } else {
        shown = std::make_unique<ShownWindow>(window == 1 ? Edition::List : Edition::Grid);
        // The output folder offer is declined.
        shown->platform.dialogs.answer(Answer::No);
        widget = named(shown->window.get(), control);
    }
    QVERIFY(widget);
    ClickCounter clicks(widget);
    QAccessibleInterface* iface = accessible(widget);
    QCOMPARE(iface->role(), QAccessible::Button);
    QVERIFY(iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The counts are read as soon as doAction returns, without waiting, so the press and the
    // release must both have been delivered inside the call. The chooser's option buttons differ:
    // their press action is waited for in chooserOpensTheEditionOnce.
    QCOMPARE(clicks.presses, 1);
    QCOMPARE(clicks.releases, 1);
    QCOMPARE(clicks.doubleClicks, 0);
}

void TestAccessibility::pressActionDoesWhatAClickDoes_data()
{
    editionRows();
}

// Each block builds its own window or chooser, so the recorded dialogs and requests start empty
// and a count of 1 means that this block's action caused it.
void TestAccessibility::pressActionDoesWhatAClickDoes()
{
    QFETCH(Edition, edition);
    // A failing QVERIFY in here returns from the lambda alone. The failure is recorded, but the
    // calling block carries on, so the checks after each press still run.
    auto press = [](QWidget* widget) {
        QAccessibleActionInterface* actions = accessible(widget)->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::pressAction());
    };

    {
        // The output folder offer.
        ShownWindow shown(edition);
        // The answer is queued before the press because the offer is raised, answered and acted on
        // within it. Yes must lead to one message and then one shell request.
        shown.platform.dialogs.answer(Answer::Yes);
        press(controlsOf(*shown.window).Label4(1));
        QCOMPARE(shown.platform.dialogs.messages.size(), 1);
        QVERIFY(shown.platform.dialogs.messages[0].text.startsWith(
            QStringLiteral("Listed files are saved in the folder ")));
        QCOMPARE(shown.platform.shell.requests.size(), 1);
    }
    {
        // "Click to Close" closes the media panel, whichever label.
        ShownWindow shown(edition);
        // The panel is shown again for each label because the press before it has hidden it.
        // Without that, the second label would pass while doing nothing.
        for (int i = 0; i < 2; ++i) {
            shown.mediaPanel()->show();
            QVERIFY(shown.mediaPanel()->isVisible());
            press(shown.mediaPanel()->closeLabel(i));
            QVERIFY(!shown.mediaPanel()->isVisible());
        }
    }
    {
        // The mode buttons: an assistive tool's action shows the message a click shows.
        ShownWindow shown(edition);
        // Option buttons take the toggle action rather than the press action used elsewhere in
        // this case. Both buttons act on the same window, so the message total goes from 1 to 2.
        QAccessibleInterface* open = accessible(controlsOf(*shown.window).Option1());
        open->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(controlsOf(*shown.window).Option1()->isChecked());
        QCOMPARE(shown.platform.dialogs.messages.size(), 1);
        QVERIFY(shown.platform.dialogs.messages[0].text.contains(QStringLiteral("directly open")));
        QAccessibleInterface* locate = accessible(controlsOf(*shown.window).Option2());
        QCOMPARE(locate->text(QAccessible::Name), QStringLiteral("Locate"));
        QCOMPARE(locate->role(), QAccessible::RadioButton);
        // The state is read from the same interface before and after the action, so it must follow
        // the button live rather than keep what it was when first queried.
        QVERIFY(!locate->state().checked);
        locate->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(controlsOf(*shown.window).Option2()->isChecked());
        QVERIFY(locate->state().checked);
        QCOMPARE(shown.platform.dialogs.messages.size(), 2);
        QVERIFY(shown.platform.dialogs.messages[1].text.contains(QStringLiteral("locate")));
    }
    {
        // The file-name toggle widens the window, then narrows it again.
        ShownWindow shown(edition);
        // The starting width is measured instead of assumed. The last check asks for a width below
        // the wide one, not for an exact return to this value.
        const int narrow = shown.window->width();
        press(controlsOf(*shown.window).Label8());
        QCOMPARE(controlsOf(*shown.window).Label8()->text(),
                 QStringLiteral("Hide File Names only"));
        const int wide = shown.window->width();
        QVERIFY(wide > narrow);
        press(controlsOf(*shown.window).Label8());
        QCOMPARE(controlsOf(*shown.window).Label8()->text(),
                 QStringLiteral("Show File Names only"));
        QVERIFY(shown.window->width() < wide);
    }
    {
        // Product information.
        ShownWindow shown(edition);
        press(controlsOf(*shown.window).Image2());
        QCOMPARE(shown.platform.dialogs.messages.size(), 1);
        QVERIFY(shown.platform.dialogs.messages[0].text.startsWith(
            QStringLiteral("This Software can be used to create text files & display:")));
        QCOMPARE(shown.platform.dialogs.messages[0].icon, MessageIcon::Information);
    }
    {
        // Back to the chooser.
        ShownWindow shown(edition);
        QSignalSpy chooser(shown.window.get(), &MainWindowCore::chooserRequested);
        press(controlsOf(*shown.window).Image6());
        QCOMPARE(chooser.count(), 1);
        QVERIFY(!shown.window->isVisible());
    }
    {
        // The timing label's double-click ends the program while a listing runs, only then.
        ShownWindow shown(edition);
        QSignalSpy ended(shown.window.get(), &MainWindowCore::programEnd);
        QAccessibleInterface* iface = accessible(controlsOf(*shown.window).Label11());
        // The label is announced as plain text although it does offer a press action, which the
        // helper requires before it calls it.
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Execution Time in msec"));
        press(controlsOf(*shown.window).Label11());
        QCOMPARE(ended.count(), 0);
        // Setting this text is enough to stand for a running listing; no listing is started.
        // Nothing else changes between the two presses, so the text alone takes the count of
        // programEnd from 0 to 1.
        controlsOf(*shown.window).Label11()->setText(QStringLiteral(" Pl wait... "));
        press(controlsOf(*shown.window).Label11());
        QCOMPARE(ended.count(), 1);
        // Tab does not stop on it: a key press there must not end the program.
        QVERIFY(!(controlsOf(*shown.window).Label11()->focusPolicy() & Qt::TabFocus));
    }
    {
        // The chooser's contact information.
        ChooserFixture chooser;
        Options& options = chooser.options;
        QVERIFY(options.start());
        press(options.Image1);
        QCOMPARE(chooser.platform.dialogs.messages.size(), 1);
        QCOMPARE(chooser.platform.dialogs.messages[0].icon, MessageIcon::Information);
    }
}

void TestAccessibility::keysActOnFocusedLabels()
{
    // A new window is built for each key, because activating Image6 leaves the window for the
    // chooser and the next key needs it shown again.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        ShownWindow shown(Edition::List);
        QSignalSpy chooser(shown.window.get(), &MainWindowCore::chooserRequested);
        controlsOf(*shown.window).Image6()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), controlsOf(*shown.window).Image6());
        // Qt reports the keypad's Enter as Key_Enter with the keypad modifier, and the main key as
        // Key_Return without one. The simulated events keep that pairing so that handlers which
        // check modifiers are tested properly.
        QTest::keyClick(controlsOf(*shown.window).Image6(), key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(chooser.count(), 1);
    }
    // The focus shows on a focused label.
    ShownWindow shown(Edition::Grid);
    controlsOf(*shown.window).Label8()->setFocus(Qt::TabFocusReason);
    // The mark is searched for under the label's parent, not under the label, because a focus
    // frame surrounds its widget and has to be drawn outside it. The same pointer is used later to
    // see that the mark goes away when the focus moves on.
    auto* mark = controlsOf(*shown.window).Label8()->parentWidget()->findChild<QFocusFrame*>();
    QVERIFY(mark);
    QVERIFY(mark->isVisible());
    QVERIFY(mark->geometry().contains(controlsOf(*shown.window).Label8()->geometry()));
    controlsOf(*shown.window).Text1()->setFocus(Qt::TabFocusReason);
    QVERIFY(!mark->isVisible());
}

void TestAccessibility::disabledControlsOfferNoAction()
{
    ShownWindow shown(Edition::List);
    QWidget* picture = controlsOf(*shown.window).Image6();
    ClickCounter clicks(picture);
    picture->setEnabled(false);
    // The interface is fetched while the picture is disabled and used again after it is enabled.
    // Its list of actions must therefore be worked out at each call, not fixed when the interface
    // is made.
    QAccessibleActionInterface* actions = accessible(picture)->actionInterface();
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // A tool may still ask for an action that is not offered. The request must send no mouse
    // events, and the window staying visible shows that Image6's return to the chooser did not
    // run.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.presses + clicks.releases, 0);
    QVERIFY(shown.window->isVisible());
    picture->setEnabled(true);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

// Builds 33 rows: the drive box, eleven controls that both editions have, and ten that are checked
// in one edition. Shared rows put the edition in their name to stay unique; the others are unique
// by control name alone.
void TestAccessibility::rolesAndNames_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    const struct {
        const char* control;
        QAccessible::Role role;
        const char* name;
    } shared[] = {
        {"Text1", QAccessible::EditableText, "Selected Folder's Path:"},
        {"Text2", QAccessible::EditableText, "Selected File's Path:"},
        {"srchFolder", QAccessible::EditableText, "Search String"},
        {"List5", QAccessible::List, "Search results"},
        {"Image1", QAccessible::Graphic, "Tavrolin"},
        {"Image2", QAccessible::Button, "Product information"},
        {"Image3", QAccessible::Graphic, "Media files"},
        {"Image4", QAccessible::Graphic, "Search"},
        {"Image6", QAccessible::Button, "Go to Option Selection Screen"},
        {"Label8", QAccessible::Button, "Show File Names only"},
        {"List_Folders", QAccessible::Button, "List All Folders & Files"},
    };
    // The empty name is a marker, not an expected value. The box speaks the root of the test tree,
    // which is known only once the fixture has been built, so rolesAndNames looks it up there.
    QTest::newRow("list Drive1 speaks its volume")
        << Edition::List << QStringLiteral("Drive1") << QAccessible::ComboBox << QString();
    for (const auto& row : shared)
        for (const auto& [edition, name] :
             {std::pair{Edition::List, "list"}, std::pair{Edition::Grid, "grid"}})
            QTest::addRow("%s %s", name, row.control) << edition << QString::fromLatin1(row.control)
                                                      << row.role << QString::fromLatin1(row.name);
    const struct {
        Edition edition;
        const char* control;
        QAccessible::Role role;
        const char* name;
    } own[] = {
        {Edition::List, "List2", QAccessible::List, "Folders with their size"},
        {Edition::List, "List3", QAccessible::List, "Files with their path"},
        {Edition::List, "List4", QAccessible::List, "File names"},
        {Edition::List, "Image5", QAccessible::Graphic, "Text files"},
        {Edition::List, "Label12(0)", QAccessible::Button, "Click to Close"},
        {Edition::Grid, "MSFlexGrid2", QAccessible::Table, "Folders with their size"},
        {Edition::Grid, "MSFlexGrid3", QAccessible::Table, "Files with their path"},
        {Edition::Grid, "MSFlexGrid4", QAccessible::Table, "File names"},
        {Edition::Grid, "Text4", QAccessible::EditableText, "Go To Folder at #"},
        {Edition::Grid, "Label13(1)", QAccessible::Button, "Click to Close"},
    };
    for (const auto& row : own)
        QTest::addRow("%s", row.control) << row.edition << QString::fromLatin1(row.control)
                                         << row.role << QString::fromLatin1(row.name);
}

void TestAccessibility::rolesAndNames()
{
    QFETCH(Edition, edition);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    ShownWindow shown(edition);
    QWidget* widget = named(shown.window.get(), control);
    QVERIFY(widget);
    QAccessibleInterface* iface = accessible(widget);
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    // A box that shows a text of its own speaks it.
    if (name.isEmpty())
        QCOMPARE(iface->text(QAccessible::Name), QString::fromUtf8(shown.tree.root()));
    else
        QCOMPARE(iface->text(QAccessible::Name), name);
}

void TestAccessibility::labelsSpeakTheirText_data()
{
    editionRows();
}

// A label that shows a text is heard by that text, never by a name set beside it.
void TestAccessibility::labelsSpeakTheirText()
{
    QFETCH(Edition, edition);
    ShownWindow shown(edition);
    // The listing and the open panel come first so that labels which get their text while the
    // program runs are checked too, not just those filled in at construction.
    shown.list();
    shown.mediaPanel()->show();
    for (QLabel* label : shown.window->findChildren<QLabel*>()) {
        // Pictures are skipped here because they do need a name set beside them; the second loop
        // checks that. A label with no text has nothing to speak.
        if (qobject_cast<Picture*>(label) || label->text().isEmpty())
            continue;
        // A set accessible name takes precedence over the label's text and would stay the same
        // when the text changes, so a tool could read out something that is no longer on screen.
        QVERIFY2(label->accessibleName().isEmpty(), qPrintable(label->objectName()));
        QCOMPARE(accessible(label)->text(QAccessible::Name), label->text());
    }
    // Pictures and text-less boxes and lists are all named.
    for (QWidget* widget : shown.window->findChildren<QWidget*>()) {
        const bool needsName = qobject_cast<Picture*>(widget) ||
                               qobject_cast<QAbstractItemView*>(widget) ||
                               qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget);
        // isVisibleTo asks whether the widget would show along with the window, so a list beyond
        // the window's right edge is still checked. Explicitly hidden widgets and those that
        // cannot take the focus are left out.
        if (needsName && widget->isVisibleTo(shown.window.get()) &&
            widget->focusPolicy() != Qt::NoFocus)
            QVERIFY2(!accessible(widget)->text(QAccessible::Name).isEmpty(),
                     qPrintable(widget->objectName()));
    }
}

void TestAccessibility::tabOrder_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QStringList>("order");
    // These six stops end every row's expected order, so a change to this part of the window is
    // made once here.
    const QStringList commands = {QStringLiteral("Label8"), QStringLiteral("Image6"),
                                  QStringLiteral("Image2"), QStringLiteral("Text1"),
                                  QStringLiteral("Text2"),  QStringLiteral("Label4(1)")};
    // Nothing listed: the file-name list is beyond the window's edge, the folder-path list never
    // shows, the search section and the listing commands are not there yet. The mode buttons are
    // one stop, the checked one (Locate).
    QTest::newRow("list edition, empty")
        << Edition::List << false << false
        << (QStringList{QStringLiteral("Drive1"), QStringLiteral("Dir1"), QStringLiteral("Option2"),
                        QStringLiteral("List2"), QStringLiteral("List3"),
                        QStringLiteral("List_Folders")} +
            commands);
    QTest::newRow("grid edition, empty")
        << Edition::Grid << false << false
        << (QStringList{QStringLiteral("Drive1"), QStringLiteral("Dir1"), QStringLiteral("Option2"),
                        QStringLiteral("MSFlexGrid2"), QStringLiteral("MSFlexGrid3"),
                        QStringLiteral("List_Folders")} +
            commands);
    // Listed, search section shown over the drive and folder boxes, which Tab then passes over;
    // window wide enough for the file names.
    QTest::newRow("list edition, listed and wide")
        << Edition::List << true << true
        << (QStringList{QStringLiteral("List5"), QStringLiteral("srchFolder"),
                        QStringLiteral("SearchFolders"), QStringLiteral("SearchFiles"),
                        QStringLiteral("Option2"), QStringLiteral("List2"), QStringLiteral("List3"),
                        QStringLiteral("List4"), QStringLiteral("CreateTextFiles"),
                        QStringLiteral("Label9Com")} +
            commands);
    // Compared with the list edition's row, six stops are added: the three go-to buttons, each
    // followed by its number box. They come between the mode buttons and the tables.
    QTest::newRow("grid edition, listed and wide")
        << Edition::Grid << true << true
        << (QStringList{QStringLiteral("List5"), QStringLiteral("srchFolder"),
                        QStringLiteral("SearchFolders"), QStringLiteral("SearchFiles"),
                        QStringLiteral("Option2"), QStringLiteral("GoToFolder"),
                        QStringLiteral("Text4"), QStringLiteral("GoToFilePath"),
                        QStringLiteral("Text3"), QStringLiteral("GoToFile"),
                        QStringLiteral("Text5"), QStringLiteral("MSFlexGrid2"),
                        QStringLiteral("MSFlexGrid3"), QStringLiteral("MSFlexGrid4"),
                        QStringLiteral("CreateTextFiles"), QStringLiteral("Label9Com")} +
            commands);
    QTest::newRow("list edition, media panel open")
        << Edition::List << false
        << false
        // Play/pause and the position wait for a file.
        << (QStringList{QStringLiteral("Drive1"), QStringLiteral("Dir1"), QStringLiteral("Option2"),
                        QStringLiteral("List2"), QStringLiteral("List3"),
                        QStringLiteral("Label12(0)"), QStringLiteral("mediaVolume"),
                        QStringLiteral("Label12(1)"), QStringLiteral("List_Folders")} +
            commands);
    // The same order as the wide row without MSFlexGrid4. Narrowing the window must take just the
    // file-name table out of the round.
    QTest::newRow("grid edition, listed and narrow")
        << Edition::Grid << true << false
        << (QStringList{QStringLiteral("List5"), QStringLiteral("srchFolder"),
                        QStringLiteral("SearchFolders"), QStringLiteral("SearchFiles"),
                        QStringLiteral("Option2"), QStringLiteral("GoToFolder"),
                        QStringLiteral("Text4"), QStringLiteral("GoToFilePath"),
                        QStringLiteral("Text3"), QStringLiteral("GoToFile"),
                        QStringLiteral("Text5"), QStringLiteral("MSFlexGrid2"),
                        QStringLiteral("MSFlexGrid3"), QStringLiteral("CreateTextFiles"),
                        QStringLiteral("Label9Com")} +
            commands);
}

void TestAccessibility::tabOrder()
{
    QFETCH(Edition, edition);
    QFETCH(bool, listed);
    QFETCH(bool, wide);
    QFETCH(QStringList, order);
    ShownWindow shown(edition);
    MainWindowCore* window = shown.window.get();
    // Until the window system has exposed the window, focus changes may not take effect and the
    // round could start on nothing.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto ui = controlsOf(*window);
    if (listed) {
        shown.list();
        // Opens the search section, which covers the drive and folder boxes. This is why the
        // listed rows start at List5 and not at Drive1.
        ui.Label9Com()->click();
    }
    // The row is recognised by its tag, so renaming it in tabOrder_data without changing this line
    // would leave the panel closed and the expected order unmet.
    if (QTest::currentDataTag() == QByteArrayLiteral("list edition, media panel open"))
        shown.mediaPanel()->show();
    if (wide) {
        // As wide as the file-name toggle makes it.
        window->setFixedWidth(904);
        // Confirms that the width really brings the file-name section into view, or leaves it out
        // in the other branch. Otherwise a layout change would surface as a puzzling difference in
        // tab order.
        QVERIFY(KeyboardAccess::inView(ui.Frame3()));
    } else {
        QVERIFY(!KeyboardAccess::inView(ui.Frame3()));
    }
    QCOMPARE(tabRound(window, named(window, order.first())), order);
}

void TestAccessibility::backtabGoesTheOtherWay_data()
{
    editionRows();
}

void TestAccessibility::backtabGoesTheOtherWay()
{
    QFETCH(Edition, edition);
    ShownWindow shown(edition);
    MainWindowCore* window = shown.window.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The listing adds its commands to the round, but the search section stays closed, so Drive1
    // can still be reached and serves as the start in both directions.
    shown.list();
    const auto ui = controlsOf(*window);
    QStringList forward = tabRound(window, ui.Drive1());
    QStringList backward = tabRound(window, ui.Drive1(), Qt::Key_Backtab);
    QVERIFY(!forward.isEmpty());
    // Both rounds begin at the same control, so the first entry stays and the rest is turned
    // round. Forward A, B, C, D gives backward A, D, C, B, which becomes A, B, C, D.
    std::reverse(backward.begin() + 1, backward.end());
    QCOMPARE(backward, forward);
}

void TestAccessibility::chooserTabOrder()
{
    ChooserFixture chooser;
    Options& options = chooser.options;
    QVERIFY(options.start());
    QVERIFY(QTest::qWaitForWindowExposed(&options));
    // The option buttons count as one stop, since Tab enters a group once and the arrow keys move
    // inside it. That leaves three stops.
    QCOMPARE(tabRound(&options, options.Option1[0]),
             (QStringList{QStringLiteral("Option1(0)"), QStringLiteral("OptionSelect"),
                          QStringLiteral("Image1")}));
    QCOMPARE(accessible(options.Image1)->text(QAccessible::Name),
             QStringLiteral("Contact information"));
    QCOMPARE(accessible(options.Label2)->text(QAccessible::Name),
             QStringLiteral(" SELECT OPTION "));
}

void TestAccessibility::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("key");
    for (const auto& [edition, name] :
         {std::pair{Edition::List, "list edition"}, std::pair{Edition::Grid, "grid edition"}}) {
        QTest::addRow("%s, Return", name)
            << edition << Qt::KeyboardModifiers() << int(Qt::Key_Return);
        QTest::addRow("%s, keypad Enter", name)
            << edition << Qt::KeyboardModifiers(Qt::KeypadModifier) << int(Qt::Key_Enter);
    }
}

void TestAccessibility::enterPressesTheFocusedButton()
{
    QFETCH(Edition, edition);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, key);
    ShownWindow shown(edition);
    MainWindowCore* window = shown.window.get();

    // The spy is connected before the key press so that a listing of this tiny tree cannot finish
    // unseen.
    QSignalSpy done(window, &MainWindowCore::listingFinished);
    const auto ui = controlsOf(*window);
    ui.List_Folders()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.List_Folders(), Qt::Key(key), modifiers);
    // The count is tested first because wait() looks for a new signal: if the listing had already
    // finished, waiting would run out after 20 seconds. The next line then rejects a second
    // listing from the same key press.
    QVERIFY(done.count() == 1 || done.wait(20000));
    QCOMPARE(done.count(), 1);

    ui.Label9Com()->setFocus(Qt::TabFocusReason);
    // The button toggles the search section: the first key press opens it and the second closes
    // it. A press handled twice would open and close it at once and fail the first check.
    QTest::keyClick(ui.Label9Com(), Qt::Key(key), modifiers);
    QVERIFY(ui.Frame1()->isVisible());
    QTest::keyClick(ui.Label9Com(), Qt::Key(key), modifiers);
    QVERIFY(!ui.Frame1()->isVisible());

    // An option button is selected by Enter as by Space: the mode message follows.
    ui.Option1()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.Option1(), Qt::Key(key), modifiers);
    QVERIFY(ui.Option1()->isChecked());
    QCOMPARE(shown.platform.dialogs.messages.size(), 1);

    // Enter in the search box runs a search, not the focused window's buttons.
    ui.srchFolder()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui.srchFolder(), Qt::Key(key), modifiers);
    // The caption filled in by the search shows that it ran. The message total, still 1 from the
    // mode button above, shows that the same key did not also set off a button.
    QVERIFY(!ui.Label1(7)->text().isEmpty());
    QCOMPARE(shown.platform.dialogs.messages.size(), 1);

    // The chooser's GO button.
    ChooserFixture chooser;
    Options& options = chooser.options;
    QVERIFY(options.start());
    options.OptionSelect->setFocus(Qt::TabFocusReason);
    // No option has been chosen, so the button answers with a message instead of opening an
    // edition. That gives the key press a visible effect without loading a window.
    QTest::keyClick(options.OptionSelect, Qt::Key(key), modifiers);
    QCOMPARE(chooser.platform.dialogs.messages.size(), 1);
    QCOMPARE(chooser.platform.dialogs.messages[0].text,
             QStringLiteral("You have not selected any option."));
}

void TestAccessibility::ownArtworkIsVectorAndDrawn_data()
{
    QTest::addColumn<Artwork>("artwork");
    QTest::newRow("product") << Artwork::Product;
    QTest::newRow("text files") << Artwork::TextFiles;
    QTest::newRow("media") << Artwork::Media;
    QTest::newRow("search") << Artwork::Search;
    QTest::newRow("product information") << Artwork::ProductInformation;
    QTest::newRow("chooser") << Artwork::Chooser;
    QTest::newRow("contact") << Artwork::Contact;
}

void TestAccessibility::ownArtworkIsVectorAndDrawn()
{
    QFETCH(Artwork, artwork);
    const QIcon icon = ownArtworkIcon(artwork);
    QVERIFY(!icon.isNull());
    // A vector drawing gives as many pixels as asked for, at any density.
    for (qreal ratio : {1.0, 1.5, 3.0}) {
        const QPixmap pixmap = icon.pixmap(QSize(26, 26), ratio);
        // The requested 26 by 26 becomes 26, 39 and 78 pixels a side at the three ratios. An icon
        // backed by a small bitmap would not reach the larger sizes.
        QCOMPARE(pixmap.size(), QSize(qRound(26 * ratio), qRound(26 * ratio)));
        const QImage image = pixmap.toImage();
        int opaque = 0;
        // Counts pixels that are more than half opaque, so faint smoothed edges do not weigh in.
        // At ratio 1 there are 676 pixels and 676 / 5 is 135, so from 136 to 675 of them must be
        // opaque.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        // Something is drawn, and it is not a filled square.
        QVERIFY(opaque > image.width() * image.height() / 5);
        QVERIFY(opaque < image.width() * image.height());
    }
}

void TestAccessibility::themeArtworkComesFirst()
{
    // A theme that has the product information picture and nothing else.
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    QDir(themes.path()).mkpath(QStringLiteral("probe/scalable/actions"));
    QFile index(themes.filePath(QStringLiteral("probe/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // Declares one scalable folder for sizes 8 to 512, so the 32-pixel requests below fall inside
    // its range and the theme lookup can match.
    index.write("[Icon Theme]\nName=probe\nDirectories=scalable/actions\n\n"
                "[scalable/actions]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    index.close();
    // The search drawing is stored under the product information's icon name. The two drawings
    // look different, so the rendered image tells whether the theme or the program's own artwork
    // was used.
    QVERIFY(QFile::copy(QStringLiteral(":/artwork/search.svg"),
                        themes.filePath(QStringLiteral("probe/scalable/actions/help-about.svg"))));
    // The theme settings belong to the whole application. They are saved here and put back before
    // the comparisons, because a failing check returns from the function at once and would leave
    // the probe theme on for later cases.
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("probe"));

    // All five images are rendered while the probe theme is active, because a theme icon is looked
    // up in the current theme. After the restore they are plain pixels and can be compared at
    // leisure.
    const QImage fromTheme =
        artworkIcon(Artwork::ProductInformation).pixmap(QSize(32, 32)).toImage();
    const QImage searchDrawing = ownArtworkIcon(Artwork::Search).pixmap(QSize(32, 32)).toImage();
    const QImage ownDrawing =
        ownArtworkIcon(Artwork::ProductInformation).pixmap(QSize(32, 32)).toImage();
    // The probe theme has no picture for the chooser, so this request must fall back to the
    // program's own drawing.
    const QImage fallback = artworkIcon(Artwork::Chooser).pixmap(QSize(32, 32)).toImage();
    const QImage chooserDrawing = ownArtworkIcon(Artwork::Chooser).pixmap(QSize(32, 32)).toImage();
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);

    QCOMPARE(fromTheme, searchDrawing);
    QVERIFY(fromTheme != ownDrawing);
    QCOMPARE(fallback, chooserDrawing);
}

void TestAccessibility::picturesShowTheirArtwork_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<Artwork>("artwork");
    for (const auto& [edition, name] :
         {std::pair{Edition::List, "list edition"}, std::pair{Edition::Grid, "grid edition"}}) {
        const std::pair<const char*, Artwork> pictures[] = {{"Image1", Artwork::Product},
                                                            {"Image2", Artwork::ProductInformation},
                                                            {"Image3", Artwork::Media},
                                                            {"Image4", Artwork::Search},
                                                            {"Image6", Artwork::Chooser}};
        for (const auto& [picture, artwork] : pictures)
            QTest::addRow("%s %s", name, picture)
                << edition << QString::fromLatin1(picture) << artwork;
    }
    QTest::newRow("list edition Image5") << Edition::List << "Image5" << Artwork::TextFiles;
}

void TestAccessibility::picturesShowTheirArtwork()
{
    QFETCH(Edition, edition);
    QFETCH(QString, picture);
    QFETCH(Artwork, artwork);
    ShownWindow shown(edition);
    // The cast gives null both when no control has the name and when the control is not a Picture,
    // so the next check covers both.
    auto* shownPicture = qobject_cast<Picture*>(named(shown.window.get(), picture));
    QVERIFY(shownPicture);
    QCOMPARE(shownPicture->artwork(), artwork);
    QVERIFY(!shownPicture->icon().isNull());

    ChooserFixture chooser;
    Options& options = chooser.options;
    auto* contact = qobject_cast<Picture*>(options.Image1);
    QVERIFY(contact);
    QCOMPARE(contact->artwork(), Artwork::Contact);
}

// ctest runs this once more with the screen scaled by 2.
void TestAccessibility::pictureIsSharpAtTheScreensScale()
{
    // The holder is never shown, as grab() can render a hidden widget. It owns the picture, which
    // is therefore not deleted here.
    QWidget holder;
    auto* picture = new Picture(Artwork::ProductInformation, &holder);
    picture->resize(26, 26);
    const qreal ratio = picture->devicePixelRatio();
    // The exact ratio is checked just in the scaled run. Elsewhere the screen's own ratio is taken
    // as it comes and the sizes below are worked out from it.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2"))
        QCOMPARE(ratio, 2.0);
    const QImage drawn =
        picture->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(drawn.size(), QSize(26, 26) * ratio);
    // Drawn from the vector at the screen's density, not a small picture blown up: the same
    // pixels as the icon's own at that density, over the background (the corner shows it).
    QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter measures in the widget's units, so the pixmap lands pixel
    // for pixel. At ratio 2 the 26-unit picture covers all 52 pixels of the image without being
    // resampled.
    expected.setDevicePixelRatio(ratio);
    expected.fill(drawn.pixel(0, 0));
    QPainter painter(&expected);
    painter.drawPixmap(0, 0, picture->icon().pixmap(QSize(26, 26), ratio));
    // Painting has to end before the image is compared. Both images use the same pixel format, so
    // equality depends on their pixels and not on how they are stored.
    painter.end();
    QCOMPARE(drawn, expected);
}

// Supplies main() with the QApplication that widgets need, then runs the private slots in order.
// The include after it brings in the generated meta-object code, needed because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
