/*
 * Drives real dialogs without a user and checks what they show, where they open and what they
 * answer. A dialog call blocks in its own event loop, so each test first starts a timer that fires
 * inside that loop, copies the dialog's state into locals and closes it; the checks follow once
 * the call has returned. The progress tests add a job on a second thread that waits for events
 * served by the UI thread and stops when its report() is refused. The last test calls the line
 * breaker directly, with character counts for widths.
 */
#include "DesktopTests.h"
#include "MessageLines.h"
#include "QtDialogs.h"
#include "WindowDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

// Calls `step` every 10 ms until it returns true.
static void poll(std::function<bool()> step)
{
    // The timer has no parent and lives until step returns true. It goes through deleteLater()
    // because it can't be deleted while its own signal is being delivered.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Hidden dialogs are top-level widgets too, so a progress box counts only while visible. Gives
// null when there is none, which lets pollers simply try again on the next tick.
static QProgressDialog* visibleProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        if (progress && progress->isVisible())
            return progress;
    }
    return nullptr;
}

// The frame geometry includes the window manager's border and title bar, and for a top-level
// window it is in screen coordinates, so the centres of two windows can be compared.
static QPoint centreOf(const QWidget* widget)
{
    return widget->frameGeometry().center();
}

// Polls until a modal dialog is up, then hands it to `act`, which must close it.
static void whenModalShows(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before act runs, so an event loop started inside act can't fire the timer a
            // second time.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(10);
}

// QTest calls the private slots as tests in the order declared here. A slot whose name ends in
// _data fills a table for the slot of the same name, which then runs once for each row.
class TestQtDialogs : public QObject {
    Q_OBJECT

private slots:
    void messageBox_data();
    void messageBox();
    void inputBox_data();
    void inputBox();
    void boxesOpenOverTheirWindow_data();
    void boxesOpenOverTheirWindow();
    void detailsShowOnDemand();
    void pathsBreakOnlyAfterASlash();
    void tallTextKeepsTheBoxOnTheScreen();
    void titleFitsInTheTitleBar();
    void progressRunsTheJobOffTheUiThread_data();
    void progressRunsTheJobOffTheUiThread();
    void progressLabelStaysWithinTheScreen();
    void linesBreak_data();
    void linesBreak();
};

void TestQtDialogs::messageBox_data()
{
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<Answer>("defaultButton");
    QTest::addColumn<QString>("action"); // "escape", "enter" or "click yes"
    // The Qt enum values are stored as int so that they compare with the -1 the test starts from,
    // which no row expects.
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<int>("expectedButtons");
    QTest::addColumn<int>("expectedDefault");
    QTest::addColumn<Answer>("expectedAnswer");

    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int yesNoCancel = yesNo | QMessageBox::Cancel;
    // The default is No, yet the expected answer is Cancel: Escape must not take the default
    // button when the box has a Cancel button.
    QTest::newRow("question, escape gives cancel")
        << MessageIcon::Question << MessageButtons::YesNoCancel << Answer::No
        << QStringLiteral("escape") << int(QMessageBox::Question) << yesNoCancel
        << int(QMessageBox::No) << Answer::Cancel;
    // With no Cancel button, Escape has to count as No, even though Yes is the default here.
    QTest::newRow("exclamation, escape gives no")
        << MessageIcon::Exclamation << MessageButtons::YesNo << Answer::Yes
        << QStringLiteral("escape") << int(QMessageBox::Warning) << yesNo << int(QMessageBox::Yes)
        << Answer::No;
    QTest::newRow("critical, enter takes the default")
        << MessageIcon::Critical << MessageButtons::YesNo << Answer::No << QStringLiteral("enter")
        << int(QMessageBox::Critical) << yesNo << int(QMessageBox::No) << Answer::No;
    // A clicked button wins over the default, which is Cancel in this row.
    QTest::newRow("information, yes clicked")
        << MessageIcon::Information << MessageButtons::YesNoCancel << Answer::Cancel
        << QStringLiteral("click yes") << int(QMessageBox::Information) << yesNoCancel
        << int(QMessageBox::Cancel) << Answer::Yes;
    const int withAll = yesNoCancel | QMessageBox::YesToAll | QMessageBox::NoToAll;
    QTest::newRow("yes to all clicked")
        << MessageIcon::Question << MessageButtons::YesNoAllCancel << Answer::Yes
        << QStringLiteral("click yes to all") << int(QMessageBox::Question) << withAll
        << int(QMessageBox::Yes) << Answer::YesToAll;
    QTest::newRow("no to all clicked")
        << MessageIcon::Question << MessageButtons::YesNoAllCancel << Answer::NoToAll
        << QStringLiteral("click no to all") << int(QMessageBox::Question) << withAll
        << int(QMessageBox::NoToAll) << Answer::NoToAll;
    QTest::newRow("with all, escape gives cancel")
        << MessageIcon::Question << MessageButtons::YesNoAllCancel << Answer::Yes
        << QStringLiteral("escape") << int(QMessageBox::Question) << withAll
        << int(QMessageBox::Yes) << Answer::Cancel;
    // OK is the single button, so Escape can give no other answer than Ok.
    QTest::newRow("no icon, OK") << MessageIcon::None << MessageButtons::Ok << Answer::Ok
                                 << QStringLiteral("escape") << int(QMessageBox::NoIcon)
                                 << int(QMessageBox::Ok) << int(QMessageBox::Ok) << Answer::Ok;
}

void TestQtDialogs::messageBox()
{
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(Answer, defaultButton);
    QFETCH(QString, action);
    QFETCH(int, expectedIcon);
    QFETCH(int, expectedButtons);
    QFETCH(int, expectedDefault);
    QFETCH(Answer, expectedAnswer);

    // The tags and the CR LF must come back unchanged. Together with the PlainText check below
    // this shows that Qt won't take the text for HTML and draw part of it bold.
    const QString text = QStringLiteral("First line <b>not bold</b>\r\nSecond line");
    QString seenClass, seenTitle, seenText;
    // With -1 as the start value, a box that was never inspected fails the comparisons instead of
    // passing by chance.
    int seenIcon = -1, seenButtons = -1, seenDefault = -1, seenFormat = -1;
    whenModalShows([&](QWidget* modal) {
        seenClass = QString::fromLatin1(modal->metaObject()->className());
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A dialog of another class is closed all the same, or message() would never return. The
        // class name saved above then makes the first comparison fail with a readable text.
        if (!box) {
            modal->close();
            return;
        }
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenFormat = int(box->textFormat());
        seenIcon = int(box->icon());
        seenButtons = int(box->standardButtons());
        // 0 stands for a box with no default button.
        seenDefault = box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0;
        // An action not named in one of the branches falls through to the last one, which clicks
        // Yes.
        if (action == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == QLatin1String("enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (action == QLatin1String("click yes to all"))
            box->button(QMessageBox::YesToAll)->click();
        else if (action == QLatin1String("click no to all"))
            box->button(QMessageBox::NoToAll)->click();
        else
            box->button(QMessageBox::Yes)->click();
    });
    QtDialogs dialogs;
    // Returns once the callback has closed the box, so the locals it captured by reference are
    // filled in by now.
    const Answer answer =
        dialogs.message(text, icon, buttons, QStringLiteral("Box Title"), defaultButton);

    QCOMPARE(seenClass, QStringLiteral("QMessageBox"));
    QCOMPARE(seenTitle, QStringLiteral("Box Title"));
    QCOMPARE(seenText, text);
    QCOMPARE(seenFormat, int(Qt::PlainText));
    QCOMPARE(seenIcon, expectedIcon);
    QCOMPARE(seenButtons, expectedButtons);
    QCOMPARE(seenDefault, expectedDefault);
    QCOMPARE(answer, expectedAnswer);
}

void TestQtDialogs::inputBox_data()
{
    QTest::addColumn<bool>("accept");
    // An optional keeps a cancelled box apart from one accepted with an empty text.
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("OK gives the typed text")
        << true << std::optional<QString>(QStringLiteral("typed name"));
    QTest::newRow("Cancel gives nothing") << false << std::optional<QString>();
}

void TestQtDialogs::inputBox()
{
    QFETCH(bool, accept);
    QFETCH(std::optional<QString>, expected);
    QString seenClass, seenTitle, seenPrompt, seenDefault;
    whenModalShows([&](QWidget* modal) {
        seenClass = QString::fromLatin1(modal->metaObject()->className());
        auto* input = qobject_cast<QInputDialog*>(modal);
        if (!input) {
            modal->close();
            return;
        }
        seenTitle = input->windowTitle();
        seenPrompt = input->labelText();
        // Has to be read before the next statement overwrites it.
        seenDefault = input->textValue();
        // Typed in both rows, so the Cancel row also shows that a typed text is dropped when the
        // box is rejected.
        input->setTextValue(QStringLiteral("typed name"));
        if (accept)
            input->accept();
        else
            input->reject();
    });
    QtDialogs dialogs;
    const std::optional<QString> result =
        dialogs.inputBox(QStringLiteral("Enter a name"), {}, QStringLiteral("default name"));

    QCOMPARE(seenClass, QStringLiteral("QInputDialog"));
    QCOMPARE(seenTitle, QStringLiteral("Tavrolin")); // no title given
    QCOMPARE(seenPrompt, QStringLiteral("Enter a name"));
    QCOMPARE(seenDefault, QStringLiteral("default name"));
    QCOMPARE(result, expected);
}

void TestQtDialogs::boxesOpenOverTheirWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("message") << QStringLiteral("message");
    QTest::newRow("input") << QStringLiteral("input");
}

// Over the window that asked, centred on it and modal, even while another window is active.
void TestQtDialogs::boxesOpenOverTheirWindow()
{
    QFETCH(QString, kind);
    QWidget owner;
    owner.setGeometry(20, 30, 500, 400); // away from the screen's centre
    QWidget other;
    other.setGeometry(420, 300, 200, 150);
    owner.show();
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // If the box took the active window as its parent, it would now report `other`, and the parent
    // check below would fail.
    QApplication::setActiveWindow(&other);
    QWidget* parent = nullptr;
    QPoint centre;
    Qt::WindowModality modality = Qt::NonModal;
    // Parent, position and modality are read while the box is still open, since the widget may be
    // gone once the call has returned.
    whenModalShows([&](QWidget* modal) {
        parent = modal->parentWidget();
        centre = centreOf(modal);
        modality = modal->windowModality();
        modal->close();
    });
    QtDialogs qtDialogs;
    WindowDialogs dialogs(qtDialogs, &owner);
    if (kind == QLatin1String("message"))
        dialogs.message(QStringLiteral("Over its window"), MessageIcon::Information);
    else
        dialogs.inputBox(QStringLiteral("Over its window"));

    QCOMPARE(parent, &owner);
    // Allows for rounding when the box is centred: one pixel off in both x and y gives a length of
    // 2, which still passes.
    QVERIFY2((centre - centreOf(&owner)).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    QCOMPARE(modality, Qt::ApplicationModal);
}

void TestQtDialogs::detailsShowOnDemand()
{
    QString details;
    whenModalShows([&](QWidget* modal) {
        // If another kind of dialog shows up, details stays empty and the comparison at the end
        // fails.
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            details = box->detailedText();
        modal->close();
    });
    QtDialogs dialogs;
    MessageRequest request;
    request.text = QStringLiteral("Three items could not be copied.");
    // QMessageBox keeps its detailed text folded away behind a button until the user asks for it.
    request.details = QStringLiteral("/a (Permission denied)\n/b (Permission denied)");
    dialogs.message(request);
    QCOMPARE(details, request.details);
}

// A message holding a long path breaks its lines at blanks outside the path and only after a
// "/" inside it: never at a hyphen or a blank inside a folder name.
void TestQtDialogs::pathsBreakOnlyAfterASlash()
{
    // Full of hyphens and blanks, the places where ordinary word wrapping would break a line.
    const QString path = QStringLiteral(
        "/home/someone/Kelvarin/twenty-one-characters/a folder with blanks in its name/"
        "a-name-with-many-hyphens-in-it-that-goes-on/and-yet-another-long-folder-name/"
        "Files List WithPath the-last-run.txt");
    const QString text = QStringLiteral("You are already having a file with the name ") + path +
                         QStringLiteral(" in the default folder.\r\nWould you still like to save "
                                        "by and replace the original file?");
    QString shown;
    // Starts as true so that the check below fails if no message box was seen.
    bool wrapsItself = true;
    int width = 0;
    whenModalShows([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown = box->text();
            // qt_msgbox_label is the object name QMessageBox gives the label that holds its text.
            // Word wrap has to be off there, or Qt would add breaks of its own that text() doesn't
            // show.
            wrapsItself = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->wordWrap();
            width = box->frameGeometry().width();
        }
        modal->close();
    });
    QtDialogs dialogs;
    MessageRequest request;
    request.text = text;
    request.icon = MessageIcon::Critical;
    // Names the part of the text that is a path; the blanks inside it are not to be used as break
    // points.
    request.paths = {path};
    dialogs.message(request);

    QVERIFY(!wrapsItself); // no breaks but ours
    QVERIFY(width <= QGuiApplication::primaryScreen()->availableGeometry().width());
    // With the line feeds taken out of both, the texts must match: breaking may add line feeds but
    // not drop, move or replace a character.
    QCOMPARE(QString(shown).remove(u'\n'), QString(text).remove(u'\n'));
    const QStringList lines = shown.split(u'\n');
    // The text's own line end accounts for two lines, so more than three proves that breaks were
    // added.
    QVERIFY2(lines.size() > 3, qPrintable(shown));
    const qsizetype pathStart = text.indexOf(path);
    qsizetype at = 0; // where each line ends in the text
    for (const QString& line : lines) {
        // `at` is a position in the original text, so added line feeds are not counted. Take "in
        // /a-b c/d-e" with the path at 3: the line "in " brings `at` to 3, the path's start, and
        // must end in a blank; the line "/a-b c/" brings it to 10, inside the path, and must end
        // in a slash.
        at += line.size();
        // Splitting at the line feed leaves the CR of an original CR LF at the line's end. That
        // line feed belongs to the text, so it is counted here to keep the positions right.
        if (line.endsWith(u'\r')) {
            ++at; // the text's own line end
            continue;
        }
        // The last line ends with the text itself and not at a break, so neither rule applies to
        // it.
        if (at == text.size())
            continue;
        // Both bounds are exclusive. A break right before the path follows a blank, and one right
        // after its last character would fail the blank check, as the blank after the path stays
        // on its line.
        if (at > pathStart && at < pathStart + path.size())
            QVERIFY2(line.endsWith(u'/'), qPrintable(line));
        else
            QVERIFY2(line.endsWith(u' '), qPrintable(line));
    }
}

void TestQtDialogs::tallTextKeepsTheBoxOnTheScreen()
{
    // 300 lines, far more than a message box can show at once on an ordinary screen.
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const QString text = lines.join(QStringLiteral("\r\n"));
    int height = 0;
    QString shown, details;
    whenModalShows([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            height = box->frameGeometry().height();
            shown = box->text();
            details = box->detailedText();
        }
        modal->close();
    });
    QtDialogs dialogs;
    dialogs.message(text);

    QVERIFY(height <= QGuiApplication::primaryScreen()->availableGeometry().height());
    // The lines that are kept still have their CR LF ends; the cut shows as an ellipsis at the
    // end, and the details hold the whole text.
    QVERIFY(shown.startsWith(QStringLiteral("line 0\r\nline 1\r\n")));
    QVERIFY(shown.endsWith(QStringLiteral("…")));
    QCOMPARE(details, QString(text).remove(u'\r')); // the details show plain lines
}

// Narrow texts ("76 / Path not found") still leave the window manager room for the title.
void TestQtDialogs::titleFitsInTheTitleBar()
{
    int width = 0;
    QFont font;
    whenModalShows([&](QWidget* modal) {
        width = modal->frameGeometry().width();
        // The font is taken from the box itself, so the title is measured under the same settings
        // and scale.
        font = modal->font();
        modal->close();
    });
    QtDialogs dialogs;
    dialogs.message(QStringLiteral("76\r\nPath not found"));
    font.setBold(true);
    const int title = QFontMetrics(font).horizontalAdvance(QStringLiteral("Tavrolin"));
    // For example, a title 70 pixels wide asks for a box at least 220 wide, although the text
    // alone would need far less.
    QVERIFY2(width >= title + 150, qPrintable(QString::number(width)));
}

void TestQtDialogs::progressRunsTheJobOffTheUiThread_data()
{
    QTest::addColumn<bool>("withEscape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

// The job runs on a thread of its own while the UI thread serves events; its question opens
// over the window that asked, on the UI thread; Cancel ends it.
void TestQtDialogs::progressRunsTheJobOffTheUiThread()
{
    QFETCH(bool, withEscape);
    QWidget owner;
    owner.setGeometry(20, 30, 500, 400);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QThread* const uiThread = QThread::currentThread();
    // Atomic because both threads use them: the UI thread sets served while the job reads it, and
    // the job stores its thread. The plain locals written by the job are read after
    // runWithProgress() has returned.
    std::atomic<bool> served = false;
    std::atomic<QThread*> jobThread = nullptr;
    Answer answer = Answer::Ok;
    bool cancelled = false;
    QWidget* questionParent = nullptr;
    QThread* questionThread = nullptr;
    QWidget* progressParent = nullptr;
    QString title, label;
    Qt::WindowModality modality = Qt::NonModal;
    bool shownAfterCancel = false;
    int ticks = 0;

    // The UI thread's own events, while the job waits for them.
    poll([&] {
        // The first two ticks leave served false and the third sets it and ends the poll, so the
        // job goes on only after the UI thread has handled several timer events. Were the job on
        // the UI thread, no tick could come while it waits.
        served = ++ticks >= 3;
        return served.load();
    });
    // The question, then the progress box's Cancel.
    bool asked = false;
    // Works in two stages. Until the question has been answered, each tick looks for the message
    // box; after that it looks for the progress box and cancels it. Returning false in between
    // keeps the timer going for the second stage.
    poll([&] {
        if (!asked) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return false;
            questionParent = box->parentWidget();
            questionThread = QThread::currentThread();
            box->button(QMessageBox::YesToAll)->click();
            asked = true;
            return false;
        }
        QProgressDialog* progress = visibleProgressDialog();
        // The progress box must be the active modal widget as well as visible, because a question
        // still open above it would block its input.
        if (!progress || QApplication::activeModalWidget() != progress)
            return false;
        // Everything is copied before the cancel below, after which the job may end and the box go
        // away.
        progressParent = progress->parentWidget();
        title = progress->windowTitle();
        label = progress->labelText();
        modality = progress->windowModality();
        if (withEscape)
            QTest::keyClick(progress, Qt::Key_Escape);
        else
            progress->findChild<QPushButton*>()->click();
        // Up until the job has ended, so its window takes no input meanwhile.
        shownAfterCancel = progress->isVisible();
        return true;
    });

    QtDialogs qtDialogs;
    WindowDialogs dialogs(qtDialogs, &owner);
    dialogs.runWithProgress(QStringLiteral("Copying"), {}, [&](JobProgress& progress) {
        jobThread = QThread::currentThread();
        // One limit of 20 seconds covers both the wait for the UI thread and the reporting loop.
        // If an event or the cancel never arrives, the job still ends and the checks report it
        // instead of the test hanging.
        QDeadlineTimer deadline(20000);
        while (!served && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        // Called on the job's thread, yet the box has to open on the UI thread. The job waits here
        // until the poll above has clicked Yes to All.
        answer = dialogs.message(QStringLiteral("Replace?"), MessageIcon::Question,
                                 MessageButtons::YesNoAllCancel);
        for (qint64 done = 0; !deadline.hasExpired(); ++done) {
            // report() returns false once the user has cancelled; the job has to look at this and
            // leave by itself.
            if (!progress.report(done, 1000000)) {
                cancelled = true;
                break;
            }
            QThread::yieldCurrentThread();
        }
    });

    QVERIFY(jobThread.load() != uiThread);
    QVERIFY(served);
    // The answer given on the UI thread has made its way back to the job.
    QCOMPARE(answer, Answer::YesToAll);
    QCOMPARE(questionThread, uiThread);
    QCOMPARE(questionParent, &owner);
    QVERIFY(cancelled);
    QCOMPARE(progressParent, &owner);
    QCOMPARE(title, QStringLiteral("Tavrolin"));
    QCOMPARE(label, QStringLiteral("Copying"));
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(shownAfterCancel);
    // No progress box may be left on the screen once runWithProgress() has returned.
    QVERIFY(!visibleProgressDialog());
}

// A folder deep down a tree: its path is broken only after a "/" and cut to a few lines.
void TestQtDialogs::progressLabelStaysWithinTheScreen()
{
    // 200 nested folders make a path of several thousand characters, too long to show in full even
    // when broken into lines.
    QString path = QStringLiteral("/data");
    for (int i = 0; i < 200; ++i)
        path += QStringLiteral("/level-%1-of-a-deep-tree").arg(i);
    const QString label =
        QStringLiteral("Copying '") + path + QStringLiteral("' into '/root/Kelvarin'");
    QString shown;
    int width = 0;
    poll([&] {
        QProgressDialog* progress = visibleProgressDialog();
        if (!progress)
            return false;
        // The label and width are read before the click, which ends the job and with it the box.
        shown = progress->labelText();
        width = progress->frameGeometry().width();
        progress->findChild<QPushButton*>()->click();
        return true;
    });
    QtDialogs dialogs;
    dialogs.runWithProgress(label, {path}, [](JobProgress& progress) {
        QDeadlineTimer deadline(20000);
        // Reports no progress at all, so the loop ends through the cancel or, failing that, at the
        // deadline.
        while (progress.report(0, 1) && !deadline.hasExpired())
            QThread::yieldCurrentThread();
    });

    QVERIFY(width <= QGuiApplication::primaryScreen()->availableGeometry().width());
    const QStringList lines = shown.split(u'\n');
    // Checked before the lines are looked at one by one; on failure it prints the whole label.
    QVERIFY2(lines.size() <= 6, qPrintable(shown));
    QVERIFY(lines.first().startsWith(QStringLiteral("Copying '/data/")));
    QVERIFY(lines.first().endsWith(u'/'));
    // The first three lines stay, the fourth is an ellipsis alone in place of the path's middle,
    // and the text after the path must survive in the last line.
    QCOMPARE(lines[3], QStringLiteral("…"));
    QVERIFY(lines.last().endsWith(QStringLiteral("' into '/root/Kelvarin'")));
}

void TestQtDialogs::linesBreak_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fits") << "short enough" << QStringList() << 20 << "short enough";
    // A blank stays at the end of its line and counts towards the width: "three four" would be
    // exactly 10, but with the blank after it 11, so "four" moves to the next line, where "four
    // five" takes 9.
    QTest::newRow("blanks outside paths")
        << "one two three four five" << QStringList() << 10 << "one two \nthree \nfour five";
    // "in " and "/a-b c/" make 10, over the limit of 8, so the path starts a new line. Its last
    // piece may share a line with what follows: "g-h done" is exactly 8 and fits.
    QTest::newRow("a path only after a slash")
        << "in /a-b c/d-e f/g-h done" << QStringList{QStringLiteral("/a-b c/d-e f/g-h")} << 8
        << "in \n/a-b c/\nd-e f/\ng-h done";
    // The path's 11 characters exceed the width of 5, but the slash at its start is no place to
    // break, so the line is allowed to run over.
    QTest::newRow("a piece without a break stays whole")
        << "x /abcdefghij y" << QStringList{QStringLiteral("/abcdefghij")} << 5
        << "x \n/abcdefghij \ny";
    // The count starts afresh after the text's own line end, and its CR LF stays as it was beside
    // the added plain line feeds.
    QTest::newRow("own line ends kept, each line on its own")
        << "aaaa bbbb\r\ncccc dddd" << QStringList() << 6 << "aaaa \nbbbb\r\ncccc \ndddd";
    // One entry in the list covers both places where the path occurs; each is broken after its
    // second slash, since "/p-q/" takes 5 of the 6 characters.
    QTest::newRow("the same path twice")
        << "/p-q/r-s and /p-q/r-s" << QStringList{QStringLiteral("/p-q/r-s")} << 6
        << "/p-q/\nr-s \nand \n/p-q/\nr-s";
}

void TestQtDialogs::linesBreak()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QFETCH(int, width);
    QFETCH(QString, expected);
    // Measures a piece by its number of characters instead of by a font, so the expected breaks
    // are the same on every machine.
    const auto characters = [](QStringView piece) { return int(piece.size()); };
    QCOMPARE(brokenLines(text, paths, width, characters), expected);
}

// qExec() returns the number of failed tests, which main() adds to the total.
int runQtDialogsTests(int argc, char** argv)
{
    TestQtDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtdialogs.moc"
