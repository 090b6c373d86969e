#pragma once

#include <QString>

#include <optional>

// The program's own title, shown by every message or input box that is given none.
inline const QString kProgramTitle = QStringLiteral("Tavrolin");

enum class MessageIcon { None, Information, Question, Exclamation, Critical };
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct MessageRequest {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    Answer defaultButton = Answer::Ok;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

// Modal message and input boxes. Windows reach them only through this interface, so tests can
// answer them and check every text, icon and button set.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Fills in the program's title when none is given and the first button as default.
    Answer message(const QString& text, MessageIcon icon = MessageIcon::None,
                   MessageButtons buttons = MessageButtons::Ok, const QString& title = {},
                   std::optional<Answer> defaultButton = {});
    // The text confirmed with OK; nothing for Cancel.
    std::optional<QString> inputBox(const QString& prompt, const QString& title = {},
                                    const QString& defaultText = {});

protected:
    virtual Answer showMessage(const MessageRequest& request) = 0;
    virtual std::optional<QString> showInput(const InputRequest& request) = 0;
};
