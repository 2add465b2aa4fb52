#pragma once
// "Terazi Kalibrasyon Takibi": the scales with the next legal calibration
// deadline, and the form that edits one.
#include "office/scale_calibration.h"
#include "personal/ui/entity_form_scaffold.h"
#include "personal/ui/entity_list_scaffold.h"

#include <optional>

class QComboBox;
class QLabel;

namespace rudo {

class AttachmentPickerField;
class DashboardVisibilityToggle;
class DateField;

class ScaleCalibrationListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit ScaleCalibrationListScreen(QWidget* parent = nullptr);

    // The row of a record (now from TrClock).
    static RecordRow calibrationRow(const ScaleCalibration& record);
};

class ScaleCalibrationFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit ScaleCalibrationFormScreen(std::optional<ScaleCalibration> existing = std::nullopt,
                                        QWidget* parent = nullptr);

    QLineEdit* brandModelField() const { return m_brandModel; }
    QLineEdit* serialNoField() const { return m_serialNo; }
    DateField* dateField() const { return m_dateField; }
    QComboBox* valueBox() const { return m_valueBox; }
    QComboBox* unitBox() const { return m_unitBox; }
    QLabel* deadlineLabel() const { return m_deadline; }
    AttachmentPickerField* attachmentField() const { return m_attachment; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }

    int validityValue() const { return m_value; }
    CalibrationValidityUnit validityUnit() const { return m_unit; }
    // What choosing a unit in "Birim" does.
    void setUnit(CalibrationValidityUnit unit);
    // What picking a last calibration date does.
    void setLastCalibrationDate(const QDate& day);

private:
    void rebuildValues();
    void updateDeadline();
    QCoro::Task<> saveRecord();

    std::optional<ScaleCalibration> m_existing;
    std::optional<QDateTime> m_date;
    int m_value = 1;
    CalibrationValidityUnit m_unit = CalibrationValidityUnit::yil;
    QLineEdit* m_brandModel;
    QLineEdit* m_serialNo;
    DateField* m_dateField;
    QComboBox* m_valueBox = nullptr;
    QComboBox* m_unitBox = nullptr;
    QLabel* m_deadline;
    AttachmentPickerField* m_attachment;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
