#include "personal/ui/combined_record_list.h"

#include "personal/ui/entity_list_scaffold.h"
#include "widgets/app_shell.h"
#include "widgets/choice_chip.h"
#include "widgets/flow_layout.h"

#include <QToolButton>

namespace rudo {

RecordRowLine wrappedRowLine(const QString& text) { return RecordRowLine{text, {}, false, true}; }

RecordKindChips::RecordKindChips(QWidget* row, const std::vector<std::pair<QString, QString>>& kinds,
                                 const std::function<void(int)>& onChoose)
{
    auto* chips = new FlowLayout(row, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    m_chips.push_back(choiceChip(QStringLiteral("Tümü"), true, QStringLiteral("tur-hepsi"), row));
    for (const auto& [label, name] : kinds)
        m_chips.push_back(choiceChip(label, false, QStringLiteral("tur-") + name, row));
    for (size_t i = 0; i < m_chips.size(); ++i) {
        chips->addWidget(m_chips[i]);
        const int index = static_cast<int>(i) - 1;
        QObject::connect(m_chips[i], &QToolButton::clicked, row, [onChoose, index] { onChoose(index); });
    }
}

void RecordKindChips::select(int index)
{
    for (size_t i = 0; i < m_chips.size(); ++i)
        setChipSelected(m_chips[i], static_cast<int>(i) - 1 == index);
}

QCoro::Task<bool> pushRecordForm(QWidget* context, QWidget* form)
{
    AppShell* shell = AppShell::of(context);
    if (!shell) {
        delete form;
        co_return false;
    }
    const QVariant result = co_await shell->push(form);
    co_return result.toBool();
}

} // namespace rudo
