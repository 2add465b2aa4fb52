#pragma once
// The life-day banner of the home screen (days lived, days in the profession);
// not built yet, so it takes no space.
#include <QWidget>

namespace rudo {

class HomeLifeDayBanner : public QWidget {
    Q_OBJECT
public:
    explicit HomeLifeDayBanner(QWidget* parent = nullptr);
};

} // namespace rudo
