#pragma once

#include <QByteArray>
#include <QByteArrayView>

// CR and LF bytes written as the visible signs U+240D "␍" and U+240A "␊" (in UTF-8), so that an
// entry holding them stays one line of a text file or of the search-result list. Every other
// byte is kept as it is.
void appendOneLine(QByteArray& to, QByteArrayView text);
// appendOneLine, then `lineEnd`; a text without CR or LF (nearly every one) is copied in one step.
void appendLine(QByteArray& to, QByteArrayView text, QByteArrayView lineEnd);
// The text as appendOneLine writes it; shares `text` when it holds neither byte.
QByteArray oneLine(const QByteArray& text);
