#include "widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace rudo {
namespace {

// Drop-downs, spin boxes and the date and time fields (spin boxes too).
QWidget* guarded(QObject* object)
{
    if (qobject_cast<QComboBox*>(object) || qobject_cast<QAbstractSpinBox*>(object))
        return static_cast<QWidget*>(object);
    return nullptr;
}

// Hands the wheel to the holders of `from`, nearest first, until one takes it
// (a scroll area scrolls). Done here rather than left to the application's
// own passing-on, which skips events that did not come from the device.
void passOn(QWidget* from, const QWheelEvent* event)
{
    QPointF position = event->position();
    for (QWidget* w = from; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        position = w->mapToParent(position);
        QWheelEvent copy(position, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                         event->modifiers(), event->phase(), event->inverted(), event->source(),
                         event->pointingDevice());
        QCoreApplication::sendEvent(w->parentWidget(), &copy);
        if (copy.isAccepted())
            return;
    }
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* widget = nullptr;
        switch (event->type()) {
        case QEvent::Polish:
            // A wheel turn over the widget would give it the focus before
            // the turn itself is looked at.
            if ((widget = guarded(watched)) && widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if ((widget = guarded(watched)) && !widget->hasFocus()) {
                passOn(widget, static_cast<QWheelEvent*>(event));
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void installWheelGuard(QApplication* app)
{
    static QPointer<WheelGuard> installed;
    if (!app || installed)
        return;
    installed = new WheelGuard(app);
    app->installEventFilter(installed);
}

} // namespace rudo
