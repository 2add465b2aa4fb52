#pragma once
// "Resmi Belgeler": the pharmacy's official papers with their validity dates,
// and the form that edits one.
#include "office/official_document.h"
#include "personal/ui/entity_form_scaffold.h"
#include "personal/ui/entity_list_scaffold.h"

#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace rudo {

class AttachmentPickerField;
class DashboardVisibilityToggle;
class DateField;
class ToggleSwitch;

class OfficialDocumentListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit OfficialDocumentListScreen(QWidget* parent = nullptr);

    // The row of a record (now from TrClock).
    static RecordRow documentRow(const OfficialDocument& record);
    QLabel* headerLabel() const { return m_headerLabel; }

private:
    QLabel* m_headerLabel;
};

class OfficialDocumentFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit OfficialDocumentFormScreen(std::optional<OfficialDocument> existing = std::nullopt,
                                        QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* authorityField() const { return m_authority; }
    QPlainTextEdit* noteField() const { return m_note; }
    const std::vector<QPushButton*>& nameChips() const { return m_chips; }
    ToggleSwitch* hasDateSwitch() const { return m_hasDate; }
    DateField* dateField() const { return m_dateField; }
    AttachmentPickerField* attachmentField() const { return m_attachment; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }

    // What turning the has-date switch does: off clears the chosen date, on
    // shows the date field empty.
    void setHasDate(bool on);

private:
    QCoro::Task<> saveRecord();

    std::optional<OfficialDocument> m_existing;
    std::optional<QDateTime> m_date;
    QLineEdit* m_name;
    QLineEdit* m_authority;
    QPlainTextEdit* m_note;
    std::vector<QPushButton*> m_chips;
    ToggleSwitch* m_hasDate;
    DateField* m_dateField;
    AttachmentPickerField* m_attachment;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
