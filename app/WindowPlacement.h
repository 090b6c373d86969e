#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a main window's frame opens: its top-left corner at the chooser's, moved only as far as
// it takes to keep the whole window on the screen's free area (or its top-left corner, for a
// window larger than that).
QPoint openingPlace(QRect chooserFrame, QSize windowFrame, QRect available);
