#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File-system bytes as text for the screen and for text comparison; nothing else re-encodes.
inline QString displayText(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}

// A name the user typed or edited, as the bytes displayText would show as that text.
inline QByteArray typedNameBytes(const QString& text)
{
    return text.toUtf8();
}
