#pragma once
// Records or edits one follow-up visit: date, type, measurements, the
// pharmacist's private observations, the advice for the patient, a referral and
// the next follow-up. Pops with true once stored.
#include "patients/patient_records.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace rudo {

class DateField;

// The quick follow-up choices: visit day + 7, 14, 30, 90 or 180 days.
QDateTime followUpAfter(const QDateTime& visitDate, int days);

class PatientVisitFormScreen : public QWidget {
    Q_OBJECT
public:
    PatientVisitFormScreen(Patient patient, std::optional<PatientVisit> visit, QWidget* parent = nullptr);

    const PatientVisit& workingCopy() const { return m_v; }
    QCoro::Task<> save();
    void setFollowUp(std::optional<QDateTime> date);
    // The measurement grid's columns for a width: 3 from 560, else 2.
    static int gridColumns(int width) { return width >= 560 ? 3 : 2; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutGrid();
    // Asks whether values outside their kinds' plausible ranges are saved
    // anyway; no (the default) when the dialog is closed otherwise.
    QCoro::Task<bool> confirmImplausible(std::vector<std::pair<const PatientMeasurementType*, double>> values);
    QPlainTextEdit* multiline(QWidget* host, const QString& key, const QString& label, const QString& value, int rows);

    Patient m_patient;
    PatientVisit m_v;
    bool m_isEdit;
    bool m_saving = false;
    QScrollArea* m_scroll = nullptr; // the page's scroll area, around every field
    std::map<QString, QLineEdit*> m_measure;
    std::map<QString, QLabel*> m_measureErrors;
    std::vector<QWidget*> m_measureCells;
    QWidget* m_gridHost = nullptr;
    QGridLayout* m_grid = nullptr;
    int m_columns = 0;
    QPlainTextEdit* m_complaint;
    QPlainTextEdit* m_assessment;
    QPlainTextEdit* m_internal;
    QPlainTextEdit* m_patientNote;
    QCheckBox* m_referral;
    QLineEdit* m_reason;
    QWidget* m_reasonRow;
    DateField* m_followUp;
    QToolButton* m_clearFollowUp;
    QLabel* m_followUpText;
    QPushButton* m_save;
};

} // namespace rudo
