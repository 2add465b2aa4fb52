#pragma once
// The full-window screen shown instead of the home screen while the device
// requires a login and nobody is logged in. It leads to the login page and,
// while the device has no account at all, to the member registration. It never
// closes itself: the root view shows the home once somebody is logged in.
#include <QWidget>

class QLabel;
class QPushButton;

namespace rudo {

class MembershipGateScreen : public QWidget {
    Q_OBJECT
public:
    explicit MembershipGateScreen(QWidget* parent = nullptr);

    QLabel* introLabel() const { return m_intro; }
    QPushButton* loginButton() const { return m_login; }
    // Shown only while registration is open.
    QPushButton* registerButton() const { return m_register; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_icon;
    QLabel* m_intro;
    QPushButton* m_login;
    QPushButton* m_register;
};

} // namespace rudo
