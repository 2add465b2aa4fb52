#pragma once
// "Yeni Takvim Maddesi" / "Takvim Maddesini Düzenle": the title, the months in
// which the item falls (three presets and twelve month chips), the day of the
// month and a note. Editing keeps the id, the creation time and the completed
// cycle.
#include "finance/tax_deadline_item.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>
#include <set>

class QComboBox;
class QPlainTextEdit;
class QToolButton;

namespace rudo {

class TaxDeadlineFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit TaxDeadlineFormScreen(std::optional<TaxDeadlineItem> existing = std::nullopt, QWidget* parent = nullptr);

    const std::set<int>& selectedMonths() const { return m_months; }
    // Replaces the selection (a preset) or toggles one month (a chip).
    void setMonths(const std::set<int>& months);
    void toggleMonth(int month);

    QLineEdit* titleField() const { return m_title; }
    QToolButton* monthChip(int month) const;
    QComboBox* dayBox() const { return m_day; }
    QPlainTextEdit* noteField() const { return m_note; }

private:
    void showMonths();
    QCoro::Task<> saveItem();

    std::optional<TaxDeadlineItem> m_existing;
    std::set<int> m_months;
    QLineEdit* m_title;
    std::vector<QToolButton*> m_chips; // January first
    QComboBox* m_day = nullptr;
    QPlainTextEdit* m_note;
};

} // namespace rudo
