#pragma once
// The data health ("Veri Sağlığı"): backups, encryption, empty branches and missing credits. Not built yet: a plain page with its title.
#include <QWidget>

namespace rudo {

class DataHealthScreen : public QWidget {
    Q_OBJECT
public:
    explicit DataHealthScreen(QWidget* parent = nullptr);
};

} // namespace rudo
