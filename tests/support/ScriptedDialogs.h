#pragma once

#include "Dialogs.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>

// Answers message and input boxes from a script and records every request. A box that the
// script does not expect is answered with its default button (or Cancel) and counted as
// unexpected, so a test can fail on it. A job behind a progress box runs on the calling thread,
// so its questions are answered from the script in order.
class ScriptedDialogs final : public Dialogs {
public:
    void answer(Answer answer) { m_answers.push_back(answer); }
    // OK with `text` in the input box.
    void type(const QString& text) { m_inputs.push_back(text); }
    // Cancel in the input box.
    void cancelInput() { m_inputs.push_back(std::nullopt); }
    // Cancel in a progress box as soon as `when` holds for what the job reports.
    void cancelProgressWhen(std::function<bool(qint64 done, qint64 total)> when)
    {
        m_cancelWhen = std::move(when);
    }

    QList<MessageRequest> messages;
    // Called as each message box shows, while the window waits for the answer.
    std::function<void(const MessageRequest&)> onMessage;
    QList<InputRequest> inputs;
    QList<ProgressRequest> progresses;
    // What jobs reported, in order.
    QList<std::pair<qint64, qint64>> reports;
    int unexpected = 0;

    QStringList texts() const;
    bool scriptUsedUp() const { return m_answers.empty() && m_inputs.empty(); }

protected:
    Answer showMessage(const MessageRequest& request) override;
    std::optional<QString> showInput(const InputRequest& request) override;
    void showProgress(const ProgressRequest& request, const Job& job) override;

private:
    std::deque<Answer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::function<bool(qint64, qint64)> m_cancelWhen;
};
