#pragma once

class QWidget;

// Labels and pictures that act when clicked (or double-clicked) are controls to a keyboard user
// and to an assistive tool: Tab reaches them (single-click ones), Space and Enter act on them, a
// focus mark shows where the focus is, and their accessible press action acts on them. Acting
// sends the control the same mouse events a click of the pointer at its centre sends, so the
// window's own click handling runs, with every check it makes, and nothing runs twice.
namespace ClickableControl {

enum class Gesture { None, Click, DoubleClick };

void make(QWidget* control, Gesture gesture = Gesture::Click);
Gesture gesture(const QWidget* control);
// Acts on the control as its gesture does; nothing for a disabled or hidden control.
void press(QWidget* control);

} // namespace ClickableControl
