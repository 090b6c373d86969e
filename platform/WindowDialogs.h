#pragma once

#include "Dialogs.h"

// The boxes one window asks for: each opens over that window, modal to it, whatever window is
// active when it opens (none, right after another box has closed).
class WindowDialogs final : public Dialogs {
public:
    WindowDialogs(Dialogs& dialogs, QObject* window) : m_dialogs(dialogs), m_window(window) {}

protected:
    Answer showMessage(const MessageRequest& request) override
    {
        MessageRequest owned = request;
        owned.owner = m_window;
        return m_dialogs.showMessage(owned);
    }
    std::optional<QString> showInput(const InputRequest& request) override
    {
        InputRequest owned = request;
        owned.owner = m_window;
        return m_dialogs.showInput(owned);
    }
    void showProgress(const ProgressRequest& request, const Job& job) override
    {
        ProgressRequest owned = request;
        owned.owner = m_window;
        m_dialogs.showProgress(owned, job);
    }

private:
    Dialogs& m_dialogs;
    QObject* m_window;
};
