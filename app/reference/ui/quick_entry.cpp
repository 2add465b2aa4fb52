/*
 * Opens an entry by its menu first, otherwise by its item; a menu with an empty callback opens
 * nothing.
 */
#include "reference/ui/quick_entry.h"

#include "reference/ui/content_opener.h"

namespace rudo {

QCoro::Task<> openQuickEntry(QWidget* context, QuickEntry entry, OpenMenuOperation openMenu)
{
    if (entry.menu) {
        if (openMenu)
            co_await openMenu(*entry.menu);
        co_return;
    }
    if (entry.item)
        co_await openContentItem(context, *entry.item);
}

} // namespace rudo
