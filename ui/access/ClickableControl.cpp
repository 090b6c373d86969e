#include "ClickableControl.h"

#include "EnterKey.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWidget>

namespace {

const char* const kGestureProperty = "clickGesture";

// The dotted focus rectangle around a focused label or picture; labels draw none of their own.
class FocusMark final : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
};

class KeyboardUse final : public QObject {
public:
    explicit KeyboardUse(QWidget* control) : QObject(control), m_control(control)
    {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_control)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool space = key->key() == Qt::Key_Space && !key->isAutoRepeat() &&
                               (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (space || isEnterKey(*key)) {
                ClickableControl::press(m_control);
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            if (!m_mark)
                m_mark = new FocusMark(m_control->parentWidget());
            m_mark->setWidget(m_control);
            m_mark->show();
            break;
        case QEvent::FocusOut:
            if (m_mark)
                m_mark->setWidget(nullptr);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* m_control;
    QPointer<FocusMark> m_mark;
};

void send(QWidget* control, QEvent::Type type, Qt::MouseButtons buttons)
{
    const QPointF centre = QRectF(control->rect()).center();
    QMouseEvent event(type, centre, control->mapToGlobal(centre), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(control, &event);
}

} // namespace

namespace ClickableControl {

void make(QWidget* control, Gesture gesture)
{
    control->setProperty(kGestureProperty, int(gesture));
    if (gesture == Gesture::Click) {
        // Tab reaches it; a pointer click leaves the focus where it was, as before.
        control->setFocusPolicy(Qt::TabFocus);
        control->setCursor(Qt::PointingHandCursor);
        new KeyboardUse(control);
    }
    // An assistive tool may have asked for the control's interface already (a label announces
    // its text as it is made); the next question must find it as a control that acts.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

Gesture gesture(const QWidget* control)
{
    const QVariant value = control->property(kGestureProperty);
    return value.isValid() ? Gesture(value.toInt()) : Gesture::None;
}

void press(QWidget* control)
{
    const Gesture how = gesture(control);
    if (how == Gesture::None || !control->isEnabled() || !control->isVisible())
        return;
    // A handler may hide or delete the control between the events.
    QPointer<QWidget> guard(control);
    send(control, QEvent::MouseButtonPress, Qt::LeftButton);
    if (guard)
        send(control, QEvent::MouseButtonRelease, Qt::NoButton);
    if (how == Gesture::DoubleClick && guard) {
        send(control, QEvent::MouseButtonDblClick, Qt::LeftButton);
        if (guard)
            send(control, QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

} // namespace ClickableControl
