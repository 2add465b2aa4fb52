// The source registry and its date reader.
#include "common/test_support.h"
#include "core/tr_date.h"
#include "datapacks/data_lint.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Local midnight, the time of day the date reader is expected to return, so whole QDateTime values
// can be compared.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Every item gets the same id and title, so the counts in the registry tests also show that notes
// sharing an id are not merged. Leaving out the date or status gives an item without that field,
// which is not the same input as an empty string.
ContentItem cited(const QString& source, std::optional<QString> date = {}, std::optional<QString> status = {})
{
    ContentItem item;
    item.id = QStringLiteral("i");
    item.title = QStringLiteral("Not");
    item.source = source;
    item.sourceDate = std::move(date);
    item.reviewStatus = std::move(status);
    return item;
}

// Keeps the registry's order, so one list comparison checks both which sources are present and how
// they are sorted.
QStringList sourcesOf(const std::vector<SourceEntry>& entries)
{
    QStringList out;
    for (const SourceEntry& e : entries)
        out << e.source;
    return out;
}

} // namespace

// The text must start with a year, after optional blanks; a missing month or day counts as 1 and
// trailing text is ignored. Years 1990 and 2100 are read, 1989 and 2101 are not. A day is checked
// against 1 to 31, not against the month's length: February 2024 has 29 days, so day 31 lands two
// days later, on 2 March.
TEST(ParseSourceDateTest, ReadsYearMonthDayAtTheStart)
{
    const struct {
        std::optional<QString> text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {QStringLiteral("2023"), day(2023, 1, 1)},
        {QStringLiteral("  2023-7 ve notlar"), day(2023, 7, 1)},
        {QStringLiteral("2023-07-15"), day(2023, 7, 15)},
        {QStringLiteral("2023-07-15T10:00"), day(2023, 7, 15)},
        {QStringLiteral("2024-02-31"), day(2024, 3, 2)}, // rolls into the next month
        {QStringLiteral("2023-02-29"), day(2023, 3, 1)},
        {QStringLiteral("1990-1-1"), day(1990, 1, 1)},
        {QStringLiteral("2100-12-31"), day(2100, 12, 31)},
        {QStringLiteral("07.2023"), std::nullopt},
        {QStringLiteral("1989-12-01"), std::nullopt},
        {QStringLiteral("2101"), std::nullopt},
        {QStringLiteral("2023-13"), std::nullopt},
        {QStringLiteral("2023-00"), std::nullopt},
        {QStringLiteral("2023-05-32"), std::nullopt},
        {QStringLiteral("2023-05-00"), std::nullopt},
        {QStringLiteral("Mart 2023"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parseSourceDate(c.text);
        // The placeholder tells the row without a text from the row with an empty one when a case
        // fails.
        EXPECT_EQ(got, c.expected) << c.text.value_or(QStringLiteral("<yok>")).toStdString();
        if (got) {
            // The 10:00 in the fourth row must be dropped, not carried into the result.
            EXPECT_EQ(got->time(), QTime(0, 0));
        }
    }
}

TEST(SourceRegistryTest, GroupsByTrimmedSourceAndCountsStatuses)
{
    // Staleness depends on the current day, so the clock is fixed: the latest date below,
    // 2025-01-10, is 142 days old here.
    TrClock::setNow(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    const std::vector<ContentItem> items{
        cited(QStringLiteral("TİTCK KÜB"), QStringLiteral("2024-03"), QStringLiteral("resmi")),
        cited(QStringLiteral("   "), QStringLiteral("2024-01-01"), QStringLiteral("taslak")),
        cited(QStringLiteral("  TİTCK KÜB "), QStringLiteral("2025-01-10"), QString()),
        cited(QStringLiteral("TİTCK KÜB"), QStringLiteral("Mart 2023"), QStringLiteral(" resmi ")),
        cited(QStringLiteral("titck küb"), QStringLiteral("2025-01-01")),
    };
    // cited() always sets a source, so the missing one has to be made by hand. It is a different
    // input from the blank source above.
    ContentItem noSource = cited(QString());
    noSource.source.reset();
    std::vector<ContentItem> all = items;
    all.push_back(noSource);

    const std::vector<SourceEntry> registry = buildSourceRegistry(all);
    ASSERT_EQ(registry.size(), 2u); // blank and missing sources are left out
    const SourceEntry& e = registry[0];
    EXPECT_EQ(e.source, QStringLiteral("TİTCK KÜB"));
    // The first, third and fourth items meet here once their ends are trimmed. "Mart 2023" cannot
    // be read as a date, but its note is still counted.
    EXPECT_EQ(e.noteCount, 3);
    EXPECT_EQ(e.latestDate, day(2025, 1, 10));
    // " resmi " is trimmed and joins "resmi" to make 2. An empty status and a missing one both
    // fall under the placeholder label.
    const QList<QPair<QString, int>> statuses{{QStringLiteral("resmi"), 2}, {QStringLiteral("(belirtilmemiş)"), 1}};
    EXPECT_EQ(e.statusCounts, statuses);
    EXPECT_FALSE(e.stale);
    // One readable date is enough; the unreadable one does not make the source undated.
    EXPECT_FALSE(e.undated);
    EXPECT_EQ(registry[1].source, QStringLiteral("titck küb")); // matching is exact apart from the ends
    EXPECT_EQ(registry[1].statusCounts, (QList<QPair<QString, int>>{{QStringLiteral("(belirtilmemiş)"), 1}}));
}

TEST(SourceRegistryTest, StaleAfter548DaysAndUndatedFirst)
{
    // The late hour matters: a source dated 548 days back at midnight is almost 549 days old by
    // 23:30, and must still count as 548 whole days.
    const QDateTime now(QDate(2025, 6, 1), QTime(23, 30));
    TrClock::setNow(now);
    // These come to 2023-12-01 and 2023-11-30, the last fresh day and the first stale one.
    const QString d548 = now.date().addDays(-548).toString(Qt::ISODate);
    const QString d549 = now.date().addDays(-549).toString(Qt::ISODate);
    const std::vector<ContentItem> items{
        cited(QStringLiteral("taze-az"), QStringLiteral("2025-05-01")),
        cited(QStringLiteral("sinirda"), d548),
        cited(QStringLiteral("sinirda"), d548),
        cited(QStringLiteral("sinirda"), d548),
        cited(QStringLiteral("eski"), d549),
        cited(QStringLiteral("eski"), QStringLiteral("1980")), // unreadable dates do not lower the latest
        cited(QStringLiteral("tarihsiz"), QStringLiteral("Mart 2023")),
        cited(QStringLiteral("taze-cok"), QStringLiteral("2025")),
        cited(QStringLiteral("taze-cok"), QStringLiteral("2024-12")),
    };
    const std::vector<SourceEntry> registry = buildSourceRegistry(items);
    // The undated source leads, then the stale one, then the fresh ones by note count: 3, 2 and 1.
    // "eski" has fewer notes than "sinirda", so its place comes from being stale.
    EXPECT_EQ(sourcesOf(registry),
              (QStringList{QStringLiteral("tarihsiz"), QStringLiteral("eski"), QStringLiteral("sinirda"),
                           QStringLiteral("taze-cok"), QStringLiteral("taze-az")}));
    EXPECT_TRUE(registry[0].undated);
    // Without a readable date there is no age to judge, so an undated source is not also stale.
    EXPECT_FALSE(registry[0].stale);
    EXPECT_FALSE(registry[0].latestDate.has_value());
    EXPECT_TRUE(registry[1].stale);
    EXPECT_FALSE(registry[1].undated);
    EXPECT_FALSE(registry[2].stale); // exactly 548 days
    // "2025" reads as 1 January 2025, which is later than 1 December 2024 from "2024-12".
    EXPECT_EQ(registry[3].latestDate, day(2025, 1, 1));
}
