#include "personal/ui/home_life_day_banner.h"

namespace rudo {

HomeLifeDayBanner::HomeLifeDayBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeLifeDayBanner"));
    setFixedSize(0, 0);
    hide();
}

} // namespace rudo
