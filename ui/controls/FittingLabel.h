#pragma once

#include "StatusTextFit.h"

#include <QLabel>

class StatusBand;

// A one-line status label that stays readable: a text wider than its room is drawn in a smaller
// font, never below kSmallestFontShare of the label's own, and cut in the middle below that, the
// whole text then being the label's hover text. Its room is its own width, or, on a StatusBand,
// what the band's width leaves beside the other label's text: the band then draws the text.
class FittingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // How the text is drawn now; the rectangle in the coordinates of the label's parent.
    FittedText fitted() const;
    // The whole text while it is shown cut, else nothing.
    QString hoverText() const;
    StatusBand* band() const { return m_band; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class StatusBand;

    StatusBand* m_band = nullptr;
    QString m_bandDrew; // what the band last drew for this label, to know when to draw again
};
