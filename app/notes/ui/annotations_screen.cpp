#include "notes/ui/annotations_screen.h"

#include "widgets/app_bar.h"
#include "widgets/screen_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

AnnotationsScreen::AnnotationsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("annotationsScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Şerhlerim"), this));
    QVBoxLayout* column = centredColumn(this, 520);
    auto* text = textLabel(QStringLiteral("Şerhler bu sürümde henüz kullanılamıyor."), 14, column->parentWidget(), QStringLiteral("muted"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
}

} // namespace rudo
