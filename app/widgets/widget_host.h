#pragma once
// Walking up from a widget to what holds it on screen, also out of a widget
// drawn through a graphics proxy (see ScaledBox), where the parent chain ends
// at the embedded widget.
class QWidget;

namespace rudo {

// The parent widget; for an embedded top-level widget the view showing it;
// null at the top.
QWidget* hostWidget(QWidget* widget);
// The window the widget is shown in, through graphics proxies.
QWidget* outerWindow(QWidget* widget);

} // namespace rudo
