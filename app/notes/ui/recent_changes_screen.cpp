#include "notes/ui/recent_changes_screen.h"

#include "widgets/app_bar.h"
#include "widgets/screen_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

RecentChangesScreen::RecentChangesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recentChangesScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Ne Değişti"), this));
    QVBoxLayout* column = centredColumn(this, 520);
    auto* text = textLabel(QStringLiteral("Son değişiklikler bu sürümde henüz kullanılamıyor."), 14, column->parentWidget(), QStringLiteral("muted"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
}

} // namespace rudo
