#pragma once
// The dialog in which a user writes feedback (about a note, or a suggestion
// about the application) and its sending through the feedback channel.
#include "central/feedback_item.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace rudo {

// The form itself: the user name (read-only for a logged-in user), the
// message, "Vazgeç" and "Gönder". "Gönder" checks both fields and accepts only
// when both pass.
class SendFeedbackDialog : public QDialog {
    Q_OBJECT
public:
    SendFeedbackDialog(const QString& title, const QString& contextLabel, const std::optional<QString>& userName,
                       QWidget* parent = nullptr);

    // The trimmed texts of the two fields.
    QString userName() const;
    QString message() const;

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* messageField() const { return m_message; }
    QLabel* nameError() const { return m_nameError; }
    QLabel* messageError() const { return m_messageError; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void trySend();

    QLineEdit* m_name;
    QLabel* m_nameError;
    QPlainTextEdit* m_message;
    QLabel* m_messageError;
    QPushButton* m_cancel;
    QPushButton* m_send;
};

// Shows the dialog over the context's window; after "Gönder" stores the item
// (the local channel) or sends it (the central one), then confirms with a snack
// bar while the context is still shown. Completes when the dialog is closed
// and the sending, if any, has ended. A failing store shows "Kaydedilemedi: …".
QCoro::Task<> showSendFeedbackDialog(QWidget* context, QString contextLabel,
                                     FeedbackCategory category = FeedbackCategory::content,
                                     QString dialogTitle = QStringLiteral("Geri Bildirim Gönder"));

} // namespace rudo
