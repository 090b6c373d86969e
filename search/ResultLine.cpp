/*
 * Writes result lines and reads the index back from them, so a line's text alone leads to its
 * entry: index 0 is written as "# 00001. " and read as 0.
 */
#include "ResultLine.h"

#include "OneLine.h"

#include <limits>

QByteArray resultLine(qsizetype index, QByteArrayView entry)
{
    const QByteArray position = QByteArray::number(index + 1).rightJustified(5, '0');
    QByteArray line;
    line.reserve(2 + position.size() + 2 + entry.size());
    line.append("# ").append(position).append(". ");
    appendOneLine(line, entry);
    return line;
}

std::optional<qsizetype> resultLineIndex(QByteArrayView line, qsizetype listCount)
{
    if (!line.startsWith("# "))
        return std::nullopt;
    qsizetype end = 2;
    qint64 position = 0;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') {
        position = position * 10 + (line[end] - '0');
        // Checked after every digit, so `position` stays far below the 64-bit limit however many
        // digits follow.
        if (position > std::numeric_limits<qint32>::max())
            return std::nullopt;
        ++end;
    }
    if (end == 2 || !line.sliced(end).startsWith(". "))
        return std::nullopt;
    if (position < 1 || position > listCount)
        return std::nullopt;
    return qsizetype(position - 1);
}
