#pragma once
// The row of the settings hub that will hold the data-pack automatic update
// switch. Not built yet: it is empty, takes no space and leaves no gap in a
// layout.
#include <QWidget>

namespace rudo {

class DataPackAutoUpdateTile : public QWidget {
    Q_OBJECT
public:
    explicit DataPackAutoUpdateTile(QWidget* parent = nullptr);
};

} // namespace rudo
