/*
 * Converts a menu node to its stored record and back, refusing records that are not maps.
 */
#include "reference/menu_node.h"

#include "core/record_fields.h"

namespace rudo {

Record MenuNode::toMap() const
{
    Record m = Record::object();
    m["id"] = fields::text(id);
    m["title"] = fields::text(title);
    // An absent parent or colour is written as null, so the key is there in every record.
    m["parentId"] = fields::textOrNull(parentId);
    m["sortOrder"] = sortOrder;
    m["colorHex"] = fields::textOrNull(colorHex);
    m["isPublished"] = isPublished;
    return m;
}

MenuNode MenuNode::fromMap(const Record& map)
{
    if (!map.is_object())
        throw RecordTypeError(QStringLiteral("Menü kaydı bir eşlem değil."));
    MenuNode n;
    n.id = fields::requireText(map, "id");
    n.title = fields::requireText(map, "title");
    n.parentId = fields::optText(map, "parentId");
    // Records lacking these keys still load: the order falls back to 0 and the menu counts as
    // published.
    n.sortOrder = fields::intOr(map, "sortOrder", 0);
    n.colorHex = fields::optText(map, "colorHex");
    n.isPublished = fields::boolOr(map, "isPublished", true);
    return n;
}

} // namespace rudo
