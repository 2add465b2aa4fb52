#pragma once
// The service health ("Servis Durumu"): how the outside services answer now. Not built yet: a plain page with its title.
#include <QWidget>

namespace rudo {

class ServiceHealthScreen : public QWidget {
    Q_OBJECT
public:
    explicit ServiceHealthScreen(QWidget* parent = nullptr);
};

} // namespace rudo
