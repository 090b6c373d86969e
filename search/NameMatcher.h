#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The name search's matching rule: an entry matches when the search text, upper-cased by the
// locale, occurs anywhere in the entry upper-cased the same way. Nothing else is done to either
// side: no trimming, no wildcards, no normalisation. Entries are the file system's bytes and are
// compared as displayText() shows them.
class NameMatcher {
public:
    explicit NameMatcher(const QString& text, const QLocale& locale = QLocale());

    bool matches(QByteArrayView entry) const;

private:
    bool matchesUnicode(QByteArrayView entry) const;

    QLocale m_locale;
    QString m_upperText;
    std::u16string m_upperText16;
    // The locale's capital of each ASCII character, when the locale upper-cases ASCII one
    // character at a time into one character each (so in Turkish too, where 'i' becomes a
    // dotted capital). An ASCII entry is then upper-cased through this table without decoding.
    bool m_asciiByTable = false;
    std::array<char16_t, 0x80> m_asciiUpper{};
    // Reused for each ASCII entry's capitals; the matcher runs on one thread.
    mutable std::vector<char16_t> m_buffer;
};
