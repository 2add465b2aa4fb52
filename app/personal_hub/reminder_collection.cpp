/*
 * Gathers the reminders of the finance, office, personal and pharmacy modules into one sorted
 * list. A table ties an id prefix and a storage box to a step that reads one kind of record, skips
 * what is outside its time window and adds entries to a shared Collector. collectReminders runs
 * the steps in table order against one fixed moment, then marks the entries hidden from the
 * dashboard and sorts them. reminderBoxes answers from the same table which boxes the reminders
 * depend on, and installReminderSource hands both functions to the reminder service.
 */
#include "personal_hub/reminder_collection.h"

#include "core/tr_date.h"
#include "finance/credit_card_repository.h"
#include "finance/finance_boxes.h"
#include "finance/financial_document_repository.h"
#include "finance/insurance_repository.h"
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
#include "personal/personal_record_boxes.h"
#include "personal/special_day.h"
#include "pharmacy_import/pharmacy_data_reminder.h"
#include "pharmacy_import/pharmacy_import_boxes.h"

#include <algorithm>
#include <tuple>

namespace rudo {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString kDot = u" · "_s;

// One module's look.
struct Module {
    QString title;
    QString icon;
    QColor color;
};

const Module kDocuments{u"Çek/Senet Takibi"_s, u"receipt_long"_s, QColor(0xFBC02D)};
const Module kInsurance{u"Sigorta İşlemleri"_s, u"shield_outlined"_s, QColor(0x00838F)};
const Module kLease{u"Kira Sözleşmeleri Takibi"_s, u"home_work_outlined"_s, QColor(0x00897B)};
const Module kScale{u"Terazi Kalibrasyon Takibi"_s, u"balance_outlined"_s, QColor(0x7B1FA2)};
const Module kExtinguisher{u"Yangın Tüpü Geçerlilik Takibi"_s, u"local_fire_department_outlined"_s, QColor(0xE53935)};
const Module kLeave{u"Personel İzin Takibi"_s, u"event_busy_outlined"_s, QColor(0x3949AB)};
const Module kVehicle{u"Araç Muayene ve Sigorta Takibi"_s, u"directions_car_outlined"_s, QColor(0x546E7A)};
const Module kDoctor{u"Randevularım · Doktor muayenesi"_s, u"medical_services_outlined"_s, QColor(0xD81B60)};
const Module kCard{u"Kredi Kartı Takibim"_s, u"credit_card"_s, QColor(0x1E88E5)};
const Module kLoan{u"Banka Kredi Takibim"_s, u"account_balance"_s, QColor(0x6D4C41)};
const Module kBirthday{u"Özel Günler · Doğum günü"_s, u"cake_outlined"_s, QColor(0xEC407A)};
const Module kAppointment{u"Randevularım"_s, u"event_note_outlined"_s, QColor(0x00ACC1)};
const Module kSpecialDay{u"Özel Günler"_s, u"star_outline"_s, QColor(0xFFA000)};
// For official documents; kDocuments, with the plural name, belongs to cheques and notes.
const Module kDocument{u"Resmi Belgeler"_s, u"description_outlined"_s, QColor(0x455A64)};
const Module kTax{u"Vergi/SGK Resmi Takvimi"_s, u"event_available_outlined"_s, QColor(0x6D4C41)};
const Module kPharmacyData{u"Eczane Analizi"_s, u"update_outlined"_s, QColor(0x00897B)};

// Expects days counted from now to the date: -1 is overdue, 0 is today, and 1 or more is soon,
// however far ahead.
ReminderUrgency urgencyOf(qint64 days)
{
    if (days < 0)
        return ReminderUrgency::overdue;
    return days == 0 ? ReminderUrgency::today : ReminderUrgency::soon;
}

QString num(qint64 n) { return QString::number(n); }

// Gathers the entries of one call.
class Collector {
public:
    // The moment is copied once, so the steps that measure through the collector agree on what
    // today is even if midnight passes during the run.
    explicit Collector(const QDateTime& now) : m_now(now) {}

    // Moves the entries out, so it is meant to be called once, after the last step.
    std::vector<ReminderEntry> take() { return std::move(m_entries); }

    qint64 daysTo(const QDateTime& date) const { return daysBetween(m_now, date); }
    // Whole hours from now to the moment, truncated toward zero.
    qint64 hoursTo(const QDateTime& moment) const { return m_now.msecsTo(moment) / 3'600'000; }
    const QDateTime& now() const { return m_now; }

    // For steps whose urgency does not follow from the date. The braces fill the entry by
    // position, so their order must match the fields of ReminderEntry.
    void add(const QString& id, const Module& module, const QString& subtitle, const QString& message,
             const QDateTime& date, ReminderUrgency urgency)
    {
        m_entries.push_back({id, module.title, module.icon, module.color, subtitle, message, date, urgency, true});
    }
    // Derives the urgency from the date: one that is two days ahead gives soon, yesterday gives
    // overdue.
    void add(const QString& id, const Module& module, const QString& subtitle, const QString& message,
             const QDateTime& date)
    {
        add(id, module, subtitle, message, date, urgencyOf(daysTo(date)));
    }

private:
    QDateTime m_now;
    std::vector<ReminderEntry> m_entries;
};

// 1. Cheques and notes not paid, from 3 days before the last payable day on.
void financialDocuments(Collector& c)
{
    for (const FinancialDocument& doc : FinancialDocumentRepository().pending()) {
        // A note may be paid three calendar days after its due date.
        const QDateTime date = doc.lastPayableDate();
        // Counted to the last payable day, not to the due date. There is no lower limit, so a
        // document whose day has passed keeps its reminder for as long as pending() returns it.
        const qint64 d = c.daysTo(date);
        if (d > 3)
            continue;
        const QString& name = doc.supplierNameFallback;
        const bool note = doc.docType == FinancialDocType::senet;
        QString message;
        if (note)
            message = d < 0 ? name + u" firmasına ait senedin ödeme süresi (3 günlük esneklikle) geçti."_s
                            : name + u" firmasına ait senedin son ödeme tarihine (3 gün esneklikle) "_s + num(d)
                                  + u" gün kaldı."_s;
        else if (d < 0)
            message = name + u" firmasına ait çekin ödeme tarihi geçti."_s;
        else if (d == 0)
            message = name + u" firmasına ait çekin ödeme tarihi bugündür."_s;
        else
            message = name + u" firmasına ait çekin ödeme tarihine "_s + num(d) + u" gün kaldı."_s;
        // The id must begin with the prefix this step has in reminderKinds(), since reminderBoxes
        // finds the box by that prefix; the same holds for the other steps.
        c.add(u"cek_senet_"_s + doc.id, kDocuments, financialDocTypeLabel(doc.docType) + kDot + name, message, date);
    }
}

// 2. Unpaid insurance policies, from 3 days before the due date on.
void insurance(Collector& c)
{
    for (const InsuranceRecord& policy : InsuranceRepository().all()) {
        if (policy.isPaid)
            continue;
        // Only the upper side is limited: 3 days ahead is reported, 4 is not, and an overdue
        // policy stays until it is marked paid.
        const qint64 d = c.daysTo(policy.dueDate);
        if (d > 3)
            continue;
        const QString label = insuranceTypeLabel(policy.type);
        // Leaves the parenthesis open; each branch below closes it and adds the suffix that fits
        // the date.
        QString message = policy.companyName + u" ("_s + label;
        if (d < 0)
            message += u") vadesi geçti."_s;
        else if (d == 0)
            message += u") vade tarihi bugündür."_s;
        else
            message += u") vadesine "_s + num(d) + u" gün kaldı."_s;
        c.add(u"sigorta_"_s + policy.id, kInsurance, label + kDot + policy.companyName, message, policy.dueDate);
    }
}

// 5 and 6. Leases: the increase month all month long; the end date from 30 days ahead on.
void leases(Collector& c)
{
    const QDate today = c.now().date();
    // The increase reminder carries the last day of the month as its date, at the start of that
    // day: on 5 March it is 31 March.
    const QDateTime monthEnd = QDate(today.year(), today.month(), today.daysInMonth()).startOfDay();
    // Read once for both loops. The first loop adds the increase reminders and the second the end
    // dates, so one lease can produce two entries.
    const std::vector<LeaseContract> contracts = LeaseContractRepository().all();
    for (const LeaseContract& lease : contracts) {
        if (lease.rentIncreaseMonth != today.month())
            continue;
        // The urgency is given explicitly, because the month's end would make it soon on every day
        // but the last, while the increase is current all month.
        c.add(u"kira_"_s + lease.id, kLease, lease.landlordName,
              u"Kira sözleşme yenileme ve artış dönemindesiniz ("_s + lease.landlordName + u")."_s, monthEnd,
              ReminderUrgency::today);
    }
    for (const LeaseContract& lease : contracts) {
        if (!lease.contractEndDate)
            continue;
        const qint64 d = c.daysTo(*lease.contractEndDate);
        if (d > 30)
            continue;
        const QString message = d < 0 ? lease.landlordName + u" ile olan kira sözleşmesinin bitiş tarihi geçti."_s
                                      : lease.landlordName + u" ile olan kira sözleşmesinin bitiş tarihine "_s + num(d)
                                            + u" gün kaldı."_s;
        // The suffix keeps this id apart from the increase reminder of the same lease, so the
        // dashboard setting of one does not affect the other.
        c.add(u"kira_"_s + lease.id + u"_bitis"_s, kLease, lease.landlordName, message, *lease.contractEndDate);
    }
}

// 3. Scales: the legal calibration deadline, from 30 days ahead on.
void scaleCalibrations(Collector& c)
{
    for (const ScaleCalibration& s : ScaleCalibrationRepository().all()) {
        const QDateTime date = s.nextDeadline();
        // A deadline 30 days ahead is included and one 31 days ahead is not; a missed deadline
        // stays listed for as long as nextDeadline() returns it.
        const qint64 d = c.daysTo(date);
        if (d > 30)
            continue;
        const QString message = d < 0 ? u"Terazi kalibrasyon beyanname süreniz geçti ("_s + s.brandModel + u")."_s
                                      : u"Terazi kalibrasyon beyanname süreniz yaklaşıyor: "_s + num(d)
                                            + u" gün kaldı ("_s + s.brandModel + u")."_s;
        c.add(u"terazi_"_s + s.id, kScale, s.brandModel, message, date);
    }
}

// 4. Fire extinguishers: from 15 days before the expiry on.
void fireExtinguishers(Collector& c)
{
    for (const FireExtinguisher& f : FireExtinguisherRepository().all()) {
        const qint64 d = c.daysTo(f.expiryDate);
        if (d > 15)
            continue;
        // The text holds no day count, so it is the same from 15 days ahead up to the expiry day
        // itself and changes only once the date has passed.
        const QString message = f.location
                                + (d < 0 ? u" bölümündeki yangın tüpünün bakım süresi geçti."_s
                                         : u" bölümündeki yangın tüpünün bakım zamanı geldi."_s);
        c.add(u"yangin_"_s + f.id, kExtinguisher, f.location, message, f.expiryDate);
    }
}

// 7. Leave: the return day (the calendar day after the last day of leave) and
// the three days after it.
void staffLeave(Collector& c)
{
    for (const LeaveRecord& leave : LeaveRecordRepository::all()) {
        // The time of day is dropped before the day is added. Leave that ends on 14 March gives 15
        // March at the start of the day.
        const QDateTime returnDay = dateOnly(leave.endDate).date().addDays(1).startOfDay();
        const qint64 d = c.daysTo(returnDay);
        // Limited on both sides, unlike the deadline steps. For a return on 15 March the reminder
        // shows from the 15th to the 18th and then disappears without anyone marking it done.
        if (d < -3 || d > 0)
            continue;
        const std::optional<StaffMember> member = StaffRepository::byId(leave.staffId);
        // A leave record can outlast its staff member; the reminder then uses a general word in
        // place of the name.
        const QString name = member ? member->fullName : u"Personel"_s;
        const QDate day = returnDay.date();
        const QString message = d == 0 ? u"Bugün "_s + name + u" adlı personelin izinden dönüş günü."_s
                                       : name + u" adlı personel izinden döndü ("_s + num(day.day()) + u' '
                                             + trMonthName(day.month()) + u' ' + num(day.year()) + u")."_s;
        // The urgency comes from the return day, so the entry is today on that day and overdue on
        // the three days after it.
        c.add(u"izin_"_s + leave.id, kLeave, name, message, returnDay);
    }
}

// 8. Vehicles: inspection, traffic insurance and kasko, from 30 days ahead on.
void vehicles(Collector& c)
{
    for (const Vehicle& v : VehicleRepository().all()) {
        // Each entry holds the key for the id, the label for the texts and the date. The key is
        // separate so that a label can be reworded without changing the ids.
        std::vector<std::tuple<QString, QString, QDateTime>> deadlines{
            {u"muayene"_s, u"muayene"_s, v.inspectionEnd}, {u"trafik"_s, u"trafik sigortası"_s, v.trafficInsuranceEnd}};
        if (v.kaskoEnd)
            deadlines.emplace_back(u"kasko"_s, u"kasko"_s, *v.kaskoEnd);
        for (const auto& [key, label, date] : deadlines) {
            const qint64 d = c.daysTo(date);
            if (d > 30)
                continue;
            const QString message = d < 0 ? v.plate + u" plakalı aracın "_s + label + u" süresi geçti."_s
                                          : v.plate + u" plakalı aracın "_s + label + u" süresine "_s + num(d)
                                                + u" gün kaldı."_s;
            // The key at the end keeps the ids of one vehicle's deadlines distinct, as up to three
            // can be due at once.
            c.add(u"arac_"_s + v.id + u'_' + key, kVehicle, v.plate + kDot + label, message, date);
        }
    }
}

// 9. Doctor appointments within the next 24 whole hours.
void doctorAppointments(Collector& c)
{
    std::vector<DoctorAppointment> coming;
    for (DoctorAppointment& a : DoctorAppointmentRepository().all())
        if (a.appointmentDateTime >= c.now())
            coming.push_back(std::move(a));
    // Stable, so appointments at the same time keep the order in which the repository returned
    // them.
    std::stable_sort(coming.begin(), coming.end(), [](const DoctorAppointment& a, const DoctorAppointment& b) {
        return a.appointmentDateTime < b.appointmentDateTime;
    });
    for (const DoctorAppointment& a : coming) {
        // Whole hours are compared, so the window reaches to just under 25 hours: 24 hours 59
        // minutes counts as 24 and is included, 25 hours is not.
        const qint64 h = c.hoursTo(a.appointmentDateTime);
        if (h > 24)
            continue;
        QString subtitle;
        if (a.personName && !a.personName->isEmpty())
            subtitle = *a.personName + kDot;
        subtitle += a.hospitalName;
        if (!a.department.isEmpty())
            subtitle += kDot + a.department;
        QString message;
        // The hours are truncated, so this branch starts at 4 full hours. With 3 hours 20 minutes
        // left, h is 3 and the other branch says less than 4 hours.
        if (h > 3) {
            // Later today or tomorrow, by the calendar.
            const QString when = c.daysTo(a.appointmentDateTime) <= 0 ? u"Bugün"_s : u"Yarın"_s;
            message = when + u" randevunuz var: "_s + a.hospitalName + u" ("_s + formatTime(a.appointmentDateTime)
                      + u")."_s;
        } else {
            // Under h + 1 hours: the whole hours rounded up.
            message = u"Randevunuza "_s + num(h + 1) + u" saatten az kaldı: "_s + a.hospitalName + u"."_s;
        }
        c.add(u"doktor_"_s + a.id, kDoctor, subtitle, message, a.appointmentDateTime);
    }
}

// 10. Credit cards not marked paid for the current cycle, W days before the due day on.
void creditCards(Collector& c, int window)
{
    for (const CreditCard& card : CreditCardRepository().all()) {
        // The paid mark names one cycle, so it needs no reset: when the current cycle key moves
        // on, the two differ and the card is reported again.
        if (card.lastPaidCycleKey == card.currentDueCycleKey())
            continue;
        const QDateTime due = card.nextDueDate();
        const qint64 d = c.daysTo(due);
        // The window comes from the payment settings. With 5, a card due in 5 days is included and
        // one due in 6 is not; with 0 it appears from the due day on.
        if (d > window)
            continue;
        const QString& name = card.bankNameFallback;
        const QString message = d <= 0 ? name + u" kartının son ödeme tarihi bugündür."_s
                                       : name + u" kartının son ödeme tarihine "_s + num(d) + u" gün kaldı."_s;
        c.add(u"kkart_"_s + card.id, kCard, name + kDot + u"xxxx xxxx xxxx "_s + card.last4Digits, message, due);
    }
}

// 11. Loans: the earliest unpaid installment, W days before its due day on and
// until it is paid.
void loans(Collector& c, int window)
{
    for (const Loan& loan : LoanRepository().all()) {
        // Null when the loan has no unpaid installment. Otherwise only this one is reported, so a
        // loan with several overdue installments still gives one entry.
        const LoanInstallment* next = loan.nextUnpaidInstallment();
        if (!next)
            continue;
        const qint64 d = c.daysTo(next->dueDate);
        // No lower limit: a missed installment stays listed with the overdue text until it is paid
        // and the next one takes its place.
        if (d > window)
            continue;
        const QString& name = loan.bankNameFallback;
        const QString i = num(next->index);
        QString message;
        if (d < 0)
            message = name + u" kredisinin "_s + i + u". taksidinin ödeme tarihi geçti."_s;
        else if (d == 0)
            message = name + u" kredisinin "_s + i + u". taksidinin ödeme tarihi bugündür."_s;
        else
            message = name + u" kredisinin "_s + i + u". taksidine "_s + num(d) + u" gün kaldı."_s;
        c.add(u"bkredi_"_s + loan.id, kLoan, name, message, next->dueDate);
    }
}

// 12. Birthdays in the coming week.
void birthdays(Collector& c)
{
    for (const Birthday& b : BirthdayRepository().stored()) {
        // Counted from the collector's moment instead of the clock, so that it agrees with the day
        // count on the next line.
        const QDateTime next = b.nextOccurrenceFrom(c.now());
        const qint64 d = c.daysTo(next);
        if (d < 0 || d > 7)
            continue;
        // The age appears only in the text for the day itself, and it is the age reached on that
        // day.
        const QString message = d > 0 ? b.fullName + u" adlı kişinin doğum gününe "_s + num(d) + u" gün kaldı."_s
                                      : u"Bugün "_s + b.fullName + u" adlı kişinin doğum günü! ("_s + num(b.ageAt(next))
                                            + u" yaşında oluyor)"_s;
        c.add(u"dogumgunu_"_s + b.id, kBirthday, b.fullName, message, next);
    }
}

// 13. Appointments within the next 24 whole hours that are not snoozed.
void appointments(Collector& c)
{
    std::vector<Appointment> coming;
    for (Appointment& a : AppointmentRepository().all())
        if (a.appointmentDateTime >= c.now())
            coming.push_back(std::move(a));
    std::stable_sort(coming.begin(), coming.end(), [](const Appointment& a, const Appointment& b) {
        return a.appointmentDateTime < b.appointmentDateTime;
    });
    for (const Appointment& a : coming) {
        // A snooze ends by itself: once its moment is reached the appointment is reported again,
        // provided it is still ahead and within the hours below.
        if (a.snoozedUntil && *a.snoozedUntil > c.now())
            continue;
        // Truncation makes the text exact at the hour: 59 minutes gives 0 and the text for less
        // than an hour, 60 minutes gives 1 and the text with the time.
        const qint64 h = c.hoursTo(a.appointmentDateTime);
        if (h > 24)
            continue;
        // "Under an hour" only below 60 minutes.
        const QString message = h < 1 ? u"Randevunuza 1 saatten az kaldı: "_s + a.title + u"."_s
                                      : u"Yaklaşan randevunuz var: "_s + a.title + u" ("_s
                                            + formatTime(a.appointmentDateTime) + u")."_s;
        c.add(u"randevu_"_s + a.id, kAppointment, a.title, message, a.appointmentDateTime);
    }
}

// 14. Special days in the coming week; a one-time day already past never.
void specialDays(Collector& c)
{
    for (const SpecialDay& s : SpecialDayRepository().stored()) {
        const QDateTime next = s.nextOccurrenceFrom(c.now());
        const qint64 d = c.daysTo(next);
        // The lower limit is what drops a one-time day that has passed, as its occurrence then
        // lies before today. At the other end, 7 days ahead is included and 8 is not.
        if (d < 0 || d > 7)
            continue;
        const QString message = d > 0 ? s.title + u" için "_s + num(d) + u" gün kaldı."_s
                                      : u"Bugün: "_s + s.title + u"."_s;
        c.add(u"ozelgun_"_s + s.id, kSpecialDay, s.title, message, next);
    }
}

// 15. Official documents with a validity date, from 30 days ahead on.
void officialDocuments(Collector& c)
{
    for (const OfficialDocument& doc : OfficialDocumentRepository().all()) {
        // A document without a validity date does not expire and so never gives a reminder.
        if (!doc.validUntil)
            continue;
        const qint64 d = c.daysTo(*doc.validUntil);
        if (d > 30)
            continue;
        const QString message = d < 0 ? doc.documentName + u" belgesinin geçerlilik süresi geçti."_s
                                      : doc.documentName + u" belgesinin geçerlilik süresine "_s + num(d)
                                            + u" gün kaldı."_s;
        c.add(u"belge_"_s + doc.id, kDocument, doc.documentName, message, *doc.validUntil);
    }
}

// 16. Tax-calendar items not done for the current cycle, from 14 days ahead on.
void taxDeadlines(Collector& c)
{
    for (const TaxDeadlineItem& item : TaxDeadlineRepository().all()) {
        // Completion is stored as a cycle key, as with the credit cards, so the item comes back
        // when the current key changes.
        if (item.lastCompletedCycleKey == item.currentCycleKey())
            continue;
        const QDateTime next = item.nextOccurrence(c.now());
        const qint64 d = c.daysTo(next);
        // The 14 days are fixed here; the window from the payment settings applies only to credit
        // cards and loans.
        if (d > 14)
            continue;
        QString message;
        if (d < 0)
            message = item.title + u" tarihi geçti."_s;
        else if (d == 0)
            message = item.title + u" tarihi bugündür."_s;
        else
            message = item.title + u" tarihine "_s + num(d) + u" gün kaldı."_s;
        c.add(u"vergi_"_s + item.id, kTax, item.title, message, next);
    }
}

// 17. The imported pharmacy data is too old.
void pharmacyData(Collector& c)
{
    const std::optional<PharmacyDataStale> stale = PharmacyDataReminder::current(c.now());
    if (!stale)
        return;
    // The id has no record part, because there is at most one such reminder. Its date is the day
    // the limit was reached: an import on 1 March with a limit of 30 days gives 31 March. The
    // urgency is passed explicitly, since that date would turn the entry overdue once it had
    // passed.
    c.add(u"eczane_veri"_s, kPharmacyData, u"Eczane verisi eskidi"_s, stale->message(),
          stale->importedAt.addDays(stale->limitDays), ReminderUrgency::soon);
}

// One kind of reminder: the start of its ids, the box of the records it is
// drawn from and the step that draws it (with the payment-reminder window).
struct ReminderKind {
    // Has to be the start of the ids that the step passes to add; nothing checks this, and a
    // mismatch would make reminderBoxes answer for the wrong ids.
    QString prefix;
    QString box;
    void (*collect)(Collector&, int window);
};

// Adapts a step that ignores the payment window to the signature in ReminderKind. The step is a
// template argument, so each one yields its own plain function and the table needs no captured
// state.
template <void (*Step)(Collector&)>
void withoutWindow(Collector& c, int)
{
    Step(c);
}

// The kinds in the order they are collected (the order of equal entries).
const std::vector<ReminderKind>& reminderKinds()
{
    // Built on the first call and shared afterwards. The order follows the numbers in the comments
    // on the steps, not their place in the source: leases, 5 and 6, come after scales and
    // extinguishers. A new kind needs a row here, or it is neither collected nor counted among the
    // boxes.
    static const std::vector<ReminderKind> kinds{
        {u"cek_senet_"_s, kFinancialDocumentsBox, withoutWindow<financialDocuments>},
        {u"sigorta_"_s, kInsuranceRecordsBox, withoutWindow<insurance>},
        {u"terazi_"_s, kScaleCalibrationsBox, withoutWindow<scaleCalibrations>},
        {u"yangin_"_s, kFireExtinguishersBox, withoutWindow<fireExtinguishers>},
        {u"kira_"_s, kLeaseContractsBox, withoutWindow<leases>},
        // The staff box gives only the names: a leave reminder is due without it.
        {u"izin_"_s, kLeaveRecordsBox, withoutWindow<staffLeave>},
        {u"arac_"_s, kVehiclesBox, withoutWindow<vehicles>},
        {u"doktor_"_s, kDoctorAppointmentsBox, withoutWindow<doctorAppointments>},
        {u"kkart_"_s, kCreditCardsBox, creditCards},
        {u"bkredi_"_s, kLoansBox, loans},
        {u"dogumgunu_"_s, kBirthdaysBox, withoutWindow<birthdays>},
        {u"randevu_"_s, kAppointmentsBox, withoutWindow<appointments>},
        {u"ozelgun_"_s, kSpecialDaysBox, withoutWindow<specialDays>},
        {u"belge_"_s, kOfficialDocumentsBox, withoutWindow<officialDocuments>},
        {u"vergi_"_s, kTaxDeadlinesBox, withoutWindow<taxDeadlines>},
        {u"eczane_veri"_s, kPharmacyDataBox, withoutWindow<pharmacyData>},
    };
    return kinds;
}

} // namespace

std::vector<ReminderEntry> collectReminders(const QDateTime& now)
{
    // Only the first of the configured days is used as the window. Without any, the window is 0,
    // and cards and loans are reported from the due day on.
    const std::vector<int> days = PaymentSettingsRepository().reminderDays();
    const int window = days.empty() ? 0 : days.front();

    Collector c(now);
    for (const ReminderKind& kind : reminderKinds())
        kind.collect(c, window);

    std::vector<ReminderEntry> entries = c.take();
    // Hidden entries are not removed; they stay in the result with the flag cleared, so the caller
    // has to look at it. The lookup uses the full entry id, so changing how a step forms its ids
    // would detach the choices already stored.
    const DashboardVisibilityRepository hidden;
    for (ReminderEntry& entry : entries)
        entry.showOnDashboard = !hidden.isHidden(entry.id);
    sortReminders(entries);
    return entries;
}

// Returns the boxes behind the kinds whose prefix starts with one of the given texts; an empty
// list stands for all kinds. The comparison runs one way: "randevu" finds "randevu_", but a full
// id such as "kira_42" finds nothing, because it is longer than the prefix in the table.
QStringList reminderBoxes(const QStringList& idPrefixes)
{
    QStringList boxes;
    for (const ReminderKind& kind : reminderKinds()) {
        const bool counted = idPrefixes.isEmpty()
                             || std::any_of(idPrefixes.begin(), idPrefixes.end(),
                                            [&](const QString& prefix) { return kind.prefix.startsWith(prefix); });
        // Keeps each box once, in table order, even if several kinds were to share it.
        if (counted && !boxes.contains(kind.box))
            boxes << kind.box;
    }
    return boxes;
}

// Registers the two functions without calling them itself, so they must remain usable for as long
// as the service holds them; as free functions they do.
void installReminderSource() { ReminderService::setSource(collectReminders, reminderBoxes); }

} // namespace rudo
