// The reminder collection: windows, messages, urgency, hiding and order over
// the records of the personal, finance and office modules.
#include "reminder_test_support.h"

#include "core/storage_error.h"
#include "finance/credit_card_repository.h"
#include "finance/finance_boxes.h"
#include "finance/financial_document_repository.h"
#include "finance/lease_contract_repository.h"
#include "finance/loan_repository.h"
#include "finance/tax_deadline_repository.h"
#include "office/fire_extinguisher.h"
#include "office/office_boxes.h"
#include "office/official_document.h"
#include "office/scale_calibration.h"
#include "office/staff_repository.h"
#include "office/vehicle.h"
#include "personal/appointment.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/payment_settings_repository.h"
#include "personal/special_day.h"

using namespace rudo;
using namespace Qt::Literals::StringLiterals;

namespace {

using ReminderCollectionTest = test::ReminderBoxes;

// A fresh ReminderService is built for each call, and the fixture installs its source separately.
// What a test changes through setSource or in the boxes therefore shows in the next call without
// any object being passed around.
std::vector<ReminderEntry> collect(const QDateTime& now) { return ReminderService().collect(now); }

// Returns a pointer into the given vector, or nullptr when no entry has the id. The pointer is
// good only while that vector lives unchanged, so collect's result must be stored in a variable
// first and not passed in directly. Tests assert the pointer before they read through it.
const ReminderEntry* find(const std::vector<ReminderEntry>& entries, const QString& id)
{
    // The loop variable has to be a reference: the address of a copy would dangle as soon as the
    // function returned.
    for (const ReminderEntry& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

// Midnight of the day that lies offset days from 10 March 2026. The fixed clock stands at 15:30,
// so day(0) is already 15.5 hours past, yet the tests expect it to count as today with 0 days
// left. Deadlines are thus compared by calendar day and not by the hour.
QDateTime day(int offset) { return QDateTime(test::kReminderNow.date().addDays(offset), QTime(0, 0)); }

} // namespace

TEST_F(ReminderCollectionTest, NoRecordsNoSourceAndUndecodableRecordsGiveNothing)
{
    // SetUp has opened the boxes and installed the source, so this empty result comes from having
    // no records, unlike the one after the source is removed below.
    EXPECT_TRUE(collect(kNow).empty());
    EXPECT_EQ(ReminderService().activeCount(), 0);

    // A record that does not decode is skipped; its neighbours still remind.
    BoxStore::box(kFireExtinguishersBox)->put(u"bozuk"_s, Record{{"id", 7}});
    // Due in 5 days, which is inside the extinguisher window. The record is added after the
    // undecodable one in the same box, so the single entry expected below shows that reading goes
    // on past a bad neighbour.
    const FireExtinguisher f = FireExtinguisherRepository().add({u"Reçete"_s, {}, day(-300), day(5), {}});
    const std::vector<ReminderEntry> entries = collect(kNow);
    ASSERT_EQ(entries.size(), 1u);
    // An entry's id is a prefix for the kind of record followed by the record's own id. The other
    // tests build the ids they look up in the same way.
    EXPECT_EQ(entries[0].id, u"yangin_"_s + f.id);
    EXPECT_EQ(entries[0].message, u"Reçete bölümündeki yangın tüpünün bakım zamanı geldi."_s);
    EXPECT_EQ(entries[0].module, u"Yangın Tüpü Geçerlilik Takibi"_s);
    EXPECT_EQ(entries[0].icon, u"local_fire_department_outlined"_s);
    EXPECT_EQ(entries[0].color, QColor(0xE53935));

    // Without a source nothing is collected.
    ReminderService::setSource({});
    // The extinguisher is still stored and due, so only the removed source can empty the list. The
    // change does not leak into other tests, because SetUp installs the source again before each
    // one.
    EXPECT_TRUE(collect(kNow).empty());
    EXPECT_EQ(ReminderService().activeCount(), 0);
}

TEST_F(ReminderCollectionTest, AClosedBoxReachesCollectButNotTheHomeCounts)
{
    // An extinguisher one day overdue would normally be counted, so the zero and the empty
    // dashboard list below are caused by the closed box and not by a lack of records.
    FireExtinguisherRepository().add({u"Depo"_s, {}, day(-300), day(-1), {}});
    BoxStore::closeBox(kLoansBox);
    // One closed box fails the whole collection, even though the due extinguisher sits in another
    // box that is still open. activeCount and collectForDashboard meet the same state but answer
    // with 0 and an empty list instead of throwing.
    EXPECT_THROW(collect(kNow), StorageError);
    EXPECT_EQ(ReminderService().activeCount(), 0);
    EXPECT_TRUE(ReminderService().collectForDashboard().empty());
}

TEST_F(ReminderCollectionTest, OfficeRegistersRemindInsideTheirWindows)
{
    // Scale: deadline = last calibration + validity; 30 days ahead is in, 31 out.
    const ScaleCalibration in = ScaleCalibrationRepository().add(
        {u"Tartı A"_s, u"1"_s, addMonths(day(30), -12), 1, CalibrationValidityUnit::yil, {}});
    // Validity in months this time: 10 October 2025 plus 6 months is 10 April 2026, 31 days ahead
    // and one day outside the window.
    const ScaleCalibration out = ScaleCalibrationRepository().add(
        {u"Tartı B"_s, u"2"_s, addMonths(day(31), -6), 6, CalibrationValidityUnit::ay, {}});
    // The deadline was 8 March 2026, two days ago. A missed deadline stays listed, with the
    // wording for an expired period and no day count.
    const ScaleCalibration late = ScaleCalibrationRepository().add(
        {u"Tartı C"_s, u"3"_s, addMonths(day(-2), -6), 6, CalibrationValidityUnit::ay, {}});
    // Sixteen days ahead is too early for an extinguisher, although the 30-day window of the
    // scales would let it in. Each register has its own window.
    const FireExtinguisher tooEarly = FireExtinguisherRepository().add({u"Depo"_s, {}, day(-300), day(16), {}});
    const FireExtinguisher expired = FireExtinguisherRepository().add({u"Depo"_s, {}, day(-400), day(-1), {}});
    // Without an expiry date there is nothing to count down to, so this document must give no
    // entry at all, rather than one that is due or overdue.
    const OfficialDocument undated = OfficialDocumentRepository().add({u"Ruhsat"_s, {}, std::nullopt, {}, {}});
    const OfficialDocument dated = OfficialDocumentRepository().add({u"İmza sirküleri"_s, {}, day(0), {}, {}});

    const std::vector<ReminderEntry> entries = collect(kNow);
    const ReminderEntry* scale = find(entries, u"terazi_"_s + in.id);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->message, u"Terazi kalibrasyon beyanname süreniz yaklaşıyor: 30 gün kaldı (Tartı A)."_s);
    EXPECT_EQ(scale->urgency, ReminderUrgency::soon);
    EXPECT_FALSE(find(entries, u"terazi_"_s + out.id));
    ASSERT_TRUE(find(entries, u"terazi_"_s + late.id));
    EXPECT_EQ(find(entries, u"terazi_"_s + late.id)->message,
              u"Terazi kalibrasyon beyanname süreniz geçti (Tartı C)."_s);
    EXPECT_FALSE(find(entries, u"yangin_"_s + tooEarly.id));
    ASSERT_TRUE(find(entries, u"yangin_"_s + expired.id));
    EXPECT_EQ(find(entries, u"yangin_"_s + expired.id)->message,
              u"Depo bölümündeki yangın tüpünün bakım süresi geçti."_s);
    EXPECT_FALSE(find(entries, u"belge_"_s + undated.id));
    ASSERT_TRUE(find(entries, u"belge_"_s + dated.id));
    // On the last day the message still counts down, with 0 days, and the urgency is today. The
    // wording for an expired period starts only the day after.
    EXPECT_EQ(find(entries, u"belge_"_s + dated.id)->message,
              u"İmza sirküleri belgesinin geçerlilik süresine 0 gün kaldı."_s);
    EXPECT_EQ(find(entries, u"belge_"_s + dated.id)->urgency, ReminderUrgency::today);
}

TEST_F(ReminderCollectionTest, ChequesNotesAndLeases)
{
    // The offset sets the due date and is also part of the id, so each call in this test needs a
    // different offset to keep the documents apart.
    const auto doc = [](FinancialDocType type, int dueOffset) {
        FinancialDocument d;
        d.id = u"belge"_s + QString::number(dueOffset);
        d.docType = type;
        d.supplierNameFallback = u"Selçuk Ecza"_s;
        d.issueDate = day(-60);
        d.dueDate = day(dueOffset);
        return FinancialDocumentRepository().add(d);
    };
    const FinancialDocument chequeToday = doc(FinancialDocType::cek, 0);
    // A promissory note gets three days of grace. Due on 7 March, it can be paid until 10 March,
    // which is why the message below says 0 days and the urgency is today instead of overdue.
    const FinancialDocument noteThreeDaysAgo = doc(FinancialDocType::senet, -3);
    // Due on 11 March, its last day with grace is 14 March. It is not listed yet, although its
    // plain due date is only one day away.
    const FinancialDocument noteTomorrow = doc(FinancialDocType::senet, 1);

    // A lease whose increase month is this month, ending in 20 days.
    LeaseContract lease;
    // The id is set by hand because the lease is stored through update. It gives the two fixed ids
    // looked up below: kira_kira1 for the increase and kira_kira1_bitis for the end of the
    // contract.
    lease.id = u"kira1"_s;
    lease.landlordName = u"Ahmet Bey"_s;
    lease.startDate = day(-700);
    // The month is taken from the fixed clock, so the increase period is March, the current one.
    lease.rentIncreaseMonth = kNow.date().month();
    lease.contractEndDate = day(20);
    LeaseContractRepository().update(lease);

    const std::vector<ReminderEntry> entries = collect(kNow);
    const ReminderEntry* cheque = find(entries, chequeToday.reminderId());
    ASSERT_TRUE(cheque);
    EXPECT_EQ(cheque->message, u"Selçuk Ecza firmasına ait çekin ödeme tarihi bugündür."_s);
    EXPECT_EQ(cheque->subtitle, u"Çek · Selçuk Ecza"_s);
    EXPECT_EQ(cheque->urgency, ReminderUrgency::today);
    const ReminderEntry* note = find(entries, noteThreeDaysAgo.reminderId());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->message, u"Selçuk Ecza firmasına ait senedin son ödeme tarihine (3 gün esneklikle) 0 gün kaldı."_s);
    EXPECT_EQ(note->urgency, ReminderUrgency::today);
    EXPECT_FALSE(find(entries, noteTomorrow.reminderId()));

    // One lease can give two entries at once. They need separate ids, which is what the _bitis
    // ending provides for the second.
    const ReminderEntry* increase = find(entries, u"kira_kira1"_s);
    ASSERT_TRUE(increase);
    EXPECT_EQ(increase->message, u"Kira sözleşme yenileme ve artış dönemindesiniz (Ahmet Bey)."_s);
    EXPECT_EQ(increase->urgency, ReminderUrgency::today);
    // The entry carries the last day of the increase month as its date, while its urgency is today
    // for a collection on the 10th. Urgency here does not follow from the distance to the date.
    EXPECT_EQ(increase->date.date(), QDate(2026, 3, 31));
    ASSERT_TRUE(find(entries, u"kira_kira1_bitis"_s));
    EXPECT_EQ(find(entries, u"kira_kira1_bitis"_s)->message,
              u"Ahmet Bey ile olan kira sözleşmesinin bitiş tarihine 20 gün kaldı."_s);
}

TEST_F(ReminderCollectionTest, VehiclesRemindOfEachDeadlineWithinThirtyDays)
{
    NewVehicle car;
    car.plate = u"34 abc 123"_s;
    // Two days past and exactly 30 days ahead are both listed. The kasko date is left unset for
    // this first vehicle, and no kasko entry may appear for it.
    car.inspectionEnd = day(-2);
    car.trafficInsuranceEnd = day(30);
    const Vehicle withoutKasko = VehicleRepository().add(car);
    // The same draft is changed and added again, so a field not set anew would carry over from the
    // first vehicle. Every date is therefore overwritten, with the inspection at 31 days and the
    // traffic insurance at 200 days, both outside the window.
    car.plate = u"06 XY 9"_s;
    car.inspectionEnd = day(31);
    car.trafficInsuranceEnd = day(200);
    car.kaskoEnd = day(0);
    const Vehicle withKasko = VehicleRepository().add(car);

    // Comparing the whole list checks the order and the absence of further entries as well as the
    // texts. The order is overdue (-2 days), today (0), then soon (30), so the entries of the two
    // vehicles interleave.
    QStringList got;
    for (const ReminderEntry& e : collect(kNow))
        got << e.id + u" | "_s + e.subtitle + u" | "_s + e.message;
    // Each deadline has its own entry, with the vehicle's id in the middle and the kind of
    // deadline as the ending. The plate was entered in lower case and is shown in capitals.
    const QString a = u"arac_"_s + withoutKasko.id;
    const QString b = u"arac_"_s + withKasko.id;
    EXPECT_EQ(
        got,
        (QStringList{
            a + u"_muayene | 34 ABC 123 · muayene | 34 ABC 123 plakalı aracın muayene süresi geçti."_s,
            b + u"_kasko | 06 XY 9 · kasko | 06 XY 9 plakalı aracın kasko süresine 0 gün kaldı."_s,
            a + u"_trafik | 34 ABC 123 · trafik sigortası | 34 ABC 123 plakalı aracın trafik sigortası süresine 30 gün kaldı."_s,
        }));
}

TEST_F(ReminderCollectionTest, PaymentDaysZeroShowCardsOnTheirDayAndLoansFromIt)
{
    // With 0 as the only reminder day, nothing is announced ahead of time. This has to be set
    // before collecting, since the second half of the test widens it.
    PaymentSettingsRepository().setReminderDays({0});
    CreditCardRepository cards;
    // The card holds a day of the month and not a full date. The clock gives the 10th, so this
    // card is due today and the next one on the 11th.
    const CreditCard dueToday = cards.add({u"b"_s, u"Ziraat"_s, kNow.date().day(), false, false, u"1234"_s, {}, 1});
    const CreditCard dueTomorrow = cards.add(
        {u"b"_s, u"Garanti"_s, kNow.date().day() + 1, false, false, u"5678"_s, {}, 1});
    CreditCard paid = cards.add({u"b"_s, u"Akbank"_s, kNow.date().day(), false, false, u"0000"_s, {}, 1});
    // This card is due today like the first one, so only the payment recorded for the cycle can
    // keep it off the list.
    cards.markPaidCurrentCycle(paid);

    LoanRepository loans;
    // The first installment was due on 29 January 2026, and none of the 12 is recorded as paid.
    const Loan overdue = loans.add({u"b"_s, u"Halkbank"_s, {}, 0, day(-40), 12, false, 2.0, 12000});
    const Loan tomorrow = loans.add({u"b"_s, u"Vakıf"_s, {}, 0, day(1), 12, false, 2.0, 12000});

    const std::vector<ReminderEntry> entries = collect(kNow);
    const ReminderEntry* card = find(entries, u"kkart_"_s + dueToday.id);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->message, u"Ziraat kartının son ödeme tarihi bugündür."_s);
    EXPECT_EQ(card->subtitle, u"Ziraat · xxxx xxxx xxxx 1234"_s);
    EXPECT_EQ(card->urgency, ReminderUrgency::today);
    EXPECT_FALSE(find(entries, u"kkart_"_s + dueTomorrow.id));
    EXPECT_FALSE(find(entries, u"kkart_"_s + paid.id));

    // The earliest unpaid installment (the first, 40 days ago) stays overdue.
    const ReminderEntry* loan = find(entries, u"bkredi_"_s + overdue.id);
    ASSERT_TRUE(loan);
    EXPECT_EQ(loan->message, u"Halkbank kredisinin 1. taksidinin ödeme tarihi geçti."_s);
    EXPECT_EQ(loan->urgency, ReminderUrgency::overdue);
    EXPECT_FALSE(find(entries, u"bkredi_"_s + tomorrow.id));

    // The default window (3 days) brings tomorrow's card and installment in.
    PaymentSettingsRepository().setReminderDays({3, 1});
    // The result goes into a second vector, so the pointers taken from entries stay valid.
    // Tomorrow's items are 1 day ahead, within both values of the new setting.
    const std::vector<ReminderEntry> wider = collect(kNow);
    ASSERT_TRUE(find(wider, u"kkart_"_s + dueTomorrow.id));
    EXPECT_EQ(find(wider, u"kkart_"_s + dueTomorrow.id)->message,
              u"Garanti kartının son ödeme tarihine 1 gün kaldı."_s);
    ASSERT_TRUE(find(wider, u"bkredi_"_s + tomorrow.id));
    EXPECT_EQ(find(wider, u"bkredi_"_s + tomorrow.id)->message, u"Vakıf kredisinin 1. taksidine 1 gün kaldı."_s);
}

TEST_F(ReminderCollectionTest, LeaveRemindsOnTheReturnDayAndThreeDaysAfter)
{
    StaffMember draft;
    draft.fullName = u"Ayşe Yılmaz"_s;
    const StaffMember ayse = StaffRepository::add(draft);
    const auto leave = [](const QString& staffId, int endOffset) {
        LeaveRecord r;
        // The end date is the last day of leave and the return day is the day after. An offset of
        // -1 means leave ended on 9 March and the return is today, 10 March.
        r.staffId = staffId;
        r.startDate = day(endOffset - 5);
        r.endDate = day(endOffset);
        return LeaveRecordRepository::add(r);
    };
    const LeaveRecord yesterday = leave(ayse.id, -1);
    // No staff member has this id. The reminder must still appear, with the general word Personel
    // in place of the name.
    const LeaveRecord missingStaff = leave(u"yok"_s, -1);
    // Leave ended on 6 March and the return was on 7 March, three days ago, the last day on which
    // it is still listed. The next record returned on 6 March, four days ago, and has dropped out.
    const LeaveRecord fourDays = leave(ayse.id, -4);
    const LeaveRecord fiveDays = leave(ayse.id, -5);

    const std::vector<ReminderEntry> entries = collect(kNow);
    const ReminderEntry* back = find(entries, u"izin_"_s + yesterday.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->message, u"Bugün Ayşe Yılmaz adlı personelin izinden dönüş günü."_s);
    EXPECT_EQ(back->urgency, ReminderUrgency::today);
    ASSERT_TRUE(find(entries, u"izin_"_s + missingStaff.id));
    EXPECT_EQ(find(entries, u"izin_"_s + missingStaff.id)->message,
              u"Bugün Personel adlı personelin izinden dönüş günü."_s);
    const ReminderEntry* returned = find(entries, u"izin_"_s + fourDays.id);
    ASSERT_TRUE(returned);
    EXPECT_EQ(returned->message, u"Ayşe Yılmaz adlı personel izinden döndü (7 Mart 2026)."_s);
    EXPECT_EQ(returned->urgency, ReminderUrgency::overdue);
    EXPECT_FALSE(find(entries, u"izin_"_s + fiveDays.id));
}

TEST_F(ReminderCollectionTest, AppointmentsByWholeHoursAndSnooze)
{
    AppointmentRepository repo;
    struct Case {
        qint64 minutes;
        QString expected; // empty: not listed
    };
    // The wait is cut down to whole hours before it is judged. 59 minutes is 0 hours and gives the
    // text for under an hour; 119 minutes is 1 hour and gives the clock time, 17:29. 1499 minutes
    // is 24 hours and still in, while 1500 is 25 hours and out.
    const Case cases[] = {
        {59, u"Randevunuza 1 saatten az kaldı: A59."_s},
        {119, u"Yaklaşan randevunuz var: A119 (17:29)."_s},
        {120, u"Yaklaşan randevunuz var: A120 (17:30)."_s},
        {24 * 60 + 59, u"Yaklaşan randevunuz var: A1499 (16:29)."_s},
        {25 * 60, {}},
    };
    // Filled in the order of cases, so the same index serves both in the checks below.
    QStringList ids;
    for (const Case& c : cases)
        ids << repo.add(u"A"_s + QString::number(c.minutes), {}, {}, {}, kNow.addSecs(c.minutes * 60)).reminderId();
    // A past one and a snoozed one never appear.
    const QString past = repo.add(u"Geçmiş"_s, {}, {}, {}, kNow.addSecs(-60)).reminderId();
    // At 30 minutes ahead this would be listed. It is snoozed until 16:30, later than its own time
    // of 16:00, so it must be absent at 15:30.
    Appointment snoozed = repo.add(u"Ertelenen"_s, {}, {}, {}, kNow.addSecs(30 * 60));
    snoozed = repo.snoozeUntil(snoozed, kNow.addSecs(3600));

    const std::vector<ReminderEntry> entries = collect(kNow);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ReminderEntry* e = find(entries, ids[int(i)]);
        if (cases[i].expected.isEmpty()) {
            EXPECT_FALSE(e) << cases[i].minutes;
            // The skip is needed because e is null for a case that is not listed, and the checks
            // after it read through the pointer.
            continue;
        }
        ASSERT_TRUE(e) << cases[i].minutes;
        EXPECT_EQ(e->message, cases[i].expected);
        EXPECT_EQ(e->module, u"Randevularım"_s);
    }
    EXPECT_FALSE(find(entries, past));
    EXPECT_FALSE(find(entries, snoozed.reminderId()));
    // Tomorrow's appointment is "soon" by the calendar.
    EXPECT_EQ(find(entries, ids[3])->urgency, ReminderUrgency::soon);
    EXPECT_EQ(find(entries, ids[0])->urgency, ReminderUrgency::today);
}

TEST_F(ReminderCollectionTest, DoctorAppointmentsSayTodayOrTomorrowAndRoundShortWaitsUp)
{
    DoctorAppointmentRepository repo;
    // Returns the reminder id directly, since the checks need nothing else from the stored
    // appointment.
    const auto add = [&repo](const QDateTime& at, std::optional<QString> person, const QString& department) {
        return repo.add(u"Şehir Hastanesi"_s, std::move(person), u"Dr. X"_s, department, at, std::nullopt).reminderId();
    };
    // 17.5 hours ahead and on the next calendar day, so the message says tomorrow. The one after
    // it, at 20:30 on the same day, says today.
    const QString nextMorning = add(QDateTime(kNow.date().addDays(1), QTime(9, 0)), u"Annem"_s, u"Kardiyoloji"_s);
    const QString laterToday = add(kNow.addSecs(5 * 3600), std::nullopt, {});
    // A wait of 2 hours 59 minutes is rounded up, giving "less than 3 hours". Cutting it down to
    // 2, as for whole hours, would make that sentence untrue.
    const QString soon = add(kNow.addSecs(2 * 3600 + 59 * 60), std::optional<QString>(u""_s), u"KBB"_s);
    // 25 hours ahead is 16:30 tomorrow. It is also on the next calendar day, yet stays out, so the
    // limit is in hours and not in days.
    const QString tooFar = add(kNow.addSecs(25 * 3600), std::nullopt, {});

    const std::vector<ReminderEntry> entries = collect(kNow);
    ASSERT_TRUE(find(entries, nextMorning));
    EXPECT_EQ(find(entries, nextMorning)->message, u"Yarın randevunuz var: Şehir Hastanesi (09:00)."_s);
    EXPECT_EQ(find(entries, nextMorning)->subtitle, u"Annem · Şehir Hastanesi · Kardiyoloji"_s);
    ASSERT_TRUE(find(entries, laterToday));
    EXPECT_EQ(find(entries, laterToday)->message, u"Bugün randevunuz var: Şehir Hastanesi (20:30)."_s);
    // With neither a person nor a department, the subtitle is the hospital alone, without stray
    // separators.
    EXPECT_EQ(find(entries, laterToday)->subtitle, u"Şehir Hastanesi"_s);
    ASSERT_TRUE(find(entries, soon));
    EXPECT_EQ(find(entries, soon)->message, u"Randevunuza 3 saatten az kaldı: Şehir Hastanesi."_s);
    EXPECT_EQ(find(entries, soon)->subtitle, u"Şehir Hastanesi · KBB"_s);
    EXPECT_FALSE(find(entries, tooFar));
}

TEST_F(ReminderCollectionTest, BirthdaysSpecialDaysAndTaxItemsInTheirWeeks)
{
    // 29 February in a common year falls on 28 February, with the age reached.
    const QDateTime feb28(QDate(2027, 2, 28), QTime(10, 0));
    // The clock is moved to the moment that is passed to collect, so code that reads the clock and
    // code that takes the argument agree on the day.
    TrClock::setNow(feb28);
    const Birthday leap = BirthdayRepository().add(u"Deniz"_s, QDateTime(QDate(2000, 2, 29), QTime(0, 0)), {});
    // From 28 February 2027 to 7 March is 7 days, the edge of the birthday window; the next
    // birthday, on 8 March, is 8 days away and stays out.
    const Birthday inAWeek = BirthdayRepository().add(u"Ece"_s, QDateTime(QDate(1990, 3, 7), QTime(0, 0)), {});
    const Birthday tooFar = BirthdayRepository().add(u"Can"_s, QDateTime(QDate(1990, 3, 8), QTime(0, 0)), {});
    SpecialDayRepository days;
    const SpecialDay today = days.add(u"Yıl dönümü"_s, {}, {}, SpecialDayRepeatMode::yearly, 28, 2, {}, {}, {}, 1);
    // A one-time day from yesterday is over. It has no next occurrence, unlike the yearly one
    // above.
    const SpecialDay pastOnce = days.add(u"Açılış"_s, {}, {}, SpecialDayRepeatMode::oneTime, 27, 2, 2027, {}, {}, 1);
    const SpecialDay soon = days.add(u"Kongre"_s, {}, {}, SpecialDayRepeatMode::oneTime, 3, 3, 2027, {}, {}, 1);

    std::vector<ReminderEntry> entries = collect(feb28);
    ASSERT_TRUE(find(entries, leap.reminderId()));
    EXPECT_EQ(find(entries, leap.reminderId())->message, u"Bugün Deniz adlı kişinin doğum günü! (27 yaşında oluyor)"_s);
    ASSERT_TRUE(find(entries, inAWeek.reminderId()));
    EXPECT_EQ(find(entries, inAWeek.reminderId())->message, u"Ece adlı kişinin doğum gününe 7 gün kaldı."_s);
    EXPECT_FALSE(find(entries, tooFar.reminderId()));
    ASSERT_TRUE(find(entries, today.reminderId()));
    EXPECT_EQ(find(entries, today.reminderId())->message, u"Bugün: Yıl dönümü."_s);
    EXPECT_FALSE(find(entries, pastOnce.reminderId()));
    ASSERT_TRUE(find(entries, soon.reminderId()));
    EXPECT_EQ(find(entries, soon.reminderId())->message, u"Kongre için 3 gün kaldı."_s);

    // Tax items: due within 14 days unless done for the current cycle.
    TrClock::setNow(kNow); // 10 March
    TaxDeadlineRepository tax;
    // The 24th is exactly 14 days after 10 March and still in; the item on the 25th, added below,
    // is 15 days away and out.
    const TaxDeadlineItem kdv = tax.add(u"KDV Beyannamesi"_s, {3}, 24, {});
    TaxDeadlineItem done = tax.add(u"Muhtasar"_s, {3}, 20, {});
    // On the 20th this item would be 10 days away and inside the window, so its absence below
    // comes from being marked done.
    tax.markCompletedCurrentCycle(done);
    const TaxDeadlineItem later = tax.add(u"Geçici Vergi"_s, {3}, 25, {});
    // Assigning to entries ends the life of the earlier results. That is harmless here because
    // every check calls find again and keeps no pointer.
    entries = collect(kNow);
    ASSERT_TRUE(find(entries, u"vergi_"_s + kdv.id));
    EXPECT_EQ(find(entries, u"vergi_"_s + kdv.id)->message, u"KDV Beyannamesi tarihine 14 gün kaldı."_s);
    EXPECT_FALSE(find(entries, u"vergi_"_s + done.id));
    EXPECT_FALSE(find(entries, u"vergi_"_s + later.id));
}

TEST_F(ReminderCollectionTest, HiddenEntriesStayCountedAndTheOrderIsUrgencyThenDate)
{
    FireExtinguisherRepository ext;
    // The records are added from the latest deadline to the earliest, the reverse of the expected
    // order, so the order in which they were stored cannot pass the check. The subtitles A to E
    // spell out the order wanted.
    const FireExtinguisher soonLate = ext.add({u"E"_s, {}, day(-300), day(9), {}});
    const FireExtinguisher soonEarly = ext.add({u"D"_s, {}, day(-300), day(2), {}});
    const FireExtinguisher today = ext.add({u"C"_s, {}, day(-300), day(0), {}});
    const FireExtinguisher overdueRecent = ext.add({u"B"_s, {}, day(-300), day(-1), {}});
    const FireExtinguisher overdueOld = ext.add({u"A"_s, {}, day(-300), day(-8), {}});
    // Hiding is stored per reminder id and leaves the extinguisher record itself untouched.
    DashboardVisibilityRepository().setHidden(today.reminderId(), true);

    const std::vector<ReminderEntry> entries = collect(kNow);
    QStringList order;
    for (const ReminderEntry& e : entries)
        order << e.subtitle;
    EXPECT_EQ(order, (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
    EXPECT_FALSE(find(entries, today.reminderId())->showOnDashboard);
    EXPECT_TRUE(find(entries, soonLate.reminderId())->showOnDashboard);
    // The count includes the hidden entry, so it is 5, while the dashboard list leaves it out and
    // has 4. collect also returns it, with showOnDashboard false.
    EXPECT_EQ(ReminderService().activeCount(), 5);
    const std::vector<ReminderEntry> dashboard = ReminderService().collectForDashboard();
    ASSERT_EQ(dashboard.size(), 4u);
    EXPECT_FALSE(find(dashboard, today.reminderId()));
    EXPECT_EQ(dashboard.front().id, overdueOld.reminderId());
    (void)soonEarly;
    (void)overdueRecent;
}

TEST_F(ReminderCollectionTest, TheBoxesOfAPrefixAreThoseItsRemindersAreDrawnFrom)
{
    struct Case {
        QStringList prefixes;
        QStringList boxes;
    };
    // The lists are compared with their order. For the two appointment prefixes the doctor's box
    // comes first although its prefix is given second, so the result does not follow the order of
    // the prefixes. A prefix that no box stands behind gives an empty list.
    const std::vector<Case> cases = {
        {{u"kkart_"_s}, {kCreditCardsBox}},
        {{u"kira_"_s}, {kLeaseContractsBox}},
        {{u"izin_"_s}, {kLeaveRecordsBox}},
        {{u"randevu_"_s, u"doktor_"_s}, {kDoctorAppointmentsBox, kAppointmentsBox}},
        {{u"eczane_veri"_s}, {u"be_pharmacy_data"_s}},
        {{u"hayatdurum_"_s}, {}},
    };
    // As the installed source tells the screens.
    for (const Case& c : cases)
        EXPECT_EQ(ReminderService().sourceBoxes(c.prefixes), c.boxes) << c.prefixes.join(u',').toStdString();
    // Each of the sixteen kinds reads a personal box: one that can stand locked.
    EXPECT_EQ(reminderBoxes().size(), 16);
    // The fixture opens the settings box and the names in encryptedBoxNames. A reminder box
    // outside that list would stay closed in these tests.
    for (const QString& box : reminderBoxes())
        EXPECT_TRUE(encryptedBoxNames().contains(box)) << box.toStdString();
}
