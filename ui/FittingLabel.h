#pragma once

#include <QLabel>

// A one-line label that always shows its whole text: where the text is wider than the label,
// it is drawn in a smaller font instead of being cut.
class FittingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The label's own font, or a smaller one in which the text fits the label's width.
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
