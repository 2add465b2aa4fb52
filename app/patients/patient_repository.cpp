/*
 * Keeps patients and their visits in two boxes, with each record's map form encrypted under the
 * section key, and answers lookups from decrypted copies in memory. The first read decrypts and
 * decodes a whole box into its cache; patients are also sorted and given a folded search text. A
 * write stores the encrypted record and then drops the cache it made stale, so the next read
 * decodes the box again. Visit writes go on to copy the newest visit's next follow-up into the
 * patient, which rewrites that record too. The count of due follow-ups needs no key, because it
 * reads only the plain date.
 */
#include "patients/patient_repository.h"

#include "core/app_errors.h"
#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/service_registry.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "patients/patient_boxes.h"
#include "patients/patient_session.h"
#include "personal/record_box.h"
#include "storage/box.h"
#include "storage/safe_decode.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <openssl/crypto.h>

#include <algorithm>

namespace rudo {

namespace {

// An empty pointer or optional means "not loaded", which differs from a loaded but empty list.
struct Caches {
    // Shared so that a PatientMatches can hold the list after a write has dropped it here.
    std::shared_ptr<const std::vector<Patient>> patients;
    // The folded search text of each cached patient, in the same order.
    std::vector<QString> folded;
    std::optional<std::vector<PatientVisit>> visits;
};

Caches& caches()
{
    static Caches c;
    // The initialiser of a local static runs once, so the reset hook is added on the first use of
    // the caches and not again.
    static const bool registered = [] {
        ServiceRegistry::add(QStringLiteral("PatientRepositoryCache"), [] { PatientRepository::clearCache(); });
        return true;
    }();
    Q_UNUSED(registered);
    return c;
}

// The reference points into PatientSession and is good only until the key is cleared or replaced,
// so fetch it anew for each operation.
const VaultKey& sectionKey()
{
    const VaultKey* key = PatientSession::key();
    if (!key)
        throw StateError(QStringLiteral("Hasta kayıtları kilitli."));
    return *key;
}

// Throws StateError while the section is locked. The writers call it before their put, so a locked
// section leaves the box unchanged.
QString encryptMap(const Record& map) { return vaultEncrypt(sectionKey(), QString::fromStdString(map.dump())); }

// Only the "enc1:" form is read: a plain JSON "d" (a crafted backup) is
// unreadable. The JSON is parsed straight from the decrypted bytes, which are
// wiped afterwards.
Record decryptMap(VaultDecryptor& decryptor, const Record& stored)
{
    const auto d = stored.find("d");
    if (d == stored.end() || !d->is_string())
        throw FormatError(QStringLiteral("Kayıt şifreli değil."));
    const std::string& text = d->get_ref<const std::string&>();
    const QByteArrayView view(text.data(), qsizetype(text.size()));
    if (!isVaultEncrypted(view))
        throw FormatError(QStringLiteral("Kayıt şifreli değil."));
    QByteArray json = decryptor.decrypt(view);
    // Set up before the parse, so the plain bytes are wiped also when the parse or the map check
    // throws.
    const auto wipe = qScopeGuard([&json] { OPENSSL_cleanse(json.data(), size_t(json.size())); });
    Record map = Record::parse(json.cbegin(), json.cend());
    if (!map.is_object())
        throw FormatError(QStringLiteral("Kayıt bir harita değil."));
    return map;
}

// The records of a box decoded by `decode`; a value that is not a map or has no
// text "d" is skipped uncounted, every failure of `decode` skipped and counted.
template <typename T, typename Decode>
std::vector<T> decodeEncrypted(const QString& boxName, Decode decode)
{
    std::vector<T> out;
    if (isLockedRecordBox(boxName)) {
        // Even a locked box reports a count, zero, since none of its records was tried.
        CorruptRecords::report(boxName, 0);
        return out;
    }
    int bad = 0;
    const std::vector<Record> values = BoxStore::box(boxName)->values();
    out.reserve(values.size());
    for (const Record& stored : values) {
        if (!stored.is_object())
            continue;
        const auto d = stored.find("d");
        if (d == stored.end() || !d->is_string())
            continue;
        try {
            out.push_back(decode(stored));
        } catch (...) {
            // One unreadable record costs only itself; the rest of the box still loads.
            ++bad;
        }
    }
    CorruptRecords::report(boxName, bad);
    return out;
}

// The "Diğer" follow type enters as its description, so a search finds what the user typed there.
QString searchText(const Patient& p)
{
    QStringList parts{p.code, p.firstName, p.lastName, p.phone, p.followTypeText()};
    for (const PatientMedication& m : p.medications)
        parts << m.name;
    return foldSearch(parts.join(QLatin1Char(' ')));
}

// Decimal digit runs compared as numbers, without converting them.
bool digitsGreater(const QString& a, const QString& b)
{
    // Right only without leading zeros, which is why nextCode strips them first: "10" beats "9" by
    // length, while a plain text comparison would put "9" higher.
    if (a.size() != b.size())
        return a.size() > b.size();
    return a > b;
}

QString stripZeros(const QString& digits)
{
    qsizetype i = 0;
    // Stops before the last digit, so "0000" becomes "0" and not an empty text; "0012" becomes
    // "12".
    while (i < digits.size() - 1 && digits.at(i) == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

// Adds one as on paper, so a code of any length cannot overflow: "199" turns its nines to zeros
// and the 1 to 2, giving "200".
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i) != QLatin1Char('9')) {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    // Reached only when each digit was a nine: "99" has become "00" and gets a leading 1, "100".
    return QLatin1Char('1') + digits;
}

} // namespace

// Returns a copy, which stays good after a later write drops the cache.
std::vector<Patient> PatientRepository::all() const { return cachedAll(); }

// The returned reference lasts only until the cache is dropped, so a caller that goes on to write
// must copy what it needs first. The key is asked for only when the cache is empty.
const std::vector<Patient>& PatientRepository::cachedAll() const
{
    Caches& c = caches();
    if (c.patients)
        return *c.patients;
    // The key is fetched outside the decode callback. Inside it, the StateError of a locked
    // section would be caught and counted as a corrupt record.
    VaultDecryptor decryptor(sectionKey());
    std::vector<Patient> list = decodeEncrypted<Patient>(kPatientsBox, [&decryptor](const Record& stored) {
        std::optional<QDateTime> next;
        const auto nf = stored.find("nf");
        if (nf != stored.end() && !nf->is_null()) {
            const std::optional<QString> text = fields::asText(*nf);
            // A non-text "nf" makes the whole record count as corrupt, whereas a text that is no
            // valid date only leaves the patient without a follow-up.
            if (!text)
                throw RecordTypeError(QStringLiteral("\"nf\" metin değil."));
            const QDateTime t = fields::parseIso(*text);
            if (t.isValid())
                next = t;
        }
        return Patient::fromMap(decryptMap(decryptor, stored), next);
    });
    std::stable_sort(list.begin(), list.end(), [](const Patient& a, const Patient& b) { return a.code < b.code; });
    // Built after the sort, because match pairs a patient with its search text by index.
    c.folded.clear();
    c.folded.reserve(list.size());
    for (const Patient& p : list)
        c.folded.push_back(searchText(p));
    // Set last: if folding a text throws, the pointer is still empty and the next call starts
    // over.
    c.patients = std::make_shared<const std::vector<Patient>>(std::move(list));
    return *c.patients;
}

std::optional<Patient> PatientRepository::byId(const QString& id) const
{
    for (const Patient& p : cachedAll())
        if (p.id == id)
            return p;
    return std::nullopt;
}

std::vector<Patient> PatientRepository::search(const QString& query, const std::optional<QString>& followType,
                                               bool includePassive) const
{
    const PatientMatches found = match(query, followType, includePassive);
    std::vector<Patient> out;
    out.reserve(found.rows.size());
    for (int row : found.rows)
        out.push_back((*found.list)[size_t(row)]);
    return out;
}

PatientMatches PatientRepository::match(const QString& query, const std::optional<QString>& followType,
                                        bool includePassive) const
{
    // Called for its effect: it fills both the list and the folded texts read below.
    cachedAll();
    const Caches& c = caches();
    // An empty query gives no words, and the test below then passes each patient the two filters
    // let through.
    const QStringList words = foldSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    PatientMatches found{c.patients, {}};
    for (size_t i = 0; i < c.patients->size(); ++i) {
        const Patient& p = (*c.patients)[i];
        if (!includePassive && !p.active)
            continue;
        // Compares the stored type itself, so "Diğer" is matched by that name and not by its
        // description.
        if (followType && !p.followTypes.contains(*followType))
            continue;
        const QString& text = c.folded[i];
        if (std::all_of(words.begin(), words.end(), [&text](const QString& w) { return text.contains(w); }))
            found.rows.push_back(int(i));
    }
    return found;
}

QSet<QString> PatientRepository::usedFollowTypes() const
{
    QSet<QString> used;
    for (const Patient& p : cachedAll())
        for (const QString& t : p.followTypes)
            used.insert(t);
    return used;
}

std::vector<Patient> PatientRepository::due() const
{
    const QDate today = TrClock::now().date();
    std::vector<Patient> out;
    // Compares days, not times: a follow-up at 17:00 today is already due in the morning.
    for (const Patient& p : cachedAll())
        if (p.active && p.nextFollowUp && p.nextFollowUp->date() <= today)
            out.push_back(p);
    std::stable_sort(out.begin(), out.end(),
                     [](const Patient& a, const Patient& b) { return *a.nextFollowUp < *b.nextFollowUp; });
    return out;
}

int PatientRepository::dueFollowUpCount() { return dueFollowUpCount(TrClock::now().date()); }

int PatientRepository::dueFollowUpCount(const QDate& today)
{
    // Checked first so that the box is not fetched while closed; the home screen gets 0 and no
    // exception.
    if (!BoxStore::isBoxOpen(kPatientsBox) || isLockedRecordBox(kPatientsBox))
        return 0;
    int due = 0;
    for (const Record& patient : BoxStore::box(kPatientsBox)->values()) {
        if (!patient.is_object())
            continue;
        // Passive patients need no check here, because writePatient stores a null "nf" for them.
        const auto found = patient.find("nf");
        if (found == patient.end())
            continue;
        const std::optional<QString> text = fields::asText(*found);
        if (!text)
            continue;
        const QDateTime when = fields::parseIso(*text);
        if (when.isValid() && when.date() <= today)
            ++due;
    }
    return due;
}

// Scans all codes, since the list is in text order, where "H-10000" comes before "H-9999". Codes
// of another form are passed over. "H-0009" gives "9", then "10", then "H-0010"; with no matching
// code the result is "H-0001".
QString PatientRepository::nextCode() const
{
    static const QRegularExpression pattern(QStringLiteral("^H-([0-9]+)$"));
    QString highest = QStringLiteral("0");
    for (const Patient& p : cachedAll()) {
        const QRegularExpressionMatch m = pattern.match(p.code.trimmed());
        if (!m.hasMatch())
            continue;
        const QString digits = stripZeros(m.captured(1));
        if (digitsGreater(digits, highest))
            highest = digits;
    }
    const QString next = incremented(highest);
    // Pads but does not cut, so "H-9999" is followed by "H-10000".
    return QStringLiteral("H-") + next.rightJustified(4, QLatin1Char('0'));
}

bool PatientRepository::codeExists(const QString& code, const std::optional<QString>& exceptId) const
{
    const QString wanted = code.trimmed().toLower();
    for (const Patient& p : cachedAll())
        if (p.id != exceptId.value_or(QString()) && p.code.trimmed().toLower() == wanted)
            return true;
    return false;
}

// Nothing is reserved: until the patient is added, a second call proposes the same code.
Patient PatientRepository::newPatient() const
{
    Patient p;
    p.id = newRecordId();
    p.code = nextCode();
    p.createdAt = TrClock::now();
    p.updatedAt = p.createdAt;
    return p;
}

Patient PatientRepository::add(const Patient& patient) const
{
    if (codeExists(patient.code))
        throw ArgumentError(QStringLiteral("Bu Hasta ID zaten kullanılıyor: ") + patient.code);
    writePatient(patient);
    return patient;
}

void PatientRepository::update(Patient& patient) const
{
    // The patient's own id is left out, or saving without a new code would clash with itself.
    if (codeExists(patient.code, patient.id))
        throw ArgumentError(QStringLiteral("Bu Hasta ID zaten kullanılıyor: ") + patient.code);
    // Set before the write, so the stored map carries the new time; the caller's object gets it as
    // well.
    patient.updatedAt = TrClock::now();
    writePatient(patient);
}

// Does not check the code; add and update do that before calling.
void PatientRepository::writePatient(const Patient& patient) const
{
    Record record = Record::object();
    record["id"] = fields::text(patient.id);
    // A passive patient keeps no plain date, which takes it out of the locked count.
    record["nf"] = patient.active && patient.nextFollowUp ? fields::text(fields::isoText(*patient.nextFollowUp))
                                                          : Record(nullptr);
    record["d"] = fields::text(encryptMap(patient.toMap()));
    RecordBox(kPatientsBox).put(patient.id, record);
    caches().patients.reset();
    // The texts go together with the list they are indexed by.
    caches().folded.clear();
}

void PatientRepository::remove(const QString& id) const
{
    // Called only for its StateError: removing needs no key, so a locked section would not stop it
    // otherwise.
    sectionKey();
    const RecordBox visits(kPatientVisitsBox);
    // Both boxes are checked before anything is removed, so a locked patients box cannot leave a
    // patient stripped of its visits.
    if (visits.isLocked() || RecordBox(kPatientsBox).isLocked())
        throw StorageError(lockedRecordBoxMessage());
    const auto box = BoxStore::box(kPatientVisitsBox);
    std::vector<BoxKey> keys;
    for (const BoxKey& key : box->keys()) {
        const std::optional<Record> stored = box->get(key);
        if (stored && stored->is_object() && fields::asText(stored->value("pid", Record())) == id)
            keys.push_back(key);
    }
    // Visits go before the patient: if the second step fails, the patient is still listed and can
    // be removed again, and no visits are left without one.
    if (!keys.empty())
        box->removeAll(keys);
    // Dropped at once, because the removal of the patient below may throw and skip clearCache.
    caches().visits.reset();
    RecordBox(kPatientsBox).remove(id);
    clearCache();
}

const std::vector<PatientVisit>& PatientRepository::allVisits() const
{
    Caches& c = caches();
    if (c.visits)
        return *c.visits;
    VaultDecryptor decryptor(sectionKey());
    c.visits = decodeEncrypted<PatientVisit>(kPatientVisitsBox, [&decryptor](const Record& stored) {
        return PatientVisit::fromMap(decryptMap(decryptor, stored));
    });
    return *c.visits;
}

std::vector<PatientVisit> PatientRepository::visitsOf(const QString& patientId) const
{
    std::vector<PatientVisit> out;
    for (const PatientVisit& v : allVisits())
        if (v.patientId == patientId)
            out.push_back(v);
    // Newest first is more than a display order: syncNextFollowUp takes the front element as the
    // newest visit.
    std::stable_sort(out.begin(), out.end(), [](const PatientVisit& a, const PatientVisit& b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.createdAt > b.createdAt;
    });
    return out;
}

PatientVisit PatientRepository::newVisit(const QString& patientId, const QString& type) const
{
    PatientVisit v;
    v.id = newRecordId();
    v.patientId = patientId;
    v.type = type;
    v.date = TrClock::now();
    v.createdAt = v.date;
    return v;
}

void PatientRepository::saveVisit(const PatientVisit& visit) const
{
    Record record = Record::object();
    record["id"] = fields::text(visit.id);
    record["pid"] = fields::text(visit.patientId);
    record["d"] = fields::text(encryptMap(visit.toMap()));
    RecordBox(kPatientVisitsBox).put(visit.id, record);
    // Must come before the sync, which would otherwise read the visits as they were before this
    // save.
    caches().visits.reset();
    syncNextFollowUp(visit.patientId);
}

void PatientRepository::deleteVisit(const PatientVisit& visit) const
{
    // Refuses while locked before the visit is removed; the sync afterwards needs the key to
    // rewrite the patient.
    sectionKey();
    RecordBox(kPatientVisitsBox).remove(visit.id);
    caches().visits.reset();
    syncNextFollowUp(visit.patientId);
}

void PatientRepository::syncNextFollowUp(const QString& patientId) const
{
    // A copy, since writePatient drops the cache it came from.
    std::optional<Patient> patient = byId(patientId);
    if (!patient)
        return;
    const std::vector<PatientVisit> visits = visitsOf(patientId);
    // The newest visit decides even when it has no date: if a visit of 1 March set 1 April and one
    // of 10 March set none, the patient ends with none. Deleting the last visit clears it too.
    patient->nextFollowUp = visits.empty() ? std::nullopt : visits.front().nextFollowUp;
    // Leaves updatedAt as it was, since this is not an edit of the patient's own data.
    writePatient(*patient);
}

void PatientRepository::clearCache()
{
    Caches& c = caches();
    c.patients.reset();
    c.folded.clear();
    c.visits.reset();
}

} // namespace rudo
