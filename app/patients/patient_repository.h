#pragma once
// The patients and their visits (boxes be_patients and be_patient_visits),
// each stored as one "enc1:" text of its map form's JSON under the patient key
// of PatientSession. Beside it a patient keeps its next follow-up ("nf") in
// plain, so the home screen can count due follow-ups while the section is
// locked. While open, decrypted patients and visits are kept in two
// process-wide caches that every write to their box drops.
#include "patients/patient_records.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace rudo {

// What a search matches without copying a patient: the cached list and the
// places of the matches in it. The list stays whole for its holder after a
// write drops the cache.
struct PatientMatches {
    std::shared_ptr<const std::vector<Patient>> list;
    std::vector<int> rows;
};

class PatientRepository {
public:
    // Every readable patient, by code (code units). StateError
    // "Hasta kayıtları kilitli." while the section is locked.
    std::vector<Patient> all() const;
    std::optional<Patient> byId(const QString& id) const;
    // Patients whose folded search text (code, names, phone, follow types,
    // medication names) holds every folded word of the query, in the order of all().
    std::vector<Patient> search(const QString& query, const std::optional<QString>& followType,
                                bool includePassive) const;
    // The same matches, as places in the cached list of all().
    PatientMatches match(const QString& query, const std::optional<QString>& followType, bool includePassive) const;
    // The follow types that some patient has, unordered.
    QSet<QString> usedFollowTypes() const;
    // Active patients whose next follow-up day is today or earlier, soonest first.
    std::vector<Patient> due() const;

    // Patients whose plain next-follow-up date ("nf") falls on `today` or
    // earlier. Works while the section is locked; 0 for a closed or locked box.
    static int dueFollowUpCount();
    static int dueFollowUpCount(const QDate& today);

    // "H-" and the highest number of the "H-<digits>" codes plus one, at least 4 digits.
    QString nextCode() const;
    // Whether another patient has the code, ignoring case and surrounding spaces.
    bool codeExists(const QString& code, const std::optional<QString>& exceptId = std::nullopt) const;
    // An unsaved patient with a new id and the next code.
    Patient newPatient() const;

    // ArgumentError "Bu Hasta ID zaten kullanılıyor: <code>" for a code in use.
    Patient add(const Patient& patient) const;
    // The same check; sets updatedAt to now.
    void update(Patient& patient) const;
    // Removes the patient and every visit whose stored "pid" is its id (readable or not).
    void remove(const QString& id) const;

    // The patient's visits, newest first (date, then createdAt).
    std::vector<PatientVisit> visitsOf(const QString& patientId) const;
    // An unsaved visit dated now.
    PatientVisit newVisit(const QString& patientId, const QString& type) const;
    // Stores the visit and gives its patient the next follow-up of its newest visit.
    void saveVisit(const PatientVisit& visit) const;
    void deleteVisit(const PatientVisit& visit) const;

    static void clearCache();

private:
    // The cached patients (filled on first use): readers that only look do
    // not copy the whole list as all() must.
    const std::vector<Patient>& cachedAll() const;
    const std::vector<PatientVisit>& allVisits() const;
    void writePatient(const Patient& patient) const;
    void syncNextFollowUp(const QString& patientId) const;
};

} // namespace rudo
