#pragma once
// Opens the reimbursed-drug list from anywhere (drug-database link notes)
// without depending on the list screen: the menu screens install the builder.
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace rudo {

// title, description, prescription type → a new drug list page.
using DrugListBuilder = std::function<QWidget*(const QString& title, const std::optional<QString>& description,
                                               const std::optional<QString>& prescriptionType)>;

// Registered with the ServiceRegistry, whose reset empties the slot.
void setDrugListBuilder(DrugListBuilder builder);
bool hasDrugListBuilder();

// Pushes the page the builder makes and completes when it is closed. Without a
// builder: the notice "İlaç Veritabanı açılamadı." (when the context has a
// snack-bar host) and nothing opens.
QCoro::Task<> openDrugList(QWidget* context, std::optional<QString> description,
                           std::optional<QString> prescriptionType, QString title);

} // namespace rudo
