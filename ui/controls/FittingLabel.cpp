/*
 * Draws a label's text fitted to its room, or leaves the drawing to a band when one is set.
 * Painting and hover text both rely on the same fitting result, so the tooltip offers the full
 * text exactly when the fitting reports a cut.
 */
#include "FittingLabel.h"

#include "StatusBand.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

FittedText FittingLabel::fitted() const
{
    if (m_band)
        return m_band->fitted(this);
    // The room is in the parent's coordinates; paintEvent shifts the result back by the label's
    // position.
    const QRect room = contentsRect().adjusted(margin(), 0, -margin(), 0).translated(pos());
    const bool right = alignment() & Qt::AlignRight;
    // The text fills the left or right slot by alignment, and the index picks that same slot's
    // result.
    return fitStatusTexts(font(), room, right ? QString() : text(),
                          right ? text() : QString())[right ? 1 : 0];
}

QString FittingLabel::hoverText() const
{
    return fitted().cut ? text() : QString();
}

bool FittingLabel::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    const QString hover = hoverText();
    if (hover.isEmpty()) {
        QToolTip::hideText();
        // An ignored tooltip event passes on to the parent widget.
        event->ignore();
    } else {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hover, this);
    }
    return true;
}

void FittingLabel::paintEvent(QPaintEvent* /*event*/)
{
    if (m_band) {
        // The band draws the text, also beyond this label: it draws again when the text changed.
        const QString state = text() + QChar(isEnabled() ? u'1' : u'0');
        if (state != m_bandDrew) {
            m_bandDrew = state;
            m_band->update();
        }
        return;
    }
    const FittedText drawn = fitted();
    QPainter painter(this);
    painter.setFont(drawn.font);
    style()->drawItemText(&painter, drawn.rect.translated(-pos()),
                          int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          drawn.shown, foregroundRole());
}
