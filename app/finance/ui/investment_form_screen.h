#pragma once
// "Varlık Ekle" / "Varlığı Düzenle": the kind (of three: Taşınmaz, Mevduat,
// Diğer; an asset of another kind keeps it until one of the three is picked),
// the name, the location (its caption follows the kind), the purchase price
// and date, today's estimated value, the monthly income, the net-worth switch
// and a note. Quantity and symbol are neither shown nor changed. A current
// value left as it was (to the kuruş) keeps the stored amount and its
// valuation date; a changed one is dated now, a cleared one loses its date.
#include "finance/investment.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace rudo {

class DateField;
class ToggleSwitch;

class InvestmentFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit InvestmentFormScreen(std::optional<Investment> investment = std::nullopt, QWidget* parent = nullptr);

    // "Ad boş bırakılamaz." for a name that is blank after trimming.
    static std::optional<QString> validateTitle(const QString& text);
    // The location's caption for a kind.
    static QString locationLabel(InvestmentKind kind);

    // The kind the save will store.
    InvestmentKind kind() const { return m_kind; }
    QComboBox* kindBox() const { return m_kindBox; }
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* locationField() const { return m_location; }
    QLabel* locationCaption() const { return m_locationCaption; }
    QLineEdit* purchaseField() const { return m_purchase; }
    DateField* purchaseDateField() const { return m_purchaseDate; }
    QLineEdit* currentField() const { return m_current; }
    QLineEdit* incomeField() const { return m_income; }
    ToggleSwitch* includeSwitch() const { return m_include; }
    QPlainTextEdit* noteField() const { return m_note; }

private:
    QLineEdit* addMoneyField(const QString& label, const QString& key, const QString& help);
    void pickKind(int index);
    QCoro::Task<> saveInvestment();

    std::optional<Investment> m_investment;
    InvestmentKind m_kind;
    QComboBox* m_kindBox = nullptr;
    QLineEdit* m_title;
    QLineEdit* m_location;
    QLabel* m_locationCaption = nullptr;
    QLineEdit* m_purchase;
    DateField* m_purchaseDate;
    QLineEdit* m_current;
    QLineEdit* m_income;
    ToggleSwitch* m_include;
    QPlainTextEdit* m_note;
};

} // namespace rudo
