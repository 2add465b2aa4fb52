/*
 * Supplies the shared named-type list with the texts, icon and repository of the special-day
 * tracking types; pick mode is passed on through the configuration, and the list behaviour itself
 * comes from the base class.
 */
#include "personal/ui/special_tracking_type_list_screen.h"

#include "personal/special_tracking_type_repository.h"

namespace rudo {
namespace {

NamedTypeListConfig trackingTypes(bool pickMode)
{
    NamedTypeListConfig c;
    c.pickMode = pickMode;
    c.typeName = QStringLiteral("Takip Türü");
    c.title = QStringLiteral("Takip Türü Listesi");
    c.emptyText = QStringLiteral("Henüz takip türü eklenmedi.");
    c.icon = QStringLiteral("label_outline");
    c.useRepository(SpecialTrackingTypeRepository());
    return c;
}

} // namespace

SpecialTrackingTypeListScreen::SpecialTrackingTypeListScreen(bool pickMode, QWidget* parent)
    : NamedTypeListScreen(trackingTypes(pickMode), parent)
{}

} // namespace rudo
