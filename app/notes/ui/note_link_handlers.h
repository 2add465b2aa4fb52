#pragma once
// The default note-link hooks: a ref ("m:" + menu id, "i:" + content id)
// counts as present when the quick-entry resolver finds it (never under an
// unpublished menu), and opens through the given openers. The openers belong
// to the reference screens, which build on this area, so the menu screen
// hands them in each time it starts.
#include "reference/content_item.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace rudo {

struct NoteLinkTargets {
    // context, menu id, title: completes when the menu screen closes.
    std::function<QCoro::Task<>(QWidget* context, QString menuId, QString title)> openMenu;
    // context, item: completes when the item's page closes.
    std::function<QCoro::Task<>(QWidget* context, ContentItem item)> openItem;
};

// Installs the hooks of note_link_opener; a later call replaces them.
void registerDefaultNoteLinkHandlers(NoteLinkTargets targets);

} // namespace rudo
