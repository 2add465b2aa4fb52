#pragma once
// What the two PIN gates (the password vault's and the patient section's)
// share: the app bar, the set-up view (icon, intro, PIN twice with its
// messages, the wrong-attempt rules panel, "Kilit Şifresini Belirle"), the
// unlock view (the lockout countdown, or the intro, PIN, its message and
// "Aç"), the eye that shows or hides every PIN field, and the one-second
// redraw. Each gate gives its texts and lock state and runs its own set-up
// and unlock steps.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;

namespace rudo {

// "4 dakika 7 saniye", "23 saat 59 dakika", "59 saniye".
QString formatLockRemaining(qint64 seconds);
// "1 dakika", "30 dakika", "1 saat", "24 saat".
QString formatLockDuration(int minutes);

// Whether a section PIN is set and until when a lockout runs.
struct SectionLockState {
    bool pinSet = false;
    std::optional<QDateTime> lockoutUntil;
};

struct SectionGateTexts {
    QString objectName;
    QString title;        // the app bar's
    QString setupGlyph;   // the set-up view's icon
    QString setupIntro;
    QString rulesHeading; // empty: the panel has only the rules
    QString rulesText;
    QString unlockIntro;
};

class SectionGateScreen : public QWidget {
    Q_OBJECT
public:
    // `readState` fills in the lock's state; when it throws, what it filled in
    // so far stands (a closed box: the set-up view, whose save reports the error).
    SectionGateScreen(const SectionGateTexts& texts, std::function<void(SectionLockState&)> readState,
                      QWidget* parent = nullptr);

    // Redraws both views (the one-second tick).
    void refresh();
    bool showsSetup() const;

protected:
    // The PIN of the set-up view when it is acceptable and typed twice alike;
    // otherwise nothing, with the messages under the fields.
    std::optional<QString> checkedNewPin();
    static void setFieldError(QLabel* label, const QString& text);
    // The subclasses' "Kilit Şifresini Belirle" and "Aç".
    virtual QCoro::Task<> save() = 0;
    virtual QCoro::Task<> submit() = 0;

    bool m_working = false;
    QLineEdit* m_pin = nullptr;
    QLineEdit* m_repeat = nullptr;
    QLabel* m_pinError = nullptr;
    QLabel* m_repeatError = nullptr;
    QLineEdit* m_unlockPin = nullptr;
    QLabel* m_unlockError = nullptr;

private:
    QWidget* buildSetup(const SectionGateTexts& texts);
    QWidget* buildUnlock(const SectionGateTexts& texts);
    void toggleHidden();

    std::function<void(SectionLockState&)> m_readState;
    QString m_name;
    QTimer m_tick;
    bool m_hidden = false;
    QWidget* m_setup = nullptr;
    QWidget* m_unlock = nullptr;
    QWidget* m_lockedOut = nullptr;
    QLabel* m_countdown = nullptr;
    QWidget* m_entry = nullptr;
    QList<QAction*> m_eyes;
};

} // namespace rudo
