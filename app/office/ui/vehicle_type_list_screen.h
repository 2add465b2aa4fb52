#pragma once
// "Araç Türü Listesi": the vehicle types. The vehicle form opens it in pick
// mode and gets the chosen or newly added type (pickedNamedType of the push
// result); rename and delete are configured for the plain list.
#include "personal/ui/named_type_list_screen.h"

namespace rudo {

class VehicleTypeListScreen : public NamedTypeListScreen {
    Q_OBJECT
public:
    explicit VehicleTypeListScreen(bool pickMode = false, QWidget* parent = nullptr);
};

} // namespace rudo
