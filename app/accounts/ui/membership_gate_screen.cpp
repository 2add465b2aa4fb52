#include "accounts/ui/membership_gate_screen.h"

#include "widgets/screen_layout.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

MembershipGateScreen::MembershipGateScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("membershipGateScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = centredColumn(this, 380);
    QWidget* host = column->parentWidget();
    auto* icon = MaterialIcons::label(QStringLiteral("medication"), 64, AppTheme::current().scheme.primary, host);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* name = textLabel(QStringLiteral("RUDO"), 28, host);
    TextScale::setFont(name, 28, QFont::ExtraBold);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    column->addSpacing(8);
    auto* line = textLabel(QStringLiteral("Eczacı referans ve klinik araçlar. Devam etmek için giriş yapın."), 14,
                           host, QStringLiteral("muted"));
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
}

} // namespace rudo
