#pragma once
// The owner-account form on a device without accounts: user name, password and
// its repeat. A success logs the new owner in and hands over to the root.
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rudo {

class FirstRunScreen : public QWidget {
    Q_OBJECT
public:
    explicit FirstRunScreen(std::function<void()> onDone, QWidget* parent = nullptr);

    QLineEdit* usernameField() const { return m_username; }
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* repeatField() const { return m_repeat; }
    QPushButton* submitButton() const { return m_submit; }
    QAction* revealAction() const { return m_reveal; }
    // The error shown under the form; empty when none.
    QString errorText() const;
    bool isBusy() const { return m_busy; }

    // The button, or Enter in the repeat field.
    QCoro::Task<> submit();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setBusy(bool busy);
    void setError(const QString& text);
    void toggleObscured();
    void refreshIcons();

    std::function<void()> m_onDone;
    QLabel* m_icon;
    QLineEdit* m_username;
    QLineEdit* m_password;
    QLineEdit* m_repeat;
    QAction* m_reveal;
    QLabel* m_error;
    QPushButton* m_submit;
    bool m_busy = false;
    bool m_obscured = true;
    bool m_focused = false;
};

} // namespace rudo
