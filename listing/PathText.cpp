#include "PathText.h"

QByteArrayView pathOfFile(QByteArrayView path)
{
    const qsizetype separator = path.lastIndexOf('/');
    return separator < 0 ? path : path.sliced(separator + 1);
}

std::int64_t ShowFolderSize(std::uint64_t bytes)
{
    // Exact integer rounding: a double would lose the tie for sizes past 2^53.
    const std::uint64_t whole = bytes / 1024;
    const std::uint64_t rest = bytes % 1024;
    if (rest > 512 || (rest == 512 && (whole & 1)))
        return std::int64_t(whole + 1);
    return std::int64_t(whole);
}

QByteArray folderSizeEntry(QByteArrayView name, std::uint64_t bytes)
{
    QByteArray entry;
    entry.reserve(name.size() + 24);
    entry.append(name).append(" (").append(QByteArray::number(ShowFolderSize(bytes))).append("kB)");
    return entry;
}
