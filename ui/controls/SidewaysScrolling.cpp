/*
 * Sets a scroll area's sideways step from its font, and turns a wheel event with Shift into a
 * horizontal one for the area's bar.
 */
#include "SidewaysScrolling.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

void fitSidewaysStep(QAbstractScrollArea& area)
{
    area.horizontalScrollBar()->setSingleStep(3 * area.fontMetrics().averageCharWidth());
}

bool scrollSidewaysWithShift(QAbstractScrollArea& area, QWheelEvent& event)
{
    if (!(event.modifiers() & Qt::ShiftModifier))
        return false;
    // Without Shift, which a scroll bar would take as "a page at a time"; a vertical turn
    // becomes the horizontal one.
    QPoint angle = event.angleDelta();
    QPoint pixels = event.pixelDelta();
    // A turn mostly up or down has its axes swapped, so (0, 120) becomes (120, 0); one already
    // sideways goes on as it is.
    if (std::abs(angle.y()) > std::abs(angle.x())) {
        angle = QPoint(angle.y(), angle.x());
        pixels = QPoint(pixels.y(), pixels.x());
    }
    QWheelEvent sideways(event.position(), event.globalPosition(), pixels, angle, event.buttons(),
                         event.modifiers() & ~Qt::ShiftModifier, event.phase(), event.inverted(),
                         event.source(), event.pointingDevice());
    QCoreApplication::sendEvent(area.horizontalScrollBar(), &sideways);
    // The bar's answer is copied to the original event; the result is true either way, so callers
    // don't scroll up or down as well.
    event.setAccepted(sideways.isAccepted());
    return true;
}
