/*
 * Builds the kind chips and runs the add and edit flows for a list that mixes several kinds of
 * record. Adding settles on a kind, builds its form and passes it to openCombinedForm(), which
 * waits for the form to close and reloads the list if it was saved. Both flows suspend, so the
 * list is watched through a QPointer and may be gone when they resume.
 */
#include "personal/ui/combined_record_list.h"

#include "personal/ui/entity_list_scaffold.h"
#include "widgets/app_shell.h"
#include "widgets/choice_chip.h"
#include "widgets/flow_layout.h"

#include <QPointer>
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
        // Shifts by one for "Tümü": with two kinds, chips 0, 1 and 2 report -1, 0 and 1. select()
        // applies the same shift.
        const int index = static_cast<int>(i) - 1;
        QObject::connect(m_chips[i], &QToolButton::clicked, row, [onChoose, index] { onChoose(index); });
    }
}

void RecordKindChips::select(int index)
{
    for (size_t i = 0; i < m_chips.size(); ++i)
        setChipSelected(m_chips[i], static_cast<int>(i) - 1 == index);
}

QCoro::Task<> openCombinedForm(EntityListScaffold* list, QWidget* form)
{
    if (!form)
        co_return;
    AppShell* shell = AppShell::of(list);
    if (!shell) {
        // No shell takes the form over here, so it would otherwise leak.
        delete form;
        co_return;
    }
    QPointer<EntityListScaffold> self(list);
    const QVariant saved = co_await shell->push(form);
    if (self && saved.toBool())
        self->reload();
}

QCoro::Task<> addCombinedRecord(EntityListScaffold* list, std::optional<int> kind, std::vector<ChoiceEntry> kinds,
                                std::function<QWidget*(int kind)> newForm)
{
    QPointer<EntityListScaffold> self(list);
    if (!kind) {
        QString title = QStringLiteral("Ne eklemek istiyorsunuz?");
        // A copy, because `kinds` is still needed after the dialog to turn the chosen key into an
        // index.
        std::vector<ChoiceEntry> entries = kinds;
        QWidget* context = list;
        const std::optional<QString> chosen = co_await chooseEntry(context, std::move(title), std::move(entries));
        if (!chosen || !self)
            co_return;
        kind = 0; // an unknown key: the first kind
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i].key == *chosen)
                kind = int(i);
    }
    QWidget* form = newForm(*kind);
    co_await openCombinedForm(list, form);
}

} // namespace rudo
