#include "OneLine.h"

static constexpr char kCarriageReturnSign[] = "\xe2\x90\x8d"; // U+240D
static constexpr char kLineFeedSign[] = "\xe2\x90\x8a";       // U+240A

static const char* nextBreak(const char* at, const char* end)
{
    while (at < end && *at != '\r' && *at != '\n')
        ++at;
    return at;
}

void appendOneLine(QByteArray& to, QByteArrayView text)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    for (const char* stop; (stop = nextBreak(at, end)) != end; at = stop + 1)
        to.append(at, stop - at).append(*stop == '\r' ? kCarriageReturnSign : kLineFeedSign);
    to.append(at, end - at);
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
