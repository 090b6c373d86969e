/*
 * Tells assistive technology what pictures and clickable labels are and lets it press them. Qt
 * calls the installed factory with an object's class name, and the factory answers with an
 * interface that asks ClickableControl for the widget's gesture when it is queried. That gesture
 * decides the role, the press action and its key, so no copy of it is kept here that could go
 * stale.
 */
#include "Accessibility.h"

#include "ClickableControl.h"
#include "Picture.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace {

using ClickableControl::Gesture;

// Labels and pictures: Qt's own label interface knows neither pictures drawn from an icon nor
// labels that act.
class ControlAccessible final : public QAccessibleWidget {
public:
    explicit ControlAccessible(QWidget* control) : QAccessibleWidget(control) {}

    QAccessible::Role role() const override
    {
        // Only a Click gesture makes a button; a control with another gesture keeps its picture or
        // text role but still offers the press action while enabled.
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
            // Checked again, since the control may have been disabled after the action was listed;
            // the request then ends here without reaching the base class.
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
    if (className == QLatin1String("Picture"))
        return new ControlAccessible(widget);
    // A subclass such as FittingLabel gets here on a later call: its own name finds no answer,
    // then Qt asks with "QLabel". Labels without a gesture keep Qt's own interface.
    if (className == QLatin1String("QLabel") && ClickableControl::gesture(widget) != Gesture::None)
        return new ControlAccessible(widget);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    QAccessible::installFactory(interfaceFor);
}
