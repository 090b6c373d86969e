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
