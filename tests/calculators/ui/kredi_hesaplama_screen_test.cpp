/*
 * Checks the loan screen from typed amounts to the displayed instalments, costs, rates and payment
 * schedule. The tests share one worked loan, and the clock is fixed so that due dates come out the
 * same on any day. Changing a plan, a mode or the term leaves the displayed result alone until the
 * next calculation, while a failed calculation removes it, and several tests depend on that
 * difference. Later steps within a test build on the fields and choices left by earlier ones, so
 * their order matters.
 */
#include "calculators/ui/kredi_hesaplama_screen.h"
#include "calculators/ui/practice_parts.h"
#include "core/tr_date.h"
#include "ui/fits_width.h"
#include "ui/screen_test_support.h"
#include "widgets/segment_selector.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTableView>

using namespace rudo;
using namespace rudo::test;

namespace {

// Fixes the current time at 30 December 2025, from which the screen derives its default first due
// date. The day is useful because one month on is 30 January and two months on meets a February
// without a 30th.
class KrediScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        TrClock::setNow(QDateTime(QDate(2025, 12, 30), QTime(10, 0)));
    }
    void TearDown() override
    {
        // Withdraws the fixed time before the base class cleans up, so that it does not stay in
        // force for tests that run later in the same process.
        TrClock::setNow({});
        ScreenTest::TearDown();
    }
};

// Returns an empty string when the label is missing or hidden within root. To prove that a line
// does not exist at all, the tests use findChild and compare with nullptr instead.
QString loanText(QWidget* root, const QString& name)
{
    settle();
    auto* l = root->findChild<QLabel*>(name);
    return l && l->isVisibleTo(root) ? l->text() : QString();
}

// Clicks the segment as a user would. The key must name an existing SegmentSelector, because the
// pointer is used without a check.
void choose(QWidget* root, const QString& key, int index)
{
    QTest::mouseClick(root->findChild<SegmentSelector*>(key)->button(index), Qt::LeftButton);
}

// Shows the screen at a usable size with the taxes and fees section open.
void open(KrediHesaplamaScreen& s)
{
    s.resize(1000, 720);
    s.show();
    // The tax and fee fields lie inside this card, so it has to be open before example() types
    // into them.
    s.findChild<CollapsibleCard*>(QStringLiteral("loan-extras"))->setExpanded(true);
    processEventsFor(50);
}

// Types 100,000 TL at 3 % with two taxes of 15 % each on the interest and a fee of 2,000 TL. The
// term is not typed: the tests rely on the default of 12 months or set their own afterwards.
void example(KrediHesaplamaScreen& s)
{
    type(&s, QStringLiteral("loan-amount"), QStringLiteral("100.000"));
    type(&s, QStringLiteral("loan-rate"), QStringLiteral("3"));
    type(&s, QStringLiteral("loan-kkdf"), QStringLiteral("15"));
    type(&s, QStringLiteral("loan-bsmv"), QStringLiteral("15"));
    type(&s, QStringLiteral("loan-fee-dosya"), QStringLiteral("2.000"));
}

} // namespace

TEST_F(KrediScreenTest, ParsesAmountsAndPercentages)
{
    // A comma marks decimals, and points in front of groups of three digits are separators, so
    // "12.345" is 12345. In "1500.5" the point cannot separate thousands and is read as a decimal
    // point. Spaces are dropped, and empty or unreadable text yields no value.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"250.000", 250000.0},
                 {"1.500.000", 1500000.0},
                 {"250.000,50", 250000.5},
                 {"1500.5", 1500.5},
                 {"12.345", 12345.0},
                 {" 1 500 ", 1500.0},
                 {"", {}},
                 {"abc", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(KrediHesaplamaScreen::parseAmount(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_EQ(KrediHesaplamaScreen::pct(0.039), QStringLiteral("%3,90"));
}

TEST_F(KrediScreenTest, WorkedExampleUnderBothPlans)
{
    KrediHesaplamaScreen s;
    open(s);
    EXPECT_EQ(field(&s, QStringLiteral("loan-term"))->text(), QStringLiteral("12"));
    EXPECT_EQ(s.firstDueDate(), QDate(2026, 1, 30));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-first-date-text")), QStringLiteral("30 Ocak 2026"));
    example(s);
    QTest::mouseClick(s.findChild<CalcSubmitButton*>(QStringLiteral("loan-calc")), Qt::LeftButton);
    ASSERT_EQ(s.error(), QString());
    EXPECT_TRUE(visibleTexts(&s).contains(QStringLiteral("Aylık taksit")));
    // The taxes raise the monthly rate to 3 % × (1 + 0.15 + 0.15) = 3.9 %, and 100,000 × 0.039 /
    // (1 − 1.039^−12) ≈ 10,593.48.
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-payment")), QStringLiteral("10.593,48 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-total")), QStringLiteral("127.121,82 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-interest")), QStringLiteral("27.121,82 TL"));
    // The tax part of the interest is 0.30 / 1.30 of it: 27,121.82 × 0.30 / 1.30 ≈ 6,258.88.
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-tax")), QStringLiteral("6.258,88 TL"));
    EXPECT_TRUE(visibleTexts(&s).contains(QStringLiteral("   bunun KKDF + BSMV payı")));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-fee-item-Dosya Masrafı")), QStringLiteral("2.000,00 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-fees-total")), QStringLiteral("2.000,00 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-net")), QStringLiteral("98.000,00 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-cost")), QStringLiteral("29.121,82 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-eff-monthly")), QStringLiteral("%3,90"));
    // Compounded over twelve months: 1.039^12 − 1 ≈ 58.27 %.
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-eff-annual")), QStringLiteral("%58,27"));
    // Higher than the 58.27 % above because the same instalments are set against the 98,000 TL
    // actually received: about 4.25 % a month, compounded twelve times.
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-ymo")), QStringLiteral("%64,76"));
    auto* schedule = s.findChild<CollapsibleCard*>(QStringLiteral("loan-schedule"));
    ASSERT_NE(schedule, nullptr);
    EXPECT_FALSE(schedule->isExpanded());
    auto* table = s.findChild<QTableView*>(QStringLiteral("loan-schedule-table"));
    EXPECT_EQ(table->model()->rowCount(), 12);
    // The second instalment would fall on 30 February and moves back to the last day of that
    // month.
    EXPECT_EQ(table->model()->index(1, 1).data().toString(), QStringLiteral("28.02.2026"));
    EXPECT_EQ(table->model()->index(0, 4).data().toString(), QStringLiteral("3.900,00"));
    // The first instalment pays 3,900 of interest, so 10,593.48 − 3,900 = 6,693.48 goes to the
    // principal and 93,306.52 remains.
    EXPECT_EQ(table->model()->index(0, 5).data().toString(), QStringLiteral("93.306,52"));
    EXPECT_EQ(table->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Kalan"));

    // Another plan leaves the shown result until the next calculation.
    choose(&s, QStringLiteral("loan-plan"), 1);
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-payment")), QStringLiteral("10.593,48 TL"));
    s.calculate();
    EXPECT_TRUE(visibleTexts(&s).contains(QStringLiteral("İlk taksit → son taksit")));
    // This plan repays a fixed 8,333.33 of principal a month. The first instalment adds 3,900 of
    // interest, the last one 3.9 % of the remaining 8,333.33, which is 325.
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-payment")), QStringLiteral("12.233,33 TL → 8.658,33 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-interest")), QStringLiteral("25.350,00 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-tax")), QStringLiteral("5.850,00 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-cost")), QStringLiteral("27.350,00 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-ymo")), QStringLiteral("%65,19"));

    // Yearly 36 % without taxes or fees.
    choose(&s, QStringLiteral("loan-basis"), 1);
    EXPECT_EQ(field(&s, QStringLiteral("loan-rate"))->label(), QStringLiteral("Yıllık faiz (%)"));
    // 36 % a year is divided by 12 into 3 % a month, and 1.03^12 − 1 ≈ 42.58 %. With no fee the
    // received sum equals the loan, so both annual figures agree.
    type(&s, QStringLiteral("loan-rate"), QStringLiteral("36"));
    for (const char* key : {"loan-kkdf", "loan-bsmv", "loan-fee-dosya"})
        type(&s, QString::fromUtf8(key), QString());
    pressEnter(&s, QStringLiteral("loan-rate"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-eff-monthly")), QStringLiteral("%3,00"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-eff-annual")), QStringLiteral("%42,58"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-ymo")), QStringLiteral("%42,58"));
    // Without taxes or fees these lines are not created at all, which a null pointer proves and an
    // empty text would not.
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("loan-tax")), nullptr);
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("loan-fees-total")), nullptr);
}

TEST_F(KrediScreenTest, InputMessages)
{
    KrediHesaplamaScreen s;
    open(s);
    s.calculate();
    EXPECT_EQ(s.error(), QStringLiteral("Kredi tutarını girin (örn. 250.000)."));
    const struct {
        const char* key;
        const char* text;
        QString error;
    } cases[] = {
        {"loan-term", "12.5", QStringLiteral("Vadeyi ay olarak, tam sayı girin (örn. 36).")},
        {"loan-term", "on iki ay", QStringLiteral("Vadeyi ay olarak, tam sayı girin (örn. 36).")},
        {"loan-term", "0", QStringLiteral("Vade 1 ile 360 ay arasında olmalı.")},
        {"loan-term", "361", QStringLiteral("Vade 1 ile 360 ay arasında olmalı.")},
        {"loan-rate", "", QStringLiteral("Faiz oranını girin (örn. 3,29).")},
        {"loan-rate", "50,01", QStringLiteral("Aylık faiz %50'yi aşamaz; faiz türünü (aylık/yıllık) kontrol edin.")},
        {"loan-kkdf", "on bes", QStringLiteral("Vergi oranlarını sayı olarak girin (örn. 15).")},
        {"loan-kkdf", "150", QStringLiteral("Vergi oranları %0-100 arasında olmalı.")},
        {"loan-fee-komisyon", "150",
         QStringLiteral("Kredi Kullandırım Komisyonu: yüzdeyi 0-100 arasında sayı olarak girin.")},
        {"loan-fee-diger", "-5", QStringLiteral("Diğer Masraf: tutarı 0'dan büyük bir sayı olarak girin.")},
        {"loan-fee-diger", "200.000", QStringLiteral("Peşin masraflar kredi tutarından küçük olmalı.")},
        {"loan-fee-diger", "199.999,99", {}},
    };
    for (const auto& c : cases) {
        // Every row starts again from a valid form, so the one field typed afterwards is the sole
        // cause of the error.
        type(&s, QStringLiteral("loan-amount"), QStringLiteral("200.000"));
        type(&s, QStringLiteral("loan-term"), QStringLiteral("12"));
        type(&s, QStringLiteral("loan-rate"), QStringLiteral("3"));
        for (const char* key : {"loan-kkdf", "loan-bsmv", "loan-fee-komisyon", "loan-fee-diger"})
            type(&s, QString::fromUtf8(key), QString());
        s.calculate();
        // A result must be present before the bad value is typed; otherwise its absence afterwards
        // would prove nothing.
        ASSERT_TRUE(s.hasResult());
        type(&s, QString::fromUtf8(c.key), QString::fromUtf8(c.text));
        s.calculate();
        // The fee limit is strict: 200,000 TL of fees on a loan of 200,000 fails, and 199,999.99
        // passes.
        EXPECT_EQ(s.error(), c.error) << c.key << " " << c.text;
        // An error hides the previous result.
        EXPECT_EQ(s.hasResult(), c.error.isEmpty()) << c.key << " " << c.text;
    }

    // KKDF alone; a commission of 1,5 % and a fee of 0 TL listed.
    type(&s, QStringLiteral("loan-fee-diger"), QStringLiteral("0"));
    type(&s, QStringLiteral("loan-kkdf"), QStringLiteral("15"));
    type(&s, QStringLiteral("loan-fee-komisyon"), QStringLiteral("1,5"));
    // The loan is still the 200,000 TL from the last row, so 1.5 % of commission is 3,000 TL, and
    // 3 % × 1.15 gives 3.45 % a month.
    s.calculate();
    ASSERT_EQ(s.error(), QString());
    EXPECT_TRUE(visibleTexts(&s).contains(QStringLiteral("   Kredi Kullandırım Komisyonu")));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-fee-item-Kredi Kullandırım Komisyonu")), QStringLiteral("3.000,00 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-fee-item-Diğer Masraf")), QStringLiteral("0,00 TL"));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-eff-monthly")), QStringLiteral("%3,45"));
    // A mode switch keeps the typed text: 1,5 read as lira.
    choose(&s, QStringLiteral("loan-fee-mode-komisyon"), 0);
    EXPECT_EQ(field(&s, QStringLiteral("loan-fee-komisyon"))->text(), QStringLiteral("1,5"));
    EXPECT_EQ(field(&s, QStringLiteral("loan-fee-komisyon"))->hint(), QStringLiteral("örn. 1.500"));
    s.calculate();
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-fee-item-Kredi Kullandırım Komisyonu")), QStringLiteral("1,50 TL"));
    // A term chip writes the term and calculates nothing.
    QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("term-36")), Qt::LeftButton);
    EXPECT_EQ(field(&s, QStringLiteral("loan-term"))->text(), QStringLiteral("36"));
    // Still twelve rows: the schedule belongs to the last calculation and not to the term now in
    // the field.
    EXPECT_EQ(s.findChild<QTableView*>(QStringLiteral("loan-schedule-table"))->model()->rowCount(), 12);
}

TEST_F(KrediScreenTest, FirstDatePickerReplacesTheDate)
{
    KrediHesaplamaScreen s;
    open(s);
    QTest::mouseClick(s.findChild<QAbstractButton*>(QStringLiteral("loan-first-date")), Qt::LeftButton);
    DatePickerDialog* picker = openDatePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2030, 12, 31));
    EXPECT_EQ(picker->selectedDate(), QDate(2026, 1, 30));
    picker->calendar()->setSelectedDate(QDate(2026, 3, 31));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    // The dialog may hand over its date after the click has returned, so the test waits for the
    // date to arrive.
    EXPECT_TRUE(waitFor([&] { return s.firstDueDate() == QDate(2026, 3, 31); }));
    EXPECT_EQ(loanText(&s, QStringLiteral("loan-first-date-text")), QStringLiteral("31 Mart 2026"));
}

TEST_F(KrediScreenTest, LooksRightWithTheOpenScheduleWideAndNarrow)
{
    // The wide window has normal text and the narrow one text enlarged by 1.3, the harder case for
    // fitting the width.
    for (const auto& [size, scale, name] : {std::tuple{QSize(1000, 720), 1.0, QStringLiteral("wide")},
                                            std::tuple{QSize(380, 720), 1.3, QStringLiteral("narrow")}}) {
        applyAppearance(Brightness::light, scale);
        KrediHesaplamaScreen s;
        s.findChild<CollapsibleCard*>(QStringLiteral("loan-extras"))->setExpanded(true);
        example(s);
        // 360 months is the longest term the screen accepts and gives the longest schedule.
        type(&s, QStringLiteral("loan-term"), QStringLiteral("360"));
        type(&s, QStringLiteral("loan-rate"), QStringLiteral("1,2"));
        type(&s, QStringLiteral("loan-fee-komisyon"), QStringLiteral("1"));
        s.findChild<CollapsibleCard*>(QStringLiteral("loan-extras"))->setExpanded(true);
        s.calculate();
        ASSERT_TRUE(s.hasResult());
        s.findChild<CollapsibleCard*>(QStringLiteral("loan-schedule"))->setExpanded(true);
        EXPECT_EQ(s.findChild<QTableView*>(QStringLiteral("loan-schedule-table"))->model()->rowCount(), 360);
        lookAt(&s, size, QStringLiteral("kredi_") + name);
        expectFitsWidth(&s, name);
    }
}
