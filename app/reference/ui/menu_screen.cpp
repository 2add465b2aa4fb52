/*
 * Builds a bar with the given title over a centred column of icon, heading and version text, all
 * in the constructor. The column is the same with or without a menu id; the id affects just the
 * object name and what menuId() returns.
 */
#include "reference/ui/menu_screen.h"

#include "core/app_version.h"

#include "widgets/screen_layout.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

MenuScreen::MenuScreen(std::optional<QString> menuId, QString title, QWidget* parent)
    : QWidget(parent), m_menuId(std::move(menuId)), m_title(std::move(title))
{
    // The member is tested because the parameter has already been moved from.
    setObjectName(m_menuId ? QStringLiteral("menuScreen") : QStringLiteral("homeScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(m_title, this));
    QVBoxLayout* column = centredColumn(this, 480);
    // The column sits on a widget of its own, which has to be the parent of the labels placed in
    // it.
    QWidget* host = column->parentWidget();
    auto* icon = MaterialIcons::label(QStringLiteral("local_pharmacy"), 72, AppTheme::current().scheme.primary, host);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* heading = textLabel(QStringLiteral("Ana sayfa"), 22, host);
    TextScale::setFont(heading, 22, QFont::DemiBold);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    column->addSpacing(4);
    auto* version = textLabel(QStringLiteral("Sürüm ") + appVersion(), 12, host,
                              QStringLiteral("muted"));
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setAlignment(Qt::AlignHCenter);
    column->addWidget(version);
}

} // namespace rudo
