#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <array>
#include <string>
#include <utility>
#include <vector>

// The name search's matching rule: an entry matches when the search text, upper-cased by the
// locale, occurs anywhere in the entry upper-cased the same way. Nothing else is done to either
// side: no trimming, no wildcards, no normalisation. Entries are the file system's bytes and are
// compared as displayText() shows them.
//
// matches() changes nothing, so threads may share a matcher; each thread taking a copy keeps
// them from sharing the locale as well.
class NameMatcher {
public:
    explicit NameMatcher(const QString& text, const QLocale& locale = QLocale());

    bool matches(QByteArrayView entry) const;

private:
    // How an entry made of ASCII alone is matched, without decoding it.
    enum class AsciiEntries {
        Decode,     // the locale does not upper-case ASCII one character at a time
        ByTable,    // its capitals' codes, compared with the text's codes
        NeverMatch, // the upper-cased text holds a character that no ASCII capital is
    };

    bool matchesUnicode(QByteArrayView entry) const;
    bool matchesByTable(QByteArrayView entry) const;

    QLocale m_locale;
    QString m_upperText;
    AsciiEntries m_asciiEntries = AsciiEntries::Decode;
    // When the locale upper-cases ASCII one character at a time into one character each, an
    // ASCII entry is matched through one byte per character: the code of its capital. A capital
    // that is ASCII is its own code; the others (Turkish dotted I) take codes from 0x80 up.
    std::array<unsigned char, 0x80> m_code{};
    // The characters whose code is not their plain ASCII capital (a-z to A-Z, the rest as they
    // are), with their codes.
    std::vector<std::pair<char, char>> m_unlikeAscii;
    std::string m_textCodes;
};
