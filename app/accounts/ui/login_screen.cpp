/*
 * Runs the login page and its dialogs as coroutines around one decision in submit(). A password
 * other than the default goes to AuthController::login at once, while the default one is merely
 * checked, and the account logs in after ForcePasswordChangeDialog has stored a new password. Both
 * ways then meet in applying the remember choice, offering a recovery code and popping the page
 * with true. The page can be destroyed while a dialog or pushed page is awaited, so the coroutines
 * hold it in a QPointer and test that before touching widgets again. m_working spans the whole of
 * submit(), dialogs included, and drops a second start.
 */
#include "accounts/ui/login_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/member_validation.h"
#include "accounts/ui/recovery_dialogs.h"
#include "accounts/ui/register_screen.h"
#include "accounts/user_repository.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/input_watch.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace rudo {
namespace {
const QString kShow = QStringLiteral("Şifreyi göster");
const QString kHide = QStringLiteral("Şifreyi gizle");
const QString kChanged = QStringLiteral("Şifreniz değiştirildi. Yeni şifrenizle giriş yapabilirsiniz.");

// Appends caption, gap and edit to the layout in that order and returns the edit, which the parent
// owns. The caption becomes the edit's buddy and its text is reused as the accessible name, so a
// screen reader can name the field.
QLineEdit* field(QWidget* parent, QVBoxLayout* layout, const QString& label, const QString& objectName)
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
    return edit;
}

// A label that ticks its check box when clicked, so the long text of a box can wrap.
class BoxText : public QLabel {
public:
    // The text is set as plain, so characters that look like markup are shown as they are. The box
    // is not owned here and has to live as long as the label; both are children of the same host.
    BoxText(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(text, parent), m_box(box)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt delivers the release to the widget that got the press, even when the pointer has left
        // it, hence the position test: press on the text, drag away, release, and the box stays as
        // it was.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_box->toggle();
        QLabel::mouseReleaseEvent(event);
    }

private:
    QCheckBox* m_box;
};

} // namespace

// The remember box and "Şifremi unuttum": on one line while the row is at least
// 300 pixels wide and the text scale at most 1.15, else stacked with the button
// at the end.
class RememberRow : public QWidget {
public:
    static constexpr int kMinLineWidth = 300;
    static constexpr double kMaxLineScale = 1.15;

    // Box and text share an inner layout that takes the stretch, so the text gets the spare width
    // and can wrap while the button keeps its own size. The direction given here is just a start
    // value; arrange() decides once width and scale are known.
    RememberRow(QCheckBox* box, QLabel* text, QPushButton* button, QWidget* parent)
        : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_button(button)
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(4);
        auto* check = new QHBoxLayout;
        check->setSpacing(8);
        check->addWidget(box, 0, Qt::AlignVCenter);
        check->addWidget(text, 1);
        m_layout->addLayout(check, 1);
        m_layout->addWidget(button, 0, Qt::AlignRight | Qt::AlignVCenter);
    }

    bool isStacked() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

    // Recomputes everything from the current width and scale, so it can be called repeatedly: on a
    // resize, on a font change and when the page is shown.
    void arrange()
    {
        // Both limits are inclusive: 300 pixels at scale 1.15 stay on one line, while 299 pixels
        // at 1.0 or 400 pixels at 1.2 are stacked.
        const bool oneLine = width() >= kMinLineWidth && TextScale::factor() <= kMaxLineScale;
        m_layout->setDirection(oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // The layout keeps the alignment with the item, not with the direction, so it is set anew
        // each time. When stacked, the button stays at the right edge and the vertical part is
        // dropped.
        m_layout->setAlignment(m_button, oneLine ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignRight);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // The text scale changes the application font.
        if (event->type() == QEvent::FontChange)
            arrange();
    }

private:
    QBoxLayout* m_layout;
    QPushButton* m_button;
};

LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Giriş Yap"), this));
    QVBoxLayout* column = centredColumn(this, 360);
    // The widget that carries the centred column is the parent of the controls below, not the page
    // itself.
    QWidget* host = column->parentWidget();

    m_icon = new QLabel(host);
    m_icon->setObjectName(QStringLiteral("lockIcon"));
    m_icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_icon);
    column->addSpacing(24);

    m_username = field(host, column, QStringLiteral("E-posta / Kullanıcı Adı"), QStringLiteral("username"));
    m_username->setInputMethodHints(Qt::ImhNoAutoUppercase);
    column->addSpacing(14);
    m_password = field(host, column, QStringLiteral("Şifre"), QStringLiteral("password"));
    // Added without an icon or text. toggleObscured() at the end of the constructor supplies both,
    // so the action must exist before that call.
    m_reveal = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_reveal->setObjectName(QStringLiteral("revealPassword"));
    connect(m_reveal, &QAction::triggered, this, &LoginScreen::toggleObscured);
    column->addSpacing(8);

    // The check box carries no text of its own because a QCheckBox does not wrap its text. BoxText
    // shows it instead, and the accessible name gives the bare box its meaning.
    m_remember = new QCheckBox(host);
    m_remember->setObjectName(QStringLiteral("remember"));
    const QString rememberText = QStringLiteral("Beni hatırla (30 gün)");
    m_remember->setAccessibleName(rememberText);
    auto* rememberLabel = new BoxText(rememberText, m_remember, host);
    rememberLabel->setObjectName(QStringLiteral("rememberText"));
    TextScale::setFont(rememberLabel, 14);
    m_forgot = makeTextButton(QStringLiteral("Şifremi unuttum"), host);
    m_forgot->setObjectName(QStringLiteral("forgotPassword"));
    TextScale::setFont(m_forgot, 14, QFont::DemiBold);
    m_rememberRow = new RememberRow(m_remember, rememberLabel, m_forgot, host);
    m_rememberRow->setObjectName(QStringLiteral("rememberRow"));
    column->addWidget(m_rememberRow);
    column->addSpacing(8);

    m_error = textLabel({}, 14, host, QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->hide();
    column->addWidget(m_error);
    column->addSpacing(12);

    m_submit = themedFilledButton(QStringLiteral("Giriş Yap"), host);
    TextScale::setFont(m_submit, 15, QFont::DemiBold);
    column->addWidget(m_submit);
    column->addSpacing(8);

    m_register = makeTextButton(QStringLiteral("Üye ol"), host);
    m_register->setObjectName(QStringLiteral("register"));
    TextScale::setFont(m_register, 14, QFont::DemiBold);
    column->addWidget(m_register, 0, Qt::AlignRight);

    // The button and Enter in either field share this start. Pressing Enter twice is harmless, as
    // submit() returns at once while m_working is set.
    const auto start = [this] { startDetached(submit(), QStringLiteral("LoginScreen.submit")); };
    connect(m_submit, &QPushButton::clicked, this, start);
    connect(m_username, &QLineEdit::returnPressed, this, start);
    connect(m_password, &QLineEdit::returnPressed, this, start);
    connect(m_forgot, &QPushButton::clicked, this,
            [this] { startDetached(forgotPassword(), QStringLiteral("LoginScreen.forgotPassword")); });
    connect(m_register, &QPushButton::clicked, this,
            [this] { startDetached(openRegister(), QStringLiteral("LoginScreen.openRegister")); });

    // An error about what was typed goes once the user changes it.
    for (QLineEdit* edit : {m_username, m_password})
        onInputChanged(edit, this, [this] { setError({}); });

    setTabOrder(m_username, m_password);
    setTabOrder(m_password, m_remember);
    // Set to the opposite first, because toggleObscured() flips it: false becomes true, and echo
    // mode, tooltip, text and icons are all set on the same path a click takes. The icon label,
    // password field and reveal action must exist by now.
    m_obscured = false;
    toggleObscured(); // hidden at first
    refreshRegister();
}

// isHidden() asks whether the label itself was hidden, not whether it is on screen. With
// isVisible() an error set while the page is not shown would be reported as empty.
QString LoginScreen::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

bool LoginScreen::rememberRowStacked() const { return m_rememberRow->isStacked(); }

// The register button and the row are brought up to date on each show, since accounts may have
// been added while the page was covered. Focus is set on the first show alone, so coming back does
// not pull the cursor away from the field in use.
void LoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshRegister();
    m_rememberRow->arrange();
    if (!m_focused) {
        m_focused = true;
        // Delayed until the event loop runs again, after the show has been handled. The field is
        // the timer's context object, so the call is dropped if the field is deleted before then.
        QTimer::singleShot(0, m_username, [field = m_username] { field->setFocus(Qt::OtherFocusReason); });
    }
}

void LoginScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcons();
}

// The icons are drawn in colours of the current scheme and do not follow the palette by
// themselves. That is why changeEvent() calls this again, besides each toggle of the password.
void LoginScreen::refreshIcons()
{
    const ColorScheme& scheme = AppTheme::current().scheme;
    m_icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("lock"), 48, scheme.primary, devicePixelRatioF()));
    // A crossed-out eye while the password is hidden.
    m_reveal->setIcon(MaterialIcons::icon(m_obscured ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                          scheme.onSurfaceVariant));
}

// Flips the flag first and derives everything else from it, so echo mode, tooltip, action text and
// eye icon cannot disagree. The text names what a click will do: "Şifreyi göster" while the
// password is hidden.
void LoginScreen::toggleObscured()
{
    m_obscured = !m_obscured;
    m_password->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
    m_reveal->setToolTip(m_obscured ? kShow : kHide);
    m_reveal->setText(m_obscured ? kShow : kHide);
    refreshIcons();
}

void LoginScreen::refreshRegister()
{
    // Registration is offered only on a device without any account.
    bool open = false;
    // A failed read is recorded and leaves open at false, so registration is not offered when it
    // is unknown whether accounts exist. An exception must not leave here, as the constructor and
    // showEvent() call this.
    try {
        open = UserRepository().allUsers().empty();
    } catch (...) {
        recordFailure(QStringLiteral("LoginScreen.allUsers"));
    }
    m_register->setVisible(open);
}

void LoginScreen::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// To be called from inside a catch block, because it takes its text from std::current_exception(),
// which is null elsewhere.
void LoginScreen::recordFailure(const QString& where)
{
    UsageService::instance().recordError(exceptionText(std::current_exception()), std::nullopt, where);
}

void LoginScreen::showChangedNotice()
{
    // Without a snack bar host around the page the notice is dropped; the password change it tells
    // of has already been stored.
    if (SnackBarHost* notices = SnackBarHost::of(this))
        notices->showMessage(kChanged);
}

QCoro::Task<> LoginScreen::submit()
{
    // The flag stays set while the dialogs below are awaited, so Enter or a click in that time
    // cannot start a second login.
    if (m_working)
        co_return;
    m_working = true;
    QPointer<LoginScreen> self(this);
    // Cleared on every way out, while the page exists.
    struct Working {
        // The coroutine can outlive the page. The QPointer is null by then, and the destructor
        // leaves the flag alone instead of writing into a deleted object.
        QPointer<LoginScreen> page;
        ~Working()
        {
            if (page)
                page->m_working = false;
        }
    } working{self};

    const QString name = m_username->text();
    const QString password = m_password->text();
    AuthController& auth = AuthController::instance();
    // Three results are possible after the try block: error set for a refusal or an exception,
    // mustChange set when the default password was right, and neither set when login() has
    // succeeded.
    std::optional<QString> error;
    std::optional<AppUser> mustChange;
    try {
        if (password == defaultPassword()) {
            // Checked without logging in: nobody is logged in with a published password.
            CredentialCheck check = auth.checkCredentials(name, password);
            error = std::move(check.error);
            mustChange = std::move(check.user);
        } else {
            error = auth.login(name, password);
        }
    } catch (...) {
        recordFailure(QStringLiteral("LoginScreen.submit"));
        error = maskHomeDir(exceptionText(std::current_exception()));
    }
    if (error) {
        setError(*error);
        co_return;
    }
    // The credentials were right: an earlier failure no longer applies.
    setError({});

    if (mustChange) {
        // Held in a QPointer because the dialog may be destroyed along with its parent during the
        // wait. The new password is copied out before deleteLater(), and only for Accepted.
        QPointer<ForcePasswordChangeDialog> dialog = new ForcePasswordChangeDialog(mustChange->id, dialogParent(this));
        const int code = co_await showDialog(dialog);
        std::optional<QString> newPassword;
        if (dialog) {
            if (code == QDialog::Accepted)
                newPassword = dialog->newPassword();
            dialog->deleteLater();
        }
        // Covers both "Vazgeç" and a dialog that was destroyed. Nobody has been logged in at this
        // point, so leaving here keeps the device logged out.
        if (!newPassword) {
            if (self) {
                setError(QStringLiteral("Varsayılan şifreyle devam edilemez. Yeni şifre belirlemeden giriş "
                                        "yapılmadı."));
                m_password->clear();
            }
            co_return;
        }
        try {
            // The first real login on this path. It uses the name of the checked account rather
            // than the text typed, and the password the dialog has already stored; if the login
            // fails, that new password stays in force.
            error = auth.login(mustChange->username, *newPassword);
        } catch (...) {
            recordFailure(QStringLiteral("LoginScreen.submit"));
            error = maskHomeDir(exceptionText(std::current_exception()));
        }
        if (error) {
            if (self)
                setError(*error);
            co_return;
        }
        if (self)
            setError({});
    }

    // If the page went away during the dialog, the login stands, but the remember choice, the
    // recovery offer and the pop are skipped since they need the page.
    if (!self)
        co_return;
    const bool remember = m_remember->isChecked();
    // A mark that cannot be stored is reported; the login stands.
    guardedWriteSync(this, [&auth, remember] { auth.applyRemember(remember); });

    if (self && auth.currentUser()) {
        // Copied, so the dialogs awaited next work on this account even if the logged-in user
        // changes meanwhile.
        const AppUser account = *auth.currentUser();
        co_await offerRecoveryCode(this, account);
    }
    if (self)
        AppShell::popPageOf(this, true);
}

QCoro::Task<> LoginScreen::forgotPassword()
{
    QPointer<LoginScreen> self(this);
    const QString name = m_username->text();
    if (name.contains(QLatin1Char('@'))) {
        // Taken for a member: the reminder answer resets the password.
        const bool changed = co_await showMemberForgotPasswordDialog(this, name.trimmed());
        if (changed && self) {
            m_password->clear();
            setError({});
            showChangedNotice();
        }
        co_return;
    }
    const std::optional<RecoveryReset> reset = co_await showForgotPasswordDialog(this, name.trimmed());
    if (!reset || !self)
        co_return;
    // Taken from the dialog, where the name may have been changed, so the page now shows the
    // account that was really reset. The fields are updated before the next wait, and the notice
    // comes after the new code has been shown and closed.
    m_username->setText(reset->username);
    m_password->clear();
    setError({});
    const QString title = QStringLiteral("Yeni Kurtarma Kodunuz");
    co_await showRecoveryCodeDialog(this, reset->newCode, title);
    if (self)
        showChangedNotice();
}

QCoro::Task<> LoginScreen::openRegister()
{
    // Looked up before the page is created, so without a shell there is no RegisterScreen left to
    // delete. After the wait just a result of true closes this page too; a registration that was
    // left keeps it open.
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    QPointer<LoginScreen> self(this);
    const QVariant result = co_await shell->push(new RegisterScreen);
    // The new member was registered and logged in.
    if (self && result == QVariant(true))
        AppShell::popPageOf(this, true);
}

// ---------------------------------------------------------------------------

ForcePasswordChangeDialog::ForcePasswordChangeDialog(const QString& userId, QWidget* parent)
    : AccountDialog(QStringLiteral("Yeni Şifre Belirleyin"), 340, Dismiss::refused, Scroll::none, parent),
      m_userId(userId)
{
    setObjectName(QStringLiteral("forcePasswordChangeDialog"));
    addText(QStringLiteral("Varsayılan şifreyle giriş yaptınız. Güvenliğiniz için devam etmeden önce yeni bir şifre "
                           "belirlemeniz gerekir."));
    m_password = addField(QStringLiteral("Yeni şifre"), QStringLiteral("newPassword"), true);
    m_repeat = addField(QStringLiteral("Yeni şifre (tekrar)"), QStringLiteral("repeatPassword"), true);
    addErrorLine();
    m_cancel = addAction(QStringLiteral("Vazgeç"), QStringLiteral("cancel"), false);
    m_save = addAction(QStringLiteral("Kaydet"), QStringLiteral("save"), true);
    // done() closes the dialog with Rejected without going through reject(). newPassword() stays
    // empty, which LoginScreen::submit() treats as a refusal to go on.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    const auto start = [this] { startDetached(save(), QStringLiteral("ForcePasswordChangeDialog.save")); };
    connect(m_save, &QPushButton::clicked, this, start);
    connect(m_repeat, &QLineEdit::returnPressed, this, start);
    m_password->setFocus();
}

// The fields stay enabled, so Enter in the repeat field can still reach save() while saving; the
// test of m_saving there stops it.
void ForcePasswordChangeDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
}

QCoro::Task<> ForcePasswordChangeDialog::save()
{
    if (m_saving)
        co_return;
    // Read once: the same text is validated, compared, stored and handed back, whatever is typed
    // during the pause below.
    const QString password = m_password->text();
    if (const auto message = validateNewPassword(password)) {
        setError(*message);
        co_return;
    }
    if (m_repeat->text() != password) {
        setError(QStringLiteral("Şifreler eşleşmiyor."));
        co_return;
    }
    setSaving(true);
    setError({});
    QPointer<ForcePasswordChangeDialog> self(this);
    // Let the saving state show before the password is hashed.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The dialog can be closed or destroyed during the pause, and then nothing may be stored. The
    // saving state need not be undone, as the dialog is gone from the screen.
    if (!self || !isVisible())
        co_return;
    try {
        // Runs on this thread without a wait, so the window does not react until it returns. On
        // failure the buttons are enabled again for another try, and the dialog stays open with
        // the error.
        UserRepository().resetPassword(m_userId, password);
    } catch (...) {
        const QString failure = exceptionText(std::current_exception());
        UsageService::instance().recordError(failure, std::nullopt, QStringLiteral("ForcePasswordChangeDialog.save"));
        setError(QStringLiteral("Kaydedilemedi: ") + maskHomeDir(failure));
        setSaving(false);
        co_return;
    }
    // Set before accept(), because closing the dialog ends the wait in LoginScreen::submit(),
    // which then reads newPassword().
    m_newPassword = password;
    accept();
}

} // namespace rudo
