#include "Dialogs.h"

static Answer firstButton(MessageButtons buttons)
{
    return buttons == MessageButtons::Ok ? Answer::Ok : Answer::Yes;
}

Answer Dialogs::message(const QString& text, MessageIcon icon, MessageButtons buttons,
                        const QString& title, std::optional<Answer> defaultButton)
{
    return showMessage({text, title.isEmpty() ? kProgramTitle : title, icon, buttons,
                        defaultButton.value_or(firstButton(buttons))});
}

std::optional<QString> Dialogs::inputBox(const QString& prompt, const QString& title,
                                         const QString& defaultText)
{
    return showInput({prompt, title.isEmpty() ? kProgramTitle : title, defaultText});
}
