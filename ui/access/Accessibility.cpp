#include "Accessibility.h"

#include "ClickableControl.h"
#include "Picture.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QRadioButton>

namespace {

using ClickableControl::Gesture;

// Labels and pictures: Qt's own label interface knows neither pictures drawn from an icon nor
// labels that act.
class ControlAccessible final : public QAccessibleWidget {
public:
    explicit ControlAccessible(QWidget* control) : QAccessibleWidget(control) {}

    QAccessible::Role role() const override
    {
        if (ClickableControl::gesture(widget()) == Gesture::Click)
            return QAccessible::Button;
        return qobject_cast<const Picture*>(widget()) ? QAccessible::Graphic
                                                      : QAccessible::StaticText;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        // A label speaks its text; a picture its name, else its tooltip.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        const auto* label = qobject_cast<const QLabel*>(widget());
        if (label && !label->text().isEmpty())
            return label->text();
        return widget()->toolTip();
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (acts())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            if (acts())
                ClickableControl::press(widget());
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction() && acts() &&
            ClickableControl::gesture(widget()) == Gesture::Click)
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    bool acts() const
    {
        return ClickableControl::gesture(widget()) != Gesture::None && widget()->isEnabled();
    }
};

// Option buttons: Qt's own Toggle action changes the button's state without the click that the
// windows' handlers answer (the mode messages); here every action is a click, as by the pointer.
class OptionAccessible final : public QAccessibleWidget {
public:
    explicit OptionAccessible(QRadioButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        // A doubled ampersand shows as one; a single one marks the shortcut key.
        QString caption = button()->text();
        caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        caption.remove(QLatin1Char('&'));
        return caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(toggleAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == toggleAction() || name == pressAction()) {
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == toggleAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Asked once per class from the object's own upwards: a plain top-level widget reaches
    // QWidget without any class of its own answering.
    if (className == QLatin1String("QWidget") && widget->isWindow() &&
        widget->windowType() == Qt::Window)
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("QRadioButton"))
        return new OptionAccessible(static_cast<QRadioButton*>(widget));
    if (className == QLatin1String("Picture"))
        return new ControlAccessible(widget);
    if (className == QLatin1String("QLabel") && ClickableControl::gesture(widget) != Gesture::None)
        return new ControlAccessible(widget);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    QAccessible::installFactory(interfaceFor);
}
