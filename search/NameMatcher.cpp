#include "NameMatcher.h"

#include "PathText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Names are at most 255 bytes; a folder-size entry adds its size. Longer entries take the heap.
constexpr std::size_t kStackEntry = 512;
constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;
// Up to this many characters whose code is not their plain ASCII capital (Turkish has one, i)
// are put right after the plain capitals; past it each byte is looked up.
constexpr std::size_t kFewUnlikeAscii = 4;

// The capitals of eight ASCII bytes at once: 0x20 off each byte from 'a' to 'z'. Bytes of 0x80
// and above give garbage, which the caller discards.
std::uint64_t asciiCapitals(std::uint64_t word)
{
    const std::uint64_t fromA = word + kEveryByte * (0x80 - 'a');
    const std::uint64_t pastZ = word + kEveryByte * (0x80 - 'z' - 1);
    return word - ((fromA & ~pastZ & kHighBits) >> 2);
}

// Writes the ASCII capitals of `entry` to `out` and tells whether every byte was ASCII.
bool asciiCapitals(QByteArrayView entry, char* out)
{
    const char* in = entry.data();
    const std::size_t size = std::size_t(entry.size());
    if (size < 8) {
        unsigned char seen = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(in[i]);
            seen |= byte;
            out[i] = char(byte >= 'a' && byte <= 'z' ? byte - 0x20 : byte);
        }
        return seen < 0x80;
    }
    std::uint64_t seen = 0;
    auto eightAt = [&](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, in + at, 8);
        seen |= word;
        word = asciiCapitals(word);
        std::memcpy(out + at, &word, 8);
    };
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8)
        eightAt(at);
    // The last eight bytes again rather than a shorter tail: the same bytes give the same
    // capitals, and a whole word needs no partial load.
    if (at < size)
        eightAt(size - 8);
    return (seen & kHighBits) == 0;
}

// Writes each byte's code to `out` and tells whether every byte was ASCII. The bytes are or-ed
// together rather than tested one by one, so the loop has no branch to mispredict.
bool codesOf(QByteArrayView entry, const std::array<unsigned char, 0x80>& code, char* out)
{
    unsigned char seen = 0;
    const char* in = entry.data();
    for (qsizetype i = 0, n = entry.size(); i < n; ++i) {
        const auto byte = static_cast<unsigned char>(in[i]);
        seen |= byte;
        out[i] = char(code[byte & 0x7f]);
    }
    return seen < 0x80;
}

bool isAscii(QByteArrayView entry)
{
    return std::all_of(entry.begin(), entry.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

NameMatcher::NameMatcher(const QString& text, const QLocale& locale)
    : m_locale(locale), m_upperText(locale.toUpper(text))
{
    // Codes hold only if upper-casing all of ASCII at once gives the characters' single
    // capitals in a row: no ASCII character grows or depends on its neighbours.
    QString all;
    QString oneByOne;
    std::array<char16_t, 0x80> capitals{};
    for (char16_t c = 0; c < 0x80; ++c) {
        const QString capital = locale.toUpper(QString(QChar(c)));
        all.append(QChar(c));
        oneByOne.append(capital);
        if (capital.size() != 1)
            return;
        capitals[c] = capital.front().unicode();
    }
    if (locale.toUpper(all) != oneByOne)
        return;

    std::vector<char16_t> wideCapitals; // the capitals from code 0x80 up
    auto codeOf = [&](char16_t capital) -> std::optional<unsigned char> {
        if (capital < 0x80) {
            if (std::find(capitals.begin(), capitals.end(), capital) == capitals.end())
                return std::nullopt;
            return static_cast<unsigned char>(capital);
        }
        const auto found = std::find(wideCapitals.begin(), wideCapitals.end(), capital);
        if (found == wideCapitals.end())
            return std::nullopt;
        return static_cast<unsigned char>(0x80 + (found - wideCapitals.begin()));
    };
    for (char16_t c = 0; c < 0x80; ++c) {
        const char16_t capital = capitals[c];
        if (capital >= 0x80 && !codeOf(capital))
            wideCapitals.push_back(capital);
        m_code[c] = *codeOf(capital);
        const char16_t asciiCapital = c >= u'a' && c <= u'z' ? c - 0x20 : c;
        if (m_code[c] != asciiCapital)
            m_unlikeAscii.push_back({char(c), char(m_code[c])});
    }
    for (const QChar c : std::as_const(m_upperText)) {
        const std::optional<unsigned char> code = codeOf(c.unicode());
        if (!code) {
            m_asciiEntries = AsciiEntries::NeverMatch;
            return;
        }
        m_textCodes.push_back(char(*code));
    }
    m_asciiEntries = AsciiEntries::ByTable;
}

bool NameMatcher::matches(QByteArrayView entry) const
{
    switch (m_asciiEntries) {
    case AsciiEntries::Decode:
        break;
    case AsciiEntries::ByTable:
        return matchesByTable(entry);
    case AsciiEntries::NeverMatch:
        return !isAscii(entry) && matchesUnicode(entry);
    }
    return matchesUnicode(entry);
}

bool NameMatcher::matchesByTable(QByteArrayView entry) const
{
    const std::size_t size = std::size_t(entry.size());
    char onStack[kStackEntry + 8];
    std::vector<char> onHeap;
    char* codes = onStack;
    if (size > kStackEntry) {
        onHeap.resize(size + 8);
        codes = onHeap.data();
    }
    if (m_unlikeAscii.size() > kFewUnlikeAscii) {
        if (!codesOf(entry, m_code, codes))
            return matchesUnicode(entry);
    } else {
        if (!asciiCapitals(entry, codes))
            return matchesUnicode(entry);
        const char* in = entry.data();
        for (const auto& [byte, code] : m_unlikeAscii) {
            for (const void* at = std::memchr(in, byte, size); at;) {
                const std::size_t i = std::size_t(static_cast<const char*>(at) - in);
                codes[i] = code;
                at = std::memchr(in + i + 1, byte, size - i - 1);
            }
        }
    }
    return std::string_view(codes, size).find(m_textCodes) != std::string_view::npos;
}

bool NameMatcher::matchesUnicode(QByteArrayView entry) const
{
    return m_locale.toUpper(displayText(entry)).contains(m_upperText);
}
