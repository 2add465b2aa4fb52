#pragma once
// "Kira Sözleşmeleri Takibi": the lease contracts with their rent, increase
// month and end date, the table export, and the contract form.
#include "finance/lease_contract.h"
#include "personal/ui/entity_form_scaffold.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QDateTime>

#include <optional>
#include <vector>

class QLineEdit;
class QToolButton;

namespace rudo {

class AttachmentPickerField;
class CheckTile;
class DashboardVisibilityToggle;
class DateField;
class MonthField;

class LeaseContractListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit LeaseContractListScreen(QWidget* parent = nullptr);

    // The row of a contract in the month of `now`.
    static RecordRow contractRow(const LeaseContract& contract, const QDateTime& now);
    // The export's rows, in the list's order: landlord, rent as money, the
    // increase month's name, the end date (dd.MM.yyyy) or "-".
    static std::vector<QStringList> tableRows(const std::vector<LeaseContract>& contracts);
    static QByteArray buildPdf(const std::vector<LeaseContract>& contracts, const QDateTime& now);

    QToolButton* exportButton() const { return m_export; }
    // Every contract, whatever the search, through the save dialog.
    QCoro::Task<> exportPdf();

private:
    QCoro::Task<> openForm(std::optional<LeaseContract> contract);

    QToolButton* m_export;
};

class LeaseContractFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit LeaseContractFormScreen(std::optional<LeaseContract> contract = std::nullopt, QWidget* parent = nullptr);

    // "Geçerli bir tutar girin" unless the text reads as money of 0 or more.
    static std::optional<QString> validateRent(const QString& text);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* contactField() const { return m_contact; }
    QLineEdit* rentField() const { return m_rent; }
    DateField* startDateField() const { return m_startField; }
    MonthField* monthField() const { return m_month; }
    DateField* endDateField() const { return m_endField; }
    CheckTile* includeTile() const { return m_include; }
    AttachmentPickerField* attachmentField() const { return m_attachment; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }

private:
    QCoro::Task<> saveContract();

    std::optional<LeaseContract> m_contract;
    std::optional<QDateTime> m_startDate;
    std::optional<QDateTime> m_endDate;
    QLineEdit* m_name;
    QLineEdit* m_contact;
    QLineEdit* m_rent;
    DateField* m_startField;
    MonthField* m_month;
    DateField* m_endField;
    CheckTile* m_include;
    AttachmentPickerField* m_attachment;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
