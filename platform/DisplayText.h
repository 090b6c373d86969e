#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File-system bytes as text for the screen and for text comparison; nothing else re-encodes. A
// carriage return or line feed in a name shows as the sign oneLine() writes for it (U+240D,
// U+240A), so a name is one line wherever it is shown: a list, a hover text, a message.
QString displayText(QByteArrayView bytes);

// A name as the messages show it: its display text in capitals of the user's locale.
QString capitals(QByteArrayView bytes);

// A name the user typed or edited, as the bytes displayText would show as that text. A typed sign
// stays the sign: it cannot be told from a name that holds the sign itself.
inline QByteArray typedNameBytes(const QString& text)
{
    return text.toUtf8();
}
