// The analysis thresholds and the number formats of the pharmacy analytics.
#include "core/tr_date.h"
#include "pharmacy_import/pharmacy_format.h"
#include "pharmacy_import/pharmacy_settings.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace rudo;

// Pins how PharmacySettings reads and writes its map form, and how the format helpers turn
// amounts, ratios and months into Turkish text. The settings tests feed fromMap() absent,
// mistyped, out-of-range and fractional entries and compare the result with a default-constructed
// object, then send toMap() through text and back. The format tests compare finished strings, so a
// change in rounding, grouping or sign shows up as a changed text. The tests share no state and
// need no order.
TEST(PharmacySettingsTest, UnusableValuesGiveTheDefaults)
{
    const PharmacySettings defaults;
    EXPECT_EQ(PharmacySettings::fromMap(std::nullopt), defaults);
    EXPECT_EQ(PharmacySettings::fromMap(Record::object()), defaults);
    EXPECT_EQ(PharmacySettings::fromMap(Record::array({1, 2})), defaults);
    // Text is not parsed as a number, even when it looks like one. For overStockMonths a parsed
    // "6" would equal the default, but expiryMonths would become 6 instead of 3, so the comparison
    // still notices.
    Record texts = Record::object();
    for (const char* key :
         {"overStockMonths", "reconcileGapPct", "dueSpikeFactor", "expiryMonths", "abcA", "abcB", "dataReminderDays"})
        texts[key] = "6";
    EXPECT_EQ(PharmacySettings::fromMap(texts), defaults);
    EXPECT_EQ(PharmacySettings::fromMap(Record{{"overStockMonths", nullptr}, {"abcA", true}}), defaults);
}

TEST(PharmacySettingsTest, RangesRoundingAndTheAbcOrder)
{
    const auto read = [](Record map) { return PharmacySettings::fromMap(map); };
    EXPECT_EQ(read({{"overStockMonths", 1}}).overStockMonths, 1);
    EXPECT_EQ(read({{"overStockMonths", 36}}).overStockMonths, 36);
    // A value beyond the range is not clamped to its nearest end: 36.5 gives the default 6, not
    // 36.
    EXPECT_EQ(read({{"overStockMonths", 36.5}}).overStockMonths, 6);
    EXPECT_EQ(read({{"dueSpikeFactor", 1.1}}).dueSpikeFactor, 1.1);
    EXPECT_EQ(read({{"dueSpikeFactor", 1.09}}).dueSpikeFactor, 1.5);
    EXPECT_EQ(read({{"reconcileGapPct", 100}}).reconcileGapPct, 100);
    EXPECT_EQ(read({{"dataReminderDays", 0}}).dataReminderDays, 0);
    EXPECT_EQ(read({{"dataReminderDays", 365}}).dataReminderDays, 365);
    // The range is checked on the raw number, before any rounding. Rounded first, 365.2 would
    // become 365 and pass.
    EXPECT_EQ(read({{"dataReminderDays", 365.2}}).dataReminderDays, 35);
    EXPECT_EQ(read({{"dataReminderDays", -1}}).dataReminderDays, 35);
    EXPECT_EQ(read({{"expiryMonths", 2.5}}).expiryMonths, 3);
    EXPECT_EQ(read({{"expiryMonths", 1.4}}).expiryMonths, 1);
    // Checked raw as well: 0.6 would round to 1, which is a valid month count, yet the default 3
    // comes back.
    EXPECT_EQ(read({{"expiryMonths", 0.6}}).expiryMonths, 3);
    EXPECT_EQ(read({{"expiryMonths", 24}}).expiryMonths, 24);

    // abcB has to lie above abcA, otherwise it takes its default 95, so (90, 85) gives (90, 95).
    // The fallback of abcA comes first: for (96, 90) the 90 is compared with 80 and stays.
    const auto abc = [&](double a, double b) {
        const auto s = read({{"abcA", a}, {"abcB", b}});
        return std::make_pair(s.abcA, s.abcB);
    };
    EXPECT_EQ(abc(90, 85), std::make_pair(90.0, 95.0));
    EXPECT_EQ(abc(80, 80), std::make_pair(80.0, 95.0));
    EXPECT_EQ(abc(95, 95), std::make_pair(95.0, 95.0));
    EXPECT_EQ(abc(50, 60), std::make_pair(50.0, 60.0));
    EXPECT_EQ(abc(96, 90), std::make_pair(80.0, 90.0)); // abcA out of range: its default 80
}

TEST(PharmacySettingsTest, MapFormRoundTrips)
{
    const Record map = PharmacySettings{}.toMap();
    // The text also pins the key order and the number types: month and day counts of expiryMonths
    // and dataReminderDays are integers, the rest are doubles and print with ".0".
    EXPECT_EQ(map.dump(), R"({"overStockMonths":6.0,"reconcileGapPct":10.0,"dueSpikeFactor":1.5,"expiryMonths":3,)"
                          R"("abcA":80.0,"abcB":95.0,"dataReminderDays":35})");
    // Each changed field differs from its default, so an entry lost or rejected on the way back
    // would break the equality. The 0 also shows that dataReminderDays keeps zero as a real value.
    PharmacySettings off;
    off.dataReminderDays = 0;
    off.overStockMonths = 12;
    off.abcA = 70;
    off.abcB = 90;
    off.expiryMonths = 6;
    EXPECT_EQ(PharmacySettings::fromMap(Record::parse(off.toMap().dump())), off);
}

TEST(PharmacyFormatTest, WorkedValues)
{
    // pct() takes a fraction and does not group thousands, while tl() rounds halves away from zero
    // and drops the sign of a rounded zero. formatUnits() decides on decimals before rounding, so
    // 2.999 prints as "3,00" and not "3". change() is relative to its second argument: (115 - 100)
    // / 100 gives "+%15,0", and a zero base gives an empty text. monthLabel() pulls month 13 back
    // to December and 00 up to January, but returns text of another shape unchanged.
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {pct(0.1234), "%12,3"},
        {pct(1), "%100,0"},
        {pct(-0.05), "%-5,0"},
        {pct(0), "%0,0"},
        {pct(12.3456), "%1234,6"},
        {tl(1234.5), "1.235 TL"},
        {tl(-1234.4), "-1.234 TL"},
        {tl(-0.4), "0 TL"},
        {tl(0.49), "0 TL"},
        {tl(999.5), "1.000 TL"},
        {tl(-2.5), "-3 TL"},
        {formatUnits(1234), "1.234"},
        {formatUnits(1234.5), "1.234,50"},
        {formatUnits(-3), "-3"},
        {formatUnits(2.999), "3,00"},
        {formatUnits(0), "0"},
        {formatUnits(-0.5), "-0,50"},
        {formatUnits(1234567), "1.234.567"},
        {change(115, 100), "+%15,0"},
        {change(80, 100), "\u2212%20,0"},
        {change(100, 100), "+%0,0"},
        {change(5, 0), ""},
        {change(0, 5), "\u2212%100,0"},
        {monthLabel(QStringLiteral("2024-03")), "Mart 2024"},
        {monthLabel(QStringLiteral("2024-12")), "Aralık 2024"},
        {monthLabel(QStringLiteral("2024-13")), "Aralık 2024"},
        {monthLabel(QStringLiteral("2024-00")), "Ocak 2024"},
        {monthLabel(QStringLiteral("2024")), "2024"},
        {monthLabel(QStringLiteral("2024-03-05")), "2024-03-05"},
        {monthLabel(QStringLiteral("2024-xx")), "2024-xx"},
    };
    // The expected texts hold UTF-8, such as the minus sign U+2212 and the dotless ı, so they are
    // decoded before the comparison.
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(PharmacyFormatTest, MonthKeys)
{
    EXPECT_EQ(monthKey(QDate(2024, 3, 31).startOfDay()), QStringLiteral("2024-03"));
    // The month is padded to two digits but the year is not.
    EXPECT_EQ(monthKey(QDate(987, 11, 1).startOfDay()), QStringLiteral("987-11"));
}
