#pragma once
// What the two PIN gates (the password vault's and the patient section's)
// share: the app bar, the set-up view (icon, intro, PIN twice with its rules and
// messages, the wrong-attempt rules panel, "Kilit Şifresini Belirle"), the
// unlock view (the lockout countdown, or the intro, PIN, its message and
// "Aç"), the eye that shows or hides every PIN field, the one-second redraw,
// and the set-up and unlock steps. Each gate gives its texts and its lock's
// steps, and opens its list. While the records' box or the lock's box stands
// locked in this session the gate shows only why: no PIN could be set or
// checked, no record shown or kept.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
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
    QString title;      // the app bar's
    QString setupGlyph; // the set-up view's icon
    QString setupIntro;
    QString rulesHeading; // empty: the panel has only the rules
    QString rulesText;
    QString unlockIntro;
    QString opening;    // the progress text while the section opens
    QString wipedTitle; // the notice after a wrong PIN wiped the section
    QString wipedText;
    // The records' box and the lock's box: while one is locked the gate shows
    // its text (lockedSectionText of that box alone) in place of both views.
    QStringList boxes;
};

// The steps of a gate's lock: plain functions rather than members of the gate,
// so that a step the gate does not outlive still completes.
struct SectionLock {
    // Fills in the lock's state; when it throws, what it filled in so far
    // stands (a closed box: the set-up view, whose save reports the error).
    std::function<void(SectionLockState&)> readState;
    // Stores the new PIN and opens the section.
    std::function<QCoro::Task<>(QString pin)> setPin;
    // Whether the PIN is right; a right one opens the section.
    std::function<QCoro::Task<bool>(QString pin)> unlock;
    // Counts a right PIN.
    std::function<QCoro::Task<>()> recordSuccess;
    // Counts a wrong PIN: the message for the PIN field, or nothing when the
    // section was wiped (the wipe notice is shown, then the set-up view).
    std::function<QCoro::Task<std::optional<QString>>()> recordFailure;
    // Forgets the section's key: after a failed step, or when the section
    // opened for a gate that is gone.
    std::function<void()> forget;
};

// The lock state as a PIN lock repository (isPinSet, lockoutUntil) reads it.
template <typename Repository>
void readLockState(SectionLockState& state)
{
    const Repository repository;
    state.pinSet = repository.isPinSet();
    state.lockoutUntil = repository.lockoutUntil();
}

class SectionGateScreen : public QWidget {
    Q_OBJECT
public:
    SectionGateScreen(const SectionGateTexts& texts, SectionLock lock, QWidget* parent = nullptr);

    // Redraws both views (the one-second tick).
    void refresh();
    bool showsSetup() const;
    // The text shown in place of both views while a box of the section is
    // locked; empty while none is.
    QString lockedText() const;

protected:
    // The section's list, which takes the gate's place once the section opens.
    virtual QWidget* newList() = 0;

private:
    // The list in the gate's place; without a shell the key is forgotten instead.
    void openList();
    // "Kilit Şifresini Belirle": a checked new PIN is stored and the list opens.
    QCoro::Task<> save();
    // "Aç" (and Enter): a right PIN opens the list; a wrong one is counted and
    // its message shown, or, when it wiped the section, the wipe notice.
    QCoro::Task<> submit();
    // The PIN of the set-up view when it is acceptable and typed twice alike;
    // otherwise nothing, with the messages under the fields.
    std::optional<QString> checkedNewPin();
    // A step that threw: the key forgotten, the error reported and recorded,
    // the gate (when still there) ready again.
    static void stepFailed(const QPointer<SectionGateScreen>& self, const SectionLock& lock, const QString& where);
    QCoro::Task<> showWiped();
    QWidget* buildSetup(const SectionGateTexts& texts);
    QWidget* buildUnlock(const SectionGateTexts& texts);
    void toggleHidden();

    SectionLock m_lock;
    QString m_opening;
    QString m_wipedTitle;
    QString m_wipedText;
    bool m_working = false;
    QLineEdit* m_pin = nullptr;
    QLineEdit* m_repeat = nullptr;
    QLabel* m_pinError = nullptr;
    QLabel* m_repeatError = nullptr;
    QLineEdit* m_unlockPin = nullptr;
    QLabel* m_unlockError = nullptr;
    QString m_name;
    QTimer m_tick;
    bool m_hidden = false;
    QWidget* m_setup = nullptr;
    QWidget* m_unlock = nullptr;
    QLabel* m_locked = nullptr; // shown in place of both views while a box is locked
    QWidget* m_lockedOut = nullptr;
    QLabel* m_countdown = nullptr;
    QWidget* m_entry = nullptr;
    QList<QAction*> m_eyes;
};

} // namespace rudo
