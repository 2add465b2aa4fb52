#include "shell/page_registry.h"

#include "pharmacy_import/ui/pharmacy_data_import_screen.h"
#include "widgets/page_builders.h"

using namespace Qt::StringLiterals;

namespace rudo {

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(u"PharmacyDataImportScreen"_s, [] { return new PharmacyDataImportScreen; });
}

} // namespace rudo
