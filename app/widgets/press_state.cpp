/*
 * Turns the raw mouse events of one widget into a pressed flag and a tap callback. eventFilter
 * swallows the left press and release it handles and lets the other events travel on to the widget
 * by returning false. Its changes to the flag go through setPressed, which repaints only when the
 * value really changes.
 */
#include "widgets/press_state.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

namespace rudo {

PressState::PressState(QWidget* widget, std::function<void()> onTap, std::function<bool()> enabled)
    : QObject(widget), m_widget(widget), m_onTap(std::move(onTap)), m_enabled(std::move(enabled))
{
    widget->installEventFilter(this);
}

void PressState::cancel() { setPressed(false); }

void PressState::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    m_widget->update();
}

bool PressState::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A refused press leaves m_pressed false, so its release later ends without a tap.
        if (mouse->button() != Qt::LeftButton || (m_enabled && !m_enabled()))
            return false;
        setPressed(true);
        mouse->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Read before setPressed(false) clears the flag, or no release would ever count as a tap.
        // Both the rectangle and the position are in the widget's own coordinates.
        const bool tap = m_pressed && m_widget->rect().contains(mouse->position().toPoint());
        setPressed(false);
        mouse->accept();
        if (tap && m_onTap) {
            // The tap may rebuild the widget (and this object with it): nothing after it.
            const auto onTap = m_onTap;
            onTap();
        }
        return true;
    }
    case QEvent::MouseMove:
        // The release went elsewhere (a popup or a grab took it): the press is over.
        if (m_pressed && !(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
            setPressed(false);
        return false;
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Enter and hover events are not QMouseEvents, so the button state is asked of the
        // application instead.
        if (m_pressed && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            setPressed(false);
        return false;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        setPressed(false);
        return false;
    case QEvent::EnabledChange:
        if (!m_widget->isEnabled())
            setPressed(false);
        return false;
    default:
        return false;
    }
}

} // namespace rudo
