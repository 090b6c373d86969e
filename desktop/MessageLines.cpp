#include "MessageLines.h"

#include <vector>

// The places a line of `line` may end at: the index of the character that would begin the next.
static std::vector<qsizetype> breaksIn(QStringView line, const QStringList& paths)
{
    enum Place : char { Outside, PathStart, InPath };
    std::vector<Place> places(std::size_t(line.size()), Outside);
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        for (qsizetype at = line.indexOf(path); at >= 0; at = line.indexOf(path, at + 1)) {
            for (qsizetype i = at; i < at + path.size(); ++i)
                places[std::size_t(i)] = i == at ? PathStart : InPath;
        }
    }
    std::vector<qsizetype> breaks;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line[i];
        // Not after a path's leading "/": the path would begin at the end of a line.
        const Place place = places[std::size_t(i)];
        if (place == InPath ? c == u'/' : place == Outside && (c == u' ' || c == u'\t'))
            breaks.push_back(i + 1);
    }
    return breaks;
}

static QString brokenLine(QStringView line, const QStringList& paths, int maxWidth,
                          const std::function<int(QStringView)>& width)
{
    if (width(line) <= maxWidth)
        return line.toString();
    const std::vector<qsizetype> breaks = breaksIn(line, paths);
    QString result;
    qsizetype start = 0;
    auto next = breaks.begin();
    while (width(line.mid(start)) > maxWidth) {
        while (next != breaks.end() && *next <= start)
            ++next;
        if (next == breaks.end())
            break;
        // The last break that still fits; the first one when none does.
        auto end = next;
        for (auto candidate = next; candidate != breaks.end(); ++candidate) {
            if (width(line.mid(start, *candidate - start)) > maxWidth)
                break;
            end = candidate;
        }
        result += line.mid(start, *end - start);
        result += u'\n';
        start = *end;
    }
    return result + line.mid(start).toString();
}

QString brokenLines(const QString& text, const QStringList& paths, int maxWidth,
                    const std::function<int(QStringView)>& width)
{
    QString result;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        result += brokenLine(QStringView(text).mid(start, end - start), paths, maxWidth, width);
        if (end == text.size())
            break;
        // The text's own line end, CR LF kept together.
        const qsizetype endLength =
            text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
        result += QStringView(text).mid(end, endLength);
        start = end + endLength;
    }
    return result;
}
