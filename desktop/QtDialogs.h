#pragma once

#include "Dialogs.h"

// Message, input and progress boxes as Qt's modal dialogs, over the window that asked for them
// (the active window when none did). A message's lines break only where a reader expects (paths
// only after a "/"), the box is wide enough for its whole title and stays within the screen.
class QtDialogs final : public Dialogs {
protected:
    Answer showMessage(const MessageRequest& request) override;
    std::optional<QString> showInput(const InputRequest& request) override;
    void showProgress(const ProgressRequest& request, const Job& job) override;
};
