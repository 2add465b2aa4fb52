/*
 * Builds the cases panel as a hidden widget with a fixed size of zero, so it takes no room.
 */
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

HomeCasesPanel::HomeCasesPanel(QWidget* parent) : QWidget(parent) { makeEmpty(this, "homeCasesPanel"); }

} // namespace rudo
