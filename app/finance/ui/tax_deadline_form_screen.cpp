/*
 * Creates or edits a calendar item that recurs on one day of chosen months. m_months holds the
 * selection and the twelve chips only mirror it: a preset replaces the set through setMonths, a
 * chip flips one month through toggleMonth, and both finish in showMonths. saveItem then writes
 * the set with the day and the texts, either as a new item or over a copy of the existing one.
 */
#include "finance/ui/tax_deadline_form_screen.h"

#include "core/tr_date.h"
#include "finance/tax_deadline_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "personal/required_field.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

QPushButton* presetButton(const QString& text, const QString& key, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // The presets share this object name, so the "key" property is what tells them apart.
    b->setObjectName(QStringLiteral("outlinedButton"));
    b->setProperty("key", key);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    // Inside a dialog, Enter could otherwise press a preset and replace the months already chosen.
    b->setAutoDefault(false);
    TextScale::setFont(b, 13, QFont::DemiBold);
    return b;
}

QToolButton* monthChipButton(int month, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* chip = new QToolButton(parent);
    chip->setObjectName(QStringLiteral("ay-") + QString::number(month));
    chip->setText(trMonthName(month));
    chip->setAccessibleName(trMonthName(month));
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(chip, 13);
    chip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 5px 12px;"
                                       " background: transparent; color: %2; }"
                                       "QToolButton:checked { background: %3; color: %4; border-color: %3; }")
                            .arg(rgb(s.outline), rgb(s.onSurface), rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
    return chip;
}

} // namespace

// The base is initialised before m_existing, so the title is chosen while existing still holds its
// value; only afterwards is it moved from.
TaxDeadlineFormScreen::TaxDeadlineFormScreen(std::optional<TaxDeadlineItem> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("Takvim Maddesini Düzenle") : QStringLiteral("Yeni Takvim Maddesi"),
                         parent),
      m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("taxDeadlineForm"));
    m_title = addTextField(QStringLiteral("Başlık (Ör: KDV Beyannamesi)"), QStringLiteral("baslik"),
                           [](const QString& text) { return requiredField(text); });

    auto* months = new QWidget(this);
    auto* monthsLayout = new QVBoxLayout(months);
    monthsLayout->setContentsMargins(0, 0, 0, 0);
    monthsLayout->setSpacing(8);
    auto* heading = textLabel(QStringLiteral("Hangi aylarda tekrar eder?"), 15, months);
    TextScale::setFont(heading, 15, QFont::DemiBold);
    monthsLayout->addWidget(heading);
    auto* presets = new QWidget(months);
    auto* presetFlow = new FlowLayout(presets, 8);
    auto* every = presetButton(QStringLiteral("Her Ay"), QStringLiteral("her-ay"), presets);
    auto* quarterly = presetButton(QStringLiteral("3 Ayda Bir (Şub/May/Ağu/Kas)"), QStringLiteral("uc-ayda-bir"),
                                   presets);
    auto* yearly = presetButton(QStringLiteral("Yılda Bir (Ocak)"), QStringLiteral("yilda-bir"), presets);
    for (QPushButton* b : {every, quarterly, yearly})
        presetFlow->addWidget(b);
    monthsLayout->addWidget(presets);
    auto* chips = new QWidget(months);
    auto* chipFlow = new FlowLayout(chips, 8);
    for (int m = 1; m <= 12; ++m) {
        QToolButton* chip = monthChipButton(m, chips);
        chipFlow->addWidget(chip);
        // Chips are appended in month order, so month m sits at index m - 1; monthChip and
        // showMonths depend on this.
        m_chips.push_back(chip);
        // Qt has already flipped the chip's own checked state when clicked arrives, and showMonths
        // then sets it from m_months. setChecked does not emit clicked, so that refresh cannot
        // loop back here.
        connect(chip, &QToolButton::clicked, this, [this, m] { toggleMonth(m); });
    }
    monthsLayout->addWidget(chips);
    addField(months);
    connect(every, &QPushButton::clicked, this, [this] { setMonths({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); });
    connect(quarterly, &QPushButton::clicked, this, [this] { setMonths({2, 5, 8, 11}); });
    connect(yearly, &QPushButton::clicked, this, [this] { setMonths({1}); });

    addField(captionedComboBox(QStringLiteral("Ayın Kaçıncı Günü"), QStringLiteral("ayin-gunu"), &m_day, this));
    fillNumberChoices(m_day, 1, 31, m_existing ? m_existing->dayOfMonth : 26);
    // A stored day with no entry in the list can leave nothing selected. Falling back to the first
    // entry, day 1, gives saveItem a choice to read.
    if (m_day->currentIndex() < 0)
        m_day->setCurrentIndex(0);
    auto* dayNote = textLabel(
        QStringLiteral("Ayın 31'i gibi bazı aylarda olmayan bir gün seçerseniz, o ay için son güne "
                       "sabitlenir."),
        12, this, QStringLiteral("muted"));
    dayNote->setObjectName(QStringLiteral("gun-notu"));
    addField(dayNote);

    m_note = addMultilineField(QStringLiteral("Not (opsiyonel)"), QStringLiteral("not"));

    if (m_existing) {
        m_title->setText(m_existing->title);
        m_note->setPlainText(m_existing->note.value_or(QString()));
        // Going through a set sorts the stored months and drops duplicates: 5, 2, 5 becomes 2, 5.
        setMonths(std::set<int>(m_existing->monthsDue.begin(), m_existing->monthsDue.end()));
    } else {
        // A new item starts with no month checked, so the user has to pick at least one to pass
        // the precheck below.
        showMonths();
    }

    setPrecheck([this]() -> std::optional<QString> {
        if (m_months.empty())
            return QStringLiteral("Lütfen en az bir ay seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveItem(); });
}

QToolButton* TaxDeadlineFormScreen::monthChip(int month) const
{
    // Months outside 1-12 have no chip and give null, which callers must handle.
    if (month < 1 || month > 12)
        return nullptr;
    return m_chips[static_cast<std::size_t>(month - 1)];
}

void TaxDeadlineFormScreen::setMonths(const std::set<int>& months)
{
    m_months = months;
    showMonths();
}

void TaxDeadlineFormScreen::toggleMonth(int month)
{
    // erase returns how many entries it removed, so 0 means the month was not selected and has to
    // be added. From {2, 5}, toggling 5 leaves {2}, while toggling 8 gives {2, 5, 8}.
    if (!m_months.erase(month))
        m_months.insert(month);
    showMonths();
}

void TaxDeadlineFormScreen::showMonths()
{
    // Rewrites all twelve chips from the set, so a preset also clears the chips it does not
    // include.
    for (int m = 1; m <= 12; ++m)
        m_chips[static_cast<std::size_t>(m - 1)]->setChecked(m_months.count(m) > 0);
}

QCoro::Task<> TaxDeadlineFormScreen::saveItem()
{
    // Sorted by the set; months outside 1-12 of a stored item are kept.
    const std::vector<int> months(m_months.begin(), m_months.end());
    const QString noteText = m_note->toPlainText().trimmed();
    // A note of nothing but spaces is stored as no note rather than as an empty text.
    const std::optional<QString> note = noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);
    const int day = chosenNumber(m_day);
    const TaxDeadlineRepository repository;
    if (!m_existing) {
        repository.add(m_title->text(), months, day, note);
        co_return;
    }
    // Starts from a copy of the stored item so that whatever the form does not edit goes back
    // unchanged with the update.
    TaxDeadlineItem item = *m_existing;
    item.title = m_title->text().trimmed();
    item.monthsDue = months;
    item.dayOfMonth = day;
    item.note = note;
    repository.update(item);
}

} // namespace rudo
