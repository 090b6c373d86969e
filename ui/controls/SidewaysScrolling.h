#pragma once

class QAbstractScrollArea;
class QWheelEvent;

// A wheel's step sideways: a few characters of the area's font, so that a long path is read on
// in short moves (the views would move a whole entry's width, which is often the whole view).
void fitSidewaysStep(QAbstractScrollArea& area);

// With Shift, every wheel turn scrolls a list sideways, a step at a time, as in the desktop's own
// lists; without Shift a vertical turn scrolls up and down and a horizontal turn (a side wheel, a
// touchpad) sideways. True when the event was a Shift turn, sent to the horizontal scroll bar.
bool scrollSidewaysWithShift(QAbstractScrollArea& area, QWheelEvent& event);
