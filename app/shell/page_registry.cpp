#include "shell/page_registry.h"

#include "central/ui/chambers_screen.h"
#include "central/ui/suggestions_screen.h"
#include "central/ui/duty_pharmacy_screen.h"
#include "central/ui/events_screen.h"
#include "datapacks/ui/data_pack_screen.h"
#include "widgets/page_builders.h"

namespace rudo {

using namespace Qt::Literals::StringLiterals;

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(u"ChambersScreen"_s, [] { return new ChambersScreen; });
    setPageBuilder(u"SuggestionsScreen"_s, [] { return new SuggestionsScreen; });
    setPageBuilder(u"EventsScreen"_s, [] { return new EventsScreen; });
    setPageBuilder(u"DutyPharmacyScreen"_s, [] { return new DutyPharmacyScreen; });
    setPageBuilder(u"DataPackScreen"_s, [] { return new DataPackScreen; });
}

} // namespace rudo
