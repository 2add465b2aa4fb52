#include "shell/page_registry.h"

#include "datapacks/ui/data_pack_screen.h"
#include "widgets/page_builders.h"

namespace rudo {

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(QStringLiteral("DataPackScreen"), [] { return new DataPackScreen; });
}

} // namespace rudo
