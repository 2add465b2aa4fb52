#include "drugs/ui/drug_note_opener.h"

#include "core/service_registry.h"

namespace rudo {
namespace {

DrugNoteOpener& openerSlot()
{
    static DrugNoteOpener opener;
    return opener;
}

} // namespace

void setDrugNoteOpener(DrugNoteOpener opener)
{
    openerSlot() = std::move(opener);
    ServiceRegistry::add(QStringLiteral("DrugNoteOpener"), [] { openerSlot() = nullptr; });
}

QCoro::Task<> openDrugNote(QWidget* context, ContentItem item, QStringList highlight)
{
    if (!openerSlot())
        co_return;
    // A copy: the slot may be replaced while the opened page is up.
    const DrugNoteOpener opener = openerSlot();
    co_await opener(context, std::move(item), std::move(highlight));
}

} // namespace rudo
