#include "KeyboardAccess.h"

#include "EnterKey.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace {

// A sliver of a list at the window's edge cannot be read: this much of it must show, in each
// direction (all of a smaller control).
constexpr int kLeastShown = 8;

// A panel that fills its background hides whatever lies beneath it.
bool paintsItsWholeArea(const QWidget* widget)
{
    return widget->autoFillBackground() || widget->testAttribute(Qt::WA_OpaquePaintEvent);
}

bool hasCheckedSibling(const QRadioButton* option)
{
    const auto siblings =
        option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return std::any_of(siblings.begin(), siblings.end(), [](const QRadioButton* sibling) {
        return sibling->autoExclusive() && sibling->isChecked();
    });
}

// Qt leaves Tab focus on the option button that had the focus last, which need not be the
// checked one; a group's stop is its checked button (any of them while none is).
bool isTabStop(const QWidget* control)
{
    if (const auto* option = qobject_cast<const QRadioButton*>(control);
        option && option->autoExclusive())
        return option->focusPolicy() != Qt::NoFocus &&
               (option->isChecked() || !hasCheckedSibling(option));
    return (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool takesTabFocus(const QWidget* window, const QWidget* control)
{
    return control->window() == window && isTabStop(control) && !control->focusProxy() &&
           control->isVisible() && control->isEnabled() && KeyboardAccess::inView(control);
}

class EnterPressesButtons final : public QObject {
public:
    explicit EnterPressesButtons(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    // A button leaves Enter to its window, so the key arrives here while the button has focus.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        if (!isEnterKey(*static_cast<QKeyEvent*>(event)))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(m_window->focusWidget());
        if (!button || button->window() != m_window || !button->isEnabled())
            return false;
        button->click();
        return true;
    }

private:
    QWidget* m_window;
};

class OptionArrows final : public QObject {
public:
    explicit OptionArrows(const QList<QAbstractButton*>& group)
        : QObject(group.first()), m_group(group)
    {
        for (QAbstractButton* button : group)
            button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const bool back = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
        if (!back && key->key() != Qt::Key_Down && key->key() != Qt::Key_Right)
            return false;
        const qsizetype from = m_group.indexOf(static_cast<QAbstractButton*>(watched));
        const qsizetype count = m_group.size();
        for (qsizetype step = 1; step < count; ++step) {
            QAbstractButton* to = m_group[(from + (back ? count - step : step)) % count];
            if (!to->isEnabled() || !to->isVisible())
                continue;
            to->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            if (!to->isChecked())
                to->click();
            break;
        }
        return true;
    }

private:
    QList<QAbstractButton*> m_group;
};

class EnterActs final : public QObject {
public:
    EnterActs(QWidget* control, std::function<void()> act) : QObject(control), m_act(std::move(act))
    {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnterKey(*static_cast<QKeyEvent*>(event)))
            return false;
        m_act();
        return true;
    }

private:
    std::function<void()> m_act;
};

} // namespace

namespace KeyboardAccess {

bool inView(const QWidget* control)
{
    // What lies inside every container up to the window, in the window's coordinates, less what
    // a shown panel stacked above the control (or above a container of it) paints over.
    QRect inside = control->rect();
    const QWidget* child = control;
    while (!child->isWindow()) {
        const QWidget* parent = child->parentWidget();
        inside = inside.translated(child->pos()) & parent->rect();
        child = parent;
    }
    const QWidget* window = child;
    QRegion shown(inside);
    for (child = control; !child->isWindow(); child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        const QObjectList& stack = parent->children(); // bottom to top
        for (qsizetype i = stack.indexOf(const_cast<QWidget*>(child)) + 1; i < stack.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(stack[i]);
            if (above && !above->isWindow() && above->isVisible() && paintsItsWholeArea(above))
                shown -= QRect(parent->mapTo(window, above->pos()), above->size());
        }
    }
    const int leastWidth = std::min(control->width(), kLeastShown);
    const int leastHeight = std::min(control->height(), kLeastShown);
    return std::any_of(shown.begin(), shown.end(), [&](const QRect& part) {
        return part.width() >= leastWidth && part.height() >= leastHeight;
    });
}

bool canTakeFocus(const QWidget* control)
{
    return control->focusPolicy() != Qt::NoFocus && control->isVisible() && control->isEnabled() &&
           inView(control);
}

bool focusNextInView(QWidget* window, bool next)
{
    QWidget* start = window->focusWidget() ? window->focusWidget() : window;
    for (QWidget* control = start;;) {
        control = next ? control->nextInFocusChain() : control->previousInFocusChain();
        if (!control || control == start)
            return false;
        if (takesTabFocus(window, control)) {
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void pressButtonsWithEnter(QWidget* window)
{
    new EnterPressesButtons(window);
}

void arrowsSelectWithin(const QList<QAbstractButton*>& group)
{
    new OptionArrows(group);
}

void onEnter(QWidget* control, std::function<void()> act)
{
    new EnterActs(control, std::move(act));
}

void setTabOrder(const QList<QWidget*>& controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace KeyboardAccess
