#include "system/nav_history.h"

namespace rudo {
namespace {
NavHistory::VisitHook& hookSlot()
{
    static NavHistory::VisitHook hook;
    return hook;
}
} // namespace

void NavHistory::setVisitHook(VisitHook hook) { hookSlot() = std::move(hook); }
const NavHistory::VisitHook& NavHistory::visitHook() { return hookSlot(); }

} // namespace rudo
