#pragma once
// The settings switch of the automatic data-pack update: shows the stored
// switch and follows every change of the update service.
#include "system/ui/settings_tiles.h"

namespace rudo {

class DataPackAutoUpdateTile : public SwitchTile {
    Q_OBJECT
public:
    explicit DataPackAutoUpdateTile(QWidget* parent = nullptr);

private:
    void change(bool on);
    void refresh();
};

} // namespace rudo
