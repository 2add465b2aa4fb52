#include "shell/page_registry.h"

#include "central/ui/chambers_screen.h"
#include "central/ui/suggestions_screen.h"
#include "central/ui/duty_pharmacy_screen.h"
#include "central/ui/events_screen.h"
#include "office/ui/expiry_screen.h"
#include "personal/ui/appointment_list_screen.h"
#include "personal/ui/special_day_list_screen.h"
#include "market/ui/net_maliyet_screen.h"
#include "office/ui/fire_extinguisher_screens.h"
#include "office/ui/official_document_screens.h"
#include "office/ui/scale_calibration_screens.h"
#include "market/ui/pazaryeri_screen.h"
#include "widgets/page_builders.h"

namespace rudo {

using namespace Qt::Literals::StringLiterals;

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(u"ScaleCalibrationListScreen"_s, [] { return new ScaleCalibrationListScreen; });
    setPageBuilder(u"FireExtinguisherListScreen"_s, [] { return new FireExtinguisherListScreen; });
    setPageBuilder(u"OfficialDocumentListScreen"_s, [] { return new OfficialDocumentListScreen; });
    setPageBuilder(u"ChambersScreen"_s, [] { return new ChambersScreen; });
    setPageBuilder(u"SuggestionsScreen"_s, [] { return new SuggestionsScreen; });
    setPageBuilder(u"EventsScreen"_s, [] { return new EventsScreen; });
    setPageBuilder(u"DutyPharmacyScreen"_s, [] { return new DutyPharmacyScreen; });
    setPageBuilder(u"ExpiryScreen"_s, [] { return new ExpiryScreen; });
    setPageBuilder(u"AppointmentListScreen"_s, [] { return new AppointmentListScreen; });
    setPageBuilder(u"SpecialDayListScreen"_s, [] { return new SpecialDayListScreen; });
    setPageBuilder(u"PazaryeriScreen"_s, [] { return new PazaryeriScreen; });
    setPageBuilder(u"NetMaliyetScreen"_s, [] { return new NetMaliyetScreen; });
}

} // namespace rudo
