#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as fits, with an ellipsis where it is cut.
// text() keeps the whole text, so assistive tools read all of it; the label never asks the layout
// for more width than it is given.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};
