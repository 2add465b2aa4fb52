#pragma once
// The home screen's views of the central services: the application-update
// band, the legal-cases panel, the notices panel, the duty-pharmacy panel and
// the chamber panel (home_chamber_panel.h, home_cases_panel.h). The data
// sources of the others are not built yet, so each takes no space.
#include "central/ui/home_cases_panel.h"
#include "central/ui/home_chamber_panel.h"

#include <QWidget>

namespace rudo {

class AppUpdateBand : public QWidget {
    Q_OBJECT
public:
    explicit AppUpdateBand(QWidget* parent = nullptr);
};

class HomeNoticePanel : public QWidget {
    Q_OBJECT
public:
    HomeNoticePanel(bool showPackUpdates, int spacing, QWidget* parent = nullptr);

    bool showsPackUpdates() const { return m_showPackUpdates; }

private:
    bool m_showPackUpdates;
};

class HomeDutyPanel : public QWidget {
    Q_OBJECT
public:
    explicit HomeDutyPanel(QWidget* parent = nullptr);
};

} // namespace rudo
