#pragma once

#include <QList>

#include <functional>

class QAbstractButton;
class QWidget;

namespace KeyboardAccess {

// Moves the focus to the next (or previous) control of `window`'s focus chain that takes Tab
// focus, is enabled and shown, and lies in the window's sight: a control placed beyond the
// window's edge, inside a panel that is, or under a panel shown over it, is passed over. Of a group
// of option buttons only the checked one is a stop. False when there is none.
bool focusNextInView(QWidget* window, bool next);
// True when enough of `control` lies inside its window (and every container between) to be seen,
// and is not painted over by a panel shown above it.
bool inView(const QWidget* control);
// True when `control` can have the focus now: it takes focus, is enabled, shown and in view.
bool canTakeFocus(const QWidget* control);
// Enter and keypad Enter press the focused button of `window`, as Space does.
void pressButtonsWithEnter(QWidget* window);
// Enter and keypad Enter in `control` run `act` instead of reaching the control.
void onEnter(QWidget* control, std::function<void()> act);
// The arrow keys move the focus within a group of option buttons, wrapping round, and select
// the button they move to, as a click on it does.
void arrowsSelectWithin(const QList<QAbstractButton*>& group);
// Tab visits `controls` in this order.
void setTabOrder(const QList<QWidget*>& controls);

} // namespace KeyboardAccess
