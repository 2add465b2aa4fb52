#pragma once
// "Kredi Kartı Takibim": the cards with their next statement and due date and
// a toggle that marks this cycle's statement as paid; "Hatırlatma Ayarları"
// opens the payment reminder days. A tap or "Düzenle" opens the card form.
#include "finance/credit_card.h"
#include "personal/ui/entity_list_scaffold.h"

class QToolButton;

namespace rudo {

class CreditCardListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit CreditCardListScreen(QWidget* parent = nullptr);

    // The row of a card as the list shows it (today from TrClock).
    static RecordRow cardRow(const CreditCard& card);
    QToolButton* reminderSettingsButton() const { return m_settings; }

private:
    QCoro::Task<> openForm(std::optional<CreditCard> card);
    QCoro::Task<> openReminderSettings();

    QToolButton* m_settings;
};

} // namespace rudo
