/*
 * Paints a coloured strip and, on it, the texts of two sibling labels. holdLabels stores the
 * labels and links them back to the band; painting, hovering and fitted() then each work out the
 * layout anew through fit(), so no rectangle is kept that could go stale. Those rectangles are in
 * the parent's coordinates and are shifted by the band's position wherever the band's own are
 * needed.
 */
#include "StatusBand.h"

#include "FittingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

StatusBand::StatusBand(QColor colour, QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
}

void StatusBand::holdLabels(FittingLabel* total, FittingLabel* selection)
{
    m_labels = {total, selection};
    for (FittingLabel* label : m_labels) {
        label->m_band = this;
        // The hover over a text drawn beyond its label comes to the band.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    update();
}

std::array<FittedText, 2> StatusBand::fit() const
{
    // A hidden label counts as empty text, which leaves the whole room to the other.
    const auto text = [](const FittingLabel* label) {
        return label->isVisible() ? label->text() : QString();
    };
    const auto [total, selection] = m_labels;
    // Across the band, as high as the labels.
    const QRect labels = total->contentsRect().translated(total->pos());
    // A band at x 10 and 200 wide gives a room that starts at 13 and is 194 wide.
    const QRect room(geometry().left() + kPadding, labels.top(), width() - 2 * kPadding,
                     labels.height());
    return fitStatusTexts(total->font(), room, text(total), text(selection));
}

FittedText StatusBand::fitted(const FittingLabel* label) const
{
    // Any label other than the total is taken for the selection. holdLabels must have run first,
    // as fit() reads the total label without a check.
    return fit()[label == m_labels[0] ? 0 : 1];
}

void StatusBand::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!m_labels[0])
        return;
    const std::array<FittedText, 2> texts = fit();
    QPainter painter(this);
    painter.setClipRect(rect());
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        const FittingLabel* label = m_labels[i];
        if (!label->isVisible())
            continue;
        painter.setFont(texts[i].font);
        style()->drawItemText(&painter, texts[i].rect.translated(-pos()),
                              int(label->alignment()) | Qt::TextSingleLine, label->palette(),
                              label->isEnabled(), texts[i].shown, label->foregroundRole());
    }
}

bool StatusBand::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !m_labels[0])
        return QLabel::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPoint at = help->pos() + pos();
    const std::array<FittedText, 2> texts = fit();
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        // Only a cut text has more to show; over a whole one the hover text is hidden.
        if (texts[i].rect.contains(at) && texts[i].cut) {
            QToolTip::showText(help->globalPos(), m_labels[i]->text(), this,
                               texts[i].rect.translated(-pos()));
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}
