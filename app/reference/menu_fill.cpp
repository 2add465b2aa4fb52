/*
 * Computes the fill summary from the menu and content lists and keeps it until either repository
 * hands out a different list.
 */
#include "reference/menu_fill.h"

#include "reference/content_repository.h"
#include "reference/menu_repository.h"

namespace rudo {

namespace {

struct FillCache {
    std::shared_ptr<const std::vector<MenuNode>> menus;
    std::shared_ptr<const std::vector<ContentItem>> contents;
    std::shared_ptr<const FillSummary> summary;
};

FillCache& fillCache()
{
    static FillCache c;
    return c;
}

} // namespace

std::shared_ptr<const FillSummary> MenuFill::summary()
{
    auto& c = fillCache();
    auto menus = MenuRepository::allList();
    auto contents = ContentRepository::allList();
    // Compares the list objects, not their contents. The cache holds on to the lists it used, so a
    // new list cannot turn up at the address of an old one and pass for it.
    if (menus != c.menus || contents != c.contents) {
        c.summary.reset();
        c.menus = std::move(menus);
        c.contents = std::move(contents);
    }
    if (!c.summary)
        c.summary = std::make_shared<const FillSummary>(computeFillSummary(*c.menus, *c.contents));
    return c.summary;
}

std::optional<MenuStats> MenuFill::adminStats(const QString&) { return std::nullopt; }

bool MenuFill::showMarker(const QString&) { return false; }

void MenuFill::resetForTests() { fillCache() = FillCache{}; }

} // namespace rudo
