#pragma once

#include "Dialogs.h"

#include <QString>
#include <QStringList>

// What the report commands' messages share.

inline const QString kLineEnd = QStringLiteral("\r\n");

// A message that holds paths: its lines break inside them only after a "/".
inline MessageRequest aboutPaths(const QString& text, MessageIcon icon, const QStringList& paths,
                                 MessageButtons buttons = MessageButtons::Ok)
{
    MessageRequest request;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.paths = paths;
    return request;
}
