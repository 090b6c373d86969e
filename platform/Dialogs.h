#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// The program's own title, shown by every message or input box that is given none.
inline const QString kProgramTitle = QStringLiteral("Tavrolin");

enum class MessageIcon { None, Information, Question, Exclamation, Critical };
// YesNoAllCancel: Yes, Yes to All, No, No to All and Cancel.
enum class MessageButtons { Ok, YesNo, YesNoCancel, YesNoAllCancel };
enum class Answer { Ok, Yes, YesToAll, No, NoToAll, Cancel };

struct MessageRequest {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    Answer defaultButton = Answer::Ok;
    QString details;          // shown on demand below the text, one item a line; empty: none
    QStringList paths;        // the paths `text` holds: a line breaks inside one only after a "/"
    QObject* owner = nullptr; // the window the box opens over, modal to it
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
    QObject* owner = nullptr;
};

struct ProgressRequest {
    QString label;
    QString title;
    QStringList paths; // the paths `label` holds, broken only after a "/"
    QObject* owner = nullptr;
};

// What a job run behind a progress box tells it, from the job's own thread.
class JobProgress {
public:
    // How far the job is; false once the user has cancelled it.
    virtual bool report(qint64 done, qint64 total) = 0;

protected:
    ~JobProgress() = default;
};

using Job = std::function<void(JobProgress&)>;

// Modal message, input and progress boxes. Windows reach them only through this interface, so
// tests can answer them and check every text, icon, button set and the window they open over.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Fills in the program's title when none is given and the first button as default. Called
    // by a job of runWithProgress from the job's own thread, the box is shown on the thread
    // that runs the job's progress box, and the job waits for the answer.
    Answer message(const QString& text, MessageIcon icon = MessageIcon::None,
                   MessageButtons buttons = MessageButtons::Ok, const QString& title = {},
                   std::optional<Answer> defaultButton = {});
    // The same for a request with details or paths; a default of OK on a box without an OK
    // button means its first button.
    Answer message(MessageRequest request);
    // The text confirmed with OK; nothing for Cancel.
    std::optional<QString> inputBox(const QString& prompt, const QString& title = {},
                                    const QString& defaultText = {});
    // Runs `job` behind a modal progress box that shows `label` (holding `paths`) and a Cancel
    // button, off the UI thread, which serves events meanwhile (the job may ask through
    // message()). Returns when the job has ended.
    void runWithProgress(const QString& label, const QStringList& paths, const Job& job);

protected:
    friend class WindowDialogs;

    virtual Answer showMessage(const MessageRequest& request) = 0;
    virtual std::optional<QString> showInput(const InputRequest& request) = 0;
    virtual void showProgress(const ProgressRequest& request, const Job& job) = 0;
};
