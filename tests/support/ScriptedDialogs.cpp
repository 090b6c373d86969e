/*
 * Plays the user's part for code that opens dialogs: every request is recorded first, then
 * answered from what the test queued beforehand, oldest first. Message boxes and input boxes draw
 * on separate queues, so the script fixes no order between the two kinds.
 */
#include "ScriptedDialogs.h"

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const MessageRequest& request : messages)
        result << request.text;
    return result;
}

Answer ScriptedDialogs::showMessage(const MessageRequest& request)
{
    messages.append(request);
    // Runs before the queue is looked at, so the callback can still add the answer to this very
    // box.
    if (onMessage)
        onMessage(request);
    // A box with a single button takes nothing from the script; a queued answer stays for the next
    // box that offers a choice.
    if (request.buttons == MessageButtons::Ok)
        return Answer::Ok;
    if (m_answers.empty()) {
        ++unexpected;
        return request.defaultButton;
    }
    const Answer next = m_answers.front();
    m_answers.pop_front();
    return next;
}

std::optional<QString> ScriptedDialogs::showInput(const InputRequest& request)
{
    inputs.append(request);
    if (m_inputs.empty()) {
        ++unexpected;
        return std::nullopt;
    }
    const std::optional<QString> next = m_inputs.front();
    m_inputs.pop_front();
    return next;
}

namespace {

class ScriptedProgress final : public JobProgress {
public:
    ScriptedProgress(QList<std::pair<qint64, qint64>>& reports,
                     const std::function<bool(qint64, qint64)>& cancelWhen)
        : m_reports(reports), m_cancelWhen(cancelWhen)
    {
    }
    bool report(qint64 done, qint64 total) override
    {
        m_reports.append({done, total});
        // Once cancelled, it stays so, and the condition is not asked again.
        m_cancelled = m_cancelled || (m_cancelWhen && m_cancelWhen(done, total));
        return !m_cancelled;
    }

private:
    QList<std::pair<qint64, qint64>>& m_reports;
    const std::function<bool(qint64, qint64)>& m_cancelWhen;
    bool m_cancelled = false;
};

} // namespace

void ScriptedDialogs::showProgress(const ProgressRequest& request, const Job& job)
{
    progresses.append(request);
    ScriptedProgress progress(reports, m_cancelWhen);
    job(progress);
}
