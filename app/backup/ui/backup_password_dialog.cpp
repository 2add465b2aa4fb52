/*
 * Asks for backup passwords and passes them on to the password store, to a single backup or to a
 * restore. In the answers, no value means cancelled, while an empty string from the new-password
 * dialog means that the password is to be removed. A restore tries the passwords it can get
 * without asking first, then prompts until one fits or the user gives up, and finally settles the
 * password flag that the restored settings may have changed. Since the coroutines are suspended
 * while dialogs and stores work, they watch the context through a QPointer and stop asking once it
 * is gone. Tests can replace both dialogs with override functions.
 */
#include "backup/ui/backup_password_dialog.h"

#include "backup/backup_errors.h"
#include "backup/backup_password_store.h"
#include "backup/ui/backup_dialogs.h"
#include "core/secure_store.h"
#include "core/service_registry.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/save_error.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace rudo {

namespace {

// One try of a restore with a password (or none).
using BackupRestoreAttempt = std::function<QCoro::Task<BackupRestoreSummary>(std::optional<QString>)>;

// Empty means that the real dialog is shown. As a local static it is built on first use,
// independent of the order in which other globals are initialised.
BackupPasswordDialogOverride& dialogOverride()
{
    static BackupPasswordDialogOverride answer;
    return answer;
}

BackupPasswordPromptOverride& promptOverride()
{
    static BackupPasswordPromptOverride answer;
    return answer;
}

// A password field: Qt's password echo, drawn with "•".
QLineEdit* maskedField(const QString& key, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setEchoMode(QLineEdit::Password);
    // The style property takes the character as a decimal code point: 8226 is U+2022, the bullet.
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    field->setMinimumHeight(36);
    TextScale::setFont(field, 14);
    return field;
}

// The buddy ties the label to its field, which lets accessibility tools name the field by the
// label.
QLabel* fieldLabel(const QString& text, QLineEdit* field, QWidget* parent)
{
    auto* label = backupLabel(text, 13, parent);
    label->setBuddy(field);
    return label;
}

// The switch has no default, so a compiler can warn when a new purpose is not handled; set leaves
// the switch and takes the title at the end, which also gives every path a return value.
QString titleOf(BackupPasswordDialog::Purpose purpose)
{
    switch (purpose) {
    case BackupPasswordDialog::Purpose::set:
        break;
    case BackupPasswordDialog::Purpose::change:
        return QStringLiteral("Yedek Parolasını Değiştir");
    case BackupPasswordDialog::Purpose::oneBackup:
        return QStringLiteral("Bu Yedeğin Parolası");
    }
    return QStringLiteral("Yedek Parolası Belirle");
}

// The override gets the title and whether a password already exists, and its answer is used as if
// typed. When the dialog is destroyed with its parent during the wait, d is null and the result
// stays empty, which callers treat as a cancel.
QCoro::Task<std::optional<QString>> askNewPassword(QWidget* context, BackupPasswordDialog::Purpose purpose)
{
    if (dialogOverride())
        co_return dialogOverride()(titleOf(purpose), purpose == BackupPasswordDialog::Purpose::change);
    QPointer<BackupPasswordDialog> d = new BackupPasswordDialog(purpose, dialogParent(context));
    co_await showDialog(d);
    std::optional<QString> result;
    if (d) {
        result = d->result();
        d->deleteLater();
    }
    co_return result;
}

// Same course as askNewPassword, for an existing password: the override receives the message that
// the prompt would show.
QCoro::Task<std::optional<QString>> askPassword(QWidget* context, QString message)
{
    if (promptOverride())
        co_return promptOverride()(message);
    QPointer<BackupPasswordPrompt> d = new BackupPasswordPrompt(message, dialogParent(context));
    co_await showDialog(d);
    std::optional<QString> result;
    if (d) {
        result = d->result();
        d->deleteLater();
    }
    co_return result;
}

// Takes the password by value, so that the coroutine keeps its own copy until the write has ended.
// No value is how a removal is passed to the store.
QCoro::Task<> writePassword(std::optional<QString> password) { co_await backupPasswordStore().write(password); }

// Whether a BackupPasswordException ended the attempt (the only error that
// asks for another password); any other error passes on.
QCoro::Task<std::optional<BackupRestoreSummary>> tryAttempt(const BackupRestoreAttempt& attempt,
                                                            std::optional<QString> password, bool* wrongPassword)
{
    *wrongPassword = false;
    // No value is returned only together with *wrongPassword set, so a caller that finds it false
    // holds a real summary. Both attempt and wrongPassword are used after the wait and must
    // outlive this coroutine; restoreAskingPassword keeps them in its own frame.
    try {
        auto task = attempt(password);
        BackupRestoreSummary summary = co_await std::move(task);
        co_return summary;
    } catch (const BackupPasswordException&) {
        *wrongPassword = true;
    }
    co_return std::nullopt;
}

} // namespace

// Chooses between setting and changing only; a password for one backup needs the constructor that
// takes the purpose.
BackupPasswordDialog::BackupPasswordDialog(bool hasCurrent, QWidget* parent)
    : BackupPasswordDialog(hasCurrent ? Purpose::change : Purpose::set, parent)
{}

// Lays out a fixed heading, a scrolling column with texts and fields, and a fixed button row, so
// that the buttons stay reachable when the window is too small for the texts.
BackupPasswordDialog::BackupPasswordDialog(Purpose purpose, QWidget* parent) : QDialog(parent)
{
    const bool oneBackup = purpose == Purpose::oneBackup;
    const QString title = titleOf(purpose);
    setObjectName(QStringLiteral("backup-password-dialog"));
    setWindowTitle(title);
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(14);
    auto* heading = backupLabel(title, 20, this, true);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);

    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The labels wrap to the width they get, so only the height ever needs scrolling.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(area);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString intro =
        oneBackup ? QStringLiteral("Bu oturumda sistem anahtarlığı olmadığı için yedek parolası saklanamıyor. Bu yedek "
                                   "için bir parola girin: yedek .zip dosyası AES ile şifrelenir, parola hiçbir yere "
                                   "kaydedilmez.")
                  : QStringLiteral("Parola verilirse yedek .zip dosyaları AES ile şifrelenir. Yedek buluta ya da flash "
                                   "diske çıktığında içeriğini yalnız parolayı bilen açabilir.");
    const QString warning =
        oneBackup ? QStringLiteral("Parolayı unutursanız bu yedek AÇILAMAZ. Geri yüklerken aynı parolayı girmeniz "
                                   "gerekir.")
                  : QStringLiteral("Parolayı unutursanız o yedekler AÇILAMAZ. Daha önce alınmış yedekler alındıkları "
                                   "parolayla açılmaya devam eder.");
    column->addWidget(backupLabel(intro, 14, content));
    column->addWidget(backupLabel(warning, 14, content, true));
    m_first = maskedField(QStringLiteral("backup-password-new"), content);
    m_second = maskedField(QStringLiteral("backup-password-repeat"), content);
    column->addWidget(
        fieldLabel(oneBackup ? QStringLiteral("Parola") : QStringLiteral("Yeni parola"), m_first, content));
    column->addWidget(m_first);
    column->addWidget(fieldLabel(QStringLiteral("Parola (tekrar)"), m_second, content));
    column->addWidget(m_second);
    m_error = backupLabel(QString(), 13, content);
    m_error->setObjectName(QStringLiteral("backup-password-error"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.name()));
    // Hidden, the label takes no room in the column. When save() shows it, the layout request
    // reaches eventFilter and the dialog grows by the line.
    m_error->hide();
    column->addWidget(m_error);
    column->addStretch(1);
    area->setWidget(content);
    layout->addWidget(area, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancel = backupTextButton(QStringLiteral("Vazgeç"), QStringLiteral("backup-password-cancel"), this);
    row->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Removal is offered only where a password exists.
    if (purpose == Purpose::change) {
        m_remove = backupTextButton(QStringLiteral("Parolayı Kaldır"), QStringLiteral("backup-password-remove"), this);
        row->addWidget(m_remove);
        connect(m_remove, &QPushButton::clicked, this, [this] {
            // An empty string rather than no value: showBackupPasswordDialog reads it as "remove",
            // while Vazgeç leaves the result unset.
            m_result = QString();
            accept();
        });
    }
    m_save = backupFilledButton(oneBackup ? QStringLiteral("Yedekle") : QStringLiteral("Kaydet"),
                                QStringLiteral("backup-password-save"), this);
    row->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &BackupPasswordDialog::save);
    layout->addLayout(row);
    // fitToContent and eventFilter use these three, so they must be set before the first fit and
    // before the filters are installed.
    m_heading = heading;
    m_column = column;
    m_buttons = row;
    // The scaled width never goes below the minimum set above: if scaled(460) came to 414, 440
    // would be used. The height is provisional, since fitToContent replaces it at once.
    resize(qMax(440, scaled(460)), height());
    fitToContent();
    content->installEventFilter(this);
    installEventFilter(this);
    m_first->setFocus();
}

bool BackupPasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The fields take their styled size when they are polished, the text size
    // may change and the error line comes and goes: the height follows what
    // the heading and the content ask for.
    if ((watched == this || watched == m_column->parentWidget()) && event->type() == QEvent::LayoutRequest)
        fitToContent();
    // The event is only observed; passing it on lets it be handled as usual. The refit does not go
    // on forever, because resizing to the size already in place changes nothing.
    return QDialog::eventFilter(watched, event);
}

// Changes the height only and keeps the width. The cast below relies on the constructor having
// given the dialog a QVBoxLayout.
void BackupPasswordDialog::fitToContent()
{
    // As tall as the heading, the texts, the fields and the buttons need at the
    // dialog's width, so that no empty band stands above the buttons; the
    // content scrolls when the window is made smaller.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    const QMargins margins = layout->contentsMargins();
    // Wrapped text needs more lines the narrower it is, so heights are asked for at this inner
    // width: a 460 wide dialog with side margins of 24 leaves 412.
    const int inner = width() - margins.left() - margins.right();
    const int heading = m_heading->hasHeightForWidth() ? m_heading->heightForWidth(inner)
                                                       : m_heading->sizeHint().height();
    const int content = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(inner)
                                                      : m_column->totalSizeHint().height();
    // The spacing counts twice, for the gaps above and below the scroll area. With margins 20 and
    // 12, spacing 14, heading 30, content 300 and buttons 36 the height is 20 + 30 + 14 + 300 + 14
    // + 36 + 12 = 426.
    resize(width(), margins.top() + heading + layout->spacing() + content + layout->spacing()
                        + m_buttons->sizeHint().height() + margins.bottom());
}

// Accepts the dialog only when the first field passes the validation and the second repeats it;
// otherwise the reason is shown and the dialog stays open with its result untouched. An empty
// string stored here would be read as a removal by showBackupPasswordDialog, so an empty password
// must not pass the validation.
void BackupPasswordDialog::save()
{
    const QString first = m_first->text();
    std::optional<QString> error = validateBackupPassword(first);
    // Compared only when the first field is valid, so a broken rule is reported before a mismatch.
    // The second field needs no validation of its own, as it must equal the first.
    if (!error && first != m_second->text())
        error = QStringLiteral("İki parola aynı değil.");
    if (error) {
        m_error->setText(*error);
        m_error->show();
        return;
    }
    m_result = first;
    accept();
}

// Asks once for the password of an existing backup. The rules for new passwords are not applied;
// whether the password fits shows only when the caller tries it.
BackupPasswordPrompt::BackupPasswordPrompt(const QString& message, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("backup-password-prompt"));
    setWindowTitle(QStringLiteral("Yedek Parolası"));
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(12);
    auto* heading = backupLabel(QStringLiteral("Yedek Parolası"), 20, this, true);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    auto* text = backupLabel(message, 12, this);
    text->setObjectName(QStringLiteral("backup-prompt-message"));
    layout->addWidget(text);
    m_field = maskedField(QStringLiteral("backup-prompt-password"), this);
    m_field->setPlaceholderText(QStringLiteral("Parola"));
    layout->addWidget(fieldLabel(QStringLiteral("Parola"), m_field, this));
    layout->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancel = backupTextButton(QStringLiteral("Vazgeç"), QStringLiteral("backup-prompt-cancel"), this);
    m_open = backupFilledButton(QStringLiteral("Aç"), QStringLiteral("backup-prompt-open"), this);
    row->addWidget(cancel);
    row->addWidget(m_open);
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // An empty field does nothing and leaves the prompt open, so an accepted prompt always carries
    // a non-empty password.
    const auto open = [this] {
        if (m_field->text().isEmpty())
            return;
        m_result = m_field->text();
        accept();
    };
    connect(m_open, &QPushButton::clicked, this, open);
    connect(m_field, &QLineEdit::returnPressed, this, open);
    m_field->setFocus();
    fitHeightToWidth(this);
}

// The zero timer fires from the event loop, after this show event has been dealt with. Having the
// prompt as its context drops the call when the prompt is destroyed first.
void BackupPasswordPrompt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The prompt opens over the restore's progress window: it takes the
    // keyboard once it is on screen, so that the password is typed into it.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        raise();
        m_field->setFocus(Qt::ActiveWindowFocusReason);
    });
}

// Reads the store only to choose between setting and changing; the current password is not shown.
// The result is true only when guardedWrite reports the new state as stored, and false after a
// cancel or when the context has gone. A read error other than BackupPasswordUnavailable passes to
// the caller.
QCoro::Task<bool> showBackupPasswordDialog(QWidget* context)
{
    QPointer<QWidget> guard(context);
    std::optional<QString> current;
    try {
        current = co_await backupPasswordStore().read();
    } catch (const BackupPasswordUnavailable&) {
        // Flag set, keychain empty: open for a new password, which repairs both.
    }
    if (!guard)
        co_return false;
    const BackupPasswordDialog::Purpose purpose = current ? BackupPasswordDialog::Purpose::change
                                                          : BackupPasswordDialog::Purpose::set;
    const std::optional<QString> result = co_await askNewPassword(guard, purpose);
    // When the window has gone while the dialog was open, nothing is written, even if a password
    // was typed.
    if (!result || !guard)
        co_return false;
    // Turns the dialog's answer into the store's form: an empty string becomes no value, which
    // removes the password, and "abc" stays "abc".
    std::optional<QString> password;
    if (!result->isEmpty())
        password = *result;
    // The lambda owns a copy of the password and gives each call a copy of its own, so it can be
    // run more than once.
    const std::function<QCoro::Task<>()> write = [password] { return writePassword(password); };
    const QString what = QStringLiteral("Yedek parolası kaydedilemedi");
    const bool stored = co_await guardedWrite(guard, write, what);
    co_return stored;
}

// The password goes only to the caller and is not written to the store. It is dropped when the
// context has gone by the time the dialog closes.
QCoro::Task<std::optional<QString>> askOneBackupPassword(QWidget* context)
{
    QPointer<QWidget> guard(context);
    if (!guard)
        co_return std::nullopt;
    const auto purpose = BackupPasswordDialog::Purpose::oneBackup;
    std::optional<QString> typed = co_await askNewPassword(guard, purpose);
    if (!guard)
        co_return std::nullopt;
    co_return typed;
}

namespace {

// Tries the known password, then none, then the stored one, then typed ones, moving on only after
// a BackupPasswordException. With known "a" and stored "b", both wrong, the order is "a", none,
// "b", prompt. Other errors from an attempt end the whole run and reach the caller. The attempt is
// taken by value because tryAttempt refers to it across waits.
QCoro::Task<std::optional<BackupRestoreSummary>> restoreAskingPassword(QWidget* context, BackupRestoreAttempt attempt,
                                                                       std::optional<QString> known)
{
    QPointer<QWidget> guard(context);
    bool wrong = false;
    std::optional<BackupRestoreSummary> summary = co_await tryAttempt(attempt, known, &wrong);
    if (!wrong)
        co_return summary;
    // The backup may have no password at all. When known was empty, the first attempt has already
    // covered that case and this one is skipped.
    if (known) {
        summary = co_await tryAttempt(attempt, std::nullopt, &wrong);
        if (!wrong)
            co_return summary;
    }

    // Without a keychain nothing is stored: the user is asked, as for a
    // backup made elsewhere.
    std::optional<QString> stored;
    // Only a KeychainError leads on to the prompt; another kind of exception ends the restore
    // here.
    try {
        stored = co_await backupPasswordStore().read();
    } catch (const KeychainError&) {
    }
    if (stored) {
        summary = co_await tryAttempt(attempt, stored, &wrong);
        if (!wrong)
            co_return summary;
    }
    // The first prompt says only that the backup has a password, even if a known or stored one has
    // just failed, since the user has typed nothing yet.
    bool first = true;
    // The number of tries is not limited: the loop ends with a restore, a cancel, another error or
    // the loss of the context.
    while (guard) {
        const QString message = first ? QStringLiteral("Bu yedek parolalı. Yedek parolasını girin.")
                                      : QStringLiteral("Parola yanlış. Yeniden deneyin.");
        first = false;
        const std::optional<QString> typed = co_await askPassword(guard, message);
        if (!typed)
            co_return std::nullopt;
        summary = co_await tryAttempt(attempt, typed, &wrong);
        if (!wrong)
            co_return summary;
    }
    co_return std::nullopt;
}

} // namespace

// Shows the prompt once and returns what was typed without trying it on a backup.
QCoro::Task<std::optional<QString>> askBackupPassword(QWidget* context, QString message)
{
    QPointer<QWidget> guard(context);
    if (!guard)
        co_return std::nullopt;
    std::optional<QString> typed = co_await askPassword(guard, message);
    if (!guard)
        co_return std::nullopt;
    co_return typed;
}

// Restores the file and then makes the password flag in the settings fit this device again. From
// the moment a summary exists, errors in the flag's repair are swallowed, so that a finished
// restore is not reported as failed.
QCoro::Task<std::optional<BackupRestoreSummary>> restoreBackupFileAskingPassword(QWidget* context, QString path,
                                                                                 std::optional<QString> knownPassword)
{
    // The device's flag before the restore, put back when the keychain cannot tell.
    std::optional<Record> flagBefore;
    if (BoxStore::isBoxOpen(kSettingsBox))
        flagBefore = BoxStore::box(kSettingsBox)->get(SecureBackupPasswordStore::kFlagKey);
    // Holds its own copy of the path and starts the restore afresh from the file for each
    // password.
    const BackupRestoreAttempt attempt = [path](std::optional<QString> password) {
        return restoreFromBackupFile(path, password);
    };
    std::optional<BackupRestoreSummary> summary = co_await restoreAskingPassword(context, attempt, knownPassword);
    // Cancelled or the context has gone: no restore was completed, so the flag is left alone.
    if (!summary)
        co_return std::nullopt;
    // A restored be_settings carries the flag of the device it came from; when
    // it changed the flag, the keychain decides (unchanged, nothing is read).
    const auto isSet = [](const std::optional<Record>& value) {
        // A missing flag, a value that is not a boolean and false all count as not set. A flag
        // missing before and false afterwards is therefore no change, and the keychain is not
        // asked.
        return value && value->is_boolean() && value->get<bool>();
    };
    if (!BoxStore::isBoxOpen(kSettingsBox))
        co_return summary;
    const std::optional<Record> flagAfter = BoxStore::box(kSettingsBox)->get(SecureBackupPasswordStore::kFlagKey);
    if (isSet(flagAfter) == isSet(flagBefore))
        co_return summary;
    // Two variables keep "the keychain has no entry" (known, not has) apart from "the keychain
    // could not tell" (not known), which are handled differently below.
    bool known = false;
    bool has = false;
    try {
        has = co_await backupPasswordStore().hasKeychainEntry();
        known = true;
    } catch (...) {
    }
    try {
        if (known) {
            // The keychain's answer wins over both the restored flag and the earlier one.
            backupPasswordStore().setFlag(has);
        } else if (BoxStore::isBoxOpen(kSettingsBox)) {
            // The box is checked again because it may have been closed during the wait. The
            // earlier state is put back exactly: a flag that was true before and came back false
            // is true again, and one that did not exist is removed rather than set to false.
            const auto box = BoxStore::box(kSettingsBox);
            if (flagBefore)
                box->put(SecureBackupPasswordStore::kFlagKey, *flagBefore);
            else
                box->remove(SecureBackupPasswordStore::kFlagKey);
        }
    } catch (...) {
        // The restore itself is complete; the next backup reports a flag that
        // does not match the keychain.
    }
    co_return summary;
}

// The registered reset empties the override, after which the real dialog is shown again; passing
// an empty function has the same effect.
void setBackupPasswordDialogOverride(BackupPasswordDialogOverride answer)
{
    ServiceRegistry::add(QStringLiteral("BackupPasswordDialogOverride"), [] { dialogOverride() = {}; });
    dialogOverride() = std::move(answer);
}

// As above, for the prompt that asks for an existing password; the two overrides are set and reset
// independently.
void setBackupPasswordPromptOverride(BackupPasswordPromptOverride answer)
{
    ServiceRegistry::add(QStringLiteral("BackupPasswordPromptOverride"), [] { promptOverride() = {}; });
    promptOverride() = std::move(answer);
}

} // namespace rudo
