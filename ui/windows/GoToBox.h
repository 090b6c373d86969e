#pragma once

#include <QLineEdit>

// A go-to panel's number box. A number wider than the box shows its start once the box is left,
// where a line edit would go on showing the end the cursor was at ("000000" for 1000000).
class GoToBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
