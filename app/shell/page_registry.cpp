#include "shell/page_registry.h"

#include "accounts/ui/login_screen.h"
#include "central/ui/chambers_screen.h"
#include "central/ui/suggestions_screen.h"
#include "central/ui/duty_pharmacy_screen.h"
#include "central/ui/events_screen.h"
#include "central/ui/gundem_screen.h"
#include "widgets/page_builders.h"

namespace rudo {

using namespace Qt::Literals::StringLiterals;

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(QStringLiteral("LoginScreen"), [] { return new LoginScreen; });
    setPageBuilder(u"ChambersScreen"_s, [] { return new ChambersScreen; });
    setPageBuilder(u"SuggestionsScreen"_s, [] { return new SuggestionsScreen; });
    setPageBuilder(u"EventsScreen"_s, [] { return new EventsScreen; });
    setPageBuilder(u"DutyPharmacyScreen"_s, [] { return new DutyPharmacyScreen; });
    // The agenda opens on its announcements; the tool search also asks for the other two tabs.
    setPageBuilder(u"GundemScreen"_s, [] { return new GundemScreen(GundemTab::duyurular); });
    setPageBuilder(u"GundemScreen:oda"_s, [] { return new GundemScreen(GundemTab::oda); });
    setPageBuilder(u"GundemScreen:haberler"_s, [] { return new GundemScreen(GundemTab::haberler); });
}

} // namespace rudo
