#pragma once

#include "Dialogs.h"

#include <QList>
#include <QStringList>

#include <deque>

// Answers message and input boxes from a script and records every request. A box that the
// script does not expect is answered with its default button (or Cancel) and counted as
// unexpected, so a test can fail on it.
class ScriptedDialogs final : public Dialogs {
public:
    void answer(Answer answer) { m_answers.push_back(answer); }
    // OK with `text` in the input box.
    void type(const QString& text) { m_inputs.push_back(text); }
    // Cancel in the input box.
    void cancelInput() { m_inputs.push_back(std::nullopt); }

    QList<MessageRequest> messages;
    QList<InputRequest> inputs;
    int unexpected = 0;

    QStringList texts() const;
    bool scriptUsedUp() const { return m_answers.empty() && m_inputs.empty(); }

protected:
    Answer showMessage(const MessageRequest& request) override;
    std::optional<QString> showInput(const InputRequest& request) override;

private:
    std::deque<Answer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
};
