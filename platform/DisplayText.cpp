#include "DisplayText.h"

#include "OneLine.h"

QString displayText(QByteArrayView bytes)
{
    if (!bytes.contains('\r') && !bytes.contains('\n'))
        return QString::fromUtf8(bytes);
    QByteArray line;
    line.reserve(bytes.size() + 8);
    appendOneLine(line, bytes);
    return QString::fromUtf8(line);
}
