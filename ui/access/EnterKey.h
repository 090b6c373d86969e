#pragma once

#include <QKeyEvent>

// Return or the keypad's Enter, pressed alone. A held key's repeats do not count: holding Enter
// must not open or play an item over and over.
inline bool isEnterKey(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           !event.isAutoRepeat() && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
