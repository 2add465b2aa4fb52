#pragma once
// The only way into the patient section ("Hasta Takip Asistanı"): the set-up
// view while no section PIN is set, else the unlock view with its lockout
// countdown. A set or right PIN puts the patient list in the gate's place. The
// gate never skips the PIN: a key still held when it opens is forgotten.
#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

namespace rudo {

class PatientGateScreen : public QWidget {
    Q_OBJECT
public:
    explicit PatientGateScreen(QWidget* parent = nullptr);

    void refresh();
    bool showsSetup() const;

private:
    QWidget* buildSetup();
    QWidget* buildUnlock();
    void toggleHidden();
    QCoro::Task<> save();
    QCoro::Task<> submit();
    void openList();

    QTimer m_tick;
    bool m_working = false;
    bool m_hidden = false;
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
