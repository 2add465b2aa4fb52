#pragma once
// "Yeni Masraf" / "Masrafı Düzenle": category (with "Yeni Masraf Türü Ekle"),
// description, amount, date, the include and recurring flags and the receipt
// ("Görsel/PDF Yükle", folder "masraf"). An empty description stores the
// category's name. After a successful save the repository releases a replaced
// or removed receipt from the attachment store.
#include "finance/expense.h"
#include "personal/named_type.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace rudo {

class AttachmentPickerField;
class CheckTile;
class DateField;

class ExpenseFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit ExpenseFormScreen(std::optional<Expense> expense = std::nullopt,
                               std::optional<QString> preselectedCategoryId = std::nullopt, QWidget* parent = nullptr);

    // "Geçerli bir tutar girin" unless the text reads as money above 0.
    static std::optional<QString> validateAmount(const QString& text);

    QComboBox* categoryBox() const { return m_category; }
    QPushButton* addCategoryButton() const { return m_addCategory; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLineEdit* amountField() const { return m_amount; }
    DateField* dateField() const { return m_dateField; }
    CheckTile* includeTile() const { return m_include; }
    CheckTile* recurringTile() const { return m_recurring; }
    AttachmentPickerField* attachmentField() const { return m_attachment; }
    // The chosen category; nothing while none is chosen.
    std::optional<NamedType> selectedCategory() const;
    // Reads the categories again and selects the one with that id (none when absent).
    void reloadCategories(const std::optional<QString>& selectId);
    // What "Yeni Masraf Türü Ekle" does.
    QCoro::Task<> addCategory();

private:
    QCoro::Task<> saveExpense();

    std::optional<Expense> m_expense;
    std::vector<NamedType> m_categories;
    QDateTime m_date;
    QComboBox* m_category;
    QPushButton* m_addCategory;
    QPlainTextEdit* m_description;
    QLineEdit* m_amount;
    DateField* m_dateField;
    CheckTile* m_include;
    CheckTile* m_recurring;
    AttachmentPickerField* m_attachment;
};

} // namespace rudo
