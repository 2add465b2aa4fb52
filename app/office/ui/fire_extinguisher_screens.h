#pragma once
// "Yangın Tüpü Geçerlilik Takibi": the extinguishers with their expiry, and
// the form that edits one (it proposes the expiry a year after the last fill).
#include "office/fire_extinguisher.h"
#include "personal/ui/entity_form_scaffold.h"
#include "personal/ui/entity_list_scaffold.h"

#include <optional>

namespace rudo {

class AttachmentPickerField;
class DashboardVisibilityToggle;
class DateField;

class FireExtinguisherListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit FireExtinguisherListScreen(QWidget* parent = nullptr);

    // The row of a record (now from TrClock).
    static RecordRow extinguisherRow(const FireExtinguisher& record);
};

class FireExtinguisherFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit FireExtinguisherFormScreen(std::optional<FireExtinguisher> existing = std::nullopt,
                                        QWidget* parent = nullptr);

    QLineEdit* locationField() const { return m_location; }
    QLineEdit* contactField() const { return m_contact; }
    DateField* lastFillField() const { return m_lastFillField; }
    DateField* expiryField() const { return m_expiryField; }
    AttachmentPickerField* attachmentField() const { return m_attachment; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }

    // What picking a last fill date does: sets it and, while the form has no
    // expiry yet, proposes one a year later.
    void setLastFillDate(const QDate& day);
    void setExpiryDate(const QDate& day);

private:
    QCoro::Task<> saveRecord();

    std::optional<FireExtinguisher> m_existing;
    std::optional<QDateTime> m_lastFill;
    std::optional<QDateTime> m_expiry;
    QLineEdit* m_location;
    QLineEdit* m_contact;
    DateField* m_lastFillField;
    DateField* m_expiryField;
    AttachmentPickerField* m_attachment;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
