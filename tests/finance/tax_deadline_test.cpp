// The tax calendar: next occurrence and cycle, the done mark, the map form and
// the start-up seed.
#include "common/test_support.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "finance/tax_deadline_repository.h"
#include "finance_test_support.h"
#include "personal/locked_box.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Follows a tax deadline from its date arithmetic to its stored record and the default seed. The
// next due date depends on the current day, and both the cycle key and the list order follow from
// it, so the tests pin TrClock before they mark, list or seed. The 15:00 time shows that a
// deadline is still current late on its due day.
QDateTime taxDay(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(15, 0)); }

TaxDeadlineItem item(std::vector<int> months, int dayOfMonth)
{
    TaxDeadlineItem t;
    t.id = QStringLiteral("t");
    t.monthsDue = std::move(months);
    t.dayOfMonth = dayOfMonth;
    return t;
}

// Adds nothing of its own: the tests use kTaxDeadlinesBox straight away, so the base set-up has to
// have it open.
class TaxDeadlineTest : public test::FinanceBoxesTest {};

} // namespace

TEST(TaxDeadline, NextOccurrenceOverTheMonthsDue)
{
    const std::vector<int> every{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        std::vector<int> months;
        int day;
        QDate from;
        QDate expected;
    };
    // Day 31 is cut to the month's length, giving 28 February in 2025 and 29 in 2024. When the
    // year's last due month has passed, the search wraps: from 18 November 2025 to 17 February
    // 2026.
    const std::vector<Case> cases{
        {every, 26, {2025, 5, 10}, {2025, 5, 26}},
        {every, 26, {2025, 5, 26}, {2025, 5, 26}}, // its own day still counts
        {every, 26, {2025, 5, 27}, {2025, 6, 26}},
        {{2}, 31, {2025, 1, 5}, {2025, 2, 28}},
        {{2}, 31, {2024, 1, 5}, {2024, 2, 29}},
        {{2, 5, 8, 11}, 17, {2025, 2, 18}, {2025, 5, 17}},
        {{2, 5, 8, 11}, 17, {2025, 2, 17}, {2025, 2, 17}},
        {{2, 5, 8, 11}, 17, {2025, 11, 18}, {2026, 2, 17}},
        {{}, 10, {2025, 3, 20}, {2026, 3, 10}},   // no month: the start's month a year on
        {{13}, 10, {2025, 3, 20}, {2027, 1, 10}}, // outside 1-12: the fallback step, month 13 carrying on
    };
    // Each start is moved an hour past midnight, so the cases on the due day itself show that days
    // are compared, not times.
    for (const Case& c : cases)
        EXPECT_EQ(item(c.months, c.day).nextOccurrence(c.from.startOfDay().addSecs(3600)), c.expected.startOfDay())
            << c.from.toString(Qt::ISODate).toStdString() << " day " << c.day;
}

TEST_F(TaxDeadlineTest, MarkingDoneLastsUntilTheDueDayThenTheNextCycleBegins)
{
    TaxDeadlineRepository repo;
    TrClock::setNow(taxDay(2025, 5, 10));
    TaxDeadlineItem t = repo.add(QStringLiteral("  KDV  "), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 26, std::nullopt);
    EXPECT_EQ(t.title, QStringLiteral("KDV"));
    // The key names the month of the next due date, here 26 May.
    EXPECT_EQ(t.currentCycleKey(), QStringLiteral("2025-05"));
    TrClock::setNow(taxDay(2025, 5, 20));
    repo.markCompletedCurrentCycle(t);
    TrClock::setNow(taxDay(2025, 5, 26));
    EXPECT_TRUE(repo.all().at(0).isCompletedForCurrentCycle());
    TrClock::setNow(taxDay(2025, 5, 27));
    t = repo.all().at(0);
    // On the 27th the next due date is 26 June, so the key moves on and the May mark no longer
    // counts, though nothing was called to clear it.
    EXPECT_EQ(t.currentCycleKey(), QStringLiteral("2025-06"));
    EXPECT_FALSE(t.isCompletedForCurrentCycle());
    repo.markCompletedCurrentCycle(t);
    repo.markIncompleteCurrentCycle(t);
    // Unmarking leaves no key at all; the earlier May mark does not come back.
    EXPECT_FALSE(repo.all().at(0).lastCompletedCycleKey);
}

TEST_F(TaxDeadlineTest, ReadingDefaultsSortedMonthsAndUnreadableRecords)
{
    const auto box = BoxStore::box(kTaxDeadlinesBox);
    Record a = Record::object();
    a["id"] = "a";
    // The months are stored as doubles and out of order; they must come back as sorted ints.
    a["monthsDue"] = Record::array({11.0, 2.0});
    box->put(QStringLiteral("a"), a);
    Record noId = Record::object();
    noId["title"] = "x";
    box->put(QStringLiteral("n"), noId);
    // Copied from the good record, so apart from its id the text month is the only difference and
    // must be what makes it unreadable.
    Record textMonth = a;
    textMonth["id"] = "m";
    textMonth["monthsDue"] = Record::array({"Şubat"});
    box->put(QStringLiteral("m"), textMonth);

    const std::vector<TaxDeadlineItem> items = TaxDeadlineRepository().all();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].monthsDue, (std::vector<int>{2, 11}));
    EXPECT_EQ(items[0].dayOfMonth, 1);
    EXPECT_EQ(items[0].title, QString());
    EXPECT_EQ(CorruptRecords::counts().value(kTaxDeadlinesBox), 2);

    // Every key is written, the nulls too.
    const Record written = items[0].toMap();
    EXPECT_EQ(written.size(), 7u);
    EXPECT_TRUE(written["note"].is_null());
    EXPECT_TRUE(written["lastCompletedCycleKey"].is_null());
}

TEST_F(TaxDeadlineTest, TheSeedFillsOnlyAnEmptyBoxInItsOrder)
{
    // The expected order holds for this date. On 1 February, for example, the quarterly filing on
    // the 17th would come before the monthly ones on the 26th.
    TrClock::setNow(taxDay(2025, 1, 2));
    test::runTask(TaxDeadlineRepository::seedDefaultsIfEmpty());
    TaxDeadlineRepository repo;
    std::vector<TaxDeadlineItem> items = repo.all();
    ASSERT_EQ(items.size(), 3u);
    // On 2 January: the two monthly filings on the 26th, then the quarterly one on 17 February.
    EXPECT_EQ(items[2].title, QStringLiteral("Geçici Vergi Beyannamesi"));
    EXPECT_EQ(items[2].monthsDue, (std::vector<int>{2, 5, 8, 11}));
    EXPECT_EQ(items[2].dayOfMonth, 17);
    EXPECT_EQ(items[0].monthsDue.size(), 12u);
    EXPECT_EQ(items[0].dayOfMonth, 26);
    EXPECT_EQ(items[0].note,
              QStringLiteral("Genel bilgi amaçlıdır; güncel mevzuatı ve tarihi muhasebecinizle teyit edin."));
    // Both monthly filings fall due on the same day, so their titles are sorted before comparing
    // and the test does not rely on how the tie is broken.
    QStringList titles{items[0].title, items[1].title};
    titles.sort();
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("KDV Beyannamesi"), QStringLiteral("Muhtasar ve Prim Hizmet Beyannamesi")}));

    // One record left stops the seed; none left lets it run again.
    repo.remove(items[0].id);
    // `items` was read before the removals, so its ids are still usable here and below.
    repo.remove(items[1].id);
    test::runTask(TaxDeadlineRepository::seedDefaultsIfEmpty());
    EXPECT_EQ(repo.all().size(), 1u);
    repo.remove(items[2].id);
    test::runTask(TaxDeadlineRepository::seedDefaultsIfEmpty());
    EXPECT_EQ(repo.all().size(), 3u);
}

TEST(TaxDeadlineLocked, TheSeedSkipsALockedBoxAndWritesAreRefused)
{
    BoxStore::init(AppPaths::documentsDir());
    test::openWithLockedBox(kTaxDeadlinesBox);
    // The seed must pass over a locked box quietly, while an explicit add has to fail loudly so
    // that the caller knows nothing was saved.
    EXPECT_NO_THROW(test::runTask(TaxDeadlineRepository::seedDefaultsIfEmpty()));
    EXPECT_TRUE(TaxDeadlineRepository().all().empty());
    EXPECT_THROW(TaxDeadlineRepository().add(QStringLiteral("KDV"), {1}, 26, std::nullopt), StorageError);
    PersonalBoxes::discardPlaceholders();
    BoxStore::closeAll();
}
