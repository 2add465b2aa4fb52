/*
 * Provides the recovery dialogs and the coroutines that open them and return their results.
 * PasswordResetDialog holds what the two reset dialogs share: a subclass checks its own fields in
 * submit() and passes the storage call as a function to runReset(), which shows the busy state,
 * runs it and turns a refusal into an error text. The free functions at the end await a dialog,
 * copy out its result and have it deleted later. Callers can vanish while a dialog is open, so the
 * context widget is held in a QPointer wherever it is needed again.
 */
#include "accounts/ui/recovery_dialogs.h"

#include "accounts/ui/confirm_dialogs.h"
#include "accounts/user_repository.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "system/usage_service.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace rudo {
namespace {

constexpr int kContentWidth = 380;

const QString kPasswordsDiffer = QStringLiteral("Yeni şifreler eşleşmiyor.");

QString lockedText(int minutes)
{
    return QStringLiteral("Çok fazla hatalı deneme. %1 dakika sonra tekrar deneyin.").arg(minutes);
}

// A storage failure of a reset: recorded, and the text the dialog shows.
QString saveFailure(const QString& failure, const QString& where)
{
    // The full text goes to the error record, while the dialog shows the one that has passed
    // through maskHomeDir().
    UsageService::instance().recordError(failure, std::nullopt, where);
    return QStringLiteral("Kaydedilemedi: ") + maskHomeDir(failure);
}

// Whether a dialog awaited across a pause is still open.
template <typename D>
bool stillShown(const QPointer<D>& dialog)
{
    // Two cases end a dialog during a pause: it was deleted and the pointer is null, or it was
    // closed and still exists until its deferred deletion. Testing the pointer alone would miss
    // the second.
    return dialog && dialog->isVisible();
}

// Opens the dialog, awaits it and deletes it later; the result code.
QCoro::Task<int> runDialog(QDialog* dialog)
{
    // Suits dialogs of which just the result code matters, since the dialog is already marked for
    // deletion on return. The guard covers a parent that deleted the dialog during the wait.
    QPointer<QDialog> guard(dialog);
    const int code = co_await showDialog(dialog);
    if (guard)
        guard->deleteLater();
    co_return code;
}

} // namespace

// ---------------------------------------------------------------------------

RecoveryCodeDialog::RecoveryCodeDialog(const QString& code, const QString& title, QWidget* parent)
    : AccountDialog(title, kContentWidth, Dismiss::refused, Scroll::none, parent), m_codeText(code)
{
    setObjectName(QStringLiteral("recoveryCodeDialog"));
    addText(QStringLiteral("Şifrenizi unutursanız hesabınıza bu kodla yeniden erişebilirsiniz. Kod yalnızca ŞİMDİ "
                           "gösterilir; güvenli bir yere (şifre yöneticisi, kilitli bir not) kaydedin. Kodu "
                           "kaybederseniz yeni bir tane oluşturabilirsiniz; eski kod geçersiz olur."));

    auto* box = new QFrame(contentHost());
    box->setObjectName(QStringLiteral("codeBox"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 14, 12, 14);
    m_code = new QLabel(code, box);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setTextFormat(Qt::PlainText);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_code->setWordWrap(true);
    TextScale::setFont(m_code, 20, QFont::ExtraBold);
    // Starts from the font TextScale has just set, so size and weight are kept and only family,
    // style hint and spacing change. With a fixed pitch and 2 pixels between characters the code
    // is easier to copy by hand.
    QFont mono = m_code->font();
    mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    mono.setStyleHint(QFont::Monospace);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_code->setFont(mono);
    boxLayout->addWidget(m_code);
    content()->addWidget(box);
    content()->addSpacing(6);

    m_copy = makeTextButton(QStringLiteral("Kopyala"), contentHost());
    m_copy->setObjectName(QStringLiteral("copyButton"));
    TextScale::setFont(m_copy, 14, QFont::DemiBold);
    connect(m_copy, &QPushButton::clicked, this, &RecoveryCodeDialog::copy);
    content()->addWidget(m_copy, 0, Qt::AlignRight);
    content()->addSpacing(6);

    m_saved = new QCheckBox(QStringLiteral("Kodu güvenli bir yere kaydettim"), contentHost());
    m_saved->setObjectName(QStringLiteral("savedBox"));
    TextScale::setFont(m_saved, 14);
    content()->addWidget(m_saved);

    m_ok = addAction(QStringLiteral("Tamam"), QStringLiteral("ok"), true);
    m_ok->setEnabled(false);
    // Wired to toggled, so taking the tick away disables the button again. accept() can therefore
    // be reached through the button only while the box is ticked.
    connect(m_saved, &QCheckBox::toggled, m_ok, &QPushButton::setEnabled);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    refreshLook();
}

void RecoveryCodeDialog::copy()
{
    // Copies the code as it was passed in, not the label's text. m_copied is not reset, so the
    // check mark survives later theme changes, which redraw the icon in refreshLook().
    QApplication::clipboard()->setText(m_codeText);
    m_copied = true;
    m_copy->setText(QStringLiteral("Kopyalandı"));
    refreshLook();
}

void RecoveryCodeDialog::changeEvent(QEvent* event)
{
    AccountDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
}

void RecoveryCodeDialog::refreshLook()
{
    const ColorScheme& scheme = AppTheme::current().scheme;
    // The frame is not kept as a member and is found by its object name, which the style sheet
    // selector uses as well; renaming it in the constructor alone would lose the background. The
    // colours are written into the sheet as values, so it is rebuilt on a palette change.
    if (auto* box = findChild<QFrame*>(QStringLiteral("codeBox")))
        box->setStyleSheet(QStringLiteral("QFrame#codeBox { background: %1; border-radius: 10px; }"
                                          "QLabel { color: %2; }")
                               .arg(scheme.surfaceContainerHighest.name(), scheme.onSurface.name()));
    m_copy->setIcon(
        MaterialIcons::icon(m_copied ? QStringLiteral("check") : QStringLiteral("content_copy"), scheme.primary, 18));
}

// ---------------------------------------------------------------------------

PasswordResetDialog::PasswordResetDialog(QWidget* parent)
    : AccountDialog(QStringLiteral("Şifremi Unuttum"), kContentWidth, Dismiss::allowed, Scroll::vertical, parent)
{}

// To be called before addResetActions(), which connects Enter in m_repeat. The layout can be
// chosen so that the member dialog can put the fields into a part it hides.
void PasswordResetDialog::addPasswordFields(QVBoxLayout* into)
{
    m_password = addField(QStringLiteral("Yeni şifre"), QStringLiteral("newPassword"), true, into);
    m_repeat = addField(QStringLiteral("Yeni şifre (tekrar)"), QStringLiteral("repeatPassword"), true, into);
}

void PasswordResetDialog::addResetActions(const QString& where)
{
    // Kept because the name is used twice: for the detached submit() started below, and in
    // runReset() for recording a storage failure.
    m_where = where;
    addErrorLine();
    m_cancel = addAction(QStringLiteral("Vazgeç"), QStringLiteral("cancel"), false);
    m_submit = addAction(QStringLiteral("Şifreyi Sıfırla"), QStringLiteral("submit"), true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    const auto start = [this] { startDetached(submit(), m_where); };
    connect(m_submit, &QPushButton::clicked, this, start);
    connect(m_repeat, &QLineEdit::returnPressed, this, start);
}

// Needs the buttons from addResetActions(). The fields stay editable, and Enter in the repeat
// field still calls submit(), so each submit() has to test isBusy() itself.
void PasswordResetDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_submit->setEnabled(!busy);
}

// Only compares the two entries, exactly and without trimming; two empty fields match. Whether the
// password is good enough is decided by the reset call, which answers weakPassword.
bool PasswordResetDialog::passwordsMatch()
{
    if (m_password->text() == m_repeat->text())
        return true;
    setError(kPasswordsDiffer);
    return false;
}

// Returns a value for an ok outcome and nothing in the other cases: dialog closed during the
// pause, exception, or refusal. For the last two the error is already shown and the buttons work
// again, so the caller can simply return. The function and texts are taken by value, so the
// coroutine still owns them after the pause.
QCoro::Task<std::optional<RecoveryOutcome>> PasswordResetDialog::runReset(std::function<RecoveryOutcome()> reset,
                                                                          RefusalTexts refusals)
{
    setBusy(true);
    setError({});
    QPointer<PasswordResetDialog> self(this);
    // Let the busy state show before the code or the answer is checked.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Stops before reset() runs, so closing the dialog during the pause leaves the stored password
    // as it was.
    if (!stillShown(self))
        co_return std::nullopt;
    RecoveryOutcome outcome;
    try {
        outcome = reset();
    } catch (...) {
        setError(saveFailure(exceptionText(std::current_exception()), m_where));
        setBusy(false);
        co_return std::nullopt;
    }
    if (outcome.status != RecoveryStatus::ok) {
        refuse(outcome, refusals);
        co_return std::nullopt;
    }
    // The busy state is left on here, because the caller closes the dialog straight away and a
    // second submit must not slip in.
    co_return outcome;
}

// Maps a refusal to its text and ends the busy state, so the user can correct the entry and try
// again. The locked text is built here because it contains a number: minutesLeft 5 gives "5 dakika
// sonra". The switch has no default, so a compiler can warn when a status is added without a case.
void PasswordResetDialog::refuse(const RecoveryOutcome& outcome, const RefusalTexts& texts)
{
    switch (outcome.status) {
    case RecoveryStatus::ok:
        return;
    case RecoveryStatus::invalid:
        setError(texts.invalid);
        break;
    case RecoveryStatus::noCode:
        setError(texts.noCode);
        break;
    case RecoveryStatus::locked:
        setError(lockedText(outcome.minutesLeft));
        break;
    case RecoveryStatus::weakPassword:
        setError(texts.weakPassword);
        break;
    }
    setBusy(false);
}

// ---------------------------------------------------------------------------

ForgotPasswordDialog::ForgotPasswordDialog(const QString& username, QWidget* parent) : PasswordResetDialog(parent)
{
    setObjectName(QStringLiteral("forgotPasswordDialog"));
    addText(QStringLiteral("Hesabınızı oluştururken/yenilerken size gösterilen kurtarma kodunu girin."));
    m_username = addField(QStringLiteral("Kullanıcı adı"), QStringLiteral("username"));
    // The name comes from the login page and can still be edited. If it is empty the cursor starts
    // in this field, otherwise in the one for the code.
    m_username->setText(username);
    m_code = addField(QStringLiteral("Kurtarma kodu"), QStringLiteral("code"));
    m_code->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX-XXXX"));
    m_code->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    addPasswordFields();
    addResetActions(QStringLiteral("ForgotPasswordDialog.submit"));
    (username.isEmpty() ? m_username : m_code)->setFocus();
}

QCoro::Task<> ForgotPasswordDialog::submit()
{
    if (isBusy())
        co_return;
    // The entries are read before the pause in runReset() and captured by value, so the reset
    // works with what was there at the click, even if a field is edited meanwhile.
    const QString username = m_username->text();
    const QString code = m_code->text();
    const QString password = passwordField()->text();
    // Trimming is used just for this test, so a field holding nothing but spaces counts as empty;
    // the reset call below gets both texts untrimmed.
    if (username.trimmed().isEmpty() || code.trimmed().isEmpty()) {
        setError(QStringLiteral("Kullanıcı adı ve kurtarma kodunu girin."));
        co_return;
    }
    if (!passwordsMatch())
        co_return;
    std::function<RecoveryOutcome()> reset = [code, password, username] {
        return UserRepository().resetPasswordWithRecoveryCode(code, password, username);
    };
    // The order counts: wrong entry, no code set up, weak password. refuse() picks from these by
    // status, so swapped texts would compile and mislead the user.
    RefusalTexts refusals{QStringLiteral("Kullanıcı adı veya kurtarma kodu hatalı."),
                          QStringLiteral("Bu hesap için kurtarma kodu oluşturulmamış. Başka bir yönetici hesabıyla "
                                         "Ayarlar > Kullanıcılar bölümünden şifrenizi sıfırlatabilirsiniz."),
                          QStringLiteral("Yeni şifre en az 8 karakter olmalı ve varsayılan şifre olmamalıdır. Kurtarma "
                                         "kodunuz harcanmadı.")};
    const std::optional<RecoveryOutcome> outcome = co_await runReset(std::move(reset), std::move(refusals));
    if (!outcome)
        co_return;
    // Filled before accept(), since the waiting showForgotPasswordDialog() reads it as soon as the
    // dialog closes. The name is trimmed because the login page puts it into its own field; a
    // missing new code becomes an empty string.
    m_reset = RecoveryReset{outcome->newCode.value_or(QString()), username.trimmed()};
    accept();
}

// ---------------------------------------------------------------------------

MemberForgotDialog::MemberForgotDialog(const QString& email, QWidget* parent) : PasswordResetDialog(parent)
{
    // The dialog works in two steps: first the address and the button that looks up its question,
    // then the answer and the new password. setReminder() switches between them.
    setObjectName(QStringLiteral("memberForgotDialog"));
    m_email = addField(QStringLiteral("E-posta adresi"), QStringLiteral("email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->setText(email);

    m_showQuestion = makeTextButton(QStringLiteral("Hatırlatma sorusunu göster"), contentHost());
    m_showQuestion->setObjectName(QStringLiteral("showQuestion"));
    TextScale::setFont(m_showQuestion, 14, QFont::DemiBold);
    content()->addWidget(m_showQuestion, 0, Qt::AlignRight);
    connect(m_showQuestion, &QPushButton::clicked, this, &MemberForgotDialog::showReminder);

    // Everything belonging to the second step sits in this one widget, so a single setVisible()
    // shows or hides it together. The submit button is in the action row and has to be switched
    // separately.
    m_questionPart = new QWidget(contentHost());
    m_questionPart->setObjectName(QStringLiteral("questionPart"));
    auto* part = new QVBoxLayout(m_questionPart);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(0);
    m_question = textLabel({}, 14, m_questionPart);
    m_question->setObjectName(QStringLiteral("question"));
    TextScale::setFont(m_question, 14, QFont::Bold);
    part->addWidget(m_question);
    part->addSpacing(12);
    m_answer = addField(QStringLiteral("Cevabınız"), QStringLiteral("answer"), false, part);
    addPasswordFields(part);
    m_questionPart->hide();
    content()->addWidget(m_questionPart);
    addResetActions(QStringLiteral("MemberForgotDialog.submit"));
    submitButton()->hide();
    // Another address may belong to another member: its question must be asked for again.
    connect(m_email, &QLineEdit::textChanged, this, [this] { setReminder(std::nullopt); });
    m_email->setFocus();
}

// With a value it opens the second step and moves the cursor to the answer; with std::nullopt it
// returns to the first. m_reminder is set exactly when the question part is showing, and submit()
// relies on that.
void MemberForgotDialog::setReminder(std::optional<std::pair<QString, QString>> reminder)
{
    m_reminder = std::move(reminder);
    const bool shown = m_reminder.has_value();
    // Only the question: the stored hint is never shown.
    m_question->setText(shown ? QStringLiteral("Soru: ") + m_reminder->second : QString());
    m_questionPart->setVisible(shown);
    m_showQuestion->setVisible(!shown);
    submitButton()->setVisible(shown);
    if (shown)
        m_answer->setFocus();
    // The content changes height with the step, so a dialog on screen is fitted again; while it is
    // not shown there is no need.
    if (isVisible()) {
        fitContent();
        adjustSize();
    }
}

// An exception and an unknown address both end with an error and leave the first step as it is. A
// found reminder opens the second step, and the error of an earlier attempt is cleared.
void MemberForgotDialog::showReminder()
{
    std::optional<std::pair<QString, QString>> found;
    try {
        found = UserRepository().hintFor(m_email->text());
    } catch (...) {
        const QString failure = exceptionText(std::current_exception());
        UsageService::instance().recordError(failure, std::nullopt, QStringLiteral("MemberForgotDialog.hintFor"));
        setError(maskHomeDir(failure));
        return;
    }
    if (!found) {
        setError(QStringLiteral("Bu e-posta adresiyle kayıtlı bir üye bulunamadı."));
        return;
    }
    setReminder(std::move(found));
    setError({});
}

QCoro::Task<> MemberForgotDialog::submit()
{
    // Editing the address clears m_reminder, so getting past this test means the address read
    // below is the one whose question was shown. The test also stops an Enter that arrives during
    // the first step.
    if (isBusy() || !m_reminder)
        co_return;
    if (!passwordsMatch())
        co_return;
    const QString password = passwordField()->text();
    const QString answer = m_answer->text();
    const QString email = m_email->text();
    std::function<RecoveryOutcome()> reset = [answer, email, password] {
        return UserRepository().resetPasswordWithAnswer(answer, email, password);
    };
    RefusalTexts refusals{
        QStringLiteral("Cevap hatalı."), QStringLiteral("Bu hesap için hatırlatma cevabı tanımlı değil."),
        QStringLiteral("Yeni şifre en az 8 karakter olmalı, harf ve rakam içermeli. Cevabınız harcanmadı.")};
    // No outcome needs no handling here: runReset() has shown the reason already, or the dialog is
    // closed.
    const std::optional<RecoveryOutcome> outcome = co_await runReset(std::move(reset), std::move(refusals));
    if (outcome)
        accept();
}

// ---------------------------------------------------------------------------

QCoro::Task<> showRecoveryCodeDialog(QWidget* context, QString code, QString title)
{
    co_await runDialog(new RecoveryCodeDialog(code, title, dialogParent(context)));
}

QCoro::Task<std::optional<RecoveryReset>> showForgotPasswordDialog(QWidget* context, QString username)
{
    // Does not use runDialog(), because the result sits in the dialog and must be copied before
    // deleteLater(). A cancelled or destroyed dialog gives an empty result.
    QPointer<ForgotPasswordDialog> dialog = new ForgotPasswordDialog(username, dialogParent(context));
    const int code = co_await showDialog(dialog);
    std::optional<RecoveryReset> reset;
    if (dialog) {
        if (code == QDialog::Accepted)
            reset = dialog->reset();
        dialog->deleteLater();
    }
    co_return reset;
}

QCoro::Task<bool> showMemberForgotPasswordDialog(QWidget* context, QString email)
{
    // MemberForgotDialog accepts only after an ok outcome, so true means the new password is
    // stored.
    const int code = co_await runDialog(new MemberForgotDialog(email, dialogParent(context)));
    co_return code == QDialog::Accepted;
}

// A second step after a login that must not disturb it: if a code exists, the lookup fails or the
// user declines, it ends quietly and the login goes on.
QCoro::Task<> offerRecoveryCode(QWidget* context, AppUser account)
{
    // Members get back in with their reminder answer; only owners need a code.
    if (account.role != UserRole::admin && account.profile)
        co_return;
    QPointer<QWidget> view(context);
    try {
        if (UserRepository().hasRecoveryCode(account.id))
            co_return;
    } catch (...) {
        UsageService::instance().recordError(exceptionText(std::current_exception()), std::nullopt,
                                             QStringLiteral("offerRecoveryCode"));
        co_return;
    }

    auto* ask = new AccountDialog(QStringLiteral("Kurtarma Kodu Oluşturun"), kContentWidth,
                                  AccountDialog::Dismiss::allowed, AccountDialog::Scroll::none, dialogParent(context));
    ask->setObjectName(QStringLiteral("recoveryOfferDialog"));
    ask->addText(QStringLiteral("Bu hesap için henüz bir kurtarma kodu yok. Şifrenizi unutursanız hesabınıza "
                                "yalnızca bu kodla geri dönebilirsiniz. Şimdi oluşturmanızı öneririz."));
    QPushButton* later = ask->addAction(QStringLiteral("Daha sonra"), QStringLiteral("later"), false);
    QPushButton* create = ask->addAction(QStringLiteral("Oluştur"), QStringLiteral("create"), true);
    QObject::connect(later, &QPushButton::clicked, ask, [ask] { ask->done(QDialog::Rejected); });
    QObject::connect(create, &QPushButton::clicked, ask, &QDialog::accept);
    // runDialog() marks the dialog for deletion, so ask must not be used after this line; the
    // answer is all that is needed.
    const int answer = co_await runDialog(ask);
    if (answer != QDialog::Accepted || !view)
        co_return;

    QString code;
    try {
        // Created only after the user agreed, so declining leaves the account unchanged. A failure
        // here is shown rather than just recorded, because the user asked for the code.
        code = UserRepository().createRecoveryCode(account.id);
    } catch (...) {
        showSaveError(view, maskHomeDir(exceptionText(std::current_exception())),
                      QStringLiteral("Kurtarma kodu oluşturulamadı"));
        co_return;
    }
    if (view)
        co_await showRecoveryCodeDialog(view, code);
}

// Works in a fixed order: find out whether a code exists, have the user confirm with the current
// password, create the code, show it. Until the confirmation nothing is changed, so cancelling
// keeps an existing code valid.
QCoro::Task<> regenerateRecoveryCode(QWidget* context, AppUser account)
{
    QPointer<QWidget> view(context);
    // Without a code there is no old one to invalidate: the first is created.
    bool renewal = true;
    try {
        // If this lookup fails, renewal stays true: the user is then warned that an old code
        // becomes invalid, perhaps needlessly, instead of losing one without notice. The flow goes
        // on, unlike in offerRecoveryCode().
        renewal = UserRepository().hasRecoveryCode(account.id);
    } catch (...) {
        UsageService::instance().recordError(exceptionText(std::current_exception()), std::nullopt,
                                             QStringLiteral("regenerateRecoveryCode"));
    }
    const QString message =
        renewal ? QStringLiteral("Devam etmek için mevcut şifrenizi girin. Yeni kod oluşturulunca eski kod geçersiz "
                                 "olur.")
                : QStringLiteral("Kurtarma kodunuzu oluşturmak için mevcut şifrenizi girin. Şifrenizi unutursanız "
                                 "hesabınıza bu kodla geri dönebilirsiniz.");
    const QString title = renewal ? QStringLiteral("Kurtarma Kodunu Yenile") : QStringLiteral("Kurtarma Kodu Oluştur");
    const QString confirm = renewal ? QStringLiteral("Yenile") : QStringLiteral("Oluştur");
    const bool confirmed = co_await confirmOwnPassword(context, message, title, confirm, account.username);
    // The context may have been destroyed while the password was asked for. No new code is made
    // then, as there would be no place to show it and the old one would already be void.
    if (!confirmed || !view)
        co_return;

    QString code;
    try {
        code = UserRepository().createRecoveryCode(account.id);
    } catch (...) {
        showSaveError(view, maskHomeDir(exceptionText(std::current_exception())),
                      renewal ? QStringLiteral("Kurtarma kodu yenilenemedi")
                              : QStringLiteral("Kurtarma kodu oluşturulamadı"));
        co_return;
    }
    if (view) {
        const QString codeTitle = renewal ? QStringLiteral("Yeni Kurtarma Kodunuz")
                                          : QStringLiteral("Kurtarma Kodunuz");
        // The code is passed straight from createRecoveryCode() to the dialog and kept nowhere
        // else here, so this is the one place in this flow where the user can read it.
        co_await showRecoveryCodeDialog(view, code, codeTitle);
    }
}

} // namespace rudo
