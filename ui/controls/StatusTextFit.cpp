/*
 * Lays out two texts on one line, the left at the room's start and the right at its end. One font
 * serves both: it shrinks until they fit or the smallest share is reached, and if they are still
 * too wide, the width is divided between them and the text that exceeds its part is cut in the
 * middle.
 */
#include "StatusTextFit.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

QFont scaled(const QFont& font, double share)
{
    QFont result = font;
    // A font sized in pixels reports a point size of -1, so the size is scaled in the unit it was
    // set in.
    if (font.pointSizeF() > 0)
        result.setPointSizeF(font.pointSizeF() * share);
    else if (font.pixelSize() > 0)
        result.setPixelSize(std::max(1, qRound(font.pixelSize() * share)));
    return result;
}

// The width both texts take in `font`, with the gap between them when both are there.
int neededWidth(const QFont& font, const QString& left, const QString& right)
{
    const QFontMetrics metrics(font);
    const int gap = left.isEmpty() || right.isEmpty() ? 0 : metrics.horizontalAdvance(u' ');
    return metrics.horizontalAdvance(left) + gap + metrics.horizontalAdvance(right);
}

} // namespace

std::array<FittedText, 2> fitStatusTexts(const QFont& font, QRect room, const QString& left,
                                         const QString& right)
{
    const int width = std::max(0, room.width());
    double share = 1.0;
    const int full = neededWidth(font, left, right);
    // Needing 200 in a width of 150 starts at a share of 0.75, or at the floor if that is higher.
    // As full is above a width of at least 0, it can't be a zero divisor.
    if (full > width) {
        // Widths do not scale exactly with the size: step down from the proportional guess.
        share = std::clamp(double(width) / full, kSmallestFontShare, 1.0);
        // The max puts the last step exactly on the floor, which ends the loop.
        while (share > kSmallestFontShare && neededWidth(scaled(font, share), left, right) > width)
            share = std::max(kSmallestFontShare, share - 0.02);
    }
    const QFont fitted = share < 1.0 ? scaled(font, share) : font;
    const QFontMetrics metrics(fitted);
    int leftWidth = metrics.horizontalAdvance(left);
    int rightWidth = metrics.horizontalAdvance(right);
    const int gap = left.isEmpty() || right.isEmpty() ? 0 : metrics.horizontalAdvance(u' ');
    const int free = std::max(0, width - gap);
    // With 100 free the fair share is 60: widths of 30 and 90 become 30 and 70, while 70 and 80
    // become 50 each.
    if (leftWidth + rightWidth > free) {
        // The shorter stays whole while it leaves the longer a fair share; else both are cut.
        const int fairShare = free * 3 / 5;
        if (leftWidth <= rightWidth && leftWidth <= fairShare)
            rightWidth = free - leftWidth;
        else if (rightWidth < leftWidth && rightWidth <= fairShare)
            leftWidth = free - rightWidth;
        else {
            leftWidth = free / 2;
            rightWidth = free - leftWidth;
        }
    }
    auto place = [&](const QString& text, int x, int drawnWidth) {
        FittedText result{text, fitted, QRect(x, room.top(), drawnWidth, room.height())};
        if (metrics.horizontalAdvance(text) > drawnWidth) {
            result.shown = metrics.elidedText(text, Qt::ElideMiddle, drawnWidth);
            result.cut = true;
        }
        return result;
    };
    return {place(left, room.left(), leftWidth),
            place(right, room.left() + width - rightWidth, rightWidth)};
}
