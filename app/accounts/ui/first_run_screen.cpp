/*
 * Shows the form that creates the first account on the device and then logs that account in. The
 * constructor builds the fields and ties both the button and Enter in the last field to submit.
 * submit checks that the passwords match, marks the form busy, has UserRepository create the
 * owner, logs in and finally calls m_onDone. A refusal or a storage failure comes back as text
 * under the form, which can then be sent again. As submit is a coroutine, the screen may be gone
 * after each wait, so it checks for that before touching a member.
 */
#include "accounts/ui/first_run_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/user_repository.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "widgets/app_theme.h"
#include "widgets/input_watch.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QAction>
#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace rudo {
namespace {
const QString kShow = QStringLiteral("Şifreyi göster");
const QString kHide = QStringLiteral("Şifreyi gizle");

// Adds a caption, an edit and, when help is not empty, a small hint below, all to the end of the
// given layout. The caption text doubles as the accessible name, so a screen reader announces the
// field by it.
QLineEdit* field(QWidget* parent, QVBoxLayout* layout, const QString& label, const QString& help,
                 const QString& objectName)
{
    auto* caption = textLabel(label, 13, parent, QStringLiteral("muted"));
    layout->addWidget(caption);
    layout->addSpacing(4);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    TextScale::setFont(edit, 16);
    caption->setBuddy(edit);
    layout->addWidget(edit);
    if (!help.isEmpty()) {
        layout->addSpacing(4);
        layout->addWidget(textLabel(help, 12, parent, QStringLiteral("muted")));
    }
    return edit;
}
} // namespace

FirstRunScreen::FirstRunScreen(std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("firstRunScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = centredColumn(this, 420);
    // The labels and fields are created as children of the column's own widget, not of the screen.
    QWidget* host = column->parentWidget();

    m_icon = centredHeading(column, QStringLiteral("RUDO'ye Hoş Geldiniz"), 24, QFont::Bold);
    column->addSpacing(8);

    auto* intro = textLabel(QStringLiteral("Başlamadan önce hesabınızı oluşturun. Şifre, bu cihazdaki kişisel "
                                           "verilerinizi korur. Bu bilgiler yalnızca bu cihazda saklanır; "
                                           "internete gönderilmez."),
                            14, host, QStringLiteral("muted"));
    intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(intro);
    column->addSpacing(24);

    m_username = field(host, column, QStringLiteral("Kullanıcı adı"), QStringLiteral("En az 3 karakter"),
                       QStringLiteral("username"));
    column->addSpacing(14);
    m_password = field(host, column, QStringLiteral("Şifre"), QStringLiteral("En az 8 karakter, bir harf ve bir rakam"),
                       QStringLiteral("password"));
    // Created without an icon, because the icon depends on the theme and on m_obscured;
    // refreshIcons supplies it.
    m_reveal = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_reveal->setObjectName(QStringLiteral("revealPassword"));
    connect(m_reveal, &QAction::triggered, this, &FirstRunScreen::toggleObscured);
    column->addSpacing(14);
    m_repeat = field(host, column, QStringLiteral("Şifre (tekrar)"), {}, QStringLiteral("passwordRepeat"));
    // Enter submits from this last field only; the two fields above have no such connection.
    connect(m_repeat, &QLineEdit::returnPressed, this,
            [this] { startDetached(submit(), QStringLiteral("FirstRunScreen.submit")); });
    column->addSpacing(16);

    m_error = textLabel({}, 14, host, QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("error"));
    TextScale::setFont(m_error, 14, QFont::DemiBold);
    m_error->hide();
    column->addWidget(m_error);
    // An error about what was typed goes once the user changes it.
    for (QLineEdit* edit : {m_username, m_password, m_repeat})
        onInputChanged(edit, this, [this] { setError({}); });
    column->addSpacing(8);

    m_submit = themedFilledButton(QStringLiteral("Hesabı Oluştur"), host);
    m_submit->setObjectName(QStringLiteral("filledButton"));
    TextScale::setFont(m_submit, 15, QFont::DemiBold);
    connect(m_submit, &QPushButton::clicked, this,
            [this] { startDetached(submit(), QStringLiteral("FirstRunScreen.submit")); });
    column->addWidget(m_submit);
    column->addSpacing(16);

    auto* note = textLabel(QStringLiteral("Şifrenizi unutursanız Ayarlar'dan oluşturacağınız kurtarma kodu tek geri "
                                          "dönüş yoludur; hesabı kurduktan sonra bir kod almanız önerilir."),
                           12, host, QStringLiteral("muted"));
    note->setObjectName(QStringLiteral("note"));
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(note);

    setTabOrder(m_username, m_password);
    setTabOrder(m_password, m_repeat);
    setTabOrder(m_repeat, m_submit);
    // Starting from false makes the toggle below end at true, so the echo modes, the tooltip and
    // the icon are all set by the same code that a later tap runs. The two password fields and
    // m_reveal must exist by now.
    m_obscured = false;
    toggleObscured(); // obscured at first
    refreshIcons();
}

// isHidden tells whether the label itself was hidden, so an error is reported even while the
// screen as a whole is not on display.
QString FirstRunScreen::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

void FirstRunScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing moves the focus; coming back to the screen later leaves it where the
    // user had it.
    if (!m_focused) {
        m_focused = true;
        // Deferred to the next turn of the event loop, after the show event has been dealt with.
        // With m_username as the context, the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, m_username, [field = m_username] { field->setFocus(Qt::OtherFocusReason); });
    }
}

void FirstRunScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icons are drawn in fixed theme colours and do not follow a new palette by themselves.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcons();
}

void FirstRunScreen::refreshIcons()
{
    const ColorScheme& scheme = AppTheme::current().scheme;
    m_icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("account_circle"), 72, scheme.primary, devicePixelRatioF()));
    // The icon shows what a tap will do: an open eye while the text is masked, a crossed one while
    // it is readable.
    m_reveal->setIcon(MaterialIcons::icon(m_obscured ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                          scheme.onSurfaceVariant));
}

void FirstRunScreen::toggleObscured()
{
    m_obscured = !m_obscured;
    const auto mode = m_obscured ? QLineEdit::Password : QLineEdit::Normal;
    // Both fields switch together, so the two entries can be compared by eye.
    m_password->setEchoMode(mode);
    m_repeat->setEchoMode(mode);
    m_reveal->setToolTip(m_obscured ? kShow : kHide);
    m_reveal->setText(m_obscured ? kShow : kHide);
    refreshIcons();
}

void FirstRunScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setEnabled(!busy);
    m_submit->setText(busy ? QStringLiteral("Oluşturuluyor…") : QStringLiteral("Hesabı Oluştur"));
}

void FirstRunScreen::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QCoro::Task<> FirstRunScreen::submit()
{
    // Disabling the button does not stop Enter in the repeat field, so a second submit is turned
    // away here.
    if (m_busy)
        co_return;
    // Copied before the first wait; typing that goes on meanwhile does not change what is saved.
    const QString username = m_username->text();
    const QString password = m_password->text();
    // The form itself checks only that the two entries agree, exactly as typed. Any other refusal
    // comes from createFirstOwner as its returned text.
    if (password != m_repeat->text()) {
        setError(QStringLiteral("Şifreler eşleşmiyor."));
        co_return;
    }
    setBusy(true);
    setError({});
    // Turns null if the screen is destroyed during a wait. Using this afterwards without the check
    // would reach freed memory.
    QPointer<FirstRunScreen> self(this);
    // Let the busy state show before the password is hashed.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;

    std::optional<QString> error;
    try {
        error = co_await UserRepository().createFirstOwner(username, password);
    } catch (...) {
        // A storage failure is shown under the form and the form is usable again.
        error = QStringLiteral("Kaydedilemedi: ") + maskHomeDir(exceptionText(std::current_exception()));
    }
    if (!self)
        co_return;
    // An empty optional means the account was created. The form is released only on this failure
    // path; after success it stays busy, so the same form cannot create a second account.
    if (error) {
        setError(*error);
        setBusy(false);
        co_return;
    }
    try {
        // The name is trimmed for the login, while the password goes in exactly as typed.
        AuthController::instance().login(username.trimmed(), password);
    } catch (...) {
        // Not waited for: the root goes on and the failure is recorded.
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("AuthController.login"));
    }
    // Reached even when the login threw, because the account exists by then. The screen is checked
    // once more, as login runs code outside this class before m_onDone is read.
    if (self && m_onDone)
        m_onDone();
}

} // namespace rudo
