#pragma once
// The confirmation with the user's own password (the delete confirmation is
// widgets/delete_confirm.h).
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace rudo {

// Asks for the current password of the named user, or of the logged-in user
// when no name is given; with neither, no dialog opens and the answer is no.
// A wrong password shows "Şifre hatalı." and keeps the dialog open.
QCoro::Task<bool> confirmOwnPassword(QWidget* context, QString message, QString title,
                                     QString confirmLabel = QStringLiteral("Devam"),
                                     std::optional<QString> username = std::nullopt);

} // namespace rudo
