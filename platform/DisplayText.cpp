#include "DisplayText.h"

#include "OneLine.h"

#include <QLocale>

namespace {

// fromUtf8 takes a leading U+FEFF for a byte order mark and drops it; in a name it is a
// character like any other, so a name shows the same alone and at the end of a path.
QString decoded(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text.prepend(QChar(0xFEFF));
    return text;
}

} // namespace

QString displayText(QByteArrayView bytes)
{
    if (!bytes.contains('\r') && !bytes.contains('\n'))
        return decoded(bytes);
    QByteArray line;
    line.reserve(bytes.size() + 8);
    appendOneLine(line, bytes);
    return decoded(line);
}

QString capitals(QByteArrayView bytes)
{
    return QLocale().toUpper(displayText(bytes));
}
