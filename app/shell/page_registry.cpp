#include "shell/page_registry.h"

#include "central/ui/duty_pharmacy_screen.h"
#include "central/ui/events_screen.h"
#include "widgets/page_builders.h"

namespace rudo {

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(QStringLiteral("EventsScreen"), [] { return new EventsScreen; });
    setPageBuilder(QStringLiteral("DutyPharmacyScreen"), [] { return new DutyPharmacyScreen; });
}

} // namespace rudo
