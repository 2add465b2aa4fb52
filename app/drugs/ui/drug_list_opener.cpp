/*
 * Keeps one replaceable builder and uses it to push a drug list page on the shell of the calling
 * widget. The builder has to be installed before openDrugList() is called.
 */
#include "drugs/ui/drug_list_opener.h"

#include "core/service_registry.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QPointer>

namespace rudo {
namespace {

DrugListBuilder& builderSlot()
{
    // Created on first use, so it is ready however early a caller installs a builder.
    static DrugListBuilder builder;
    return builder;
}

} // namespace

void setDrugListBuilder(DrugListBuilder builder)
{
    builderSlot() = std::move(builder);
    ServiceRegistry::add(QStringLiteral("DrugListBuilder"), [] { builderSlot() = nullptr; });
}

bool hasDrugListBuilder() { return static_cast<bool>(builderSlot()); }

QCoro::Task<> openDrugList(QWidget* context, std::optional<QString> description,
                           std::optional<QString> prescriptionType, QString title)
{
    AppShell* shell = AppShell::of(context);
    // Checked before the page is built, so no page is made without a shell to take it.
    if (!builderSlot() || !shell) {
        if (SnackBarHost* host = SnackBarHost::of(context))
            host->showMessage(QStringLiteral("İlaç Veritabanı açılamadı."));
        co_return;
    }
    QWidget* page = builderSlot()(title, description, prescriptionType);
    co_await shell->push(page);
}

} // namespace rudo
