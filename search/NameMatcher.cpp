#include "NameMatcher.h"

#include "PathText.h"

NameMatcher::NameMatcher(const QString& text, const QLocale& locale)
    : m_locale(locale), m_upperText(locale.toUpper(text)),
      m_upperText16(m_upperText.toStdU16String())
{
    // The table holds only if upper-casing all of ASCII at once gives the characters' single
    // capitals in a row: no ASCII character grows or depends on its neighbours.
    QString all;
    QString oneByOne;
    m_asciiByTable = true;
    for (char16_t c = 0; c < 0x80; ++c) {
        const QString capital = locale.toUpper(QString(QChar(c)));
        all.append(QChar(c));
        oneByOne.append(capital);
        if (capital.size() != 1)
            m_asciiByTable = false;
        else
            m_asciiUpper[c] = capital.front().unicode();
    }
    if (m_asciiByTable && locale.toUpper(all) != oneByOne)
        m_asciiByTable = false;
}

bool NameMatcher::matches(QByteArrayView entry) const
{
    if (!m_asciiByTable)
        return matchesUnicode(entry);

    const std::size_t size = std::size_t(entry.size());
    if (m_buffer.size() < size)
        m_buffer.resize(size);
    char16_t* out = m_buffer.data();
    for (const char c : entry) {
        if (uchar(c) >= 0x80)
            return matchesUnicode(entry);
        *out++ = m_asciiUpper[uchar(c)];
    }
    return std::u16string_view(m_buffer.data(), size).find(m_upperText16) !=
           std::u16string_view::npos;
}

bool NameMatcher::matchesUnicode(QByteArrayView entry) const
{
    return m_locale.toUpper(displayText(entry)).contains(m_upperText);
}
