#include "notes/global_search.h"

namespace rudo {

GlobalSearchResult searchAll(const std::vector<ContentItem>&, bool, const std::vector<MenuNode>&, const QString&)
{
    return {};
}

} // namespace rudo
