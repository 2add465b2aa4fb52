#pragma once
// The mouse wheel over a form: drop-downs, spin boxes and date-time fields take
// the wheel only while they have the keyboard focus; otherwise the wheel goes
// on to what holds them, so a scrolling form scrolls instead of a value
// changing under the pointer. A wheel turn no longer gives them the focus
// either (a click or Tab does).
class QApplication;

namespace rudo {

// Installs the rule for every widget of the application; once is enough, a
// second call does nothing.
void installWheelGuard(QApplication* app);

} // namespace rudo
