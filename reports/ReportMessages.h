#pragma once

#include "Dialogs.h"
#include "DisplayText.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

// What the report commands' messages share.

inline const QString kLineEnd = QStringLiteral("\r\n");

inline bool exists(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

// A name as the messages show it: in capitals of the user's locale.
inline QString capitals(const QByteArray& text)
{
    return QLocale().toUpper(displayText(text));
}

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
