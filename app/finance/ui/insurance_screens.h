/*
 * Declares the three insurance screens, with an InsuranceType running through them as the thing
 * that tells one kind of policy from the other. The hub holds a card for each kind and opens a
 * list for the kind asked for. The list loads records and can open a form with a record or with
 * none, and the form keeps that optional record beside its input widgets.
 */
#pragma once
// "Sigorta İşlemleri": the hub with the two kinds of policy, the list of one
// kind in the tabs "Ödenecekler" / "Ödenmişler", and the policy form.
#include "finance/insurance_record.h"
#include "personal/ui/entity_form_scaffold.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QDateTime>

#include <optional>

// Pointers are all this header needs of these classes, so code that calls into a returned widget
// must include that widget's own header.
class QLineEdit;
class QPlainTextEdit;
class QTabBar;

namespace rudo {

class AppBar;
class AttachmentPickerField;
class DashboardVisibilityToggle;
class DateField;
class ListCard;

class InsuranceHubScreen : public QWidget {
    Q_OBJECT
public:
    explicit InsuranceHubScreen(QWidget* parent = nullptr);

    AppBar* appBar() const { return m_appBar; }
    // Every type other than eczane gets the recete card, so another type would need a branch here.
    ListCard* card(InsuranceType type) const { return type == InsuranceType::eczane ? m_eczane : m_recete; }
    // Pushes the list of that kind.
    QCoro::Task<> openList(InsuranceType type);

private:
    // These pointers have no default value: the constructor must set them before a getter is used.
    AppBar* m_appBar;
    ListCard* m_eczane;
    ListCard* m_recete;
};

class InsuranceListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit InsuranceListScreen(InsuranceType type, QWidget* parent = nullptr);

    // The card of a record at the moment `now`.
    static RecordRow recordRow(const InsuranceRecord& record, const QDateTime& now);

    InsuranceType type() const { return m_type; }
    int tab() const { return m_tab; }
    void setTab(int tab);
    QTabBar* tabBar() const { return m_tabs; }

private:
    static EntityListSpec<InsuranceRecord> listSpec(InsuranceListScreen* self);
    std::vector<InsuranceRecord> load();
    QCoro::Task<> openForm(std::optional<InsuranceRecord> record);

    // Has a getter but no public setter, so the other kind takes another screen.
    InsuranceType m_type;
    QTabBar* m_tabs;
    int m_tab = 0;
};

class InsuranceFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    InsuranceFormScreen(InsuranceType type, std::optional<InsuranceRecord> record = std::nullopt,
                        QWidget* parent = nullptr);

    QLineEdit* companyField() const { return m_company; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* policyField() const { return m_policy; }
    DateField* dueDateField() const { return m_dueField; }
    QPlainTextEdit* noteField() const { return m_note; }
    AttachmentPickerField* attachmentField() const { return m_attachment; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }

private:
    QCoro::Task<> saveRecord();

    InsuranceType m_type;
    std::optional<InsuranceRecord> m_record;
    // Optional, because having no due date is a state of its own.
    std::optional<QDateTime> m_dueDate;
    QLineEdit* m_company;
    QLineEdit* m_amount;
    QLineEdit* m_policy;
    DateField* m_dueField;
    QPlainTextEdit* m_note;
    AttachmentPickerField* m_attachment;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
