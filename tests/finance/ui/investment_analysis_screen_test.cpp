// "Yatırım Analizi": what it shows for the stored investments, expenses and
// net-worth snapshots, and its charts.
#include "finance/expense_repository.h"
#include "finance/investment_repository.h"
#include "finance/net_worth_history_repository.h"
#include "finance/ui/investment_analysis_screen.h"
#include "finance/ui/investment_rows.h"
#include "finance_screen_test.h"
#include "personal/locked_box.h"
#include "storage/box.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollArea>
#include <QScrollBar>
#include <QValueAxis>

using namespace rudo;

namespace {

// Fills real repositories with investments, expenses and monthly snapshots, opens the analysis
// screen on them and checks what it displays. Data must be stored before open(), because these
// tests never ask the screen to reload. The expected texts come from sums small enough to redo by
// hand, and widgets are looked up by object name, so a missing name means that the section is not
// shown. The clock, the theme and the opened boxes are shared state: the helpers put the clock and
// the brightness back, and the last test rebuilds its boxes for each case.
class InvestmentAnalysisScreenTest : public test::FinanceScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the history box is opened on top of it because snapshot()
        // records there.
        FinanceScreenTest::SetUp();
        BoxStore::openBox(kNetWorthBox);
    }
    void TearDown() override
    {
        // The theme and the palette belong to the whole process, so a test that ends in dark mode
        // would otherwise hand it on to the next one.
        setBrightness(Brightness::light);
        FinanceScreenTest::TearDown();
    }

    static void setBrightness(Brightness b)
    {
        // Both places have to change together: AppTheme::current() supplies the colours the tests
        // compare with, while the application palette reaches the widgets through Qt.
        const AppTheme theme = buildAppTheme(b);
        AppTheme::setCurrent(theme);
        QApplication::setPalette(theme.palette());
    }

    static Investment add(InvestmentKind kind, QString title, std::optional<double> purchase,
                          std::optional<double> current)
    {
        NewInvestment in;
        in.kind = kind;
        in.title = std::move(title);
        in.purchaseAmount = purchase;
        in.currentAmount = current;
        return InvestmentRepository().add(in);
    }
    static void addExpense(double amount, const QDateTime& date)
    {
        NewExpense e;
        e.amount = amount;
        e.date = date;
        e.includeInTotal = true;
        e.description = QStringLiteral("Kira");
        ExpenseRepository().add(e);
    }
    static void snapshot(const QDateTime& month, double assets, double debts)
    {
        // record() takes no date, so the month of a snapshot comes from the clock. The clock goes
        // back to kNow afterwards, since entries added later would otherwise be dated in that
        // month.
        TrClock::setNow(month);
        NetWorthHistoryRepository().record(assets, debts);
        TrClock::setNow(kNow);
    }

    InvestmentAnalysisScreen* open() { return push(new InvestmentAnalysisScreen); }

    template <typename W = QLabel>
    static W* part(QWidget* screen, const char* name)
    {
        // findChild matches the type as well as the name and yields null when either differs. A
        // check that a card is absent therefore asks for QWidget; asking for QLabel would also
        // pass for a card that is there but is not a label.
        return screen->findChild<W*>(QString::fromLatin1(name));
    }
    static QColor colourOf(QLabel* label) { return label->palette().color(QPalette::WindowText); }
};

} // namespace

// The expense and two snapshots would be enough for the other figures, so their absence here comes
// from the investment having no value.
TEST_F(InvestmentAnalysisScreenTest, WithoutAPositiveValueOnlyTheHintShows)
{
    add(InvestmentKind::mevduat, QStringLiteral("Boş"), std::nullopt, std::nullopt);
    addExpense(5000, kNow);
    snapshot(QDateTime(QDate(2025, 1, 5), QTime(9, 0)), 100, 0);
    snapshot(QDateTime(QDate(2025, 2, 5), QTime(9, 0)), 200, 0);
    auto* screen = open();
    ASSERT_NE(part(screen, "analiz-bos"), nullptr);
    EXPECT_EQ(part(screen, "analiz-bos")->text(),
              QStringLiteral("Analiz için değeri girilmiş en az bir varlık gerekiyor."));
    EXPECT_EQ(part<QWidget>(screen, "likidite-karti"), nullptr);
    EXPECT_EQ(screen->trendChart(), nullptr);
    EXPECT_EQ(screen->allocationChart(), nullptr);
}

// A purchase amount of 0 is treated like a missing one: the flat worth 900,000 brings up neither
// the summary nor the list of returns.
TEST_F(InvestmentAnalysisScreenTest, ValuesWithoutPurchaseAmountsShowNoReturnsAndNoExpenseIsNeutral)
{
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 50000);
    add(InvestmentKind::tasinmaz, QStringLiteral("Daire"), 0, 900000);
    snapshot(QDateTime(QDate(2025, 2, 5), QTime(9, 0)), 100, 0);
    auto* screen = open();
    ASSERT_NE(part<QWidget>(screen, "likidite-karti"), nullptr);
    ASSERT_NE(screen->allocationChart(), nullptr);
    EXPECT_EQ(part<QWidget>(screen, "getiri-ozeti"), nullptr);
    EXPECT_EQ(screen->returnsList(), nullptr);
    EXPECT_EQ(screen->trendChart(), nullptr); // one snapshot only
    QLabel* sentence = part(screen, "likidite-cumlesi");
    EXPECT_TRUE(
        sentence->text().startsWith(QStringLiteral("Aylık gideriniz bilinmediği için \"kaç ay\" hesaplanamıyor.")));
    // With no expense there is nothing to judge the cushion by, so the sentence takes the neutral
    // colour and the note leaves out the three-month advice.
    EXPECT_EQ(colourOf(sentence), AppTheme::current().scheme.onSurfaceVariant);
    EXPECT_FALSE(part(screen, "likidite-notu")->text().contains(QStringLiteral("Yaygın öneri")));
}

// The purchases add up to 1,021,000 and the gains to -1,000, and the liquid assets last less than
// three months, so the warning colour, the advice and a negative total appear together.
TEST_F(InvestmentAnalysisScreenTest, ThinCushionReturnsAndStalePrices)
{
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 50000);
    add(InvestmentKind::fon, QStringLiteral("Fon"), 1000, std::nullopt); // gain 0, percent 0
    Investment gold = add(InvestmentKind::altin, QStringLiteral("Altın"), 20000, 19000);
    // The entry is rewritten after adding because NewInvestment is not given a valuation date
    // here; eight days is old enough for the stale list.
    gold.valuedAt = kNow.addDays(-8);
    InvestmentRepository().update(gold);
    add(InvestmentKind::tasinmaz, QStringLiteral("Daire"), 1000000, 1000000);
    addExpense(40000, kNow);
    addExpense(20000, kNow.addMonths(-1));
    auto* screen = open();
    // Two months with expenses, 40,000 and 20,000, average to 30,000.
    ASSERT_DOUBLE_EQ(screen->monthlyExpense(), 30000);
    QLabel* sentence = part(screen, "likidite-cumlesi");
    // Deposit and gold make 69,000, and 69,000 / 30,000 = 2.3; with the fund at its purchase price
    // of 1,000 it is 2.33, which reads the same. The flat is not counted, as its million would add
    // more than 33 months.
    EXPECT_EQ(sentence->text(), QStringLiteral("Hızlı nakde çevrilebilir varlığınız 2.3 aylık gideri karşılar."));
    EXPECT_EQ(colourOf(sentence), kLossOrange);
    EXPECT_TRUE(
        part(screen, "likidite-notu")->text().endsWith(QStringLiteral(" Yaygın öneri en az 3 aylık giderdir.")));

    // -1,000 / 1,021,000 is -0.098 percent, shown as -0.1. The deposit has no purchase amount and
    // stays out of both the sum and the count of three.
    EXPECT_EQ(part(screen, "getiri-toplam")->text(), QStringLiteral("-1.000,00 TL  (%-0.1)"));
    EXPECT_EQ(part(screen, "getiri-sayisi")->text(), QStringLiteral("Yalnız alış tutarı girilmiş 3 varlık sayıldı."));
    const auto& returns = screen->returnsList()->rowModel()->rows();
    ASSERT_EQ(returns.size(), 3u);
    EXPECT_EQ(returns[0].values[0].text, QStringLiteral("+0,00 TL")); // the largest gain first: 0 before −1.000
    EXPECT_EQ(returns[2].title, QStringLiteral("Altın"));
    // 19,000 against 20,000 is a loss of 1,000, or 5 percent of the purchase.
    EXPECT_EQ(returns[2].values[1].text, QStringLiteral("%-5.0"));
    EXPECT_EQ(returns[2].values[0].color, AppTheme::current().scheme.error);

    const auto& stale = screen->staleList()->rowModel()->rows();
    ASSERT_EQ(stale.size(), 2u); // the fund was never valued, the gold 8 days ago
    // An entry without any valuation date sorts before one with an old date.
    EXPECT_EQ(stale[0].title, QStringLiteral("Fon"));
    EXPECT_EQ(stale[0].values[0].text, QStringLiteral("hiç"));
    EXPECT_EQ(stale[1].values[0].text, QStringLiteral("02.03.2025"));
    screenshots(QStringLiteral("investment_analysis_returns"));
    // The foot of the column: the returns and the stale prices.
    auto* area = screen->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The scroll bar knows its maximum only after the layout has run, so pending events are
    // handled before jumping to the end.
    test::processEventsFor(20);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("investment_analysis_returns_foot")));
}

// Both months come to the same net worth, 120,000 - 20,000 and 100,000 - 0, which is the case
// where a range taken from the data alone would have no height.
TEST_F(InvestmentAnalysisScreenTest, TrendLineAndItsRange)
{
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 1000);
    snapshot(QDateTime(QDate(2025, 1, 5), QTime(9, 0)), 120000, 20000);
    snapshot(QDateTime(QDate(2025, 2, 5), QTime(9, 0)), 100000, 0);
    auto* screen = open();
    ASSERT_NE(screen->trendChart(), nullptr);
    EXPECT_EQ(part(screen, "seyir-satiri")->text(), QStringLiteral("2025-01 → 2025-02: +0,00 TL (+%0.0)"));
    // A flat series is widened by 1 on either side, so 100,000 gives 99,999 to 100,001.
    EXPECT_EQ(screen->trendRange(), std::make_pair(99999.0, 100001.0));
    auto* y = qobject_cast<QValueAxis*>(screen->trendChart()->chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(y, nullptr);
    // The axis adds a little room below the range, less than one unit here, so the line does not
    // lie on the edge of the plot.
    EXPECT_LT(y->min(), 99999);
    EXPECT_GT(y->min(), 99998);
    auto* line = qobject_cast<QLineSeries*>(screen->trendChart()->chart()->series().value(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->count(), 2);
    EXPECT_TRUE(line->pointsVisible());
}

// The net worths are -10,000, 5,000 and -19,000. The change runs from the first to the last,
// -19,000 - (-10,000) = -9,000, and the middle month counts only for the range.
TEST_F(InvestmentAnalysisScreenTest, FallingTrendWithoutPercentAndRingLabels)
{
    // Shares 0.069 and 0.07 of the total value: only the second is labelled.
    add(InvestmentKind::tasinmaz, QStringLiteral("Daire"), std::nullopt, 861);
    add(InvestmentKind::altin, QStringLiteral("Altın"), std::nullopt, 69);
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 70);
    snapshot(QDateTime(QDate(2024, 11, 5), QTime(9, 0)), 0, 10000);
    snapshot(QDateTime(QDate(2024, 12, 5), QTime(9, 0)), 5000, 0);
    snapshot(QDateTime(QDate(2025, 1, 5), QTime(9, 0)), 1000, 20000);
    auto* screen = open();
    EXPECT_EQ(part(screen, "seyir-satiri")->text(), QStringLiteral("2024-11 → 2025-01: -9.000,00 TL"));
    // The starting value is negative, so no percentage is given and a note takes its place.
    EXPECT_NE(part(screen, "seyir-yuzde-notu"), nullptr);
    EXPECT_EQ(screen->trendRange(), std::make_pair(-19000.0, 5000.0));

    auto* ring = qobject_cast<QPieSeries*>(screen->allocationChart()->chart()->series().value(0));
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->count(), 3);
    EXPECT_GT(ring->holeSize(), 0);
    // Slices run from the largest value down, 861, 70, 69, although the 69 was stored before the
    // 70; palette colours are handed out in that order.
    EXPECT_EQ(ring->slices()[0]->brush().color(), InvestmentAnalysisScreen::kPalette[0]);
    EXPECT_TRUE(ring->slices()[1]->isLabelVisible());
    EXPECT_EQ(ring->slices()[1]->label(), QStringLiteral("%7"));
    EXPECT_EQ(ring->slices()[1]->brush().color(), InvestmentAnalysisScreen::kPalette[1]);
    EXPECT_FALSE(ring->slices()[2]->isLabelVisible());
    EXPECT_EQ(part<QWidget>(screen, "getiri-ozeti"), nullptr);

    screenshots(QStringLiteral("investment_analysis_light"));
    setBrightness(Brightness::dark);
    // The lambda asks the screen for its chart on each try instead of keeping a pointer, so the
    // wait also holds if the theme change replaces the chart.
    ASSERT_TRUE(test::waitFor([&] { return screen->trendChart() && screen->trendChart()->isVisible(); }));
    screenshots(QStringLiteral("investment_analysis_dark"));
}

// The records are written first and their boxes closed afterwards, so the zero and the empty
// series come from the closed boxes and not from missing data. The investments alone still carry
// the liquidity card.
TEST_F(InvestmentAnalysisScreenTest, ClosedExpenseAndHistoryBoxesCountAsNone)
{
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 1000);
    addExpense(500, kNow);
    snapshot(QDateTime(QDate(2025, 1, 5), QTime(9, 0)), 1, 0);
    snapshot(QDateTime(QDate(2025, 2, 5), QTime(9, 0)), 2, 0);
    BoxStore::closeBox(kExpensesBox);
    BoxStore::closeBox(kNetWorthBox);
    auto* screen = open();
    EXPECT_EQ(screen->monthlyExpense(), 0);
    EXPECT_TRUE(screen->series().empty());
    EXPECT_NE(part<QWidget>(screen, "likidite-karti"), nullptr);
    EXPECT_EQ(screen->trendChart(), nullptr);
}

// In contrast to a closed box, a locked one must be named to the user, with the assurance that
// nothing was deleted, in the spot where its figures would appear.
TEST_F(InvestmentAnalysisScreenTest, ALockedBoxIsNamedWhereItsFiguresWouldStand)
{
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 1000);
    addExpense(500, kNow);
    const QString notDeleted = QStringLiteral(" Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.");
    // Pairs a box with the object name of the label that has to report it. For the investments box
    // that is the same label that otherwise shows the hint about missing values.
    struct Case {
        QString box;
        const char* part;
        QString text;
    };
    const std::vector<Case> cases = {
        {kExpensesBox, "likidite-cumlesi",
         QStringLiteral("Masraf İşlemleri kayıtları açılamadığı için \"kaç ay\" hesaplanamıyor.") + notDeleted},
        {kNetWorthBox, "seyir-eksik",
         QStringLiteral("Hayat Durumu kayıtları açılamadığı için net değer seyri bu analizde yok.") + notDeleted},
        {kInvestmentsBox, "analiz-bos",
         QStringLiteral("Yatırımlarım kayıtları açılamadığı için analiz yapılamıyor.") + notDeleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        // Only this box stands locked.
        BoxStore::closeAll();
        PersonalBoxes::discardPlaceholders();
        // Together with closing the boxes and dropping the placeholders, this keeps the lock of
        // the previous case from carrying over into the next.
        BoxStore::openBox(kSecureMetaBox)->clear();
        test::openWithLockedBox(c.box);
        BoxStore::openBox(kSettingsBox);
        auto* screen = open();
        QLabel* label = part(screen, c.part);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.text);
        test::saveScreenshot(&window, QStringLiteral("investment_analysis_locked_") + c.box);
        // The screen is taken down before the next pass closes the boxes it was opened on.
        shell->pop();
        pushed.reset();
    }
}
