#include "OneLine.h"

#include <cstring>

static constexpr char kCarriageReturnSign[] = "\xe2\x90\x8d"; // U+240D
static constexpr char kLineFeedSign[] = "\xe2\x90\x8a";       // U+240A

static const char* nextBreak(const char* at, const char* end)
{
    // Breaks are rare: two vectorised scans are much faster than one loop over the bytes.
    if (at == end)
        return end;
    const auto* cr = static_cast<const char*>(std::memchr(at, '\r', std::size_t(end - at)));
    const char* const lfEnd = cr ? cr : end;
    const auto* lf = static_cast<const char*>(std::memchr(at, '\n', std::size_t(lfEnd - at)));
    return lf ? lf : lfEnd;
}

void appendOneLine(QByteArray& to, QByteArrayView text)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    for (const char* stop; (stop = nextBreak(at, end)) != end; at = stop + 1)
        to.append(at, stop - at).append(*stop == '\r' ? kCarriageReturnSign : kLineFeedSign);
    to.append(at, end - at);
}

void appendLine(QByteArray& to, QByteArrayView text, QByteArrayView lineEnd)
{
    const char* const end = text.data() + text.size();
    if (nextBreak(text.data(), end) != end) {
        appendOneLine(to, text);
        to.append(lineEnd);
        return;
    }
    // One resize, which grows the buffer geometrically, instead of two appends.
    const qsizetype at = to.size();
    to.resize(at + text.size() + lineEnd.size());
    char* out = to.data() + at;
    if (!text.isEmpty()) // an empty view may hold no pointer, which memcpy must not get
        std::memcpy(out, text.data(), std::size_t(text.size()));
    std::memcpy(out + text.size(), lineEnd.data(), std::size_t(lineEnd.size()));
}

QByteArray oneLine(const QByteArray& text)
{
    const char* const end = text.constData() + text.size();
    if (nextBreak(text.constData(), end) == end)
        return text;
    QByteArray result;
    result.reserve(text.size() + 8);
    appendOneLine(result, text);
    return result;
}
