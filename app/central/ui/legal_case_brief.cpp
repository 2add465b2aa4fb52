#include "central/ui/legal_case_brief.h"

#include "widgets/dialogs.h"
#include "widgets/screen_layout.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

QDialog* showLegalCaseBriefSheet(QWidget* context, const LegalCase& legalCase, std::function<void()> open)
{
    auto* sheet = new QDialog(dialogParent(context));
    sheet->setObjectName(QStringLiteral("legalCaseBrief"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(legalCase.title);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    auto* title = textLabel(legalCase.title, 17, sheet);
    title->setObjectName(QStringLiteral("legalCaseBriefTitle"));
    layout->addWidget(title);
    QPushButton* button = makeFilledButton(QStringLiteral("Kaydın tamamını aç"), sheet);
    button->setObjectName(QStringLiteral("legalCaseBriefOpen"));
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, open = std::move(open)] {
        const auto run = open;
        sheet->close();
        if (run)
            run();
    });
    sheet->open();
    return sheet;
}

} // namespace rudo
