#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include <array>

// A status text as it is drawn: in which font, where, and as shown (cut in the middle with "…"
// when even the smallest font leaves it too little room).
struct FittedText {
    QString shown;
    QFont font;
    QRect rect;
    bool cut = false;
};

// The smallest share of its font that a status text is drawn in, so that it stays readable.
inline constexpr double kSmallestFontShare = 0.8;

// Fits two texts into one room, in one font: `left` from the room's left edge, `right` aligned to
// its right edge, at least a blank's width between them. The font is `font` where both fit, else
// the largest size down to kSmallestFontShare of it in which they do; where they do not fit even
// then, the longer is cut, or both to half the room each when the shorter would take more than
// three fifths of it. Either text may be empty, and then the other has the whole room.
std::array<FittedText, 2> fitStatusTexts(const QFont& font, QRect room, const QString& left,
                                         const QString& right);
