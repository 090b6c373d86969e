#pragma once

#include <QKeyEvent>

// The keyboard's way to ask for a context menu: the menu key, or Shift+F10.
inline bool isMenuKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Menu ||
           (event.key() == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier);
}
