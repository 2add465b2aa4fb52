/*
 * Connects note links to the quick-entry resolver and to the openers handed in. The same lookup
 * answers whether a link is present and what it opens, and it runs again at opening, so a target
 * removed since the note was shown is reported as not found.
 */
#include "notes/ui/note_link_handlers.h"

#include "notes/ui/note_link_opener.h"
#include "reference/nav_resolve.h"

namespace rudo {
namespace {

// Note links never reach unpublished menus, whoever is logged in.
std::optional<QuickEntry> resolveLink(const QString& ref)
{
    std::vector<QuickEntry> found = resolveQuickEntries({ref}, /*canPublish=*/false, 1);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// Targets and ref are taken by value, so they live in the coroutine even when the hooks are
// replaced while a page is open.
QCoro::Task<bool> openLinkTarget(NoteLinkTargets targets, QWidget* context, QString ref)
{
    const std::optional<QuickEntry> entry = resolveLink(ref);
    if (!entry)
        co_return false;
    if (entry->menu) {
        if (targets.openMenu)
            co_await targets.openMenu(context, entry->menu->id, entry->menu->title);
    } else if (entry->item) {
        if (targets.openItem)
            co_await targets.openItem(context, *entry->item);
    }
    // True says that the ref resolved, also when no opener was set for its kind.
    co_return true;
}

} // namespace

void registerDefaultNoteLinkHandlers(NoteLinkTargets targets)
{
    setNoteLinkHandlers([](const QString& ref) { return resolveLink(ref).has_value(); },
                        [targets = std::move(targets)](QWidget* context, QString ref) {
                            return openLinkTarget(targets, context, std::move(ref));
                        });
}

} // namespace rudo
