#include "calculators/ui/calculator_note_opener.h"

#include "core/service_registry.h"

namespace rudo {
namespace {

CalculatorNoteOpener& openerSlot()
{
    static CalculatorNoteOpener opener;
    return opener;
}

} // namespace

void setCalculatorNoteOpener(CalculatorNoteOpener opener)
{
    openerSlot() = std::move(opener);
    ServiceRegistry::add(QStringLiteral("CalculatorNoteOpener"), [] { openerSlot() = nullptr; });
}

bool hasCalculatorNoteOpener() { return static_cast<bool>(openerSlot()); }

QCoro::Task<> openCalculatorNote(QWidget* context, ContentItem item)
{
    if (!openerSlot())
        co_return;
    // A copy: the slot may be replaced while the opened page is up.
    const CalculatorNoteOpener opener = openerSlot();
    co_await opener(context, item);
}

} // namespace rudo
