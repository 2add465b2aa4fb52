#pragma once
// The look of menu nodes and resolved navigation entries, from the menu visuals.
#include <QColor>
#include <QString>

#include <optional>

namespace rudo {

struct MenuNode;
struct QuickEntry;

// The node's own colour when its colorHex is valid, else its title's colour;
// nothing when neither gives one (the caller then uses the primary colour).
std::optional<QColor> colorForNode(const MenuNode& node);

// The icon in front of an entry: a menu's title icon, or by content type the
// outlined document icon, the outlined notes icon or the link icon.
QString quickEntryIcon(const QuickEntry& entry);

} // namespace rudo
