#pragma once
// The full-window screen shown instead of the home screen while the device
// requires a login and nobody is logged in. Not built yet beyond its heading:
// the login and registration it leads to come later.
#include <QWidget>

namespace rudo {

class MembershipGateScreen : public QWidget {
    Q_OBJECT
public:
    explicit MembershipGateScreen(QWidget* parent = nullptr);
};

} // namespace rudo
