// The reminder notification plan: kinds, bodies, fire times and stable ids.
#include "personal/notification_plan.h"

#include <gtest/gtest.h>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Works out which notifications a reminder gets and when they fire, without showing any.
// planReminderNotifications gives a lead3 and a due entry for a date far enough ahead, otherwise a
// single now entry with the reminder's own message. notificationFireTime then turns an entry's
// date into 09:00 of that day, or five seconds from now once that has passed. The ids are hashes
// of reminder id and kind, so planning again yields the same ones.
const QDateTime kPlanNow(QDate(2026, 3, 10), QTime(15, 30));

// Counts from the planning day; negative values are overdue. The message says three days whatever
// the argument is, so the now rows show that it is passed on unchanged.
ReminderEntry dueIn(int days, QTime at = QTime(14, 0))
{
    ReminderEntry e;
    e.id = u"kkart_1"_s;
    e.module = u"Kredi Kartı Takibim"_s;
    e.subtitle = u"Ziraat · xxxx xxxx xxxx 1234"_s;
    e.message = u"Ziraat kartının son ödeme tarihine 3 gün kaldı."_s;
    e.date = QDateTime(kPlanNow.date().addDays(days), at);
    return e;
}

QDateTime nineOn(int days) { return QDateTime(kPlanNow.date().addDays(days), QTime(9, 0)); }

// One line per entry with kind, date, body, title and fire time. Comparing whole lists also fixes
// the number and order of the entries.
QStringList describe(const std::vector<PlannedNotification>& plan, const QDateTime& now)
{
    QStringList out;
    for (const PlannedNotification& p : plan)
        out << p.toString() + u" | "_s + p.title + u" | "_s + notificationFireTime(p.date, now).toString(Qt::ISODate);
    return out;
}

} // namespace

TEST(NotificationPlanTest, KindsBodiesAndFireTimes)
{
    const QString title = u"Kredi Kartı Takibim"_s;
    struct Case {
        int days;
        QTime at;
        QStringList expected;
    };
    // Ten days ahead is 20 March, so lead3 falls on the 17th. Four days ahead still gives both,
    // with lead3 tomorrow. At three days only a now entry is left, dated and fired on the due day,
    // 13 March. The time of day in the reminder has no effect on the fire time.
    const Case cases[] = {
        {10,
         QTime(14, 0),
         {u"lead3@2026-03-17: Ziraat · xxxx xxxx xxxx 1234: 3 gün kaldı. | "_s + title + u" | 2026-03-17T09:00:00"_s,
          u"due@2026-03-20: Ziraat · xxxx xxxx xxxx 1234: bugün. | "_s + title + u" | 2026-03-20T09:00:00"_s}},
        {4,
         QTime(0, 0),
         {u"lead3@2026-03-11: Ziraat · xxxx xxxx xxxx 1234: 3 gün kaldı. | "_s + title + u" | 2026-03-11T09:00:00"_s,
          u"due@2026-03-14: Ziraat · xxxx xxxx xxxx 1234: bugün. | "_s + title + u" | 2026-03-14T09:00:00"_s}},
        {3,
         QTime(14, 0),
         {u"now@2026-03-13: Ziraat kartının son ödeme tarihine 3 gün kaldı. | "_s + title
          + u" | 2026-03-13T09:00:00"_s}},
        // Overdue, and today once 09:00 has passed: five seconds after planning.
        {-2,
         QTime(0, 0),
         {u"now@2026-03-08: Ziraat kartının son ödeme tarihine 3 gün kaldı. | "_s + title
          + u" | 2026-03-10T15:30:05"_s}},
        {0,
         QTime(23, 0),
         {u"now@2026-03-10: Ziraat kartının son ödeme tarihine 3 gün kaldı. | "_s + title
          + u" | 2026-03-10T15:30:05"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(planReminderNotifications(dueIn(c.days, c.at), kPlanNow), kPlanNow), c.expected) << c.days;

    // Before 09:00 a "now" for today still waits for 09:00.
    const QDateTime early(kPlanNow.date(), QTime(7, 0));
    EXPECT_EQ(notificationFireTime(kPlanNow, early), nineOn(0));
    // Exactly 09:00 already counts as passed, so the entry fires at 09:00:05.
    EXPECT_EQ(notificationFireTime(kPlanNow, nineOn(0)), nineOn(0).addSecs(5));
}

TEST(NotificationPlanTest, IdsAreTheStableThirtyBitHash)
{
    // Written out as a number, so that a change to the hash shows up here; comparing two calls
    // would not notice it.
    EXPECT_EQ(notificationIdHash(u"abc"_s), 756227931);
    EXPECT_EQ(notificationIdHash(QString()), 1); // 0 becomes 1
    const int due = reminderNotificationId(u"kkart_1"_s, u"due"_s);
    // The id is the hash of reminder id, "#" and kind, which lets the due and lead3 entries of one
    // reminder stand side by side.
    EXPECT_EQ(due, notificationIdHash(u"kkart_1#due"_s));
    EXPECT_NE(due, reminderNotificationId(u"kkart_1"_s, u"lead3"_s));
    // Letters outside ASCII and a 500-character text put the range to the test: ids stay between 1
    // and 2^30 - 1.
    for (const QString& text : {u"ğüşİıö"_s, u"eczane_veri#now"_s, QString(500, u'z')}) {
        const int id = notificationIdHash(text);
        EXPECT_GT(id, 0);
        EXPECT_LT(id, 1 << 30);
    }
}
