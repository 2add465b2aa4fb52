/*
 * Keeps one process-wide list of the services set up, in the order of their first addition. Adding
 * a service again changes its entry in place, so it appears at most once and has() can simply
 * search the list. list() hands out a copy, which later additions do not change.
 */
#include "core/platform_services.h"

#include "core/service_registry.h"

#include <algorithm>

namespace rudo {
namespace {
std::vector<PlatformServiceEntry>& entries()
{
    static std::vector<PlatformServiceEntry> list;
    return list;
}
} // namespace

void PlatformServices::add(PlatformService service, const QString& backEnd)
{
    ServiceRegistry::add(QStringLiteral("PlatformServices"), [] { entries().clear(); });
    auto& list = entries();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.service == service; });
    if (it != list.end())
        it->backEnd = backEnd;
    else
        list.push_back({service, backEnd});
}

std::vector<PlatformServiceEntry> PlatformServices::list() { return entries(); }

bool PlatformServices::has(PlatformService service)
{
    const auto& list = entries();
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.service == service; });
}

} // namespace rudo
