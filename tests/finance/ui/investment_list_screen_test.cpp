// "Yatırımlarım": the net-worth card, the asset tiles, opening the form and
// the analysis, deleting, and the price refresh against a local server.
#include "common/failing_box.h"
#include "common/local_http_server.h"
#include "core/background_tasks.h"
#include "core/service_hosts.h"
#include "finance/credit_card_repository.h"
#include "finance/investment_repository.h"
#include "finance/loan_repository.h"
#include "finance/ui/investment_analysis_screen.h"
#include "finance/ui/investment_form_screen.h"
#include "finance/ui/investment_list_screen.h"
#include "finance/ui/investment_rows.h"
#include "finance_screen_test.h"
#include "office/office_boxes.h"
#include "office/vehicle.h"
#include "system/system_boxes.h"
#include "widgets/app_bar.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace rudo;

namespace {

// Tests the investment list from stored entries to visible rows: the net-worth card, the tiles,
// the ways to the form and the analysis, deleting, and the price refresh. SetUp() points the price
// services at a server inside the fixture, so a refresh runs through real HTTP requests with fixed
// prices. Clicks land on rectangles supplied by the row delegate, and results are checked both on
// screen and in the repository. Since writing to a repository does not update an open screen,
// tests store their data before open() or call reload() afterwards. This function builds the chart
// answer in which only the price varies.
QByteArray listChartBody(double price)
{
    return QStringLiteral(
               R"({"chart":{"result":[{"meta":{"regularMarketPrice":%1,"regularMarketTime":1741600000}}],"error":null}})")
        .arg(price)
        .toUtf8();
}

class InvestmentListTest : public test::FinanceScreenTest {
protected:
    void SetUp() override
    {
        FinanceScreenTest::SetUp();
        BoxStore::openBox(kVehiclesBox);
        BoxStore::openBox(kNetWorthBox);
        BoxStore::openBox(kNetLogBox);
        // Both price services lead to the local server, which exists by now because fixture
        // members are constructed before SetUp() runs.
        ServiceHosts::setBase(ServiceHost::yahooFinance, server.url(QString()));
        ServiceHosts::setBase(ServiceHost::tcmb, server.url(QString()));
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
    static Investment holding(InvestmentKind kind, QString title, double quantity, std::optional<QString> symbol)
    {
        // Quantity and symbol are added by a second write. The entry has no current value, so an
        // amount seen later must come from the refresh.
        Investment i = add(kind, std::move(title), 100, std::nullopt);
        i.quantity = quantity;
        i.symbol = std::move(symbol);
        InvestmentRepository().update(i);
        return i;
    }
    InvestmentListScreen* open() { return push(new InvestmentListScreen); }
    static const InvestmentRowData& tile(InvestmentListScreen* s, const QString& title)
    {
        for (const InvestmentRowData& r : s->tiles()->rowModel()->rows())
            if (r.title == title)
                return r;
        // The function returns a reference, so a missing title needs a row that outlives the call;
        // the static blank one lets the test go on after the failure has been recorded.
        static const InvestmentRowData none;
        ADD_FAILURE() << "no tile " << title.toStdString();
        return none;
    }
    // A row is painted by its delegate and has no child widgets to click, so the delegate is asked
    // where the wanted part lies within the row. The member pointer picks the text or the delete
    // area.
    static void clickPart(InvestmentListScreen* s, int row, QRect InvestmentRowDelegate::Parts::*part)
    {
        FittedRowsView* view = s->tiles();
        const QModelIndex index = view->model()->index(row, 0);
        const QRect rect = view->rowDelegate()->parts(view->visualRect(index), index).*part;
        // An empty rectangle means the part is not drawn for this row. The assertion fails the
        // test but leaves only this helper.
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static void clickTile(InvestmentListScreen* s, int row) { clickPart(s, row, &InvestmentRowDelegate::Parts::text); }
    static void clickDelete(InvestmentListScreen* s, int row)
    {
        clickPart(s, row, &InvestmentRowDelegate::Parts::remove);
    }
    static QLabel* cardPart(InvestmentListScreen* s, const char* name)
    {
        return s->netWorthCard()->findChild<QLabel*>(QString::fromLatin1(name));
    }

    // Read anew for each request, so a test can slow the answer down after the server has started.
    int slowChart = 0; // ms between the chunks of the share's answer
    test::LocalHttpServer server{[this](const test::HttpRequestSeen& r) {
        test::HttpAnswer a;
        if (r.target.startsWith("/v8/finance/chart/THYAO.IS")) {
            const QByteArray body = listChartBody(250);
            // The body is cut after ten bytes so that the pause falls in the middle of an answer
            // that has already begun.
            a.chunks = {body.left(10), body.mid(10)};
            a.pauseMs = slowChart;
        } else if (r.target.startsWith("/v8/finance/chart/FONX.IS")) {
            a.chunks = {listChartBody(2)};
        } else {
            // Other paths, such as that of an unknown symbol, get a 404, which the refresh has to
            // count as a failure.
            a.status = 404;
        }
        return a;
    }};
};

} // namespace

// With nothing stored the card still appears, with a zero total and a hint but without a debt
// ratio, and the empty text takes the place of the list heading.
TEST_F(InvestmentListTest, AnEmptyBoxShowsTheCardWithItsHintAndTheEmptyText)
{
    auto* screen = open();
    EXPECT_TRUE(screen->netWorth().isEmpty());
    ASSERT_NE(cardPart(screen, "net-deger-ipucu"), nullptr);
    EXPECT_EQ(cardPart(screen, "net-deger")->text(), QStringLiteral("0,00 TL"));
    EXPECT_EQ(cardPart(screen, "borc-orani"), nullptr);
    EXPECT_TRUE(screen->emptyLabel()->isVisible());
    EXPECT_TRUE(screen->emptyLabel()->text().startsWith(QStringLiteral("Henüz varlık eklenmedi.\n\n")));
    EXPECT_FALSE(screen->listHeading()->isVisible());
    EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Yatırımlarım"));
    EXPECT_EQ(screen->analysisButton()->toolTip(), QStringLiteral("Analiz: dağılım ve getiri"));
    EXPECT_EQ(screen->refreshButton()->toolTip(), QStringLiteral("Güncel fiyatları çek (döviz, altın, hisse)"));
    screenshots(QStringLiteral("investment_list_empty"));
}

// Counted assets are 800 + 1,200 and the vehicle's 18,000, together 20,000. The loan of 1,000
// leaves 19,000 net and is 5 percent of the assets.
TEST_F(InvestmentListTest, CardAndTilesShowValuesGainsAndOldValues)
{
    Investment loss = add(InvestmentKind::hisse, QStringLiteral("Kayıp"), 1000, 800);
    loss.location = QStringLiteral("Borsa İstanbul");
    loss.monthlyIncome = 50;
    InvestmentRepository().update(loss);
    add(InvestmentKind::fon, QStringLiteral("Kazanç"), 1000, 1200);
    Investment undated = add(InvestmentKind::tasinmaz, QStringLiteral("Arsa"), std::nullopt, 300000);
    undated.valuedAt.reset();
    // The land is worth 300,000 and would dominate the total, so the sums below show that it is
    // left out, while its tile remains and is counted in the heading.
    undated.includeInNetWorth = false;
    InvestmentRepository().update(undated);
    NewLoan l;
    l.principalAmount = 1000;
    l.installmentCount = 1;
    l.firstInstallmentDate = kNow.addMonths(1);
    LoanRepository().add(l);
    NewVehicle v;
    v.plate = QStringLiteral("06 ABC 123");
    v.inspectionEnd = kNow;
    v.trafficInsuranceEnd = kNow;
    v.currentValue = 18000;
    VehicleRepository().add(v);

    auto* screen = open();
    EXPECT_EQ(screen->listHeading()->text(), QStringLiteral("Varlıklar (3)"));
    EXPECT_EQ(cardPart(screen, "net-deger-ipucu"), nullptr);
    EXPECT_EQ(cardPart(screen, "net-deger")->text(), QStringLiteral("19.000,00 TL"));
    EXPECT_EQ(cardPart(screen, "borc-orani")->text(), QStringLiteral("Borçlarınız varlıklarınızın %5'i kadar."));
    QStringList lines;
    for (const NetWorthLine& line : screen->netWorth().assets)
        lines << line.label;
    // Vehicles come from their own repository and join the investments as one more line; the
    // excluded land has none.
    EXPECT_EQ(lines, QStringList({"Hisse Senedi", "Yatırım Fonu", "Araçlar"}));

    const InvestmentRowData& down = tile(screen, QStringLiteral("Kayıp"));
    EXPECT_EQ(down.lines[0].text,
              QStringLiteral("Hisse Senedi · Borsa İstanbul · aylık 50,00 TL gelir · 10.03.2025 değeri"));
    // 800 against 1,000 is a loss of 200, or 20.0 percent. The sign is the typographic minus
    // U+2212 and stands only before the amount, while colour and sign tell loss from gain.
    EXPECT_EQ(down.lines[1].text, QStringLiteral("\u2212200,00 TL (%20.0)"));
    EXPECT_EQ(down.lines[1].color, kLossOrange);
    EXPECT_EQ(down.values[0].text, QStringLiteral("800,00 TL"));
    const InvestmentRowData& up = tile(screen, QStringLiteral("Kazanç"));
    EXPECT_EQ(up.lines[1].text, QStringLiteral("+200,00 TL (%20.0)"));
    EXPECT_EQ(up.lines[1].color, kGainGreen);
    const InvestmentRowData& land = tile(screen, QStringLiteral("Arsa"));
    ASSERT_EQ(land.lines.size(), 2u); // no purchase amount: no gain line
    // The land has no valuation date at all, and that is handled like a value more than a year
    // old.
    EXPECT_EQ(land.lines[1].text, QStringLiteral("Değer bir yıldan eski — güncellemek ister misiniz?"));
    EXPECT_EQ(land.titleGlyph, QStringLiteral("visibility_off"));
    screenshots(QStringLiteral("investment_list"));
}

// Without debts the ratio is left out instead of reading zero percent, and the debts section of
// the card is not built either.
TEST_F(InvestmentListTest, NoDebtRatioWithoutDebts)
{
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 1000);
    auto* screen = open();
    EXPECT_EQ(cardPart(screen, "borc-orani"), nullptr);
    EXPECT_EQ(screen->netWorthCard()->findChild<QWidget*>(QStringLiteral("borclar-bolumu")), nullptr);
}

// The debt ratio's suffix follows how the percentage is read.
TEST_F(InvestmentListTest, TheDebtRatioTakesTheSuffixOfItsNumber)
{
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 1000);
    auto* screen = open();
    // The loans pile up over the loop: 60, 100 and 400 against assets of 1,000 give 6, 10 and 40
    // percent. Read aloud these are "altı", "on" and "kırk", hence the three different endings.
    const std::pair<double, const char*> steps[] = {{60, "%6'sı"}, {40, "%10'u"}, {300, "%40'ı"}};
    for (const auto& [debt, ratio] : steps) {
        NewLoan l;
        l.principalAmount = debt;
        l.installmentCount = 1;
        l.firstInstallmentDate = kNow.addMonths(1);
        LoanRepository().add(l);
        // The loan went straight into the repository, so the open screen has to be told to read
        // it.
        screen->reload();
        ASSERT_NE(cardPart(screen, "borc-orani"), nullptr) << ratio;
        EXPECT_EQ(cardPart(screen, "borc-orani")->text(), QStringLiteral("Borçlarınız varlıklarınızın ")
                                                              + QString::fromUtf8(ratio) + QStringLiteral(" kadar."));
    }
}

// The two pages differ on the way back: a saved form makes the list read its entries again, while
// the analysis changes nothing and leaves the list as it was.
TEST_F(InvestmentListTest, TheFormAndTheAnalysisOpenFromTheList)
{
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 1000);
    auto* screen = open();
    clickTile(screen, 0);
    auto* form = topPage<InvestmentFormScreen>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Vadeli"));
    form->titleField()->setText(QStringLiteral("Vadeli hesap"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return screen->isVisible(); }));
    // Waited for separately, as the list may be visible again before it has read the new title.
    ASSERT_TRUE(test::waitFor([&] { return screen->investments().at(0).title == QStringLiteral("Vadeli hesap"); }));

    QTest::mouseClick(screen->analysisButton(), Qt::LeftButton);
    auto* analysis = topPage<InvestmentAnalysisScreen>();
    ASSERT_NE(analysis, nullptr);
    // Stored behind the list's back while the analysis is open, so that a reload on return would
    // show up as a second entry.
    add(InvestmentKind::altin, QStringLiteral("Altın"), std::nullopt, 5);
    shell->pop();
    ASSERT_TRUE(test::waitFor([&] { return screen->isVisible(); }));
    EXPECT_EQ(screen->investments().size(), 1u); // no reload on return

    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* blank = topPage<InvestmentFormScreen>();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->appBar()->title(), QStringLiteral("Varlık Ekle"));
}

TEST_F(InvestmentListTest, DeleteAsksAndAFailedDeleteKeepsTheList)
{
    add(InvestmentKind::mevduat, QStringLiteral("Vadeli"), std::nullopt, 1000);
    add(InvestmentKind::altin, QStringLiteral("Altın"), std::nullopt, 500);
    auto* screen = open();
    // Installed after the list has loaded, so only the delete runs into the failure and both rows
    // are there to be kept.
    test::FailingBox::install(kInvestmentsBox);
    clickDelete(screen, 0);
    QDialog* ask = dialog(QStringLiteral("silme-onayi"));
    ASSERT_NE(ask, nullptr);
    press(ask, QStringLiteral("Sil"));
    ASSERT_TRUE(test::waitFor([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    EXPECT_EQ(screen->tiles()->rowModel()->rowCount(), 2);

    // Closing and opening the box puts an ordinary one in place of the failing one, and the same
    // delete now goes through.
    BoxStore::closeBox(kInvestmentsBox);
    BoxStore::openBox(kInvestmentsBox);
    clickDelete(screen, 0);
    // The first dialog belonged to the failed attempt; the second click asks again, so the dialog
    // has to be looked up anew.
    ask = dialog(QStringLiteral("silme-onayi"));
    ASSERT_NE(ask, nullptr);
    press(ask, QStringLiteral("Sil"));
    ASSERT_TRUE(test::waitFor([&] { return screen->tiles()->rowModel()->rowCount() == 1; }));
    EXPECT_EQ(InvestmentRepository().all().at(0).title, QStringLiteral("Altın"));
}

// Four holdings cover the outcomes: two priced, one unknown to the server, and one without a
// symbol that is skipped without being counted as a failure.
TEST_F(InvestmentListTest, RefreshRevaluesReportsFailuresAndIgnoresASecondClick)
{
    // The symbol is stored in lower case, but the server answers only THYAO.IS, so the price
    // arrives only if the request uses capitals.
    holding(InvestmentKind::hisse, QStringLiteral("THY"), 10, QStringLiteral("thyao"));
    holding(InvestmentKind::fon, QStringLiteral("Fon"), 100, QStringLiteral("FONX"));
    holding(InvestmentKind::hisse, QStringLiteral("Yok"), 1, QStringLiteral("YOKBOYLE"));
    holding(InvestmentKind::doviz, QStringLiteral("Sembolsüz"), 5, std::nullopt);
    // The pause keeps the refresh running long enough to see the disabled button and to try a
    // second start.
    slowChart = 300;
    auto* screen = open();
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->isRefreshing());
    EXPECT_FALSE(screen->refreshButton()->isEnabled());
    startDetached(screen->refreshPrices()); // a second start while it runs does nothing
    screenshots(QStringLiteral("investment_list_refreshing"));
    ASSERT_TRUE(test::waitFor([&] { return !screen->isRefreshing(); }, 20000));
    // One request for each holding with a symbol. Had the second start run as well, there would be
    // more than three.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(screen->refreshButton()->isEnabled());
    EXPECT_EQ(notice(), QStringLiteral("2 varlık güncellendi, 1 tanesi alınamadı."));
    // The message carries a button for the details, so it stays instead of disappearing before the
    // user can press it.
    EXPECT_TRUE(shell->snackBars()->isStaying());
    EXPECT_EQ(shell->snackBars()->currentActionLabel(), QStringLiteral("Ayrıntı"));
    // 10 shares at 250 make 2,500.
    EXPECT_EQ(tile(screen, QStringLiteral("THY")).values[0].text, QStringLiteral("2.500,00 TL"));
    screenshots(QStringLiteral("investment_list_refreshed"));

    auto* action = shell->snackBars()->findChild<QPushButton*>();
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton);
    QDialog* details = dialog(QStringLiteral("alinamayan-fiyatlar"));
    ASSERT_NE(details, nullptr);
    const QString text = details->findChild<QPlainTextEdit*>()->toPlainText();
    // The details name the asset by its title, followed by the reason.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Yok: "))) << text.toStdString();
    for (const double scale : {1.0, 1.3}) {
        test::ThemedLook look(scale);
        test::processEventsFor(30);
        EXPECT_TRUE(test::saveScreenshot(details, scale > 1 ? QStringLiteral("investment_price_failures_1_3")
                                                            : QStringLiteral("investment_price_failures")));
    }
    press(details, QStringLiteral("Kapat"));
    EXPECT_TRUE(test::waitFor([&] { return !details->isVisible(); }));
}

// Two ends of a refresh: with neither quantity nor symbol there is nothing to ask for and a
// passing message says so; and a refresh whose screen is closed midway still stores its prices.
TEST_F(InvestmentListTest, NothingPriceableAndAClosedScreen)
{
    add(InvestmentKind::tasinmaz, QStringLiteral("Daire"), 1, 2);
    auto* screen = open();
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("Güncellenecek varlık yok: fiyat çekmek için miktar ve sembol gerekir."));
    EXPECT_FALSE(shell->snackBars()->isStaying());
    // Cleared so that the check at the end can tell whether the closed screen's refresh posted a
    // message of its own.
    shell->snackBars()->hideMessage();

    holding(InvestmentKind::hisse, QStringLiteral("THY"), 10, QStringLiteral("THYAO"));
    screen->reload();
    slowChart = 300;
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    // The plain pointer dangles once the page is deleted, so the guarded one is used to confirm
    // that the screen is really gone while the answer is still on its way.
    QPointer<InvestmentListScreen> closing(screen);
    shell->pop();
    // The running application deletes a popped page at once; this loop does not by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closing.isNull());
    // With the screen gone only the repository can show the result. Until the price is written the
    // amount is empty, which does not equal 2,500, so the wait goes on.
    ASSERT_TRUE(test::waitFor(
        [&] {
            for (const Investment& i : InvestmentRepository().all())
                if (i.title == QStringLiteral("THY"))
                    return i.currentAmount == 2500.0;
            return false;
        },
        20000));
    // A late message would arrive through the event loop, so it gets a moment to appear before its
    // absence is checked.
    test::processEventsFor(50);
    EXPECT_EQ(notice(), QString());
}
