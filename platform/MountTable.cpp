/*
 * Turns the text of the mount table into entries, one line at a time. Each line is split at blanks
 * before its fields are unescaped, so an escaped blank in a path cannot shift the fields.
 */
#include "MountTable.h"

#include <QFile>

static QByteArray unescapeMountField(const QByteArray& field)
{
    QByteArray result;
    result.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) { return field[at] >= '0' && field[at] <= '7'; };
        // A backslash without three octal digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) &&
            isOctal(i + 3)) {
            // For \040 this is 0 | (4 << 3) | 0 = 32, a blank.
            result.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0')));
            i += 3;
        } else {
            result.append(field[i]);
        }
    }
    return result;
}

QList<MountEntry> parseMountInfo(const QByteArray& mountInfo)
{
    // id parent major:minor root mount-point options [optional fields…] - type source options
    QList<MountEntry> entries;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The search starts past the six fixed fields, so a root or mount point named "-" is not
        // taken for the separator.
        const qsizetype separator = fields.indexOf("-", 6);
        if (fields.size() < 6 || separator < 0 || separator + 2 >= fields.size())
            continue;
        entries.append({unescapeMountField(fields[4]), unescapeMountField(fields[separator + 2]),
                        unescapeMountField(fields[separator + 1])});
    }
    return entries;
}

QList<MountEntry> readMountTable()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    return table.open(QIODevice::ReadOnly) ? parseMountInfo(table.readAll()) : QList<MountEntry>();
}
