#pragma once
// The only way into the password vault ("Şifrelerim"): the set-up view while no
// vault PIN is set, else the unlock view with the lockout countdown and the
// wipe after the tenth wrong PIN. A set or right PIN opens the vault, encrypts
// any plain saved password and puts the saved-password list in the gate's place.
#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QAction;

namespace rudo {

// "4 dakika 7 saniye", "23 saat 59 dakika", "59 saniye".
QString formatLockRemaining(qint64 seconds);
// "1 dakika", "30 dakika", "1 saat", "24 saat".
QString formatLockDuration(int minutes);

class PasswordGateScreen : public QWidget {
    Q_OBJECT
public:
    explicit PasswordGateScreen(QWidget* parent = nullptr);

    // Redraws both views (the one-second tick).
    void refresh();
    bool showsSetup() const;

private:
    QWidget* buildSetup();
    QWidget* buildUnlock();
    void toggleHidden();
    void setFieldError(QLabel* label, const QString& text);
    QCoro::Task<> save();
    QCoro::Task<> submit();
    // The list in the gate's place, or the key forgotten when the gate is gone.
    void openList();

    QTimer m_tick;
    bool m_working = false;
    bool m_hidden = true;
    QWidget* m_setup = nullptr;
    QLineEdit* m_pin = nullptr;
    QLineEdit* m_repeat = nullptr;
    QLabel* m_pinError = nullptr;
    QLabel* m_repeatError = nullptr;
    QWidget* m_unlock = nullptr;
    QWidget* m_lockedOut = nullptr;
    QLabel* m_countdown = nullptr;
    QWidget* m_entry = nullptr;
    QLineEdit* m_unlockPin = nullptr;
    QLabel* m_unlockError = nullptr;
    QList<QAction*> m_eyes;
};

} // namespace rudo
