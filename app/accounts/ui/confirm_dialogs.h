#pragma once
// The delete confirmation and the confirmation with the user's own password.
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace rudo {

// Yes only when the user presses "Sil"; any other way of closing gives no.
QCoro::Task<bool> showDeleteConfirm(QWidget* context, QString itemName,
                                    QString title = QStringLiteral("Silinsin mi?"),
                                    std::optional<QString> extra = std::nullopt);

// Asks for the current password of the named user, or of the logged-in user
// when no name is given; with neither, no dialog opens and the answer is no.
// A wrong password shows "Şifre hatalı." and keeps the dialog open.
QCoro::Task<bool> confirmOwnPassword(QWidget* context, QString message, QString title,
                                     QString confirmLabel = QStringLiteral("Devam"),
                                     std::optional<QString> username = std::nullopt);

// The content text of the delete confirmation.
QString deleteConfirmText(const QString& itemName, const std::optional<QString>& extra);

} // namespace rudo
