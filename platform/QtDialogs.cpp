/*
 * Translates message and input requests into Qt's dialogs and the user's choice back into the
 * program's own types. Both calls block in a nested event loop until the dialog closes, so other
 * events of the thread are handled meanwhile. A message box always yields an answer, whereas a
 * cancelled input yields nullopt.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

static QMessageBox::Icon iconFor(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    }
    // Reached only by a value outside the enumeration; without a default label the compiler can
    // warn of an enumerator left out above.
    return QMessageBox::NoIcon;
}

static QMessageBox::StandardButton buttonFor(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// `escape` stands in for a button outside these four, such as NoButton when no button was clicked.
static Answer answerFor(QMessageBox::StandardButton button, Answer escape)
{
    switch (button) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return escape;
    }
}

Answer QtDialogs::showMessage(const MessageRequest& request)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    Answer escape = Answer::Ok;
    // `escape` has to be one of the buttons shown: YesNo has no Cancel, so there it is No.
    switch (request.buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        escape = Answer::No;
        break;
    case MessageButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = Answer::Cancel;
        break;
    }
    QMessageBox box(iconFor(request.icon), request.title, request.text, buttons,
                    QApplication::activeWindow());
    // Texts carry paths: a name such as "<b>" must not turn the text into markup.
    box.setTextFormat(Qt::PlainText);
    // Qt ignores a default button that is not among `buttons`.
    box.setDefaultButton(buttonFor(request.defaultButton));
    // Esc and the window's close button then count as a click on this button.
    box.setEscapeButton(buttonFor(escape));
    box.exec();
    return answerFor(box.standardButton(box.clickedButton()), escape);
}

std::optional<QString> QtDialogs::showInput(const InputRequest& request)
{
    bool accepted = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), request.title, request.prompt,
                              QLineEdit::Normal, request.defaultText, &accepted);
    // A cancel gives an empty text as well, so only the flag tells it from OK on a cleared field.
    if (!accepted)
        return std::nullopt;
    return text;
}
