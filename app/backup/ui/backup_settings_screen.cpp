#include "backup/ui/backup_settings_screen.h"

#include "widgets/screen_layout.h"
#include "widgets/app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

BackupSettingsScreen::BackupSettingsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backupSettingsScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Yedekleme"), this));
    QVBoxLayout* column = centredColumn(this, 520);
    auto* text = textLabel(QStringLiteral("Yedekleme ve geri yükleme bu sürümde henüz kullanılamıyor."), 14,
                           column->parentWidget(), QStringLiteral("muted"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
}

} // namespace rudo
