/*
 * Runs the base handling first, then returns the cursor to position 0.
 */
#include "GoToBox.h"

void GoToBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    setCursorPosition(0);
}
