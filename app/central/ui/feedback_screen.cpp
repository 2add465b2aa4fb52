#include "central/ui/feedback_screen.h"

#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

FeedbackScreen::FeedbackScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("feedbackScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Geri Bildirimler"), this));
    QVBoxLayout* column = centredColumn(this, 520);
    QWidget* host = column->parentWidget();
    column->addWidget(MaterialIcons::label(QStringLiteral("forum"), 72, AppTheme::current().scheme.primary, host), 0,
                      Qt::AlignHCenter);
    column->addSpacing(16);
    auto* text = textLabel(QStringLiteral("Bir not, kanun veya belge görüntülerken üstteki 💬 simgesine dokunarak o "
                                          "içerik hakkında geri bildirim gönderebilirsiniz."),
                           15, host);
    text->setObjectName(QStringLiteral("feedbackText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
}

} // namespace rudo
