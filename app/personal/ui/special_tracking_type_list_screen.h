#pragma once
// "Takip Türü Listesi": the tracking types of special days. The special-day
// form opens it in pick mode and gets the chosen or newly added type
// (pickedNamedType of the push result).
#include "personal/ui/named_type_list_screen.h"

namespace rudo {

class SpecialTrackingTypeListScreen : public NamedTypeListScreen {
    Q_OBJECT
public:
    explicit SpecialTrackingTypeListScreen(bool pickMode = false, QWidget* parent = nullptr);
};

} // namespace rudo
