#include "drugs/ui/paid_drugs_screen.h"

#include "widgets/app_bar.h"
#include "widgets/screen_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

PaidDrugsScreen::PaidDrugsScreen(std::optional<QString> title, std::optional<QString> description,
                                 PaidDrugFilter filter, QString initialQuery, QWidget* parent)
    : QWidget(parent), m_title(title.value_or(QStringLiteral("İlaç Veritabanı"))),
      m_description(std::move(description)), m_filter(std::move(filter)), m_initialQuery(std::move(initialQuery))
{
    setObjectName(QStringLiteral("paidDrugsScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(m_title, this));
    QVBoxLayout* column = centredColumn(this, 520);
    QWidget* host = column->parentWidget();
    if (m_description && !m_description->isEmpty()) {
        auto* description = textLabel(*m_description, 14, host);
        description->setObjectName(QStringLiteral("drugListDescription"));
        column->addWidget(description);
        column->addSpacing(16);
    }
    auto* text = textLabel(QStringLiteral("İlaç listesi bu sürümde henüz kullanılamıyor."), 14, host,
                           QStringLiteral("muted"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
}

} // namespace rudo
