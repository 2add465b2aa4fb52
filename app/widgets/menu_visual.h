#pragma once
// Icons and colours of the reference tree's menus, chosen from their titles: a
// fixed table of Turkish keyword groups first, then a look derived from a hash
// of the title, so that one title always looks the same. Pure functions.
#include <QColor>
#include <QString>

#include <optional>

namespace rudo {

struct MenuVisual {
    // A Material glyph name with its style suffix (draw it through MaterialIcons).
    QString icon;
    // Opaque; nothing only for an empty or blank title.
    std::optional<QColor> color;
};

MenuVisual visualForMenuTitle(const QString& title);

// Exactly six hexadecimal digits "RRGGBB" give an opaque colour; anything else
// (a "#" prefix, alpha digits, other characters) gives nothing.
std::optional<QColor> hexToColor(const std::optional<QString>& hex);

// The colour made vivid enough for a card's edge stripe; alpha is kept.
QColor vividStripe(const QColor& color);

} // namespace rudo
