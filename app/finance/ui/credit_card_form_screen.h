#pragma once
// "Yeni Kredi Kartı" / "Kredi Kartını Düzenle": bank, the last four digits,
// statement and due days, an optional estimated statement amount (counted in
// the general total only while it is given), the business flag and the
// dashboard switch over "kkart_" + id.
#include "finance/credit_card.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>

class QComboBox;

namespace rudo {

class BankChoiceField;
class CheckTile;
class DashboardVisibilityToggle;

class CreditCardFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit CreditCardFormScreen(std::optional<CreditCard> card = std::nullopt, QWidget* parent = nullptr);

    // The last-four check: exactly four digits after trimming, otherwise
    // "4 haneli bir sayı girin".
    static std::optional<QString> validateLast4(const QString& text);

    BankChoiceField* bankField() const { return m_bank; }
    QLineEdit* last4Field() const { return m_last4; }
    QComboBox* statementDayBox() const { return m_statementDay; }
    QComboBox* dueDayBox() const { return m_dueDay; }
    QLineEdit* amountField() const { return m_amount; }
    CheckTile* includeTile() const { return m_include; }
    CheckTile* businessTile() const { return m_business; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }

private:
    void updateIncludeVisibility();
    QCoro::Task<> saveCard();

    std::optional<CreditCard> m_card;
    BankChoiceField* m_bank;
    QLineEdit* m_last4;
    QComboBox* m_statementDay = nullptr;
    QComboBox* m_dueDay = nullptr;
    QLineEdit* m_amount;
    CheckTile* m_include;
    CheckTile* m_business;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
