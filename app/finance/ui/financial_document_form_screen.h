#pragma once
// "Yeni Çek/Senet" / "Çek/Senet Düzenle": the type, the supplier (with "Yeni
// Depo/Firma Ekle", the supplier list in pick mode), the issue and due dates,
// the optional amount, the photo of the paper and the dashboard switch.
#include "finance/financial_document.h"
#include "office/supplier.h"
#include "personal/ui/entity_form_scaffold.h"

#include <QDateTime>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rudo {

class AttachmentPickerField;
class DashboardVisibilityToggle;
class DateField;
class SegmentSelector;

class FinancialDocumentFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit FinancialDocumentFormScreen(std::optional<FinancialDocument> document = std::nullopt,
                                         QWidget* parent = nullptr);

    FinancialDocType docType() const { return m_type; }
    void setDocType(FinancialDocType type);
    // Reads the suppliers again and selects the one with that id (none when
    // absent). While the suppliers' box is locked, a line names the missing
    // records in place of "Yeni Depo/Firma Ekle".
    void reloadSuppliers(const std::optional<QString>& selectId);
    std::optional<Supplier> selectedSupplier() const;
    // What "Yeni Depo/Firma Ekle" does: the supplier list in pick mode; a
    // supplier it returns is selected after the list is read again.
    QCoro::Task<> addSupplier();

    SegmentSelector* typeSelector() const { return m_typeSelector; }
    QLabel* typeNote() const { return m_typeNote; }
    QComboBox* supplierBox() const { return m_supplier; }
    QPushButton* addSupplierButton() const { return m_addSupplier; }
    DateField* issueDateField() const { return m_issueField; }
    DateField* dueDateField() const { return m_dueField; }
    QLineEdit* amountField() const { return m_amount; }
    AttachmentPickerField* attachmentField() const { return m_attachment; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }

private:
    QCoro::Task<> saveDocument();

    std::optional<FinancialDocument> m_document;
    FinancialDocType m_type = FinancialDocType::cek;
    std::optional<QDateTime> m_issueDate;
    std::optional<QDateTime> m_dueDate;
    std::vector<Supplier> m_suppliers;
    SegmentSelector* m_typeSelector;
    QLabel* m_typeNote;
    QComboBox* m_supplier;
    QPushButton* m_addSupplier;
    QLabel* m_suppliersLocked;
    DateField* m_issueField;
    DateField* m_dueField;
    QLineEdit* m_amount;
    AttachmentPickerField* m_attachment;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
