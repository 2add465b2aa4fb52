#include "central/ui/home_central_panels.h"

namespace rudo {
namespace {
void makeEmpty(QWidget* view, const char* name)
{
    view->setObjectName(QString::fromLatin1(name));
    view->setFixedSize(0, 0);
    view->hide();
}
} // namespace

AppUpdateBand::AppUpdateBand(QWidget* parent) : QWidget(parent) { makeEmpty(this, "appUpdateBand"); }

HomeNoticePanel::HomeNoticePanel(bool showPackUpdates, int /*spacing*/, QWidget* parent)
    : QWidget(parent), m_showPackUpdates(showPackUpdates)
{
    makeEmpty(this, "homeNoticePanel");
}

HomeDutyPanel::HomeDutyPanel(QWidget* parent) : QWidget(parent) { makeEmpty(this, "homeDutyPanel"); }

} // namespace rudo
