#include "shell/page_registry.h"

#include "market/ui/net_maliyet_screen.h"
#include "market/ui/pazaryeri_screen.h"
#include "widgets/page_builders.h"

namespace rudo {

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(QStringLiteral("PazaryeriScreen"), [] { return new PazaryeriScreen; });
    setPageBuilder(QStringLiteral("NetMaliyetScreen"), [] { return new NetMaliyetScreen; });
}

} // namespace rudo
