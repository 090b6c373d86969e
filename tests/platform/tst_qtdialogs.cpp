/*
 * Drives QtDialogs from inside its own modal dialogs. Each test first arms a polling timer through
 * whenModalShows() and then makes the dialog call; while the dialog runs its event loop, the timer
 * fires and a callback records what is shown and closes it. The call then returns, and the
 * recorded values and the answer are compared. The order matters: if the timer were armed after
 * the call, nothing would be there to close the dialog.
 */
#include "PlatformTests.h"
#include "QtDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Polls until a modal dialog is up, then hands it to `act`, which must close it.
static void whenModalShows(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before `act` runs, because `act` may process events and a further tick would
            // call it again. deleteLater() keeps the timer, and the `act` captured in its
            // connection, alive while this slot is still running.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(10);
}

class TestQtDialogs : public QObject {
    Q_OBJECT

private slots:
    void messageBox_data();
    void messageBox();
    void inputBox_data();
    void inputBox();
};

void TestQtDialogs::messageBox_data()
{
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<Answer>("defaultButton");
    QTest::addColumn<QString>("action"); // "escape", "enter" or "click yes"
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<int>("expectedButtons");
    QTest::addColumn<int>("expectedDefault");
    QTest::addColumn<Answer>("expectedAnswer");

    // Or-ed buttons are kept as int, to be compared with the int taken from standardButtons().
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int yesNoCancel = yesNo | QMessageBox::Cancel;
    // The default is No but Cancel is expected, so Escape must not simply take the default button.
    QTest::newRow("question, escape gives cancel")
        << MessageIcon::Question << MessageButtons::YesNoCancel << Answer::No
        << QStringLiteral("escape") << int(QMessageBox::Question) << yesNoCancel
        << int(QMessageBox::No) << Answer::Cancel;
    // Without a Cancel button Escape has to mean No, although Yes is the default.
    QTest::newRow("exclamation, escape gives no")
        << MessageIcon::Exclamation << MessageButtons::YesNo << Answer::Yes
        << QStringLiteral("escape") << int(QMessageBox::Warning) << yesNo << int(QMessageBox::Yes)
        << Answer::No;
    QTest::newRow("critical, enter takes the default")
        << MessageIcon::Critical << MessageButtons::YesNo << Answer::No << QStringLiteral("enter")
        << int(QMessageBox::Critical) << yesNo << int(QMessageBox::No) << Answer::No;
    QTest::newRow("information, yes clicked")
        << MessageIcon::Information << MessageButtons::YesNoCancel << Answer::Cancel
        << QStringLiteral("click yes") << int(QMessageBox::Information) << yesNoCancel
        << int(QMessageBox::Cancel) << Answer::Yes;
    // With a single button Escape has nothing to refuse with, so it still answers Ok.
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

    // The tags and the CRLF show whether the text arrives unchanged; the check for Qt::PlainText
    // then makes sure that the tags are displayed, not interpreted.
    const QString text = QStringLiteral("First line <b>not bold</b>\r\nSecond line");
    QString seenClass, seenTitle, seenText;
    // No row expects -1, so these comparisons fail if the callback never got to read a
    // QMessageBox.
    int seenIcon = -1, seenButtons = -1, seenDefault = -1, seenFormat = -1;
    whenModalShows([&](QWidget* modal) {
        seenClass = QString::fromLatin1(modal->metaObject()->className());
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            // An unexpected modal is closed as well, or the call that opened it would keep
            // waiting; seenClass then names it in the failure.
            modal->close();
            return;
        }
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenFormat = int(box->textFormat());
        seenIcon = int(box->icon());
        seenButtons = int(box->standardButtons());
        // 0 records that the box has no default button, and the conversion is skipped for the null
        // pointer.
        seenDefault = box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0;
        if (action == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == QLatin1String("enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->button(QMessageBox::Yes)->click();
    });
    QtDialogs dialogs;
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
    // The optional tells a cancelled dialog (no value) from an accepted one with empty text.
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
        // Read before the next line replaces the default with the typed text.
        seenDefault = input->textValue();
        // Typed before Cancel too, so that the second row proves rejected text is not returned.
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

// Returns what qExec() gives: 0 when the tests pass, another value when one fails.
int runQtDialogsTests(int argc, char** argv)
{
    TestQtDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtdialogs.moc"
