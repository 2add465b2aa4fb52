// The daily chores: the due rule, the list order, the recurrence text, the
// stored form and its bad values, the day marks, deleting and the suggestions.
#include "../personal/locked_box.h"
#include "common/sync_recorder.h"

#include "core/app_paths.h"
#include "core/record_fields.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/pharmacy_task_repository.h"
#include "personal/record_box.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Builds a local-time moment, at midnight unless an hour is given. Tests pass an hour when they
// need to show that the time of day has no effect.
QDateTime taskDay(int y, int m, int d, int hour = 0) { return QDateTime(QDate(y, m, d), QTime(hour, 0)); }

// Builds a task with just the recurrence fields a case needs. Every task made here has the id "t"
// and no title or createdAt from this helper, so a test that stores one or sorts by title sets
// those itself. weekday matters for weekly tasks, monthDay for monthly ones and onDate for one-off
// ones.
PharmacyTask task(TaskRepeat repeat, int weekday = 1, int monthDay = 1, std::optional<QDateTime> onDate = {})
{
    PharmacyTask t;
    t.id = QStringLiteral("t");
    t.repeat = repeat;
    t.weekday = weekday;
    t.monthDay = monthDay;
    t.onDate = onDate;
    return t;
}

// Opens the task box and the day-mark box before each test and fixes the clock at 10:00 on
// Wednesday 5 March 2025. The weekday matters: expectations about what is due or left out of the
// list on 5 March depend on it. The rule tests work on values alone, while the repository tests
// write through these boxes and read the stored day lists back directly.
class PharmacyTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        TrClock::setNow(taskDay(2025, 3, 5, 10));
        BoxStore::openBox(kPharmacyTasksBox);
        BoxStore::openBox(kPharmacyTaskDoneBox);
    }
    void TearDown() override
    {
        // The clock and the box store are reached through static calls and outlive the fixture
        // object, so both are put back here. Otherwise the fixed moment and the open boxes would
        // carry over into the next test.
        TrClock::setNow({});
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
    // Reads the stored mark list past the repository, so a test sees the raw record and not what
    // doneOn makes of it. The result of get is dereferenced unchecked: ask only for a day that has
    // already been written.
    static Record doneList(const QString& key) { return *BoxStore::openBox(kPharmacyTaskDoneBox)->get(key); }
    static Record ids(std::initializer_list<const char*> list)
    {
        // Starting from an explicit array keeps an empty list an array and not null, which matters
        // when it is compared with a stored day.
        Record r = Record::array();
        for (const char* id : list)
            r.push_back(id);
        return r;
    }
};

} // namespace

TEST_F(PharmacyTaskTest, TheDueRuleReadsOnlyTheCalendarDay)
{
    struct Case {
        const char* what;
        PharmacyTask task;
        QDateTime date;
        bool due;
    };
    // The helper has no parameter for active, so the switched-off task is prepared apart. It is
    // daily, which would be due on any date, so the flag alone makes its case false.
    PharmacyTask inactive = task(TaskRepeat::daily);
    inactive.active = false;
    // Weekdays run from 1 for Monday to 7 for Sunday, and 9 matches no day. A monthly day is
    // capped at the month's length: 31 becomes 28 in February 2025 and 29 in February 2024, so 28
    // February 2024 is not due. 40 becomes 30 in April by the same cap, but 0 is not raised to 1
    // and never comes due.
    const Case cases[] = {
        {"daily", task(TaskRepeat::daily), taskDay(2025, 3, 9), true},
        {"inactive", inactive, taskDay(2025, 3, 9), false},
        {"workdays Sunday", task(TaskRepeat::workdays), taskDay(2025, 3, 9), false},
        {"workdays Saturday", task(TaskRepeat::workdays), taskDay(2025, 3, 8), true},
        {"weekly 7 on Sunday", task(TaskRepeat::weekly, 7), taskDay(2025, 3, 9), true},
        {"weekly 7 on Monday", task(TaskRepeat::weekly, 7), taskDay(2025, 3, 10), false},
        {"weekly 9 never", task(TaskRepeat::weekly, 9), taskDay(2025, 3, 9), false},
        {"31 on 31 Jan", task(TaskRepeat::monthly, 1, 31), taskDay(2025, 1, 31), true},
        {"31 on 30 Jan", task(TaskRepeat::monthly, 1, 31), taskDay(2025, 1, 30), false},
        {"31 on 28 Feb 2025", task(TaskRepeat::monthly, 1, 31), taskDay(2025, 2, 28), true},
        {"31 on 28 Feb 2024", task(TaskRepeat::monthly, 1, 31), taskDay(2024, 2, 28), false},
        {"31 on 29 Feb 2024", task(TaskRepeat::monthly, 1, 31), taskDay(2024, 2, 29), true},
        {"31 on 30 Apr", task(TaskRepeat::monthly, 1, 31), taskDay(2025, 4, 30), true},
        {"30 on 28 Feb", task(TaskRepeat::monthly, 1, 30), taskDay(2025, 2, 28), true},
        {"29 on 28 Feb 2025", task(TaskRepeat::monthly, 1, 29), taskDay(2025, 2, 28), true},
        {"15 on 15 Dec", task(TaskRepeat::monthly, 1, 15), taskDay(2025, 12, 15), true},
        {"0 never", task(TaskRepeat::monthly, 1, 0), taskDay(2025, 4, 30), false},
        {"40 on the last day", task(TaskRepeat::monthly, 1, 40), taskDay(2025, 4, 30), true},
        {"once without a date", task(TaskRepeat::once), taskDay(2025, 3, 5), false},
        {"once in the evening", task(TaskRepeat::once, 1, 1, taskDay(2025, 3, 5)), taskDay(2025, 3, 5, 23), true},
        {"once the day after", task(TaskRepeat::once, 1, 1, taskDay(2025, 3, 5)), taskDay(2025, 3, 6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(taskDueOn(c.task, c.date), c.due);
        // The same date at 12:34 must give the same answer. This catches a rule that compares
        // whole moments: the one-off task is stored at midnight and would miss at any other hour.
        EXPECT_EQ(taskDueOn(c.task, QDateTime(c.date.date(), QTime(12, 34))), c.due);
    }
    // A task on the 31st falls once in each month of a year.
    for (int month = 1; month <= 12; ++month) {
        // Counting hits over the whole month catches both mistakes the cap could cause: no due day
        // in a short month, or two of them, such as both the 30th and the 31st in a long one.
        int hits = 0;
        for (QDate d(2025, month, 1); d.month() == month; d = d.addDays(1))
            hits += taskDueOn(task(TaskRepeat::monthly, 1, 31), QDateTime(d, QTime(12, 0))) ? 1 : 0;
        EXPECT_EQ(hits, 1) << month;
    }
}

TEST_F(PharmacyTaskTest, TheDaysListIsOrderedByPartOfTheDayThenTitle)
{
    std::vector<PharmacyTask> tasks;
    // The rows are given out of order on purpose. By title alone "Kasa kapanış" would come before
    // "Sipariş ve eksik listesi"; it ends up last because the evening section outranks the title.
    // The lower-case "çay ocağı" shows that letter case does not decide the order but the code
    // point of "ç" does.
    const std::pair<TaskTime, const char*> rows[] = {
        {TaskTime::evening, "Kasa kapanış"},
        {TaskTime::day, "Sipariş ve eksik listesi"},
        {TaskTime::day, "İTS bildirimlerini kontrol et"},
        {TaskTime::morning, "Soğuk zincir"},
        {TaskTime::day, "çay ocağı"},
        {TaskTime::day, "Zimmet"},
    };
    for (const auto& [time, title] : rows) {
        PharmacyTask t = task(TaskRepeat::daily);
        t.time = time;
        t.title = QString::fromUtf8(title);
        tasks.push_back(t);
    }
    tasks.push_back(task(TaskRepeat::weekly, 2)); // not due on a Wednesday
    QStringList order;
    for (const PharmacyTask& t : tasksForDay(tasks, taskDay(2025, 3, 5)))
        order << t.title;
    // "İ" lower-cases to "i̇", which sorts before "s"; "ç" after "z".
    EXPECT_EQ(order, (QStringList{QStringLiteral("Soğuk zincir"), QStringLiteral("İTS bildirimlerini kontrol et"),
                                  QStringLiteral("Sipariş ve eksik listesi"), QStringLiteral("Zimmet"),
                                  QStringLiteral("çay ocağı"), QStringLiteral("Kasa kapanış")}));
    // Picking a day's tasks leaves the caller's list whole: the task that is not due is still in
    // it.
    EXPECT_EQ(tasks.size(), 7u);
}

TEST_F(PharmacyTaskTest, RecurrenceTextsAndEnumerationNames)
{
    // The ending after the day number follows the spoken Turkish number, so it cannot be one fixed
    // suffix: 1 takes 'i, 2 and 20 take 'si, 9 takes 'u. Weekday 0 is still given a label, the one
    // for Sunday. A one-off task without a date has its own wording, and with a date the day and
    // month are written without leading zeros.
    const std::pair<PharmacyTask, QString> cases[] = {
        {task(TaskRepeat::daily), QStringLiteral("Her gün")},
        {task(TaskRepeat::workdays), QStringLiteral("Haftanın 6 günü (Pazar hariç)")},
        {task(TaskRepeat::weekly, 3), QStringLiteral("Her Çarşamba")},
        {task(TaskRepeat::weekly, 5), QStringLiteral("Her Cuma")},
        {task(TaskRepeat::weekly, 0), QStringLiteral("Her Pazar")},
        {task(TaskRepeat::monthly, 1, 1), QStringLiteral("Her ayın 1'i")},
        {task(TaskRepeat::monthly, 1, 2), QStringLiteral("Her ayın 2'si")},
        {task(TaskRepeat::monthly, 1, 20), QStringLiteral("Her ayın 20'si")},
        {task(TaskRepeat::monthly, 1, 9), QStringLiteral("Her ayın 9'u")},
        {task(TaskRepeat::once), QStringLiteral("Tek seferlik")},
        {task(TaskRepeat::once, 1, 1, taskDay(2025, 3, 5)), QStringLiteral("Yalnız 5.3.2025")},
    };
    for (const auto& [t, label] : cases)
        EXPECT_EQ(t.repeatLabel(), label);
    EXPECT_EQ(taskRepeatFromString(QStringLiteral("monthly")), TaskRepeat::monthly);
    // Names are matched with exact case. Anything unknown or absent falls back to daily, and for
    // the time to the day section, instead of failing the record.
    EXPECT_EQ(taskRepeatFromString(QStringLiteral("Weekly")), TaskRepeat::daily);
    EXPECT_EQ(taskRepeatFromString(std::nullopt), TaskRepeat::daily);
    EXPECT_EQ(taskTimeFromString(QStringLiteral("evening")), TaskTime::evening);
    EXPECT_EQ(taskTimeFromString(QStringLiteral("gece")), TaskTime::day);
}

TEST_F(PharmacyTaskTest, TheStoredFormKeepsItsKeysAndBadRecordsAreSkipped)
{
    NewPharmacyTask n;
    // The outer spaces show that add trims title and note before storing. save does not, as the
    // edited copy further down proves.
    n.title = QStringLiteral("  Kasa sayımı ");
    n.note = QStringLiteral(" bozuk para dahil ");
    n.repeat = TaskRepeat::once;
    n.time = TaskTime::evening;
    n.onDate = taskDay(2025, 3, 7);
    const PharmacyTaskRepository repository;
    const PharmacyTask added = repository.add(n);
    EXPECT_EQ(added.title, QStringLiteral("Kasa sayımı"));
    EXPECT_EQ(added.note, QStringLiteral("bozuk para dahil"));
    EXPECT_TRUE(added.active);
    const Record map = added.toMap();
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    // The comparison covers the order of the keys as well as their names, so moving a field in
    // toMap fails here even when the content is the same.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "note", "repeat", "time", "weekday", "monthDay", "onDate",
                                              "active", "createdAt"}));
    EXPECT_EQ(map["repeat"], "once");
    // The date is stored as local time with milliseconds and no zone suffix.
    EXPECT_EQ(map["onDate"], "2025-03-07T00:00:00.000");
    EXPECT_EQ(PharmacyTask::fromMap(map).toMap(), map);

    // save stores exactly what it gets.
    PharmacyTask edited = added;
    // The leading and trailing spaces must survive the round trip. They also make this record easy
    // to tell from the others at the end of the test.
    edited.title = QStringLiteral(" boşluklu ");
    repository.save(edited);

    auto box = BoxStore::openBox(kPharmacyTasksBox);
    // These records go straight into the box, past the repository, to reach shapes that add would
    // not write. "bare" and "case" are readable; "nocreated", "baddate" and "badtitle" are not. So
    // createdAt is required, a date that does not parse or a title of the wrong type loses the
    // record, while a null title or an unknown enumeration name is tolerated.
    box->put(QStringLiteral("bare"), Record{{"id", "bare"}, {"createdAt", "2025-01-01T08:00:00.000"}});
    box->put(QStringLiteral("nocreated"), Record{{"id", "nocreated"}, {"title", "A"}});
    box->put(QStringLiteral("baddate"), Record{{"id", "baddate"}, {"onDate", "yarın"}, {"createdAt", "2025-01-01"}});
    box->put(QStringLiteral("badtitle"), Record{{"id", "badtitle"}, {"title", 5}, {"createdAt", "2025-01-01"}});
    box->put(
        QStringLiteral("case"),
        Record{
            {"id", "case"}, {"repeat", "Weekly"}, {"time", "gece"}, {"title", nullptr}, {"createdAt", "2025-01-01"}});
    const std::vector<PharmacyTask> all = repository.all();
    // Three are left: the edited task, "bare" and "case". The three unreadable ones are counted
    // under the box's name and do not make the whole read fail.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(CorruptRecords::counts().value(kPharmacyTasksBox), 3);
    // "bare" and "case" both have no title and both fall in the day section, so nothing here fixes
    // which comes first. The test looks "bare" up by its id within the first two places.
    const PharmacyTask& bare = all[0].id == QStringLiteral("bare") ? all[0] : all[1];
    EXPECT_EQ(bare.id, QStringLiteral("bare"));
    EXPECT_EQ(bare.repeat, TaskRepeat::daily);
    EXPECT_EQ(bare.time, TaskTime::day);
    EXPECT_EQ(bare.weekday, 1);
    EXPECT_EQ(bare.monthDay, 1);
    EXPECT_TRUE(bare.active);
    EXPECT_EQ(all.back().title, QStringLiteral(" boşluklu ")); // evening after the day section
}

TEST_F(PharmacyTaskTest, MarksBelongToTheirDayAndDeletingClearsThemEverywhere)
{
    const PharmacyTaskRepository repository;
    // The marks are set at 15:00 but looked up under the key 2025-03-05: only the date goes into
    // the key.
    const QDateTime march5 = taskDay(2025, 3, 5, 15);
    EXPECT_TRUE(repository.doneOn(march5).isEmpty());
    // toggle returns the day's ids as they stand after the change, so a caller needs no second
    // read.
    EXPECT_EQ(repository.toggle(QStringLiteral("A-id"), march5), QStringList{QStringLiteral("A-id")});
    EXPECT_EQ(doneList(QStringLiteral("2025-03-05")), ids({"A-id"}));
    EXPECT_TRUE(repository.doneOn(taskDay(2025, 3, 6)).isEmpty());
    repository.toggle(QStringLiteral("B-id"), march5);
    EXPECT_EQ(doneList(QStringLiteral("2025-03-05")), ids({"A-id", "B-id"}));
    // A second toggle takes the mark away. Once the last one is gone the day keeps an empty list;
    // its key is not deleted.
    repository.toggle(QStringLiteral("A-id"), march5);
    repository.toggle(QStringLiteral("B-id"), march5);
    EXPECT_EQ(doneList(QStringLiteral("2025-03-05")), Record::array());

    auto done = BoxStore::openBox(kPharmacyTaskDoneBox);
    // Four kinds of day for the delete to meet: "A" twice among others, "A" alone, a plain string
    // in place of a list, and a day without "A".
    done->put(QStringLiteral("2025-03-01"), ids({"C", "A", "D", "A"}));
    done->put(QStringLiteral("2025-03-02"), ids({"A"}));
    done->put(QStringLiteral("2025-03-03"), Record("A"));
    done->put(QStringLiteral("2025-03-04"), ids({"D"}));
    EXPECT_TRUE(repository.doneOn(taskDay(2025, 3, 3)).isEmpty()); // not a list: no marks
    PharmacyTask a = task(TaskRepeat::daily);
    a.id = QStringLiteral("A");
    // A task needs a createdAt to be read back, and the helper does not set one.
    a.createdAt = march5;
    repository.save(a);
    repository.remove(QStringLiteral("A"));
    EXPECT_TRUE(repository.all().empty());
    // Both copies of "A" are gone and the rest keep their order. A day left without marks becomes
    // an empty list, the string value stays as it was although it equals the id, and the day
    // without "A" is unchanged.
    EXPECT_EQ(doneList(QStringLiteral("2025-03-01")), ids({"C", "D"}));
    EXPECT_EQ(doneList(QStringLiteral("2025-03-02")), Record::array());
    EXPECT_EQ(doneList(QStringLiteral("2025-03-03")), Record("A"));
    EXPECT_EQ(doneList(QStringLiteral("2025-03-04")), ids({"D"}));
}

// A daily task ticked for two years: its delete writes each box once, not once
// per day (plus a compaction of the rewritten days).
TEST_F(PharmacyTaskTest, DeletingATaskTickedOnTwoYearsWritesEachBoxOnce)
{
    const PharmacyTaskRepository repository;
    NewPharmacyTask input;
    input.title = QStringLiteral("Kasa sayımı");
    const PharmacyTask ticked = repository.add(input);
    std::vector<std::pair<BoxKey, Record>> days;
    const QDate today = TrClock::now().date();
    // 730 consecutive days ending today, each holding the task's id. On every third day, starting
    // with today, it is the only mark; on the others it stands after "B". The delete therefore has
    // to both empty lists and shorten them.
    for (int i = 0; i < 730; ++i) {
        const QString key = today.addDays(-i).toString(Qt::ISODate);
        days.emplace_back(key, i % 3 ? ids({"B"}) : Record::array());
        days.back().second.push_back(ticked.id.toStdString());
    }
    // The days are stored before the recorder runs, so the setup's own writes do not count against
    // the limits below.
    BoxStore::box(kPharmacyTaskDoneBox)->putAll(days);

    test::SyncRecorder recorder;
    const QStringList syncs = recorder.during([&] { repository.remove(ticked.id); });
    // count compares whole names, so this is the number of times the box's own file was synced,
    // without any helper file. The full list is printed on failure to show what else was written.
    EXPECT_EQ(syncs.count(kPharmacyTasksBox + QStringLiteral(".hive")), 1) << syncs.join(u' ').toStdString();
    EXPECT_EQ(syncs.count(kPharmacyTaskDoneBox + QStringLiteral(".hive")), 1) << syncs.join(u' ').toStdString();
    // The two box files account for two syncs; the other two leave room for the compaction.
    EXPECT_LE(syncs.size(), 4) << syncs.join(u' ').toStdString();
    EXPECT_TRUE(repository.all().empty());
    for (int i = 0; i < 730; ++i)
        ASSERT_EQ(doneList(today.addDays(-i).toString(Qt::ISODate)), i % 3 ? ids({"B"}) : Record::array()) << i;
}

TEST_F(PharmacyTaskTest, SuggestionsAreAddedOnceAndMatchedByPlainLowerCase)
{
    const PharmacyTaskRepository repository;
    EXPECT_EQ(PharmacyTaskRepository::suggestedTasks().size(), 16u);
    test::SyncRecorder recorder;
    int added = 0;
    // All sixteen in one write (and the new file's name).
    const QStringList syncs = recorder.during([&] { added = repository.seedSuggested(); });
    // One sync for sixteen tasks means they were stored together. Adding them one by one would
    // show up here as sixteen.
    EXPECT_EQ(syncs.count(kPharmacyTasksBox + QStringLiteral(".hive")), 1);
    EXPECT_LE(syncs.size(), 2) << syncs.join(u' ').toStdString();
    EXPECT_EQ(added, 16);
    // The second run finds every title present and adds nothing, so seeding can be repeated.
    EXPECT_EQ(repository.seedSuggested(), 0);
    const std::vector<PharmacyTask> all = repository.all();
    ASSERT_EQ(all.size(), 16u);
    // Looks a task up by its exact title, so the checks do not depend on the list order. A title
    // that is not found gives a default-built task.
    const auto byTitle = [&](const QString& title) {
        for (const PharmacyTask& t : all)
            if (t.title == title)
                return t;
        return PharmacyTask{};
    };
    const PharmacyTask sgk = byTitle(QStringLiteral("SGK fatura dönemi hazırlığı"));
    EXPECT_EQ(sgk.repeat, TaskRepeat::monthly);
    EXPECT_EQ(sgk.monthDay, 25);
    EXPECT_EQ(byTitle(QStringLiteral("Buzdolabı temizlik ve ısı çizelgesi")).weekday, 6);
    EXPECT_EQ(byTitle(QStringLiteral("Kasa açılış sayımı")).note, QString());
    // On a Sunday only the daily cold-chain log is due from the set (9 March 2025).
    const std::vector<PharmacyTask> sunday = repository.forDay(taskDay(2025, 3, 9));
    ASSERT_EQ(sunday.size(), 1u);
    EXPECT_EQ(sunday[0].title, QStringLiteral("Soğuk zincir ısı kaydı"));

    // Emptying the box lets the matching rule be tested from a known start, with just the two
    // tasks added below.
    BoxStore::openBox(kPharmacyTasksBox)->clear();
    NewPharmacyTask lower;
    lower.title = QStringLiteral("soğuk zincir ısı kaydı");
    PharmacyTask inactive = repository.add(lower);
    // A switched-off task still counts as present. Seeding must not bring back a suggestion that
    // the user has deactivated.
    inactive.active = false;
    repository.save(inactive);
    NewPharmacyTask capitalI;
    capitalI.title = QStringLiteral("KASA AÇILIŞ SAYIMI"); // lower-cases to "…sayimi", not "…sayımı"
    repository.add(capitalI);
    // The lower-case cold-chain title matches its suggestion and blocks it: 16 − 1 = 15. The
    // all-capitals title does not match, because plain lower-casing turns "I" into a dotted "i",
    // so "Kasa açılış sayımı" is added beside it.
    EXPECT_EQ(repository.seedSuggested(), 15);
}

TEST_F(PharmacyTaskTest, ALockedBoxRefusesMarksAndTasks)
{
    // SetUp has already opened both boxes. They are closed so that the mark box can be opened
    // again in its locked state; the task box then opens normally.
    BoxStore::closeAll();
    test::openWithLockedBox(kPharmacyTaskDoneBox);
    BoxStore::openBox(kPharmacyTasksBox);
    const PharmacyTaskRepository repository;
    // Reading marks from a locked box gives an empty list and does not throw. Only the write below
    // is refused.
    EXPECT_TRUE(repository.doneOn(taskDay(2025, 3, 5)).isEmpty());
    try {
        repository.toggle(QStringLiteral("A"), taskDay(2025, 3, 5));
        // Reached only if toggle returns normally, which would mean the refusal never came.
        ADD_FAILURE() << "stored into a locked box";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), lockedRecordBoxMessage());
    }
}
