/*
 * Fills a page widget handed in by the caller with a title bar and one centred line of text.
 */
#include "reference/ui/placeholder_page.h"

#include "widgets/app_bar.h"
#include "widgets/screen_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

void buildPlaceholderPage(QWidget* page, const QString& title, const QString& message)
{
    // Qt does not install a second layout on a widget, so the page must arrive without one.
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title, page));
    QVBoxLayout* column = centredColumn(page, 520);
    auto* text = textLabel(message.isEmpty() ? QStringLiteral("Henüz bir şey yok.") : message, 14,
                           column->parentWidget(), QStringLiteral("muted"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
}

} // namespace rudo
