/*
 * Asks the user for a message, passes it to the feedback channel and says what became of it. The
 * dialog only collects and checks input; showSendFeedbackDialog() runs it, reads its fields after
 * it closes, and then stores or sends the item through sendItem(). The result comes back through a
 * pointer to a local of the waiting coroutine. The closing notice depends on the channel's type
 * and on whether the item was delivered.
 */
#include "central/ui/feedback_dialog.h"

#include "accounts/auth_controller.h"
#include "central/feedback_channel.h"
#include "central/ui/feedback_list.h"
#include "central/ui/growing_text_edit.h"
#include "core/record_time.h"
#include "core/turkish_text.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/input_watch.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kMinMessageLines = 3;
constexpr int kMaxMessageLines = 6;

QLabel* feedbackFieldLabel(const QString& text, QWidget* parent)
{
    auto* label = textLabel(text, 12.5, parent, QStringLiteral("muted"));
    label->setWordWrap(false);
    return label;
}

// Created hidden; trySend() shows it when its field is empty, and typing in the field hides it
// again.
QLabel* errorLabel(const QString& text, const QString& key, QWidget* parent)
{
    auto* label = textLabel(text, 12, parent, QStringLiteral("error"));
    label->setObjectName(key);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, AppTheme::current().scheme.error);
    label->setPalette(p);
    label->hide();
    return label;
}

// Stores (local channel) or sends (central channel) the item into *out.
QCoro::Task<> sendItem(FeedbackChannel* channel, bool local, FeedbackCategory category, QString contextLabel,
                       QString message, QString userId, QString userName, std::optional<FeedbackItem>* out)
{
    // The local repository answers at once, so this path finishes without waiting.
    if (local) {
        *out = FeedbackRepository().add(category, contextLabel, message, userId, userName);
        co_return;
    }
    // *out is written only after send() has returned; if it throws, the caller's optional stays
    // empty. The pointer must stay valid until then.
    FeedbackItem item = co_await channel->send(category, contextLabel, message, userId, userName);
    *out = std::move(item);
}

} // namespace

// A given userName fills the name field and locks it; without one the field is open for typing.
// Focus starts in the first field the user has to fill: the message or the name.
SendFeedbackDialog::SendFeedbackDialog(const QString& title, const QString& contextLabel,
                                       const std::optional<QString>& userName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("sendFeedbackDialog"));
    setWindowTitle(title);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(6);

    auto* heading = textLabel(title, 19, this);
    heading->setObjectName(QStringLiteral("feedback-title"));
    TextScale::setFont(heading, 19, QFont::DemiBold);
    column->addWidget(heading);
    column->addSpacing(8);

    if (!contextLabel.isEmpty()) {
        auto* about = textLabel(QStringLiteral("Hakkında: ") + contextLabel, 12.5, this, QStringLiteral("muted"));
        about->setObjectName(QStringLiteral("feedback-about"));
        column->addWidget(about);
        column->addSpacing(10);
    }

    column->addWidget(feedbackFieldLabel(QStringLiteral("Kullanıcı Adı"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("feedback-name"));
    m_name->setAccessibleName(QStringLiteral("Kullanıcı Adı"));
    TextScale::setFont(m_name, 14);
    if (userName) {
        m_name->setText(*userName);
        m_name->setReadOnly(true);
    }
    column->addWidget(m_name);
    m_nameError = errorLabel(QStringLiteral("Kullanıcı adı girin"), QStringLiteral("feedback-name-error"), this);
    column->addWidget(m_nameError);
    column->addSpacing(8);

    column->addWidget(feedbackFieldLabel(QStringLiteral("Mesajınız"), this));
    m_message = new GrowingTextEdit(kMinMessageLines, kMaxMessageLines, this);
    m_message->setObjectName(QStringLiteral("feedback-message"));
    m_message->setAccessibleName(QStringLiteral("Mesajınız"));
    TextScale::setFont(m_message, 14);
    column->addWidget(m_message);
    m_messageError = errorLabel(QStringLiteral("Mesaj girin"), QStringLiteral("feedback-message-error"), this);
    column->addWidget(m_messageError);
    // A message goes once its field is typed into.
    for (auto [field, error] : {std::pair<QWidget*, QLabel*>{m_name, m_nameError}, {m_message, m_messageError}})
        onInputChanged(field, error, [field, error] {
            error->hide();
            setFieldError(field, false);
        });

    column->addSpacing(12);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = makeTextButton(QStringLiteral("Vazgeç"), this);
    m_cancel->setCursor(Qt::PointingHandCursor);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_send = makeFilledButton(QStringLiteral("Gönder"), this);
    m_send->setCursor(Qt::PointingHandCursor);
    // Enter in the message field makes a new line; only the button sends.
    m_send->setDefault(false);
    // Push buttons inside a QDialog are auto-default unless told otherwise, so setDefault(false)
    // alone would not keep Enter from pressing this one.
    m_send->setAutoDefault(false);
    connect(m_send, &QPushButton::clicked, this, [this] { trySend(); });
    buttons->addWidget(m_send);
    column->addLayout(buttons);

    (userName ? static_cast<QWidget*>(m_message) : m_name)->setFocus();
}

// Trimmed, so a name of spaces only counts as empty in trySend(), and the checked value is also
// the one sent.
QString SendFeedbackDialog::userName() const { return m_name->text().trimmed(); }

QString SendFeedbackDialog::message() const { return m_message->toPlainText().trimmed(); }

// Checks both fields before deciding, so two empty fields show two errors at once. accept() is
// reached only with both filled, which lets showSendFeedbackDialog() use the values without
// testing them again.
void SendFeedbackDialog::trySend()
{
    const bool nameOk = !userName().isEmpty();
    const bool messageOk = !message().isEmpty();
    m_nameError->setVisible(!nameOk);
    setFieldError(m_name, !nameOk);
    m_messageError->setVisible(!messageOk);
    setFieldError(m_message, !messageOk);
    if (nameOk && messageOk)
        accept();
}

// The strings are taken by value because the coroutine may run on after its caller's arguments are
// gone. It ends without a notice when the dialog is cancelled.
QCoro::Task<> showSendFeedbackDialog(QWidget* context, QString contextLabel, FeedbackCategory category,
                                     QString dialogTitle)
{
    QPointer<QWidget> view(context);
    // The sender is the user logged in when the dialog opens.
    const std::optional<AppUser> user = AuthController::instance().currentUser();
    const std::optional<QString> userName = user ? std::optional<QString>(user->username) : std::nullopt;
    auto* dialog = new SendFeedbackDialog(dialogTitle, contextLabel, userName, dialogParent(context));
    // The fields are read after the dialog has closed, so closing must not delete it; the delete
    // below does that once name and message are copied.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = co_await showDialog(dialog);
    const QString name = dialog->userName();
    const QString message = dialog->message();
    delete dialog;
    if (result != QDialog::Accepted)
        co_return;

    // A sender who is not logged in gets an id made for this one message: "misafir-" and up to 8
    // characters of a new record id.
    const QString userId = user ? user->id : QStringLiteral("misafir-") + newRecordId().left(8);
    FeedbackChannel* channel = FeedbackChannel::instance();
    const bool local = dynamic_cast<LocalFeedbackChannel*>(channel) != nullptr;
    std::optional<FeedbackItem> item;
    // The lambda below copies what it captures. Copying this pointer lets sendItem() fill the item
    // declared here; capturing item itself would give it a copy. The pointer stays valid because
    // this coroutine waits for the write.
    std::optional<FeedbackItem>* out = &item;
    const std::function<QCoro::Task<>()> action = [=] {
        return sendItem(channel, local, category, contextLabel, message, userId, name, out);
    };
    const bool stored = co_await guardedWrite(view, action);
    // The page may have been destroyed or hidden during the wait; then, as after a failed write,
    // no notice is shown.
    if (!stored || !item || !view || !view->isVisible())
        co_return;
    SnackBarHost* host = SnackBarHost::of(view);
    if (!host)
        co_return;
    const auto* central = dynamic_cast<HttpFeedbackChannel*>(channel);
    const QString address = feedbackAddressName(category);
    // The suggestions page sends suggestions: its messages speak of them.
    const bool suggestion = category == FeedbackCategory::suggestion;
    const QString what = suggestion ? QStringLiteral("Öneriniz") : QStringLiteral("Geri bildirim");
    // The order counts: a local item is answered first, then a delivered one. Only an undelivered
    // item gets as far as isSetUp(), which separates a channel that cannot send from a failure for
    // which a retry can be promised.
    if (local)
        host->showMessage(QStringLiteral("Kaydedildi. ") + what
                          + QStringLiteral(" şimdilik bu cihazda bekliyor; merkezî kanal açılınca iletilecek."));
    else if (item->deliveredAt)
        host->showMessage(QStringLiteral("Gönderildi. Teşekkürler!"));
    else if (central && !central->isSetUp())
        // No retry would reach anyone: nothing promises one.
        host->showMessage(QStringLiteral("Kaydedildi. ") + turkishUpper(address.left(1)) + address.mid(1)
                          + QStringLiteral(" bu sürümde ayarlanmadığı için ")
                          + (suggestion ? QStringLiteral("öneriniz") : QStringLiteral("geri bildirim"))
                          + QStringLiteral(" gönderilemiyor; bu cihazda saklanıyor."));
    else
        host->showMessage(QStringLiteral("Kaydedildi. ") + what
                          + QStringLiteral(" şu an iletilemedi; program bir sonraki açılışta yeniden deneyecek."));
}

} // namespace rudo
