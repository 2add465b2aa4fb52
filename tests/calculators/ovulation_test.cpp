/*
 * Checks the dates worked out from a last period, their Turkish texts, the validation of the
 * input, and the share of entries that cite a source. Dates are fixed, and the validation is
 * handed its own "today", so results do not depend on the day of the run. The cycle calculation
 * feeds the date texts in one test, as a caller would chain them; validation is tested on its own
 * and reports one message at a time. Source coverage is separate from the cycle code.
 */
#include "calculators/ovulation.h"
#include "calculators/source_coverage.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The time is mid-afternoon on purpose of the day comparison: a period dated the same day must
// pass, and one exactly 365 days back must too, whatever the hour.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(15, 30)); }

} // namespace

TEST(Ovulation, ThreeCyclesFromTheLastPeriod)
{
    // Everything is counted back from the next period: 1 March + 28 days = 29 March, minus the
    // luteal 14 = 15 March. The fertile window opens five days before that and closes on the day
    // itself; the peak starts two days before.
    const QList<OvulationCycle> cycles = ovulationCycles(28, QDate(2025, 3, 1), 14);
    ASSERT_EQ(cycles.size(), 3);
    const OvulationCycle& c = cycles[0];
    EXPECT_EQ(c.periodStart, QDate(2025, 3, 1));
    EXPECT_EQ(c.nextPeriod, QDate(2025, 3, 29));
    EXPECT_EQ(c.ovulation, QDate(2025, 3, 15));
    EXPECT_EQ(c.fertileStart, QDate(2025, 3, 10));
    EXPECT_EQ(c.fertileEnd, QDate(2025, 3, 15));
    EXPECT_EQ(c.peakStart, QDate(2025, 3, 13));
    EXPECT_EQ(c.dueDate, QDate(2025, 12, 6)); // last period + 280 days
    // Cycle days count from 1, so the day is 28 - 14 + 1 = 15, not 14.
    EXPECT_EQ(c.ovulationCycleDay, 15);
    // Each next cycle starts on the day the one before gives as its next period, with no gap or
    // overlap.
    EXPECT_EQ(cycles[1].periodStart, QDate(2025, 3, 29));
    EXPECT_EQ(cycles[2].periodStart, QDate(2025, 4, 26));
    EXPECT_EQ(cycles[2].nextPeriod, QDate(2025, 5, 24));

    // The shortest distance the validation lets through between cycle and luteal phase: 22 - 16 +
    // 1 = 7.
    EXPECT_EQ(ovulationCycles(22, QDate(2025, 3, 1), 16)[0].ovulationCycleDay, 7);
    // Across a year end.
    const OvulationCycle late = ovulationCycles(30, QDate(2025, 12, 20), 14)[0];
    EXPECT_EQ(late.nextPeriod, QDate(2026, 1, 19));
    EXPECT_EQ(late.ovulation, QDate(2026, 1, 5));
}

TEST(Ovulation, DateTexts)
{
    EXPECT_EQ(dayLong(QDate(2025, 3, 15)), QStringLiteral("Cumartesi, 15 Mart 2025"));
    // Within one month the name is written once and the dash has no spaces; across months both
    // names appear and the dash is spaced. The year is left out in either form.
    EXPECT_EQ(dayRange(QDate(2025, 3, 10), QDate(2025, 3, 15)), QStringLiteral("10\u201315 Mart"));
    EXPECT_EQ(dayRange(QDate(2025, 3, 29), QDate(2025, 4, 3)), QStringLiteral("29 Mart \u2013 3 Nisan"));
    // Same month of another year is not the same month.
    EXPECT_EQ(dayRange(QDate(2025, 12, 28), QDate(2026, 12, 2)), QStringLiteral("28 Aralık \u2013 2 Aralık"));
    // 20 March + 28 - 14 gives 3 April, so the fertile window crosses the month end while its
    // peak, 1 to 3 April, does not. One line thus shows both forms.
    const OvulationCycle c = ovulationCycles(28, QDate(2025, 3, 20), 14)[0];
    EXPECT_EQ(dayRange(c.fertileStart, c.fertileEnd) + QStringLiteral(" · en verimli: ")
                  + dayRange(c.peakStart, c.fertileEnd),
              QStringLiteral("29 Mart \u2013 3 Nisan · en verimli: 1\u20133 Nisan"));
}

TEST(Ovulation, ValidationInOrder)
{
    // The limits below are relative to this day: 20 March passes, 21 March is in the future, and
    // 365 days back is the oldest date accepted.
    const QDateTime today = at(2025, 3, 20);
    const QString future = QStringLiteral("Son adet tarihi gelecekte olamaz.");
    const QString old = QStringLiteral("Son adet tarihi bir yıldan eski; güncel bir tarih girin.");
    const QString cycle = QStringLiteral("Döngü uzunluğu 21-45 gün arasında olmalı.");
    const QString luteal = QStringLiteral("Luteal faz 10-16 gün arasında olmalı.");
    const QString gap = QStringLiteral("Luteal faz, döngü uzunluğundan en az 6 gün kısa olmalı.");
    const struct {
        int cycle;
        QDate last;
        int luteal;
        // No value means the input is accepted.
        std::optional<QString> message;
    } cases[] = {
        {28, QDate(2025, 3, 20), 14, std::nullopt}, // today itself
        {28, QDate(2025, 3, 21), 14, future},
        {99, QDate(2025, 3, 21), 99, future}, // the date is checked first
        {28, today.date().addDays(-365), 14, std::nullopt},
        {28, today.date().addDays(-366), 14, old},
        {20, QDate(2025, 3, 1), 14, cycle},
        {46, QDate(2025, 3, 1), 14, cycle},
        {21, QDate(2025, 3, 1), 10, std::nullopt},
        {45, QDate(2025, 3, 1), 16, std::nullopt},
        {28, QDate(2025, 3, 1), 9, luteal},
        {28, QDate(2025, 3, 1), 17, luteal},
        {21, QDate(2025, 3, 1), 16, gap},
        {22, QDate(2025, 3, 1), 16, std::nullopt},
        {21, QDate(2025, 3, 1), 15, std::nullopt},
        {25, QDate(2025, 3, 1), 16, std::nullopt},
        {22, QDate(2025, 3, 1), 17, luteal},
    };
    // The order of checks is date, cycle, luteal phase, then the gap between the two. The row
    // 22/17 breaks both luteal rules (the gap is 5) and must report the range; 21/16 has the same
    // gap with a luteal phase in range and reports the gap.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cycle << " " << c.last.toString(Qt::ISODate).toStdString() << " "
                                        << c.luteal);
        EXPECT_EQ(validateOvulationInput(c.cycle, c.last, c.luteal, today), c.message);
    }
}

TEST(SourceCoverageTest, CountsAndPercent)
{
    using S = SourceStatus;
    EXPECT_EQ(sourceStatusOf({QStringLiteral("a")}, std::nullopt), S::cited);
    // A note that no source is needed outweighs a source that is present.
    EXPECT_EQ(sourceStatusOf({QStringLiteral("a")}, QStringLiteral("n")), S::notNeeded);
    EXPECT_EQ(sourceStatusOf({}, QStringLiteral("n")), S::notNeeded);
    EXPECT_EQ(sourceStatusOf({}, std::nullopt), S::missing);

    QList<S> statuses(13, S::cited);
    // Entries that need no source stay out of the sum: 13 cited of 13 + 1 gives 92.86 percent, not
    // 13 of 16.
    statuses << S::missing << S::notNeeded << S::notNeeded;
    const SourceCoverage c = SourceCoverage::of(statuses);
    EXPECT_EQ(c.cited, 13);
    EXPECT_EQ(c.missing, 1);
    EXPECT_NEAR(c.percent(), 1300.0 / 14, 1e-9);
    // With nothing to cite the share is 100, which also avoids dividing by zero.
    EXPECT_EQ(SourceCoverage::of({}).percent(), 100);
    EXPECT_EQ(SourceCoverage::of({S::notNeeded}).percent(), 100);
}
