#include "patients/ui/password_gate_screen.h"

#include "accounts/member_validation.h"
#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "patients/password_lock_repository.h"
#include "patients/saved_password_repository.h"
#include "patients/ui/password_list_screen.h"
#include "patients/ui/section_progress.h"
#include "patients/vault_session.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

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

const QString kRules = QStringList{
    QStringLiteral("• İlk 3 yanlış denemede hemen tekrar deneyebilirsiniz."),
    QStringLiteral("• 4. yanlış denemede: 1 dakika kilit"),
    QStringLiteral("• 5. yanlış denemede: 5 dakika kilit"),
    QStringLiteral("• 6. yanlış denemede: 30 dakika kilit"),
    QStringLiteral("• 7. yanlış denemede: 60 dakika kilit"),
    QStringLiteral("• 8. yanlış denemede: 180 dakika kilit"),
    QStringLiteral("• 9. yanlış denemede: 24 saat kilit"),
    QStringLiteral("• 10. yanlış denemede: Şifrelerim kasasındaki TÜM kayıtlar kalıcı olarak silinir (uygulamanın "
                   "diğer verileri etkilenmez)."),
}.join(QLatin1Char('\n'));

QLabel* iconLabel(QWidget* parent, const QString& glyph, const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignHCenter);
    // Older icon fonts lack the newer glyphs: the plain lock stands in.
    const QString shown = MaterialIcons::hasGlyph(MaterialIcons::resolve(glyph)) ? glyph : QStringLiteral("lock");
    label->setPixmap(MaterialIcons::pixmap(shown, 56, color, parent->devicePixelRatioF()));
    return label;
}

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

QLabel* errorLabel(QWidget* parent, QVBoxLayout* column, const QString& key)
{
    auto* label = textLabel({}, 12, parent, QStringLiteral("error"));
    label->setObjectName(key);
    label->hide();
    column->addWidget(label);
    return label;
}

} // namespace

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

QString formatLockDuration(int minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1 dakika").arg(minutes);
    return QStringLiteral("%1 saat").arg(minutes / 60);
}

PasswordGateScreen::PasswordGateScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("passwordGate"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Şifrelerim"), this));
    m_setup = buildSetup();
    m_unlock = buildUnlock();
    root->addWidget(m_setup, 1);
    root->addWidget(m_unlock, 1);
    toggleHidden(); // sets the fields hidden and the eyes' look
    m_hidden = true;
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &PasswordGateScreen::refresh);
    m_tick.start();
    refresh();
    QTimer::singleShot(0, this, [this] {
        QLineEdit* field = showsSetup() ? m_pin : m_unlockPin;
        if (field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

QWidget* PasswordGateScreen::buildSetup()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("setupView"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = scrollColumn(page, 480, {QMargins(24, 24, 24, 24), Qt::AlignTop, true, 0, 1});
    QWidget* host = column->parentWidget();
    column->addWidget(iconLabel(host, QStringLiteral("lock"), AppTheme::current().scheme.primary));
    column->addSpacing(16);
    column->addWidget(textLabel(QStringLiteral("Şifrelerim bölümüne girmek için bir kilit şifresi belirleyin. Bu "
                                               "şifre, uygulama girişinizden bağımsız, sadece bu bölüm için ek bir "
                                               "korumadır."),
                                14, host));
    column->addSpacing(20);
    m_pin = pinField(host, column, QStringLiteral("Kilit Şifresi"), QStringLiteral("pin"));
    m_pinError = errorLabel(host, column, QStringLiteral("pinError"));
    column->addSpacing(12);
    m_repeat = pinField(host, column, QStringLiteral("Kilit Şifresi (Tekrar)"), QStringLiteral("pinRepeat"));
    m_repeatError = errorLabel(host, column, QStringLiteral("pinRepeatError"));
    column->addSpacing(16);

    const ColorScheme& scheme = AppTheme::current().scheme;
    auto* panel = new QFrame(host);
    panel->setObjectName(QStringLiteral("rulesPanel"));
    panel->setStyleSheet(QStringLiteral("#rulesPanel { background: %1; border-radius: 12px; } #rulesPanel QLabel { "
                                        "color: %2; background: transparent; }")
                             .arg(scheme.errorContainer.name(), scheme.onErrorContainer.name()));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(14, 12, 14, 12);
    panelLayout->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("Yanlış deneme kuralları"), panel);
    TextScale::setFont(heading, 14, QFont::Bold);
    panelLayout->addWidget(heading);
    auto* rules = new QLabel(kRules, panel);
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
    connect(button, &QPushButton::clicked, this,
            [this] { startDetached(save(), QStringLiteral("PasswordGateScreen.save")); });
    return page;
}

QWidget* PasswordGateScreen::buildUnlock()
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
    auto* intro = textLabel(QStringLiteral("Şifrelerim kilitli. Devam etmek için kilit şifrenizi girin."), 14, m_entry);
    intro->setAlignment(Qt::AlignHCenter);
    entry->addWidget(intro);
    entry->addSpacing(20);
    m_unlockPin = pinField(m_entry, entry, QStringLiteral("Kilit Şifresi"), QStringLiteral("unlockPin"));
    m_unlockError = errorLabel(m_entry, entry, QStringLiteral("unlockError"));
    entry->addSpacing(16);
    auto* open = themedFilledButton(QStringLiteral("Aç"), m_entry);
    open->setObjectName(QStringLiteral("open"));
    TextScale::setFont(open, 15, QFont::DemiBold);
    entry->addWidget(open);
    column->addWidget(m_entry);
    const auto start = [this] { startDetached(submit(), QStringLiteral("PasswordGateScreen.submit")); };
    connect(open, &QPushButton::clicked, this, start);
    connect(m_unlockPin, &QLineEdit::returnPressed, this, start);
    return page;
}

void PasswordGateScreen::toggleHidden()
{
    if (m_eyes.isEmpty()) {
        for (QLineEdit* field : {m_pin, m_repeat, m_unlockPin}) {
            QAction* eye = field->addAction(QIcon(), QLineEdit::TrailingPosition);
            eye->setObjectName(field->objectName() + QStringLiteral("Eye"));
            connect(eye, &QAction::triggered, this, &PasswordGateScreen::toggleHidden);
            m_eyes << eye;
        }
        m_hidden = false;
    }
    m_hidden = !m_hidden;
    const QColor ink = AppTheme::current().scheme.onSurfaceVariant;
    for (QLineEdit* field : {m_pin, m_repeat, m_unlockPin})
        field->setEchoMode(m_hidden ? QLineEdit::Password : QLineEdit::Normal);
    for (QAction* eye : m_eyes) {
        eye->setIcon(MaterialIcons::icon(m_hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), ink));
        eye->setToolTip(m_hidden ? QStringLiteral("Göster") : QStringLiteral("Gizle"));
    }
}

bool PasswordGateScreen::showsSetup() const { return !m_setup->isHidden(); }

void PasswordGateScreen::refresh()
{
    const PasswordLockRepository lock;
    bool pinSet = false;
    std::optional<QDateTime> until;
    try {
        pinSet = lock.isPinSet();
        until = lock.lockoutUntil();
    } catch (...) {
        // A closed box: the set-up view, whose save then reports the error.
    }
    m_setup->setVisible(!pinSet);
    m_unlock->setVisible(pinSet);
    m_lockedOut->setVisible(until.has_value());
    m_entry->setVisible(!until.has_value());
    if (until) {
        const qint64 seconds = (TrClock::now().msecsTo(*until) + 999) / 1000 - 1;
        m_countdown->setText(QStringLiteral("Çok fazla yanlış deneme. Kalan süre: ") +
                             formatLockRemaining(std::max<qint64>(seconds, 0)));
    }
}

void PasswordGateScreen::setFieldError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

void PasswordGateScreen::openList()
{
    if (AppShell* shell = AppShell::of(this)) {
        replaceTopPage(shell, new PasswordListScreen);
        return;
    }
    VaultSession::lock();
}

QCoro::Task<> PasswordGateScreen::save()
{
    if (m_working)
        co_return;
    const std::optional<QString> pinError = validateLockPin(m_pin->text());
    const QString repeatError =
        m_repeat->text() == m_pin->text() ? QString() : QStringLiteral("Şifreler eşleşmiyor");
    setFieldError(m_pinError, pinError.value_or(QString()));
    setFieldError(m_repeatError, repeatError);
    if (pinError || !repeatError.isEmpty())
        co_return;
    const QString pin = m_pin->text();
    m_working = true;
    QPointer<PasswordGateScreen> self(this);
    try {
        SectionProgress progress(this, QStringLiteral("Kasa açılıyor…"));
        co_await PasswordLockRepository().setPin(pin);
        co_await SavedPasswordRepository::encryptPlaintextRecords();
    } catch (...) {
        VaultSession::lock();
        reportSectionError(self, QStringLiteral("PasswordGateScreen.save"));
        if (self)
            m_working = false;
        co_return;
    }
    if (!self) {
        VaultSession::lock();
        co_return;
    }
    m_working = false;
    openList();
}

QCoro::Task<> PasswordGateScreen::submit()
{
    const QString pin = m_unlockPin->text();
    if (m_working || pin.isEmpty())
        co_return;
    m_working = true;
    QPointer<PasswordGateScreen> self(this);
    const PasswordLockRepository lock;
    bool ok = false;
    bool wiped = false;
    try {
        {
            SectionProgress progress(this, QStringLiteral("Kasa açılıyor…"));
            ok = co_await lock.tryUnlock(pin);
            if (ok)
                co_await SavedPasswordRepository::encryptPlaintextRecords();
        }
        if (ok) {
            co_await lock.recordSuccess();
        } else {
            wiped = co_await lock.recordFailureAndCheckWipe();
            if (wiped) {
                const SavedPasswordRepository passwords;
                passwords.clear();
                co_await SavedPasswordRepository::seedDefaultsIfEmpty();
                VaultSession::lock();
            }
        }
    } catch (...) {
        VaultSession::lock();
        reportSectionError(self, QStringLiteral("PasswordGateScreen.submit"));
        if (self)
            m_working = false;
        co_return;
    }
    if (!self) {
        if (ok)
            VaultSession::lock();
        co_return;
    }
    m_working = false;
    if (ok) {
        openList();
        co_return;
    }
    if (!wiped) {
        m_unlockPin->clear();
        const int n = lock.failedAttempts();
        const int minutes = passwordLockoutMinutesFor(n);
        setFieldError(m_unlockError, minutes == 0
                                         ? QStringLiteral("Yanlış şifre. Kalan deneme: %1").arg(std::max(0, 3 - n))
                                         : QStringLiteral("Yanlış şifre. %1 kilitlendi.").arg(formatLockDuration(minutes)));
        refresh();
        co_return;
    }
    m_working = true;
    QPointer<QDialog> dialog = makeTitledDialog(this, QStringLiteral("Kasa Silindi"));
    dialog->setObjectName(QStringLiteral("wipedDialog"));
    auto* text = new QLabel(QStringLiteral("10 kez yanlış şifre girildiği için Şifrelerim kasasındaki tüm kayıtlar "
                                           "silindi. Devam etmek için yeni bir kilit şifresi belirleyin."),
                            dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    dialog->layout()->addWidget(text);
    QPushButton* okButton = makeFilledButton(QStringLiteral("Tamam"), dialog);
    dialogButtonRow(dialog)->addWidget(okButton);
    connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
    m_working = false;
    m_unlockPin->clear();
    setFieldError(m_unlockError, {});
    refresh();
}

} // namespace rudo
