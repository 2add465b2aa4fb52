#pragma once
// Share addresses of menus and content items on the data site's application
// page: the page, "#", and "/m/<id>" or "/i/<id>" for a navigation reference
// ("m:<id>" or "i:<id>"), "/" for anything else.
#include <QString>

namespace rudo {

class DeepLink {
public:
    static QString pathForRef(const QString& ref);
    static QString shareUrl(const QString& ref);
};

} // namespace rudo
