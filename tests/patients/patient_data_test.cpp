// The patient section's data: its lock, the record model and the encrypted repository.
#include "vault_fixture.h"

#include "../personal/locked_box.h"
#include "common/sync_recorder.h"
#include "core/app_errors.h"
#include "core/storage_error.h"
#include "patients/password_lock_repository.h"
#include "patients/patient_lock_repository.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "patients/vault_session.h"
#include "storage/safe_decode.h"

using namespace rudo;

namespace {

const QString kDataPin = QStringLiteral("hasta2026x");

class PatientDataTest : public test::VaultFixture {
protected:
    // Setting the PIN also opens the patient session, without which the repository cannot read or
    // write records.
    void open() { test::runTask(PatientLockRepository().setPin(kDataPin)); }
    // newPatient() supplies the rest of the record, such as the id. A test changes what it needs
    // and saves it with add().
    static Patient patient(const QString& code, const QString& first = QStringLiteral("Ayşe"),
                           const QString& last = QStringLiteral("Yılmaz"))
    {
        Patient p = PatientRepository().newPatient();
        p.code = code;
        p.firstName = first;
        p.lastName = last;
        return p;
    }
    // The codes keep the order of the list, so a comparison checks the sorting too.
    static QStringList codes(const std::vector<Patient>& list)
    {
        QStringList out;
        for (const Patient& p : list)
            out << p.code;
        return out;
    }
};

} // namespace

TEST_F(PatientDataTest, LockCountsWrongPinsLocksLongerAndNeverWipes)
{
    EXPECT_STREQ(kPatientLockMarker, "RUDO-HASTA-TAKIP-KART");
    const PatientLockRepository lock;
    // Older keys alone are no PIN, and setting a PIN deletes them.
    BoxStore::box(kPatientLockBox)->put(QStringLiteral("pinHash"), Record("x"));
    BoxStore::box(kPatientLockBox)->put(QStringLiteral("pinSalt"), Record("y"));
    EXPECT_FALSE(lock.isPinSet());
    open();
    EXPECT_FALSE(BoxStore::box(kPatientLockBox)->containsKey(QStringLiteral("pinHash")));
    ASSERT_TRUE(PatientSession::isOpen());
    PatientSession::lock();
    // Minutes after each wrong PIN. The steps equal those of the password vault up to the ninth;
    // from there they stay at a day.
    const int expected[] = {0, 0, 0, 1, 5, 30, 60, 180, 1440, 1440, 1440};
    // Eleven tries go past the tenth, the one at which the password vault wipes itself.
    for (int i = 0; i < 11; ++i) {
        // The trailing space makes the PIN wrong, so this also shows that the input is not
        // trimmed.
        EXPECT_FALSE(test::runTask(lock.tryUnlock(kDataPin + QLatin1Char(' '))));
        // Unlike the vault's call, which answers whether it wiped, this one returns the minutes of
        // the new lockout, with 0 for none.
        EXPECT_EQ(test::runTask(lock.recordFailure()), expected[i]) << i + 1;
        if (expected[i] > 0) {
            // The right PIN is refused during a lockout. The clock then moves one second past its
            // end, so that the next wrong try is taken and counted.
            EXPECT_FALSE(test::runTask(lock.tryUnlock(kDataPin)));
            advance(expected[i] * 60 + 1);
        }
    }
    EXPECT_TRUE(lock.isPinSet());
    // Eight right PINs were refused during the lockouts. Had they counted, this would be 19.
    EXPECT_EQ(lock.failedAttempts(), 11);
    EXPECT_TRUE(test::runTask(lock.tryUnlock(kDataPin)));
    test::runTask(lock.recordSuccess());
    EXPECT_EQ(lock.failedAttempts(), 0);

    // Both names are trimmed, so one made only of spaces is stored as empty.
    lock.setPrintDefaults(QStringLiteral("  Şifa Eczanesi "), QStringLiteral("   "));
    EXPECT_EQ(lock.pharmacyName(), QStringLiteral("Şifa Eczanesi"));
    EXPECT_EQ(lock.pharmacistName(), QString());
}

TEST_F(PatientDataTest, ModelReadsAgesFollowTypesAndMeasurements)
{
    Patient p;
    p.id = QStringLiteral("p");
    p.lastName = QStringLiteral("Kaya");
    // With no first name there must be no space left in front.
    EXPECT_EQ(p.fullName(), QStringLiteral("Kaya"));
    // Without a birth date there is no age, rather than an age of 0.
    EXPECT_FALSE(p.ageOn(QDate(2020, 1, 1)).has_value());
    p.birthDate = QDateTime(QDate(2000, 3, 15), QTime());
    // The year only counts from the birthday itself: 24 on the day before it and 25 on the day.
    EXPECT_EQ(p.ageOn(QDate(2025, 3, 14)), 24);
    EXPECT_EQ(p.ageOn(QDate(2025, 3, 15)), 25);
    // A day before the birth gives no age, not a negative one.
    EXPECT_FALSE(p.ageOn(QDate(1999, 1, 1)).has_value());
    p.birthDate = QDateTime(QDate(2004, 2, 29), QTime());
    // 2025 - 2004 is 21, but someone born on 29 February has not completed the year on the 28th,
    // so the age is 20.
    EXPECT_EQ(p.ageOn(QDate(2025, 2, 28)), 20);
    p.followTypes = {QStringLiteral("Hipertansiyon"), QStringLiteral("Diğer")};
    EXPECT_EQ(p.followTypeText(), QStringLiteral("Hipertansiyon, Diğer"));
    p.followTypeOther = QStringLiteral("  Migren ");
    // The free text, trimmed, takes the place of "Diğer". Without such text the word itself is
    // shown, as above.
    EXPECT_EQ(p.followTypeText(), QStringLiteral("Hipertansiyon, Migren"));
    // Fields that hold only spaces count as empty, while a single filled field is enough to keep
    // the medication.
    EXPECT_TRUE((PatientMedication{QStringLiteral(" "), QStringLiteral("  "), {}, {}}).isEmpty());
    EXPECT_FALSE((PatientMedication{{}, QStringLiteral("5 mg"), {}, {}}).isEmpty());

    // A comma and a point both work as decimal sign, but not together, so "1.250,5" is refused
    // instead of guessed at. "nan" and "inf" are refused as well, although Qt's own conversion to
    // double accepts them.
    const struct {
        const char* text;
        std::optional<double> value;
    } parsed[] = {{"36,6", 36.6},        {" 36.6 ", 36.6},          {"-5", -5.0},          {"1e2", 100.0},
                  {".5", 0.5},           {"1.250,5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
                  {"nan", std::nullopt}, {"inf", std::nullopt}};
    for (const auto& c : parsed)
        EXPECT_EQ(parseMeasurement(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_EQ(parseMeasurement(std::nullopt), std::nullopt);
    // Whole numbers lose their decimals and the others get a comma. What is shown must parse back
    // to the same number, as 36.6 does below.
    EXPECT_EQ(formatMeasurement(120.0), QStringLiteral("120"));
    EXPECT_EQ(formatMeasurement(7.25), QStringLiteral("7,25"));
    EXPECT_EQ(formatMeasurement(0.1), QStringLiteral("0,1"));
    EXPECT_EQ(parseMeasurement(formatMeasurement(36.6)), 36.6);
    // The counts are fixed, so adding or dropping a kind has to be confirmed here.
    EXPECT_EQ(patientMeasurementTypes().size(), 11u);
    EXPECT_EQ(patientFollowTypes().size(), 14);

    // Defaults and wrong kinds of the stored maps.
    Record map = Record::object();
    map["id"] = "p";
    map["createdAt"] = "2025-01-02T03:04:05.123456";
    // Only the id and the creation date are given. A missing active flag reads as true, and a
    // missing update date takes the creation date.
    const Patient read = Patient::fromMap(map, std::nullopt);
    EXPECT_TRUE(read.active);
    // Qt keeps milliseconds, so .123456 reads as 123 and the last three digits are dropped.
    EXPECT_EQ(read.createdAt, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 123)));
    EXPECT_EQ(read.updatedAt, read.createdAt);
    map["firstName"] = 5;
    // A missing field has a default, but a field of the wrong kind makes the whole record
    // unreadable.
    EXPECT_THROW(Patient::fromMap(map, std::nullopt), AppError);
    Record visit = Record::object();
    visit["id"] = "v";
    visit["patientId"] = "p";
    visit["measurements"] = {{"sys", 120}};
    // A whole number is accepted as a measurement, while the same number as text, below, is
    // refused.
    EXPECT_EQ(PatientVisit::fromMap(visit).measurements.at(QStringLiteral("sys")), 120.0);
    visit["measurements"] = {{"sys", "120"}};
    EXPECT_THROW(PatientVisit::fromMap(visit), AppError);
}

TEST_F(PatientDataTest, ImplausibleMeasurementsAreNamedWithTheirKindsRange)
{
    // The returned pointer reaches into the list, so it relies on patientMeasurementTypes()
    // returning one that outlives the call. An unknown key gives null, and the loop below
    // dereferences the result, so the table may name only existing kinds.
    const auto kind = [](const char* key) {
        for (const PatientMeasurementType& t : patientMeasurementTypes())
            if (qstrcmp(t.key, key) == 0)
                return &t;
        return static_cast<const PatientMeasurementType*>(nullptr);
    };
    // Both ends belong to the range; a typing slip by a factor of ten does not.
    const struct {
        const char* key;
        double value;
        bool plausible;
    } values[] = {{"sys", 50, true},   {"sys", 300, true},   {"sys", 1450, false},  {"sys", 49.9, false},
                  {"spo2", 100, true}, {"spo2", 970, false}, {"temp", 36.6, true},  {"temp", 366, false},
                  {"inr", 25, false},  {"inr", 2.5, true},   {"weight", 0.3, true}, {"pulse", 0, false}};
    for (const auto& c : values)
        EXPECT_EQ(isPlausibleMeasurement(*kind(c.key), c.value), c.plausible) << c.key << " " << c.value;
    // Each kind needs a range whose low end is below its high end, so a new kind added without one
    // fails here by its key.
    for (const PatientMeasurementType& t : patientMeasurementTypes())
        EXPECT_TRUE(t.plausible && t.plausible->low < t.plausible->high) << t.key;

    // With a single measurement the question follows in the same line. With several, each gets its
    // own line and the question comes once at the end.
    EXPECT_EQ(implausibleMeasurementQuestion({{kind("sys"), 1450}}),
              QStringLiteral("Sistolik tansiyon için 1450 mmHg olağan aralığın (50–300 mmHg) çok dışında. Yine de "
                             "kaydedilsin mi?"));
    // INR has no unit, so neither the value nor the range shows one. The numbers use the decimal
    // comma, 3,66 for 3.66.
    EXPECT_EQ(implausibleMeasurementQuestion({{kind("inr"), 25}, {kind("temp"), 3.66}}),
              QStringLiteral("INR için 25 olağan aralığın (0,5–20) çok dışında.\n"
                             "Ateş için 3,66 °C olağan aralığın (25–45 °C) çok dışında.\n"
                             "Yine de kaydedilsin mi?"));
}

TEST_F(PatientDataTest, ADiastolicPressureAtOrAboveTheSystolicIsNoReading)
{
    // A reading is refused when the diastolic value is equal or higher: 120/120 is refused,
    // 120/119 is not. If either value is missing there is nothing to compare, so it passes.
    const struct {
        std::optional<double> systolic, diastolic;
        bool refused;
    } cases[] = {
        {120, 80, false},    {120, 180, true},  {120, 120, true},           {120, 119, false},
        {90.5, 90.4, false}, {80, 120.5, true}, {std::nullopt, 180, false}, {120, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The pulse of 200 lies above each pressure here, so it would change results if the check
        // took it for one of the two.
        std::map<QString, double> values{{QStringLiteral("pulse"), 200}};
        if (c.systolic)
            values[QStringLiteral("sys")] = *c.systolic;
        if (c.diastolic)
            values[QStringLiteral("dia")] = *c.diastolic;
        // In a failure message -1 stands for a value that was not given.
        EXPECT_EQ(isDiastolicNotBelowSystolic(values), c.refused)
            << c.systolic.value_or(-1) << "/" << c.diastolic.value_or(-1);
    }
}

TEST_F(PatientDataTest, RecordsAreStoredEncryptedAndReadOnlyUnderTheirKey)
{
    const PatientRepository repo;
    // A locked repository throws instead of returning an empty list, which would look as if there
    // were no patients.
    EXPECT_THROW(repo.all(), StateError);
    open();
    EXPECT_TRUE(repo.all().empty());
    EXPECT_EQ(repo.nextCode(), QStringLiteral("H-0001"));
    EXPECT_FALSE(CorruptRecords::counts().contains(kPatientsBox));

    Patient a = repo.add(patient(QStringLiteral("H-0003")));
    // The fixture's function is named in full because the new variable has the same name and
    // already hides it in its own initialiser.
    const Record stored = VaultFixture::stored(kPatientsBox, a.id);
    std::vector<std::string> keys;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        keys.push_back(it.key());
    // Only these three keys lie outside the encryption. The date "nf" is among them, so due
    // follow-ups can be counted without the key.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "nf", "d"}));
    EXPECT_TRUE(stored["nf"].is_null());
    EXPECT_TRUE(QString::fromStdString(stored["d"].get<std::string>()).startsWith(QStringLiteral("enc1:")));
    // Codes are compared without regard to case, so "h-0003" clashes with "H-0003". The message
    // repeats the code as it was typed.
    try {
        repo.add(patient(QStringLiteral("h-0003")));
        ADD_FAILURE();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Bu Hasta ID zaten kullanılıyor: h-0003"));
    }
    // Saving a patient again must not clash with the patient's own code.
    EXPECT_NO_THROW(repo.update(a));

    // A record under another key and a plain JSON "d" are unreadable; "nf" still counts.
    Record foreign = stored;
    foreign["id"] = "foreign";
    foreign["nf"] = "2026-03-01T09:00:00.000";
    BoxStore::box(kPatientsBox)->put(QStringLiteral("foreign"), foreign);
    // Setting a new PIN brings a new key, so the two records stored so far can no longer be
    // decrypted.
    test::runTask(PatientLockRepository().setPin(QStringLiteral("baskapin99")));
    Record plain = Record::object();
    plain["id"] = "plain";
    plain["nf"] = nullptr;
    // The content would be a valid patient if it were read as it is, but it must not be accepted
    // without encryption.
    plain["d"] = patient(QStringLiteral("H-0100")).toMap().dump();
    BoxStore::box(kPatientsBox)->put(QStringLiteral("plain"), plain);
    // Without this the list could still come from the cache instead of the box.
    PatientRepository::clearCache();
    EXPECT_TRUE(repo.all().empty());
    // The three are the first patient, its copy "foreign" and the record "plain".
    EXPECT_EQ(CorruptRecords::counts().value(kPatientsBox), 3);
    // Only "foreign" has a date in "nf", and it counts although its content cannot be read.
    EXPECT_EQ(PatientRepository::dueFollowUpCount(), 1);
}

TEST_F(PatientDataTest, CodesSearchAndDueFollowUps)
{
    open();
    const PatientRepository repo;
    for (const QString& code : {QStringLiteral("H-0007"), QStringLiteral("h-0009"), QStringLiteral("H-12 ")})
        repo.add(patient(code));
    // The highest number in use is 12, so the next is 13, padded to four digits. The lower-case
    // code and the trailing space do not get in the way.
    EXPECT_EQ(repo.nextCode(), QStringLiteral("H-0013"));
    // Thirty nines are far beyond a 64-bit integer. The next code has to carry into a 31st digit
    // without overflowing.
    repo.add(patient(QStringLiteral("H-") + QString(30, QLatin1Char('9'))));
    EXPECT_EQ(repo.nextCode(), QStringLiteral("H-1") + QString(30, QLatin1Char('0')));

    // The four patients from here on differ in their next follow-up: today, a week late, tomorrow,
    // and late but passive.
    Patient ali = patient(QStringLiteral("A-1"), QStringLiteral("Ali"), QStringLiteral("Çiçekoğlu"));
    ali.phone = QStringLiteral("0532 111 22 33");
    ali.followTypes = {QStringLiteral("Diğer")};
    ali.followTypeOther = QStringLiteral("Migren");
    ali.medications = {{QStringLiteral("Coraspin"), {}, {}, {}}};
    ali.nextFollowUp = TrClock::now();
    repo.add(ali);
    Patient late = patient(QStringLiteral("A-2"));
    late.nextFollowUp = TrClock::now().addDays(-7);
    repo.add(late);
    Patient tomorrow = patient(QStringLiteral("A-3"));
    tomorrow.nextFollowUp = TrClock::now().addDays(1);
    repo.add(tomorrow);
    Patient passive = patient(QStringLiteral("A-4"));
    passive.active = false;
    passive.nextFollowUp = TrClock::now().addDays(-3);
    repo.add(passive);

    // The most overdue comes first. Today already counts as due, tomorrow does not, and a passive
    // patient is left out.
    EXPECT_EQ(codes(repo.due()), (QStringList{QStringLiteral("A-2"), QStringLiteral("A-1")}));
    EXPECT_EQ(PatientRepository::dueFollowUpCount(), 2);
    // The words are looked for separately, and plain letters find Turkish ones: "al" is in Ali and
    // "cice" in Çiçekoğlu.
    EXPECT_EQ(codes(repo.search(QStringLiteral("al cice"), std::nullopt, false)), QStringList{QStringLiteral("A-1")});
    // The two groups are not next to each other in 0532 111 22 33, so each is matched on its own.
    EXPECT_EQ(codes(repo.search(QStringLiteral("111 33"), std::nullopt, false)), QStringList{QStringLiteral("A-1")});
    EXPECT_EQ(codes(repo.search(QStringLiteral("coraspin"), std::nullopt, false)), QStringList{QStringLiteral("A-1")});
    // The text and the follow type must both fit: the same word under "Diyabet" finds nobody.
    EXPECT_EQ(codes(repo.search(QStringLiteral("migren"), QStringLiteral("Diğer"), false)),
              QStringList{QStringLiteral("A-1")});
    EXPECT_TRUE(repo.search(QStringLiteral("migren"), QStringLiteral("Diyabet"), false).empty());
    // A search of spaces filters nothing. Eight patients are stored, and the passive one is
    // missing until the last argument is true.
    EXPECT_EQ(repo.search(QStringLiteral("   "), std::nullopt, false).size(), 7u);
    EXPECT_EQ(repo.search(QString(), std::nullopt, true).size(), 8u);
    EXPECT_EQ(repo.all().front().code, QStringLiteral("A-1"));

    // The matches as places in the cached list: the same patients, and the
    // list stays whole for its holder once a write drops the cache.
    const PatientMatches found = repo.match(QStringLiteral("migren"), QStringLiteral("Diğer"), false);
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ((*found.list)[size_t(found.rows[0])].code, QStringLiteral("A-1"));
    // The list holds all patients and not just the matches; the rows are positions in it.
    EXPECT_EQ(found.list->size(), repo.all().size());
    const PatientMatches every = repo.match(QString(), std::nullopt, true);
    EXPECT_EQ(every.rows.size(), every.list->size());
    repo.add(patient(QStringLiteral("A-9")));
    // The write above drops the cache, yet the older result still points at its own list, so its
    // positions stay valid.
    EXPECT_EQ((*found.list)[size_t(found.rows[0])].code, QStringLiteral("A-1"));
    // A new match sees the added patient: nine entries against the eight in the list held before.
    EXPECT_EQ(repo.match(QString(), std::nullopt, true).list->size(), every.list->size() + 1);
    // The expected set is gathered by hand from all patients, the passive one included.
    QSet<QString> used;
    for (const Patient& p : repo.all())
        for (const QString& type : p.followTypes)
            used.insert(type);
    EXPECT_TRUE(used.contains(QStringLiteral("Diğer")));
    EXPECT_EQ(repo.usedFollowTypes(), used);
}

TEST_F(PatientDataTest, VisitsSetTheNextFollowUpAndGoWithTheirPatient)
{
    open();
    const PatientRepository repo;
    const Patient p = repo.add(patient(QStringLiteral("H-0001")));
    PatientVisit older = repo.newVisit(p.id, QStringLiteral("Diyabet"));
    older.date = TrClock::now().addDays(-10);
    older.nextFollowUp = TrClock::now().addDays(5);
    repo.saveVisit(older);
    PatientVisit newer = repo.newVisit(p.id, QStringLiteral("Diyabet"));
    newer.nextFollowUp = TrClock::now().addDays(30);
    newer.measurements[QStringLiteral("sys")] = 120;
    repo.saveVisit(newer);
    // The patient's date is taken from the newest visit, 30 days ahead, not from the nearest date,
    // which would be the 5 days of the older visit.
    EXPECT_EQ(repo.byId(p.id)->nextFollowUp, newer.nextFollowUp);
    // An older visit saved later changes nothing; same dates: the later created is newer.
    PatientVisit backdated = repo.newVisit(p.id, QString());
    backdated.date = TrClock::now().addDays(-20);
    repo.saveVisit(backdated);
    // This visit is dated 20 days back and has no next date. Being the last one saved must not
    // make it count as the newest.
    EXPECT_EQ(repo.byId(p.id)->nextFollowUp, newer.nextFollowUp);
    PatientVisit sameDay = repo.newVisit(p.id, QString());
    sameDay.date = newer.date;
    // With equal dates the creation time decides, and one second is enough.
    sameDay.createdAt = newer.createdAt.addSecs(1);
    repo.saveVisit(sameDay);
    EXPECT_EQ(repo.visitsOf(p.id).front().id, sameDay.id);
    // The newest visit names no next date, so the patient's date is cleared instead of kept from
    // the visit before.
    EXPECT_FALSE(repo.byId(p.id)->nextFollowUp.has_value());
    repo.deleteVisit(sameDay);
    repo.deleteVisit(newer);
    // After both deletions the date is worked out again from the visits that remain, and the older
    // one leads once more.
    EXPECT_EQ(repo.byId(p.id)->nextFollowUp, older.nextFollowUp);

    // A visit under another key goes with its patient too.
    Record foreign = Record::object();
    foreign["id"] = "vx";
    // The patient's id lies outside the encrypted part, so the visit can be found and deleted
    // without being decrypted.
    foreign["pid"] = p.id.toStdString();
    foreign["d"] = "enc1:AAAA";
    BoxStore::box(kPatientVisitsBox)->put(QStringLiteral("vx"), foreign);
    repo.remove(p.id);
    // Two readable visits were left besides this one; the box is empty only if all three went.
    EXPECT_TRUE(BoxStore::box(kPatientVisitsBox)->isEmpty());
    EXPECT_TRUE(repo.all().empty());
    EXPECT_TRUE(repo.visitsOf(p.id).empty());
}

TEST_F(PatientDataTest, APlaceholderBoxRefusesWritesAndCountsNothing)
{
    BoxStore::closeAll();
    test::openWithLockedBox(kPatientsBox);
    // The lock's own box is usable here and the session opens, so the refusal below comes from the
    // patients box and not from a missing key.
    open();
    EXPECT_THROW(PatientRepository().add(patient(QStringLiteral("H-0001"))), StorageError);
    // The count answers 0 instead of throwing when its box is locked.
    EXPECT_EQ(PatientRepository::dueFollowUpCount(), 0);
    // The session is closed first, so the last check shows that the refused setPin did not open
    // one.
    PatientSession::lock();
    BoxStore::closeAll();
    test::openWithLockedBox(kPatientLockBox);
    EXPECT_THROW(test::runTask(PatientLockRepository().setPin(kDataPin)), StorageError);
    EXPECT_FALSE(PatientSession::isOpen());
}

// A wrong PIN is on the disk before its answer, for both locks: a power cut
// right after it must not give the attempt back.
TEST_F(PatientDataTest, EveryWrongPinIsOnTheDiskBeforeItsAnswer)
{
    open();
    test::runTask(PasswordLockRepository().setPin(QStringLiteral("kasa2026x")));
    // Both sessions are closed again, as setting the PINs had opened them.
    PatientSession::lock();
    VaultSession::lock();
    test::SyncRecorder recorder;
    const QString patientLock = kPatientLockBox + QStringLiteral(".hive");
    const QString vaultLock = kPasswordLockBox + QStringLiteral(".hive");
    // Five rounds cover failures without a lockout and, from the fourth, with one, and stay below
    // the tenth that would wipe the vault.
    for (int i = 0; i < 5; ++i) {
        // The recorder lists the files synced during the call. The lock's file must be among them
        // by the time the call returns; others may be there too.
        EXPECT_TRUE(
            recorder.during([] { test::runTask(PatientLockRepository().recordFailure()); }).contains(patientLock));
        EXPECT_TRUE(recorder.during([] { test::runTask(PasswordLockRepository().recordFailureAndCheckWipe()); })
                        .contains(vaultLock));
    }
    // The count a try makes before its derivation is on the disk too.
    advance(3600);
    // The hour that passes above outlasts the five minutes of the fifth failure. During a lockout
    // the try would be refused without being counted, and nothing would be written.
    EXPECT_TRUE(recorder.during([] { test::runTask(PatientLockRepository().tryUnlock(QStringLiteral("yanlis"))); })
                    .contains(patientLock));
}
