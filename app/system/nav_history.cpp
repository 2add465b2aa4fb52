#include "system/nav_history.h"

#include "core/service_registry.h"

namespace rudo {
namespace {
NavHistory::VisitHook& hookSlot()
{
    static NavHistory::VisitHook hook;
    return hook;
}
} // namespace

void NavHistory::setVisitHook(VisitHook hook)
{
    ServiceRegistry::add(QStringLiteral("NavHistory"), [] { hookSlot() = nullptr; });
    hookSlot() = std::move(hook);
}
const NavHistory::VisitHook& NavHistory::visitHook() { return hookSlot(); }

} // namespace rudo
