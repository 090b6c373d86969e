#pragma once

#include "StatusTextFit.h"

#include <QLabel>

#include <array>

class FittingLabel;

// A coloured band behind two status labels, a total at its left and a selection at its right
// end: it draws both texts in one font, each using what the other leaves of the band's width. The
// labels keep their places and texts; the pointer over a drawn text shows that label's hover
// text.
class StatusBand : public QLabel {
    Q_OBJECT
public:
    StatusBand(QColor colour, QWidget* parent);

    // Both are the band's siblings and lie on it.
    void holdLabels(FittingLabel* total, FittingLabel* selection);
    // How the band draws `label`'s text, in the coordinates of the band's parent.
    FittedText fitted(const FittingLabel* label) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    static constexpr int kPadding = 3; // between the band's ends and the texts

    std::array<FittedText, 2> fit() const;

    std::array<FittingLabel*, 2> m_labels{};
};
