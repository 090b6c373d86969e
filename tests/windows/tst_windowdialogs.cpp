#include "WindowFixture.h"

#include <QAction>
#include <QMenu>

// Every box a window asks for opens over that window: the messages after the file-name prompt,
// the copies' progress, questions and results, and the rest.
class TestWindowDialogs : public QObject {
    Q_OBJECT

private slots:
    // A home of its own for each row: the second row must not find the first one's files.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        useTestHome(*m_home);
    }
    void everyBoxOpensOverItsWindow_data() { editionRows(); }
    void everyBoxOpensOverItsWindow();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestWindowDialogs::everyBoxOpensOverItsWindow()
{
    QFETCH(Edition, edition);
    WindowFixture fixture(edition);
    fixture.tree.file("Docs/a.txt", 5);
    fixture.tree.file("Docs/inner/b.txt", 5);
    fixture.list();
    MainWindowCore& window = *fixture.window;
    ScriptedDialogs& dialogs = fixture.platform.dialogs;
    const auto choose = [&window](QMenu* menu, const char* item) {
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(item));
        QVERIFY2(action, item);
        action->trigger();
    };
    const char* saveFile = edition == Edition::List ? "SaveFile_3" : "SaveFileTo_MSF3";

    // "saved", then the replace question and "not saved".
    dialogs.type(QStringLiteral("run"));
    window.CreateTextFiles_Click();
    dialogs.type(QStringLiteral("run"));
    dialogs.answer(Answer::No);
    window.CreateTextFiles_Click();
    // "saved successfully", then the question and "replaced successfully".
    const auto ui = controlsOf(window);
    choose(ui.mnuPopUp(), saveFile);
    dialogs.answer(Answer::Yes);
    choose(ui.mnuPopUp(), saveFile);
    // The folder copy's progress and result, then its question.
    choose(ui.mnuPopUp2(), "CopyFolders");
    dialogs.answer(Answer::YesToAll);
    choose(ui.mnuPopUp2(), "CopyFolders");

    QVERIFY(dialogs.scriptUsedUp());
    QCOMPARE(dialogs.unexpected, 0);
    const QStringList texts = dialogs.texts();
    QCOMPARE(texts.size(), 9);
    QVERIFY(texts[4].contains(QLatin1String("replace this file")));
    QVERIFY(texts[5].contains(QLatin1String("replaced successfully")));
    QVERIFY(texts[7].contains(QLatin1String("already exists")));
    for (const MessageRequest& message : std::as_const(dialogs.messages))
        QVERIFY2(message.owner == &window, qPrintable(message.text));
    QCOMPARE(dialogs.inputs.size(), 2);
    for (const InputRequest& input : std::as_const(dialogs.inputs))
        QVERIFY(input.owner == &window);
    QCOMPARE(dialogs.progresses.size(), 4); // two file copies, two folder copies
    for (const ProgressRequest& progress : std::as_const(dialogs.progresses))
        QVERIFY(progress.owner == &window);
}

QTEST_MAIN(TestWindowDialogs)
#include "tst_windowdialogs.moc"
