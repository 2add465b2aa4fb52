#pragma once
// The delete confirmation of every record list: the title ("Silinsin mi?"),
// the naming text in double quotes followed by " kalıcı olarak silinecek."
// (and a blank line and an extra text when given), "Vazgeç" and "Sil".
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace rudo {

// Yes only when the user presses "Sil"; any other way of closing gives no.
QCoro::Task<bool> showDeleteConfirm(QWidget* context, QString itemName, QString title = QStringLiteral("Silinsin mi?"),
                                    std::optional<QString> extra = std::nullopt);

// The content text of the delete confirmation.
QString deleteConfirmText(const QString& itemName, const std::optional<QString>& extra);

} // namespace rudo
