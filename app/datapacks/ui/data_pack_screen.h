#pragma once
// The data-pack screen ("Veri Paketi": installed versions and updates). Not
// built yet: a plain page with its title.
#include <QWidget>

namespace rudo {

class DataPackScreen : public QWidget {
    Q_OBJECT
public:
    explicit DataPackScreen(QWidget* parent = nullptr);
};

} // namespace rudo
