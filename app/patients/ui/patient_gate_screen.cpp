#include "patients/ui/patient_gate_screen.h"

#include "accounts/member_validation.h"
#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "patients/patient_lock_repository.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "patients/ui/password_gate_screen.h"
#include "patients/ui/patient_list_screen.h"
#include "patients/ui/section_progress.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace rudo {

namespace {

const QString kWarning = QStringList{
    QStringLiteral("ÖNEMLİ: Kilit şifresini unutursanız hasta kayıtları kurtarılamaz; şifre sıfırlama yoktur."),
    QString(),
    QStringLiteral("• İlk 3 yanlış denemede hemen tekrar deneyebilirsiniz."),
    QStringLiteral("• 4. denemede 1 dk, 5.’de 5 dk, 6.’da 30 dk, 7.’de 60 dk, 8.’de 3 saat, 9. ve sonrasında 24 saat "
                   "kilit."),
    QStringLiteral("• Hiçbir denemede kayıtlar silinmez."),
    QStringLiteral("• 5 dakika işlem yapılmazsa ya da uygulama arka plana alınırsa bölüm otomatik kilitlenir."),
}.join(QLatin1Char('\n'));

const QString kOpening = QStringLiteral("Hasta kayıtları açılıyor…");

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

void setError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

PatientGateScreen::PatientGateScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("patientGate"));
    // A key held with no list open (an error after an unlock): forgotten, the PIN is asked again.
    if (PatientSession::isOpen() && PatientListScreen::liveCount() == 0) {
        PatientSession::lock();
        PatientRepository::clearCache();
    }
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Hasta Takip Asistanı"), this));
    m_setup = buildSetup();
    m_unlock = buildUnlock();
    root->addWidget(m_setup, 1);
    root->addWidget(m_unlock, 1);
    toggleHidden();
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &PatientGateScreen::refresh);
    m_tick.start();
    refresh();
    QTimer::singleShot(0, this, [this] {
        QLineEdit* field = showsSetup() ? m_pin : m_unlockPin;
        if (field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

QWidget* PatientGateScreen::buildSetup()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("setupView"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = scrollColumn(page, 480, {QMargins(24, 24, 24, 24), Qt::AlignTop, true, 0, 1});
    QWidget* host = column->parentWidget();
    const ColorScheme& scheme = AppTheme::current().scheme;
    column->addWidget(iconLabel(host, QStringLiteral("person_lock"), scheme.primary));
    column->addSpacing(16);
    column->addWidget(textLabel(
        QStringLiteral("Hasta kayıtları özel nitelikli kişisel sağlık verisi içerir. Bu bölüme girmek için, uygulama "
                       "girişinizden ve Şifrelerim kilidinden bağımsız bir kilit şifresi belirleyin. Hasta bilgileri bu "
                       "şifreyle türetilen bir anahtarla şifrelenerek saklanır."),
        14, host));
    column->addSpacing(20);
    m_pin = pinField(host, column, QStringLiteral("Kilit Şifresi"), QStringLiteral("pin"));
    m_pinError = errorLabel(host, column, QStringLiteral("pinError"));
    column->addSpacing(12);
    m_repeat = pinField(host, column, QStringLiteral("Kilit Şifresi (Tekrar)"), QStringLiteral("pinRepeat"));
    m_repeatError = errorLabel(host, column, QStringLiteral("pinRepeatError"));
    column->addSpacing(16);
    auto* panel = new QFrame(host);
    panel->setObjectName(QStringLiteral("rulesPanel"));
    panel->setStyleSheet(QStringLiteral("#rulesPanel { background: %1; border-radius: 12px; } #rulesPanel QLabel { "
                                        "color: %2; background: transparent; }")
                             .arg(scheme.errorContainer.name(), scheme.onErrorContainer.name()));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(14, 12, 14, 12);
    auto* rules = new QLabel(kWarning, panel);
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
            [this] { startDetached(save(), QStringLiteral("PatientGateScreen.save")); });
    return page;
}

QWidget* PatientGateScreen::buildUnlock()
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
    auto* intro = textLabel(QStringLiteral("Hasta kayıtları kilitli. Devam etmek için kilit şifrenizi girin."), 14,
                            m_entry);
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
    const auto start = [this] { startDetached(submit(), QStringLiteral("PatientGateScreen.submit")); };
    connect(open, &QPushButton::clicked, this, start);
    connect(m_unlockPin, &QLineEdit::returnPressed, this, start);
    return page;
}

void PatientGateScreen::toggleHidden()
{
    if (m_eyes.isEmpty()) {
        for (QLineEdit* field : {m_pin, m_repeat, m_unlockPin}) {
            QAction* eye = field->addAction(QIcon(), QLineEdit::TrailingPosition);
            eye->setObjectName(field->objectName() + QStringLiteral("Eye"));
            connect(eye, &QAction::triggered, this, &PatientGateScreen::toggleHidden);
            m_eyes << eye;
        }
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

bool PatientGateScreen::showsSetup() const { return !m_setup->isHidden(); }

void PatientGateScreen::refresh()
{
    const PatientLockRepository lock;
    bool pinSet = false;
    std::optional<QDateTime> until;
    try {
        pinSet = lock.isPinSet();
        until = lock.lockoutUntil();
    } catch (...) {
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

void PatientGateScreen::openList()
{
    if (AppShell* shell = AppShell::of(this)) {
        replaceTopPage(shell, new PatientListScreen);
        return;
    }
    PatientSession::lock();
}

QCoro::Task<> PatientGateScreen::save()
{
    if (m_working)
        co_return;
    const std::optional<QString> pinError = validateLockPin(m_pin->text());
    const QString repeatError = m_repeat->text() == m_pin->text() ? QString() : QStringLiteral("Şifreler eşleşmiyor");
    setError(m_pinError, pinError.value_or(QString()));
    setError(m_repeatError, repeatError);
    if (pinError || !repeatError.isEmpty())
        co_return;
    const QString pin = m_pin->text();
    m_working = true;
    QPointer<PatientGateScreen> self(this);
    try {
        SectionProgress progress(this, kOpening);
        co_await PatientLockRepository().setPin(pin);
    } catch (...) {
        PatientSession::lock();
        PatientRepository::clearCache();
        reportSectionError(self, QStringLiteral("PatientGateScreen.save"));
        if (self)
            m_working = false;
        co_return;
    }
    if (!self) {
        PatientSession::lock();
        co_return;
    }
    m_working = false;
    openList();
}

QCoro::Task<> PatientGateScreen::submit()
{
    const QString pin = m_unlockPin->text();
    if (m_working || pin.isEmpty())
        co_return;
    m_working = true;
    QPointer<PatientGateScreen> self(this);
    const PatientLockRepository lock;
    bool ok = false;
    int minutes = 0;
    try {
        {
            SectionProgress progress(this, kOpening);
            ok = co_await lock.tryUnlock(pin);
        }
        if (ok)
            co_await lock.recordSuccess();
        else
            minutes = co_await lock.recordFailure();
    } catch (...) {
        PatientSession::lock();
        PatientRepository::clearCache();
        reportSectionError(self, QStringLiteral("PatientGateScreen.submit"));
        if (self)
            m_working = false;
        co_return;
    }
    if (!self) {
        if (ok)
            PatientSession::lock();
        co_return;
    }
    m_working = false;
    if (ok) {
        openList();
        co_return;
    }
    m_unlockPin->clear();
    setError(m_unlockError,
             minutes == 0 ? QStringLiteral("Yanlış şifre. Kalan serbest deneme: %1").arg(std::max(0, 3 - lock.failedAttempts()))
                          : QStringLiteral("Yanlış şifre. %1 kilitlendi.").arg(formatLockDuration(minutes)));
    refresh();
}

} // namespace rudo
