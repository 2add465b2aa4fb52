#include "datapacks/ui/data_pack_screen.h"

#include "widgets/app_bar.h"
#include "widgets/screen_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

DataPackScreen::DataPackScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dataPackScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Veri Paketi"), this));
    QVBoxLayout* column = centredColumn(this, 520);
    auto* text = textLabel(QStringLiteral("Veri paketi yönetimi bu sürümde henüz kullanılamıyor."), 14,
                           column->parentWidget(), QStringLiteral("muted"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
}

} // namespace rudo
