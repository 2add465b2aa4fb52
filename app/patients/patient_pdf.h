#pragma once
// The patient care card: an A4 PDF for the patient with identification,
// medication plan, recent measurements, recommendations, referral, the next
// appointment, a disclaimer and two signature fields. Never printed: the phone,
// the private notes, and a visit's complaint, assessment and internal note.
#include "patients/patient_records.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace rudo {

struct PatientReportTable {
    QStringList headers;
    std::vector<QStringList> rows;
};

struct PatientReportData {
    QString pharmacyName;
    QString pharmacistName;
    QString dateText;
    std::vector<std::pair<QString, QString>> infoRows;
    std::vector<PatientMedication> medications;
    std::vector<PatientReportTable> measurementTables;
    std::vector<std::pair<QString, QString>> recommendations;
    QStringList referralLines;
    std::optional<QString> nextFollowUpText;
};

// The card's content for a summary (no visit) or for the chosen visit.
PatientReportData buildPatientReportData(const Patient& patient, const std::vector<PatientVisit>& visits,
                                         const std::optional<PatientVisit>& visit, const QString& pharmacistName,
                                         const QString& pharmacyName);

// The card's PDF bytes; PdfExportError when a font asset is missing ("Yazı
// tipi bulunamadı: " and its name) or the document cannot be written. Runs on
// the GUI thread (it uses the font database).
QCoro::Task<QByteArray> buildPatientReportPdf(Patient patient, std::vector<PatientVisit> visits,
                                              std::optional<PatientVisit> visit, QString pharmacistName,
                                              QString pharmacyName);
// The same, synchronously.
QByteArray patientReportPdf(const PatientReportData& data);

// "Hasta Kartı " + the code + ".pdf".
QString patientReportFileName(const QString& code);

} // namespace rudo
