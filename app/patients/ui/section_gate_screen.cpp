/*
 * Guards a section of the app behind a PIN and shows one of three views: choosing a PIN, entering
 * it, or a notice that the section is locked. The constructor builds the views, and refresh()
 * picks between the first two from the lock's state, once a second. The coroutines save() and
 * submit() run the lock's steps, take turns through m_working, and on success end in openList(),
 * which puts the section's list in place of this page. The screen can be destroyed while they
 * wait, so they work on a copy of the lock and check a QPointer before touching members again.
 */
#include "patients/ui/section_gate_screen.h"

#include "accounts/member_validation.h"
#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "patients/ui/section_progress.h"
#include "personal/record_box.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/input_watch.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace rudo {

namespace {

QLabel* iconLabel(QWidget* parent, const QString& glyph, const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignHCenter);
    // Older icon fonts lack the newer glyphs: the plain lock stands in.
    const QString shown = MaterialIcons::hasGlyph(MaterialIcons::resolve(glyph)) ? glyph : QStringLiteral("lock");
    // The pixmap is drawn for the parent's pixel ratio, so it stays sharp on scaled displays.
    label->setPixmap(MaterialIcons::pixmap(shown, 56, color, parent->devicePixelRatioF()));
    return label;
}

// Appends a caption and its input to the column. The key becomes the field's object name, from
// which toggleHidden() also derives the name of the eye action.
QLineEdit* pinField(QWidget* parent, QVBoxLayout* column, const QString& label, const QString& key)
{
    auto* caption = textLabel(label, 13, parent, QStringLiteral("muted"));
    column->addWidget(caption);
    column->addSpacing(4);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(key);
    edit->setAccessibleName(label);
    edit->setEchoMode(QLineEdit::Password);
    TextScale::setFont(edit, 16);
    caption->setBuddy(edit);
    column->addWidget(edit);
    return edit;
}

// Starts hidden, so the message line takes no room in the layout until there is something to show.
QLabel* errorLabel(QWidget* parent, QVBoxLayout* column, const QString& key)
{
    auto* label = textLabel({}, 12, parent, QStringLiteral("error"));
    label->setObjectName(key);
    label->hide();
    column->addWidget(label);
    return label;
}

} // namespace

// Shows the two largest units that matter and drops seconds once there is a full hour. 3725 gives
// h = 1 and m = 62, hence "1 saat 2 dakika"; 125 gives "2 dakika 5 saniye"; a negative value
// counts as 0 and gives "0 saniye".
QString formatLockRemaining(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60;
    if (h >= 1)
        return QStringLiteral("%1 saat %2 dakika").arg(h).arg(m % 60);
    if (m >= 1)
        return QStringLiteral("%1 dakika %2 saniye").arg(m).arg(seconds % 60);
    return QStringLiteral("%1 saniye").arg(seconds);
}

// Below an hour the minutes are shown as they are (45 gives "45 dakika"); from 60 on the integer
// division leaves whole hours, so 120 gives "2 saat".
QString formatLockDuration(int minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1 dakika").arg(minutes);
    return QStringLiteral("%1 saat").arg(minutes / 60);
}

SectionGateScreen::SectionGateScreen(const SectionGateTexts& texts, SectionLock lock, QWidget* parent)
    : QWidget(parent), m_lock(std::move(lock)), m_opening(texts.opening), m_wipedTitle(texts.wipedTitle),
      m_wipedText(texts.wipedText)
{
    setObjectName(texts.objectName);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(texts.title, this));
    // Both views are built even when the locked notice will cover them, because toggleHidden() and
    // refresh() use their widgets without a null check.
    m_setup = buildSetup(texts);
    m_unlock = buildUnlock(texts);
    root->addWidget(m_setup, 1);
    root->addWidget(m_unlock, 1);
    QString locked;
    // The first box that reports a locked text decides the notice; the boxes after it are not
    // asked.
    for (const QString& box : texts.boxes) {
        locked = lockedSectionText({box});
        if (!locked.isEmpty())
            break;
    }
    if (!locked.isEmpty()) {
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("lockedView"));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        QVBoxLayout* column = scrollColumn(page, 480, {QMargins(24, 24, 24, 24), Qt::AlignVCenter, true, 0, 1});
        QWidget* host = column->parentWidget();
        column->addWidget(iconLabel(host, QStringLiteral("lock"), AppTheme::current().scheme.onSurfaceVariant));
        column->addSpacing(16);
        // From here on a non-null m_locked is the flag for a locked section: refresh() then hides
        // the other two views and the timer is never started.
        m_locked = textLabel(locked, 15, host, QStringLiteral("muted"));
        m_locked->setObjectName(QStringLiteral("lockedText"));
        m_locked->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_locked);
        root->addWidget(page, 1);
    }
    toggleHidden(); // adds the eyes; the fields start hidden
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &SectionGateScreen::refresh);
    if (!m_locked) // a locked section stays so for the session: nothing to count down
        m_tick.start();
    // Picks the view at once instead of leaving both visible until the first tick.
    refresh();
    // Focus waits for the event loop, because the field is not yet visible while the constructor
    // runs. During a lockout the entry block is hidden and the field gets no focus. With this as
    // context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_locked)
            return;
        QLineEdit* field = showsSetup() ? m_pin : m_unlockPin;
        if (field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

// The label of a started step in the error record: "PasswordGateScreen.save".
static QString stepLabel(const QObject* gate, const char* step)
{
    // The meta object names the most derived class, so subclasses get their own label; section()
    // with -1 keeps what follows the last "::", turning "rudo::PasswordGateScreen" into
    // "PasswordGateScreen".
    return QString::fromLatin1(gate->metaObject()->className()).section(QStringLiteral("::"), -1) + QLatin1Char('.')
           + QLatin1String(step);
}

QWidget* SectionGateScreen::buildSetup(const SectionGateTexts& texts)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("setupView"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = scrollColumn(page, 480, {QMargins(24, 24, 24, 24), Qt::AlignTop, true, 0, 1});
    QWidget* host = column->parentWidget();
    const ColorScheme& scheme = AppTheme::current().scheme;
    column->addWidget(iconLabel(host, texts.setupGlyph, scheme.primary));
    column->addSpacing(16);
    column->addWidget(textLabel(texts.setupIntro, 14, host));
    column->addSpacing(20);
    m_pin = pinField(host, column, QStringLiteral("Kilit Şifresi"), QStringLiteral("pin"));
    // The rules stand before the first try, not only in the messages of a failed one.
    column->addSpacing(4);
    auto* pinRules = textLabel(lockPinRules(), 12, host, QStringLiteral("muted"));
    pinRules->setObjectName(QStringLiteral("pinRules"));
    column->addWidget(pinRules);
    m_pinError = errorLabel(host, column, QStringLiteral("pinError"));
    column->addSpacing(12);
    m_repeat = pinField(host, column, QStringLiteral("Kilit Şifresi (Tekrar)"), QStringLiteral("pinRepeat"));
    m_repeatError = errorLabel(host, column, QStringLiteral("pinRepeatError"));
    clearOnInput(m_pin, m_pinError);
    clearOnInput(m_repeat, m_repeatError);
    column->addSpacing(16);

    auto* panel = new QFrame(host);
    panel->setObjectName(QStringLiteral("rulesPanel"));
    // The id selector keeps the rounded background on the frame itself; the labels inside take
    // only the text colour and stay transparent.
    panel->setStyleSheet(QStringLiteral("#rulesPanel { background: %1; border-radius: 12px; } #rulesPanel QLabel { "
                                        "color: %2; background: transparent; }")
                             .arg(scheme.errorContainer.name(), scheme.onErrorContainer.name()));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(14, 12, 14, 12);
    if (!texts.rulesHeading.isEmpty()) {
        panelLayout->setSpacing(6);
        auto* heading = new QLabel(texts.rulesHeading, panel);
        TextScale::setFont(heading, 14, QFont::Bold);
        panelLayout->addWidget(heading);
    }
    auto* rules = new QLabel(texts.rulesText, panel);
    rules->setObjectName(QStringLiteral("rulesText"));
    rules->setWordWrap(true);
    TextScale::setFont(rules, 13);
    panelLayout->addWidget(rules);
    column->addWidget(panel);
    column->addSpacing(20);

    auto* button = themedFilledButton(QStringLiteral("Kilit Şifresini Belirle"), host);
    button->setObjectName(QStringLiteral("setPin"));
    TextScale::setFont(button, 15, QFont::DemiBold);
    column->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] { startDetached(save(), stepLabel(this, "save")); });
    return page;
}

// Holds two blocks in one column, the lockout countdown and the PIN entry; refresh() shows one of
// them at a time.
QWidget* SectionGateScreen::buildUnlock(const SectionGateTexts& texts)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("unlockView"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = scrollColumn(page, 420, {QMargins(24, 24, 24, 24), Qt::AlignVCenter, true, 0, 1});
    QWidget* host = column->parentWidget();
    const ColorScheme& scheme = AppTheme::current().scheme;

    m_lockedOut = new QWidget(host);
    auto* locked = new QVBoxLayout(m_lockedOut);
    locked->setContentsMargins(0, 0, 0, 0);
    locked->addWidget(iconLabel(m_lockedOut, QStringLiteral("lock_clock"), scheme.error));
    locked->addSpacing(16);
    m_countdown = new QLabel(m_lockedOut);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    m_countdown->setAlignment(Qt::AlignHCenter);
    m_countdown->setWordWrap(true);
    TextScale::setFont(m_countdown, 15, QFont::Bold);
    locked->addWidget(m_countdown);
    column->addWidget(m_lockedOut);

    m_entry = new QWidget(host);
    auto* entry = new QVBoxLayout(m_entry);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(0);
    entry->addWidget(iconLabel(m_entry, QStringLiteral("lock"), scheme.primary));
    entry->addSpacing(16);
    auto* intro = textLabel(texts.unlockIntro, 14, m_entry);
    intro->setAlignment(Qt::AlignHCenter);
    entry->addWidget(intro);
    entry->addSpacing(20);
    m_unlockPin = pinField(m_entry, entry, QStringLiteral("Kilit Şifresi"), QStringLiteral("unlockPin"));
    m_unlockError = errorLabel(m_entry, entry, QStringLiteral("unlockError"));
    clearOnInput(m_unlockPin, m_unlockError);
    entry->addSpacing(16);
    auto* open = themedFilledButton(QStringLiteral("Aç"), m_entry);
    open->setObjectName(QStringLiteral("open"));
    TextScale::setFont(open, 15, QFont::DemiBold);
    entry->addWidget(open);
    column->addWidget(m_entry);
    // Shared by the button and the Return key; a second trigger while a try is running ends at the
    // m_working check in submit().
    const auto start = [this] { startDetached(submit(), stepLabel(this, "submit")); };
    connect(open, &QPushButton::clicked, this, start);
    connect(m_unlockPin, &QLineEdit::returnPressed, this, start);
    return page;
}

// One switch for all three PIN fields: a click on any eye shows or hides them together. The first
// call, from the constructor, also creates the eyes, so it must come after both views are built.
void SectionGateScreen::toggleHidden()
{
    if (m_eyes.isEmpty()) {
        for (QLineEdit* field : {m_pin, m_repeat, m_unlockPin}) {
            QAction* eye = field->addAction(QIcon(), QLineEdit::TrailingPosition);
            eye->setObjectName(field->objectName() + QStringLiteral("Eye"));
            connect(eye, &QAction::triggered, this, &SectionGateScreen::toggleHidden);
            m_eyes << eye;
        }
        // The flip below turns this into true, so the first call ends with the fields hidden.
        m_hidden = false;
    }
    m_hidden = !m_hidden;
    const QColor ink = AppTheme::current().scheme.onSurfaceVariant;
    for (QLineEdit* field : {m_pin, m_repeat, m_unlockPin})
        field->setEchoMode(m_hidden ? QLineEdit::Password : QLineEdit::Normal);
    for (QAction* eye : m_eyes) {
        eye->setIcon(
            MaterialIcons::icon(m_hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), ink));
        eye->setToolTip(m_hidden ? QStringLiteral("Göster") : QStringLiteral("Gizle"));
    }
}

// isHidden() reflects what refresh() set explicitly; isVisible() would also be false while the
// screen itself is not shown yet.
bool SectionGateScreen::showsSetup() const { return !m_setup->isHidden(); }

QString SectionGateScreen::lockedText() const { return m_locked ? m_locked->text() : QString(); }

// Reads the lock's state afresh on each call, so the end of a lockout needs no signal of its own:
// once the state carries no end time, the next tick swaps the countdown for the entry field.
void SectionGateScreen::refresh()
{
    if (m_locked) {
        m_setup->hide();
        m_unlock->hide();
        return;
    }
    SectionLockState state;
    try {
        m_lock.readState(state);
    } catch (...) {
        // A closed box: the set-up view, whose save then reports the error.
    }
    const std::optional<QDateTime>& until = state.lockoutUntil;
    m_setup->setVisible(!state.pinSet);
    m_unlock->setVisible(state.pinSet);
    m_lockedOut->setVisible(until.has_value());
    m_entry->setVisible(!until.has_value());
    if (until) {
        // Rounds up to full seconds and takes one off, so the display shows the whole seconds left
        // after the current one: 30000 ms and 29001 ms both give 29, 29000 ms gives 28, and 1 ms
        // gives 0. An end time already reached gives -1, which is raised to 0 below.
        const qint64 seconds = (TrClock::now().msecsTo(*until) + 999) / 1000 - 1;
        m_countdown->setText(QStringLiteral("Çok fazla yanlış deneme. Kalan süre: ")
                             + formatLockRemaining(std::max<qint64>(seconds, 0)));
    }
}

// Checks both fields before returning, so a bad PIN and a differing repeat are reported together.
// An empty message goes to a field that passed, which removes an older error. Returns the PIN only
// if both checks pass.
std::optional<QString> SectionGateScreen::checkedNewPin()
{
    const std::optional<QString> pinError = validateLockPin(m_pin->text());
    const QString repeatError = m_repeat->text() == m_pin->text() ? QString() : QStringLiteral("Şifreler eşleşmiyor");
    showFieldMessage(m_pin, m_pinError, pinError.value_or(QString()));
    showFieldMessage(m_repeat, m_repeatError, repeatError);
    if (pinError || !repeatError.isEmpty())
        return std::nullopt;
    return m_pin->text();
}

// The last step of save() and submit(), which touch no member afterwards, since this page is being
// replaced. Without a shell around it there is nowhere to show the list, so the lock is told to
// forget instead.
void SectionGateScreen::openList()
{
    if (AppShell* shell = AppShell::of(this)) {
        replaceTopPage(shell, newList());
        return;
    }
    m_lock.forget();
}

// Ends a failed step of either coroutine from its catch block, where co_await is not allowed. It
// works from the copied lock and the guarded pointer, so the lock is forgotten even if the screen
// is gone; if it still exists, clearing m_working allows another try.
void SectionGateScreen::stepFailed(const QPointer<SectionGateScreen>& self, const SectionLock& lock,
                                   const QString& where)
{
    lock.forget();
    reportSectionError(self, where);
    if (self)
        self->m_working = false;
}

QCoro::Task<> SectionGateScreen::save()
{
    if (m_working)
        co_return;
    const std::optional<QString> checked = checkedNewPin();
    if (!checked)
        co_return;
    // PIN, label and lock are copied before the first wait, since the members may no longer exist
    // when the coroutine resumes.
    const QString pin = *checked;
    const QString where = stepLabel(this, "save");
    const SectionLock lock = m_lock;
    m_working = true;
    QPointer<SectionGateScreen> self(this);
    try {
        // Lives inside the try block, so it is gone before stepFailed() reports an error or
        // openList() changes the page.
        SectionProgress progress(this, m_opening);
        co_await lock.setPin(pin);
    } catch (...) {
        stepFailed(self, lock, where);
        co_return;
    }
    // The PIN was set but the screen closed meanwhile: no list will follow, so the lock must not
    // stay open behind it.
    if (!self) {
        lock.forget();
        co_return;
    }
    m_working = false;
    openList();
}

QCoro::Task<> SectionGateScreen::submit()
{
    // Read before any wait; an empty field is ignored without a message and does not count as a
    // failed try.
    const QString pin = m_unlockPin->text();
    if (m_working || pin.isEmpty())
        co_return;
    const QString where = stepLabel(this, "submit");
    const SectionLock lock = m_lock;
    m_working = true;
    QPointer<SectionGateScreen> self(this);
    bool ok = false;
    std::optional<QString> wrong;
    try {
        {
            // The inner scope ends the progress display as soon as the unlock attempt is over,
            // before the result is recorded.
            SectionProgress progress(this, m_opening);
            ok = co_await lock.unlock(pin);
        }
        // The outcome is recorded even if the screen closed during the unlock, as only the copied
        // lock is used here. After a wrong PIN, recordFailure() returns the message to show; no
        // message leads to the wiped notice further down.
        if (ok)
            co_await lock.recordSuccess();
        else
            wrong = co_await lock.recordFailure();
    } catch (...) {
        stepFailed(self, lock, where);
        co_return;
    }
    if (!self) {
        // Only a successful unlock leaves something to forget; after a wrong PIN the section was
        // not opened.
        if (ok)
            lock.forget();
        co_return;
    }
    m_working = false;
    if (ok) {
        openList();
        co_return;
    }
    if (wrong) {
        m_unlockPin->clear();
        showFieldMessage(m_unlockPin, m_unlockError, *wrong);
        // A lockout started by this failure shows its countdown immediately rather than at the
        // next tick.
        refresh();
        co_return;
    }
    // Taken again while the dialog is open, so neither save() nor submit() can start behind it.
    m_working = true;
    co_await showWiped();
    if (!self)
        co_return;
    m_working = false;
    m_unlockPin->clear();
    showFieldMessage(m_unlockPin, m_unlockError, {});
    // The state is read again after the notice, so the set-up view appears if no PIN is set any
    // more.
    refresh();
}

// The dialog is held by a QPointer because it can be destroyed together with the screen during the
// wait. After the wait only that pointer is used, no member, and the dialog is deleted if it still
// exists.
QCoro::Task<> SectionGateScreen::showWiped()
{
    QPointer<QDialog> dialog = makeTitledDialog(this, m_wipedTitle);
    dialog->setObjectName(QStringLiteral("wipedDialog"));
    auto* text = new QLabel(m_wipedText, dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    dialog->layout()->addWidget(text);
    QPushButton* okButton = makeFilledButton(QStringLiteral("Tamam"), dialog);
    dialogButtonRow(dialog)->addWidget(okButton);
    connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

} // namespace rudo
