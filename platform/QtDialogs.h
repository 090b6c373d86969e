#pragma once

#include "Dialogs.h"

// Message boxes and the input box as Qt's modal dialogs, over the active window.
class QtDialogs final : public Dialogs {
protected:
    Answer showMessage(const MessageRequest& request) override;
    std::optional<QString> showInput(const InputRequest& request) override;
};
