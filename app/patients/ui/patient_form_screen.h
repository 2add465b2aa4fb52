#pragma once
// Creates or edits a patient care record: identity, follow types, health
// information, medications, private notes and the consent record. Pops with
// the saved patient's id; leaving without saving stores and returns nothing.
#include "patients/patient_records.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace rudo {

class DateField;

class PatientFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit PatientFormScreen(std::optional<Patient> patient, QWidget* parent = nullptr);

    const Patient& workingCopy() const { return m_p; }
    QCoro::Task<> save();
    void addMedication(const PatientMedication& med = {});

private:
    struct MedEntry {
        QWidget* card;
        QLineEdit* name;
        QLineEdit* dose;
        QLineEdit* schedule;
        QLineEdit* note;
    };
    QLineEdit* line(QVBoxLayout* column, const QString& key, const QString& label, const QString& value);
    QPlainTextEdit* lines(QVBoxLayout* column, const QString& key, const QString& label, const QString& value,
                          int rows);
    QLabel* errorUnder(QVBoxLayout* column, const QString& key);
    void renumberMeds();

    Patient m_p;
    bool m_isEdit;
    bool m_saving = false;
    QScrollArea* m_scroll = nullptr;
    QLineEdit* m_code;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QLineEdit* m_phone;
    QLineEdit* m_other;
    QPlainTextEdit* m_allergies;
    QPlainTextEdit* m_conditions;
    QPlainTextEdit* m_notes;
    QLabel* m_codeError;
    QLabel* m_firstError;
    QLabel* m_lastError;
    QWidget* m_otherRow;
    QCheckBox* m_consent;
    QVBoxLayout* m_medLayout;
    std::vector<MedEntry> m_meds;
    QPushButton* m_save;
};

} // namespace rudo
