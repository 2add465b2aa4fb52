/*
 * Mouse and keyboard both end in tap(): PressState calls it for a press and release,
 * keyPressEvent() for Return, Enter and Space; other keys go on to QFrame.
 */
#include "widgets/tappable_frame.h"

#include "widgets/press_state.h"

#include <QKeyEvent>

namespace rudo {

TappableFrame::TappableFrame(QWidget* parent, std::function<void()> onTap) : QFrame(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    new PressState(this, [this] { tap(); });
}

void TappableFrame::tap()
{
    // An empty function, the default, makes the tap do nothing.
    if (!m_onTap)
        return;
    const auto onTap = m_onTap; // the tap may delete this frame
    onTap();
}

void TappableFrame::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace rudo
