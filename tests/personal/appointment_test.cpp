// Appointments and doctor appointments: the stored form, the repositories'
// reads and writes, and the combined list's rows.
#include "locked_box.h"

#include "core/storage_error.h"
#include "core/tr_date.h"
#include "personal/appointment.h"
#include "personal/personal_record_boxes.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks appointments and doctor appointments over real boxes, with the clock held at this moment.
// Records go in through add, or as raw maps where the reading rules are tested, and come back
// through all, upcoming or the stored map. The fixed clock is both the date given to a record that
// has none and the border between upcoming and past. CombinedAppointments merges the two boxes
// into rows, so its test opens and fills both.
const QDateTime kNow(QDate(2026, 3, 10), QTime(15, 30));

class AppointmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        TrClock::setNow(kNow);
    }
    void TearDown() override
    {
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
        // An empty moment replaces kNow, so that the fixed time does not carry over into the next
        // test.
        TrClock::setNow({});
    }
};

// Gives the keys in the record's own order, so comparing with a list checks their order as well as
// their presence.
QStringList keysOf(const Record& map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace

TEST_F(AppointmentTest, StoredFormReadsByItsRulesAndSkipsUnreadableRecords)
{
    auto box = BoxStore::openBox(kAppointmentsBox);
    BoxStore::openBox(kDoctorAppointmentsBox);
    const AppointmentRepository repo;
    const Appointment a = repo.add(QStringLiteral("  Depo toplantısı "), std::nullopt, QStringLiteral("Merkez"),
                                   std::nullopt, kNow.addDays(2));
    EXPECT_EQ(a.title, QStringLiteral("Depo toplantısı"));
    const Record stored = *box->get(a.id);
    // Fields without a value are written as null, not left out, so all eight keys are there even
    // though no person, note or snooze was given.
    EXPECT_EQ(keysOf(stored), (QStringList{u"id"_s, u"title"_s, u"personOrInstitution"_s, u"address"_s, u"note"_s,
                                           u"appointmentDateTime"_s, u"snoozedUntil"_s, u"createdAt"_s}));
    EXPECT_TRUE(stored["personOrInstitution"].is_null());
    EXPECT_TRUE(stored["snoozedUntil"].is_null());
    EXPECT_EQ(Appointment::fromMap(stored), a);

    // No date and time: the moment of reading; a number where a text is due: skipped and counted.
    box->put(u"bare"_s, Record{{"id", "bare"}, {"title", "Eski kayıt"}});
    box->put(u"bad"_s, Record{{"id", "bad"}, {"title", 42}});
    // A date of the wrong type rejects the record, whereas a missing date, as in "bare", only
    // falls back to the clock.
    box->put(u"bad-time"_s, Record{{"id", "bad-time"}, {"appointmentDateTime", 1700000000}});
    const std::vector<Appointment> all = repo.all();
    ASSERT_EQ(all.size(), 2u);
    // Found by id, so that the check does not depend on the order of all().
    const auto bare = std::find_if(all.begin(), all.end(), [](const Appointment& x) { return x.id == u"bare"_s; });
    ASSERT_NE(bare, all.end());
    EXPECT_EQ(bare->appointmentDateTime, kNow);
    EXPECT_EQ(bare->title, QStringLiteral("Eski kayıt"));
    EXPECT_EQ(CorruptRecords::counts().value(kAppointmentsBox), 2);

    const DoctorAppointmentRepository doctors;
    // The person is optional and stays null when not given. Doctor and department are plain texts:
    // blanks and a null QString are both stored as "", never as null.
    const DoctorAppointment d = doctors.add(QStringLiteral(" Şehir Hastanesi "), std::nullopt, QStringLiteral("  "),
                                            QString(), kNow, std::nullopt);
    const Record dm = *BoxStore::box(kDoctorAppointmentsBox)->get(d.id);
    EXPECT_EQ(dm["hospitalName"], "Şehir Hastanesi");
    EXPECT_EQ(dm["doctorName"], "");
    EXPECT_EQ(dm["department"], "");
    EXPECT_TRUE(dm["personName"].is_null());
    EXPECT_EQ(keysOf(dm).size(), 8);
}

TEST_F(AppointmentTest, UpcomingStartsAtNowAndSnoozesReplaceEachOther)
{
    BoxStore::openBox(kAppointmentsBox);
    BoxStore::openBox(kDoctorAppointmentsBox);
    const AppointmentRepository repo;
    const Appointment later = repo.add(u"Sonra"_s, {}, {}, {}, kNow.addSecs(7200));
    // The border is inclusive: an appointment exactly at kNow is still upcoming, one 60 seconds
    // earlier is not. The result is ordered by time, so this one precedes "Sonra", which was added
    // first.
    const Appointment atNow = repo.add(u"Şimdi"_s, {}, {}, {}, kNow);
    repo.add(u"Geçti"_s, {}, {}, {}, kNow.addSecs(-60));
    const std::vector<Appointment> upcoming = repo.upcoming();
    ASSERT_EQ(upcoming.size(), 2u);
    EXPECT_EQ(upcoming[0].id, atNow.id);
    EXPECT_EQ(upcoming[1].id, later.id);

    repo.snoozeUntil(later, kNow.addSecs(3600));
    // The same copy is passed twice, still without a snooze of its own. The stored value ends at
    // 11 March 15:30, the second call's moment, not the first one's 16:30.
    repo.snoozeUntil(later, kNow.addSecs(24 * 3600));
    std::vector<Appointment> all = repo.all();
    auto stored = std::find_if(all.begin(), all.end(), [&](const Appointment& x) { return x.id == later.id; });
    EXPECT_EQ(stored->snoozedUntil, kNow.addSecs(24 * 3600));
    repo.clearSnooze(*stored);
    all = repo.all();
    // Assigning to the vector invalidated the iterator, so the record is looked up again.
    stored = std::find_if(all.begin(), all.end(), [&](const Appointment& x) { return x.id == later.id; });
    EXPECT_FALSE(stored->snoozedUntil.has_value());
}

TEST_F(AppointmentTest, CombinedRowsTitleSearchAndSplit)
{
    BoxStore::openBox(kAppointmentsBox);
    BoxStore::openBox(kDoctorAppointmentsBox);
    const DoctorAppointmentRepository doctors;
    // Has neither person nor department, so its title is the hospital alone. The doctor's name is
    // left out of the title but can be found by searching.
    const DoctorAppointment alone = doctors.add(u"Devlet Hastanesi"_s, std::nullopt, u"Dr. Ayşe Kaya"_s, QString(),
                                                kNow.addDays(1), std::nullopt);
    // Has person, hospital and department, which the title joins in that order with a middle dot.
    const DoctorAppointment full = doctors.add(u"Eğitim Hastanesi"_s, u"Eşim"_s, QString(), u"Kardiyoloji"_s,
                                               kNow.addDays(-3), std::nullopt);
    AppointmentRepository().add(u"Vergi dairesi"_s, u"Mali müşavir"_s, {}, {}, kNow.addDays(-1));
    AppointmentRepository().add(u"Banka"_s, {}, {}, {}, kNow.addDays(3));

    // A row has a slot for each of the two kinds; here the first is empty and the second holds the
    // doctor appointment.
    const RandevuKaydi aloneRow{std::nullopt, alone};
    EXPECT_EQ(aloneRow.baslik(), QStringLiteral("Devlet Hastanesi"));
    EXPECT_EQ(RandevuKaydi({std::nullopt, full}).baslik(), QStringLiteral("Eşim · Eğitim Hastanesi · Kardiyoloji"));
    EXPECT_TRUE(aloneRow.aramaMetni().contains(u"Dr. Ayşe Kaya"_s));
    // The search text also carries the name of the kind, so typing it finds the row.
    EXPECT_TRUE(aloneRow.aramaMetni().contains(u"Doktor muayenesi"_s));
    // The prefix marks the reminder as belonging to a doctor appointment, and the record id
    // follows it.
    EXPECT_EQ(aloneRow.reminderId(), u"doktor_"_s + alone.id);

    const CombinedAppointments combined;
    // The rows lie at +1, -3, -1 and +3 days. Upcoming runs from the nearest outwards, +1 then +3,
    // and past also starts at the nearest, -1 then -3.
    const auto [upcoming, past] = combined.split(kNow);
    ASSERT_EQ(upcoming.size(), 2u);
    EXPECT_EQ(upcoming[0].baslik(), QStringLiteral("Devlet Hastanesi"));
    EXPECT_EQ(upcoming[1].baslik(), QStringLiteral("Banka"));
    ASSERT_EQ(past.size(), 2u);
    EXPECT_EQ(past[0].baslik(), QStringLiteral("Vergi dairesi")); // the latest first
    EXPECT_EQ(past[1].tur(), RandevuTuru::doktor);

    // The row's kind decides which box is touched: the doctor box held two records and keeps
    // "full".
    combined.remove(aloneRow);
    EXPECT_EQ(DoctorAppointmentRepository().all().size(), 1u);
}

TEST_F(AppointmentTest, ALockedBoxReadsEmptyAndRefusesWrites)
{
    // The box is open as a placeholder, so reading finds nothing. Adding has to throw, or the
    // appointment would seem saved and be gone at exit.
    test::openWithLockedBox(kAppointmentsBox);
    const AppointmentRepository repo;
    EXPECT_TRUE(repo.all().empty());
    EXPECT_THROW(repo.add(u"Toplantı"_s, {}, {}, {}, kNow), StorageError);
}
