#pragma once
// A node of the reference menu tree, as stored in the box "menu_nodes".
#include "storage/box.h"

#include <QString>
#include <optional>

namespace rudo {

struct MenuNode {
    QString id;
    QString title;
    std::optional<QString> parentId; // nothing for a root menu
    int sortOrder = 0;
    std::optional<QString> colorHex;
    bool isPublished = true;

    // The six-key map: id, title, parentId, sortOrder, colorHex, isPublished.
    Record toMap() const;
    // Throws RecordTypeError for a missing required text or a mistyped field.
    static MenuNode fromMap(const Record& map);

    friend bool operator==(const MenuNode&, const MenuNode&) = default;
};

} // namespace rudo
