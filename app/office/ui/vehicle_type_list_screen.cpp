/*
 * Fills the configuration of the shared named-type list with the vehicle type texts, icon and
 * repository; the base screen does the rest.
 */
#include "office/ui/vehicle_type_list_screen.h"

#include "office/vehicle_type_repository.h"

namespace rudo {
namespace {

NamedTypeListConfig vehicleTypes(bool pickMode)
{
    NamedTypeListConfig c;
    // Passed through from the constructor, so one configuration serves both the plain list and the
    // vehicle form's picker.
    c.pickMode = pickMode;
    c.typeName = QStringLiteral("Araç Türü");
    c.title = QStringLiteral("Araç Türü Listesi");
    c.emptyText = QStringLiteral("Henüz araç türü eklenmedi.");
    c.icon = QStringLiteral("directions_car_outlined");
    c.useRepository(VehicleTypeRepository());
    return c;
}

} // namespace

VehicleTypeListScreen::VehicleTypeListScreen(bool pickMode, QWidget* parent)
    : NamedTypeListScreen(vehicleTypes(pickMode), parent)
{
    setObjectName(QStringLiteral("vehicleTypeList"));
}

} // namespace rudo
