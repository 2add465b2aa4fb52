/*
 * Keeps one builder for the whole process and uses it to make a page for the shell found from the
 * context widget.
 */
#include "reference/ui/menu_opener.h"

#include "core/service_registry.h"
#include "widgets/app_shell.h"

namespace rudo {
namespace {

MenuScreenBuilder& builderSlot()
{
    static MenuScreenBuilder builder;
    return builder;
}

} // namespace

void setMenuScreenBuilder(MenuScreenBuilder builder)
{
    builderSlot() = std::move(builder);
    ServiceRegistry::add(QStringLiteral("MenuScreenBuilder"), [] { builderSlot() = nullptr; });
}

bool hasMenuScreenBuilder() { return static_cast<bool>(builderSlot()); }

QCoro::Task<> openMenuScreen(QWidget* context, QString menuId, QString title)
{
    AppShell* shell = AppShell::of(context);
    // Both are checked before the builder runs, so no page is made without a shell to take it.
    if (!builderSlot() || !shell)
        co_return;
    QWidget* page = builderSlot()(menuId, title);
    co_await shell->push(page);
}

} // namespace rudo
