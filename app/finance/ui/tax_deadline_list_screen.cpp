/*
 * Presents the recurring deadlines as a searchable list and routes its actions to storage or to
 * the form. The constructor hands the base scaffold a spec of callbacks: one loads the items,
 * itemRow turns an item into a row, and others delete or toggle it. Each storage callback creates
 * its own TaxDeadlineRepository, and the class itself keeps no items, just the notice label.
 * Adding and editing both end in openForm, which pushes the form on the app shell.
 */
#include "finance/ui/tax_deadline_list_screen.h"

#include "core/tr_date.h"
#include "finance/finance_boxes.h"
#include "finance/tax_deadline_repository.h"
#include "finance/ui/tax_deadline_form_screen.h"
#include "personal/deadline_status.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QLabel>

namespace rudo {
namespace {

const QColor kDoneGreen(0x43, 0xA0, 0x47);

EntityListTexts taxListTexts()
{
    return {QStringLiteral("Vergi/SGK Resmi Takvimi"), QStringLiteral("Henüz takvim maddesi eklenmedi."),
            QStringLiteral("Yeni Takvim Maddesi"), QStringLiteral("Başlığa veya nota göre ara")};
}

} // namespace

RecordRow TaxDeadlineListScreen::itemRow(const TaxDeadlineItem& item)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + item.id;
    // One flag drives the avatar colour, the text suffix, the chip and the toggle, so the parts of
    // a row cannot disagree about the cycle.
    const bool done = item.isCompletedForCurrentCycle();
    const QDateTime next = item.nextOccurrence();
    row.glyph = QStringLiteral("event");
    if (done) {
        row.avatarFill = kDoneGreen;
    }
    row.title = item.title;
    row.lines.push_back({QStringLiteral("Sıradaki: ") + formatDateLong(next)
                             + (done ? QStringLiteral(" · Bu dönem tamamlandı") : QString()),
                         QColor()});
    // A completed cycle gets no deadline chip; otherwise the chip is computed from the same date
    // that the line above shows.
    if (!done)
        row.chip = RecordRowChip(deadlineStatus(next, 14, 3));
    row.toggleGlyph = done ? QStringLiteral("check_circle") : QStringLiteral("check_circle_outline");
    if (done)
        row.toggleColor = kDoneGreen;
    row.toggleTooltip = done ? QStringLiteral("Tamamlanmadı olarak işaretle") : QStringLiteral("Bu dönem tamamlandı");
    row.stackedButtons = true;
    return row;
}

TaxDeadlineListScreen::TaxDeadlineListScreen(QWidget* parent)
    : EntityListScaffold(
        taxListTexts(),
        [this] {
            // This runs before the base class is constructed, so the callbacks may store this but
            // nothing here may use it yet.
            EntityListSpec<TaxDeadlineItem> spec;
            spec.boxes = {kTaxDeadlinesBox};
            spec.load = [] { return TaxDeadlineRepository().all(); };
            spec.row = &TaxDeadlineListScreen::itemRow;
            spec.searchText = [](const TaxDeadlineItem& t) {
                // The space keeps the last word of the title apart from the first word of the
                // note; a missing note adds nothing but that space.
                return t.title + QLatin1Char(' ') + t.note.value_or(QString());
            };
            spec.label = [](const TaxDeadlineItem& t) { return t.title; };
            spec.onAdd = [this] { return openForm(std::nullopt); };
            spec.onEdit = [this](TaxDeadlineItem t) { return openForm(std::move(t)); };
            // Copies the callback, so onEdit has to be assigned first.
            spec.onTap = spec.onEdit;
            spec.onDelete = [](const TaxDeadlineItem& t) { TaxDeadlineRepository().remove(t.id); };
            spec.onToggle = [](const TaxDeadlineItem& t) {
                TaxDeadlineItem item = t;
                // The direction comes from the item's own state, by the same check that chose the
                // glyph in itemRow.
                if (item.isCompletedForCurrentCycle())
                    TaxDeadlineRepository().markIncompleteCurrentCycle(item);
                else
                    TaxDeadlineRepository().markCompletedCurrentCycle(item);
            };
            return spec;
        }(),
        parent)
{
    setObjectName(QStringLiteral("taxDeadlineList"));
    const ColorScheme& s = AppTheme::current().scheme;
    m_notice = textLabel(QStringLiteral("Bu takvimdeki tarihler genel bilgi amaçlıdır. Güncel mevzuata göre tarihleri "
                                        "muhasebecinizle teyit edip gerekirse düzenleyin."),
                         13, this);
    m_notice->setObjectName(QStringLiteral("takvim-uyarisi"));
    // The selector repeats the object name set above; change both together or the style no longer
    // applies.
    m_notice->setStyleSheet(QStringLiteral("QLabel#takvim-uyarisi { background: %1; color: %2; border-radius: 10px;"
                                           " padding: 10px 12px; }")
                                .arg(rgb(s.surfaceContainerHigh), rgb(s.onSurfaceVariant)));
    setHeader(m_notice);
}

// An empty optional opens a blank form, a value opens it for editing. Without an app shell no form
// is created, so none is left without an owner.
QCoro::Task<> TaxDeadlineListScreen::openForm(std::optional<TaxDeadlineItem> item)
{
    if (AppShell* shell = AppShell::of(this)) {
        auto* form = new TaxDeadlineFormScreen(std::move(item));
        co_await shell->push(form);
    }
}

} // namespace rudo
