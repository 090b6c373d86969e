/*
 * Draws a label's text on one line, in a font shrunk until the text fits or the smallest size is
 * reached. The size is worked out anew at each paint, so a change of text, font or width needs no
 * bookkeeping.
 */
#include "FittingLabel.h"

#include <QPainter>
#include <QStyle>

namespace {

constexpr double kSmallestPointSize = 4.0;

int advance(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

QFont FittingLabel::fittedFont() const
{
    QFont fitted = font();
    const int room = contentsRect().width() - 2 * margin();
    const int needed = advance(fitted, text());
    // A font sized in pixels reports a point size of -1 and is returned unchanged.
    if (needed <= room || fitted.pointSizeF() <= 0)
        return fitted;
    // Font metrics do not scale exactly with the size: step down from the proportional guess.
    double size = std::max(kSmallestPointSize, fitted.pointSizeF() * room / needed);
    // With 12 points, 150 pixels needed and 100 of room, the guess is 8 points, then 7.75, 7.5 and
    // so on; at 4 points the loop ends even if the text is still wider.
    fitted.setPointSizeF(size);
    while (size > kSmallestPointSize && advance(fitted, text()) > room) {
        size = std::max(kSmallestPointSize, size - 0.25);
        fitted.setPointSizeF(size);
    }
    return fitted;
}

void FittingLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(fittedFont());
    style()->drawItemText(&painter, contentsRect().adjusted(margin(), 0, -margin(), 0),
                          int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), text(),
                          foregroundRole());
}
