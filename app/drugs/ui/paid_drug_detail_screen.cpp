#include "drugs/ui/paid_drug_detail_screen.h"

#include "widgets/app_bar.h"
#include "widgets/screen_layout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

PaidDrugDetailScreen::PaidDrugDetailScreen(PaidDrug drug, QWidget* parent) : QWidget(parent), m_drug(std::move(drug))
{
    setObjectName(QStringLiteral("paidDrugDetailScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(m_drug.name, this));
    QVBoxLayout* column = centredColumn(this, 520);
    auto* text = textLabel(QStringLiteral("İlaç kartı bu sürümde henüz kullanılamıyor."), 14, column->parentWidget(),
                           QStringLiteral("muted"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
}

} // namespace rudo
