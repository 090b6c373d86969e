/*
 * Rounds byte counts to kilobytes and writes them as decimal text for the folder-size entries.
 */
#include "PathText.h"

#include <iterator>

FolderBytes ShowFolderSize(FolderBytes bytes)
{
    // Exact integer rounding: a double would lose the tie for sizes past 2^53.
    const FolderBytes whole = bytes / 1024;
    const unsigned rest = unsigned(bytes % 1024);
    // A tie goes to the even neighbour: 1536 bytes (1.5) gives 2, and 2560 bytes (2.5) gives 2 as
    // well.
    if (rest > 512 || (rest == 512 && (whole & 1)))
        return whole + 1;
    return whole;
}

QByteArray decimalText(FolderBytes value)
{
    // The largest 128-bit value has 39 digits. They are filled from the end, and the loop runs
    // once even for 0, giving "0".
    char digits[40];
    char* at = std::end(digits);
    do {
        *--at = char('0' + unsigned(value % 10));
        value /= 10;
    } while (value != 0);
    return QByteArray(at, std::end(digits) - at);
}

QByteArray folderSizeEntry(QByteArrayView name, FolderBytes bytes)
{
    QByteArray entry;
    entry.reserve(name.size() + 24);
    entry.append(name).append(" (").append(decimalText(ShowFolderSize(bytes))).append("kB)");
    return entry;
}
