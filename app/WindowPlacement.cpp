/*
 * Clamps the left and top edges separately, with one rule for both axes.
 */
#include "WindowPlacement.h"

#include <algorithm>

QPoint openingPlace(QRect chooserFrame, QSize windowFrame, QRect available)
{
    const auto within = [](int at, int length, int low, int room) {
        // With low 0 and room 1000, a window 400 long at 700 moves to 600; one 1200 long gives
        // -200, which max raises to 0.
        return std::max(low, std::min(at, low + room - length));
    };
    return {within(chooserFrame.left(), windowFrame.width(), available.left(), available.width()),
            within(chooserFrame.top(), windowFrame.height(), available.top(), available.height())};
}
