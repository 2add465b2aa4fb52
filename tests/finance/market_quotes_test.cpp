// Market quotes: the chart and bulletin parsers, the quote service's requests
// and cache against a local server, and the price refresh of investments.
#include "common/failing_box.h"
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "core/service_hosts.h"
#include "core/tr_date.h"
#include "finance/investment_repository.h"
#include "finance/market_quotes.h"
#include "finance/price_refresh.h"
#include "finance/quote_service.h"
#include "finance_test_support.h"
#include "system/http_fetch.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The fallback time for quotes that come without one, and the start from which the age of the
// cached bulletin is measured.
const QDateTime kQuotesNow(QDate(2025, 6, 2), QTime(10, 0));

// Turns the exception into its text so that a table of cases can compare messages. If parsing
// succeeds, the returned marker matches no expected message and the case fails; exceptions of any
// other type pass through.
QString quoteMessage(const QString& body)
{
    try {
        parseChartQuote(body, kQuotesNow);
    } catch (const QuoteException& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Builds a valid chart answer with the given price and a fixed market time. Having a time that
// differs from the clock shows whether a quote takes its date from the answer.
QByteArray chartBody(double price)
{
    return QStringLiteral(
               R"({"chart":{"result":[{"meta":{"regularMarketPrice":%1,"regularMarketTime":1748851200}}],"error":null}})")
        .arg(price)
        .toUtf8();
}

// Each block tests one rule: USD has a decimal comma, JPY is quoted per 100 with line breaks
// around the number, XDR has no price, ZZZ has a unit of zero and EUR has no unit at all.
const QByteArray kBulletin = R"(<?xml version="1.0" encoding="UTF-8"?>
<Tarih_Date Tarih="30.05.2025" Date="05/30/2025" Bulten_No="2025/100">
<Currency CrossOrder="0" Kod="USD" CurrencyCode="USD">
  <Unit>1</Unit><Isim>ABD DOLARI</Isim>
  <ForexSelling>39,50</ForexSelling>
</Currency>
<Currency CrossOrder="9" Kod="JPY" CurrencyCode="JPY">
  <Unit>100</Unit>
  <ForexSelling>
    25.5
  </ForexSelling>
</Currency>
<Currency Kod="XDR"><Unit>1</Unit><ForexSelling></ForexSelling></Currency>
<Currency Kod="ZZZ"><Unit>0</Unit><ForexSelling>3</ForexSelling></Currency>
<Currency Kod="EUR"><ForexSelling>45.1</ForexSelling></Currency>
</Tarih_Date>)";

// A local server for both services, answering by path and counting requests.
class QuoteServerTest : public test::FinanceBoxesTest {
protected:
    void SetUp() override
    {
        FinanceBoxesTest::SetUp();
        BoxStore::openBox(kNetLogBox);
        TrClock::setNow(kQuotesNow);
        // Both services now point to the local server, so every request of these tests can be
        // answered and counted there.
        ServiceHosts::setBase(ServiceHost::yahooFinance, server.url(QString()));
        ServiceHosts::setBase(ServiceHost::tcmb, server.url(QString()));
    }

    // Counts by the start of the path, so the query does not matter. The count runs from the start
    // of the test, and later checks include the earlier requests.
    int requestsTo(const QByteArray& start) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.target.startsWith(start) ? 1 : 0;
        return n;
    }

    // Must stay declared before the server. The server's handler reads it, and members are
    // destroyed in reverse order, so the server goes first. A test may assign a new text to change
    // the next answer.
    QByteArray bulletin = kBulletin;
    // Paths are matched by their beginning, so the query after the symbol is ignored. The equals
    // sign in GC=F is expected in its encoded form, %3D, and a symbol not listed gets a 404, which
    // the refresh test uses for its failure.
    test::LocalHttpServer server{[this](const test::HttpRequestSeen& r) {
        test::HttpAnswer a;
        if (r.target.startsWith("/kurlar/today.xml"))
            a.chunks = {bulletin};
        else if (r.target.startsWith("/v8/finance/chart/THYAO.IS"))
            a.chunks = {chartBody(250.5)};
        else if (r.target.startsWith("/v8/finance/chart/GC%3DF"))
            a.chunks = {chartBody(2000)};
        else if (r.target.startsWith("/v8/finance/chart/FONX.IS"))
            a.chunks = {chartBody(1.25)};
        else
            a.status = 404;
        return a;
    }};
};

// Stores an investment and then sets its quantity and symbol with a second write. No current
// amount is given, so a holding that has one later must have been priced by the refresh.
Investment holding(const QString& title, InvestmentKind kind, std::optional<double> quantity,
                   std::optional<QString> symbol)
{
    NewInvestment in;
    in.kind = kind;
    in.title = title;
    in.purchaseAmount = 1;
    Investment i = InvestmentRepository().add(in);
    i.quantity = quantity;
    i.symbol = std::move(symbol);
    InvestmentRepository().update(i);
    return i;
}

} // namespace

TEST(ChartQuote, AnswersAndTheirMessages)
{
    const MarketQuote q = parseChartQuote(QString::fromUtf8(chartBody(12.5)), kQuotesNow);
    EXPECT_EQ(q.price, 12.5);
    EXPECT_EQ(q.time, QDateTime::fromSecsSinceEpoch(1748851200));
    // An answer with a price but no market time is accepted and dated with the time passed in.
    const MarketQuote undated = parseChartQuote(
        QStringLiteral(R"({"chart":{"result":[{"meta":{"regularMarketPrice":3}}]}})"), kQuotesNow);
    EXPECT_EQ(undated.time, kQuotesNow);
    const MarketQuote fractional = parseChartQuote(
        QStringLiteral(R"({"chart":{"result":[{"meta":{"regularMarketPrice":3,"regularMarketTime":100.9}}]}})"),
        kQuotesNow);
    // A fraction of a second is cut off and not rounded, so 100.9 becomes 100.
    EXPECT_EQ(fractional.time.toSecsSinceEpoch(), 100);

    const QString format = QStringLiteral("Fiyat yanıtı okunamadı (biçim değişmiş olabilir).");
    // The order of the checks matters. The first error case also has a valid price and must still
    // be reported as an error. An error object is shown as compact JSON and an error text as it
    // stands. A missing result means an unknown symbol, an entry without meta or with a time in
    // words means a changed format, and a price that is zero, text or absent is not valid.
    const std::vector<std::pair<const char*, QString>> cases{
        {"[1,2]", QStringLiteral("Fiyat servisi beklenmeyen yanıt verdi.")},
        {"<html>", QStringLiteral("Fiyat servisi beklenmeyen yanıt verdi.")},
        {R"({"chart":{"error":{"code":"Not Found"},"result":[{"meta":{"regularMarketPrice":3}}]}})",
         QStringLiteral("Fiyat alınamadı: {\"code\":\"Not Found\"}")},
        {R"({"chart":{"error":"kapalı"}})", QStringLiteral("Fiyat alınamadı: kapalı")},
        {R"({"chart":{"result":[]}})", QStringLiteral("Fiyat bulunamadı (sembol yanlış olabilir).")},
        {R"({"chart":{"result":null}})", QStringLiteral("Fiyat bulunamadı (sembol yanlış olabilir).")},
        {R"({"chart":[]})", QStringLiteral("Fiyat bulunamadı (sembol yanlış olabilir).")},
        {R"({"chart":{"result":[{}]}})", format},
        {R"({"chart":{"result":[5]}})", format},
        {R"({"chart":{"result":[{"meta":{"regularMarketPrice":3,"regularMarketTime":"dün"}}]}})", format},
        {R"({"chart":{"result":[{"meta":{"regularMarketPrice":0}}]}})", QStringLiteral("Geçerli bir fiyat gelmedi.")},
        {R"({"chart":{"result":[{"meta":{"regularMarketPrice":"12"}}]}})",
         QStringLiteral("Geçerli bir fiyat gelmedi.")},
        {R"({"chart":{"result":[{"meta":{}}]}})", QStringLiteral("Geçerli bir fiyat gelmedi.")},
    };
    // The body is printed on failure, since many cases share the same message.
    for (const auto& [body, message] : cases)
        EXPECT_EQ(quoteMessage(QString::fromUtf8(body)), message) << body;
}

TEST(TcmbBulletinText, RatesPerUnitAndTheDate)
{
    const std::map<QString, double> rates = parseTcmbRates(QString::fromUtf8(kBulletin));
    // Five codes are in the bulletin, and only the three with a usable rate are kept.
    EXPECT_EQ(rates.size(), 3u);
    EXPECT_DOUBLE_EQ(rates.at(QStringLiteral("USD")), 39.5);
    // 25.5 is the price of 100 units, so one yen costs 0.255.
    EXPECT_DOUBLE_EQ(rates.at(QStringLiteral("JPY")), 0.255);
    EXPECT_DOUBLE_EQ(rates.at(QStringLiteral("EUR")), 45.1); // no unit counts 1
    // A currency without a price is left out instead of being stored as 0, which would look like a
    // real rate. ZZZ goes the same way, as a unit of zero cannot be divided by.
    EXPECT_FALSE(rates.count(QStringLiteral("XDR")));
    EXPECT_FALSE(rates.count(QStringLiteral("ZZZ")));
    // The date is read from Tarih, written day first. The Date attribute has the month first and
    // is not used as a substitute, as the next check shows.
    EXPECT_EQ(parseTcmbDate(QString::fromUtf8(kBulletin)), QDate(2025, 5, 30).startOfDay());
    EXPECT_FALSE(parseTcmbDate(QStringLiteral("<Tarih_Date Date=\"05/30/2025\">")));
    // A later block of the same code wins; lower-case codes are no codes.
    const auto twice = parseTcmbRates(
        QStringLiteral("<Currency Kod=\"USD\"><ForexSelling>1</ForexSelling></Currency>"
                       "<Currency Kod=\"USD\"><ForexSelling>2</ForexSelling></Currency>"
                       "<Currency Kod=\"usd\"><ForexSelling>3</ForexSelling></Currency>"));
    // The lower-case block has added no entry of its own, nor has it replaced the value of USD.
    EXPECT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice.at(QStringLiteral("USD")), 2.0);
}

TEST_F(QuoteServerTest, ChartRequestsAskForTheIstanbulListingOfABareTicker)
{
    QuoteService& quotes = QuoteService::instance();
    // The symbol is trimmed and put in upper case, and .IS is added because it names no exchange.
    EXPECT_EQ(test::runTask(quotes.stock(QStringLiteral(" thyao "))).price, 250.5);
    EXPECT_EQ(server.requests().back().target, QByteArray("/v8/finance/chart/THYAO.IS?interval=1d&range=1d"));
    // A symbol with an equals sign is sent without the .IS suffix. The server answers only the
    // bare GC%3DF path, so a wrong address would end in a 404.
    EXPECT_EQ(test::runTask(quotes.stock(QStringLiteral("GC=F"))).price, 2000.0);
    // A symbol that already has a dot keeps its own suffix. Only the address is built here, and no
    // request is sent.
    EXPECT_TRUE(QuoteService::chartAddress(QStringLiteral("abc.de"))
                    .endsWith(QStringLiteral("/v8/finance/chart/ABC.DE?interval=1d&range=1d")));
    // Taken before the call to show that a blank symbol is refused without asking the server.
    const auto before = server.requests().size();
    try {
        test::runTask(quotes.stock(QStringLiteral("   ")));
        ADD_FAILURE() << "a blank symbol must fail";
    } catch (const QuoteException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sembol boş."));
    }
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(QuoteServerTest, TheBulletinIsCachedForThirtyMinutesAndFailuresAreNot)
{
    QuoteService& quotes = QuoteService::instance();
    // The code may be given in lower case. The quote has the date of the bulletin and not the time
    // of the request.
    const MarketQuote usd = test::runTask(quotes.currency(QStringLiteral("usd")));
    EXPECT_EQ(usd.price, 39.5);
    EXPECT_EQ(usd.time, QDate(2025, 5, 30).startOfDay());
    // One second short of thirty minutes, so the euro rate still comes from the bulletin fetched
    // for the dollar.
    TrClock::setNow(kQuotesNow.addSecs(29 * 60 + 59));
    test::runTask(quotes.currency(QStringLiteral("EUR")));
    EXPECT_EQ(requestsTo("/kurlar/"), 1);
    try {
        test::runTask(quotes.currency(QStringLiteral("xyz")));
        ADD_FAILURE();
    } catch (const QuoteException& e) {
        // The message repeats the code as the caller typed it, although the lookup ignores case.
        EXPECT_EQ(e.message(), QStringLiteral("TCMB bülteninde \"xyz\" kuru yok."));
    }
    // At exactly thirty minutes the bulletin is out of date and is fetched again. The unknown code
    // above was answered from the cache, so this is only the second request.
    TrClock::setNow(kQuotesNow.addSecs(30 * 60));
    // A successful answer without a single rate counts as unreadable, so an empty table is neither
    // returned nor cached.
    bulletin = "<Tarih_Date>nothing</Tarih_Date>";
    try {
        test::runTask(quotes.tcmbRates());
        ADD_FAILURE();
    } catch (const QuoteException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TCMB bülteni okunamadı (biçim değişmiş olabilir)."));
    }
    EXPECT_EQ(requestsTo("/kurlar/"), 2);
    // Nothing was cached by the failure: the next call asks again, and a
    // bulletin without a date dates its quotes now.
    bulletin = "<Currency Kod=\"USD\"><ForexSelling>40</ForexSelling></Currency>";
    const MarketQuote undated = test::runTask(quotes.currency(QStringLiteral("USD")));
    EXPECT_EQ(requestsTo("/kurlar/"), 3);
    EXPECT_EQ(undated.price, 40.0);
    EXPECT_EQ(undated.time, TrClock::now());

    // Gold: the ounce price in dollars times the dollar rate, per gram.
    const MarketQuote gram = test::runTask(quotes.gramGold());
    // 2000 dollars an ounce at 40 a dollar is 80000, and divided by the 31.1034768 grams of a troy
    // ounce that is about 2572.06 a gram.
    EXPECT_DOUBLE_EQ(gram.price, 2000 * 40 / 31.1034768);
    // The quote is dated by the gold chart and not by the dollar rate, which in this case has the
    // time of the pinned clock.
    EXPECT_EQ(gram.time, QDateTime::fromSecsSinceEpoch(1748851200));
    // The dollar rate comes from the cache, so pricing gold has cost no further bulletin request.
    EXPECT_EQ(requestsTo("/kurlar/"), 3);
}

TEST_F(QuoteServerTest, TheRefreshPricesWhatItCanAndListsTheRestWithoutStopping)
{
    // Three of these can be priced. The house is skipped for its kind although it has a symbol,
    // and the blank symbol and the zero quantity are skipped as well. None of those counts as a
    // failure. Akbank is tried and gets a 404, and gold needs no symbol.
    std::vector<Investment> list{
        holding(QStringLiteral("Ev"), InvestmentKind::tasinmaz, 1, QStringLiteral("THYAO")),
        holding(QStringLiteral("THY"), InvestmentKind::hisse, 10, QStringLiteral(" thyao ")),
        holding(QStringLiteral("Akbank"), InvestmentKind::hisse, 5, QStringLiteral("AKBNK")),
        holding(QStringLiteral("Fon boş"), InvestmentKind::fon, 5, QStringLiteral("  ")),
        holding(QStringLiteral("Dolar sıfır"), InvestmentKind::doviz, 0, QStringLiteral("USD")),
        holding(QStringLiteral("Dolar"), InvestmentKind::doviz, 100, QStringLiteral("usd")),
        holding(QStringLiteral("Altın"), InvestmentKind::altin, 10, std::nullopt),
    };
    const PriceRefreshResult result = test::runTask(refreshInvestmentPrices(list));
    EXPECT_EQ(result.updated, 3);
    // The indexed access below needs exactly this one entry, so the test stops here if the count
    // is wrong.
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_EQ(result.failures[0], QStringLiteral("Akbank: Sunucu 404 döndürdü."));
    EXPECT_EQ(priceRefreshMessage(result), QStringLiteral("3 varlık güncellendi, 1 tanesi alınamadı."));
    EXPECT_EQ(requestsTo("/kurlar/"), 1); // one bulletin for the currency and the gold

    // The repository sorts by value, and the refresh has changed the values, so the holdings are
    // looked up by title.
    std::map<QString, Investment> stored;
    for (const Investment& i : InvestmentRepository().all())
        stored.emplace(i.title, i);
    // Quantity times price: 10 * 250.5.
    EXPECT_DOUBLE_EQ(*stored.at(QStringLiteral("THY")).currentAmount, 2505.0);
    EXPECT_EQ(stored.at(QStringLiteral("THY")).valuedAt, QDateTime::fromSecsSinceEpoch(1748851200));
    // The spaces are removed only for the request, and the symbol stays stored as it was typed.
    EXPECT_EQ(stored.at(QStringLiteral("THY")).symbol, QStringLiteral(" thyao "));
    EXPECT_DOUBLE_EQ(*stored.at(QStringLiteral("Dolar")).currentAmount, 3950.0);
    // Ten grams at 2000 * 39.5 / 31.1034768 each, about 25399.09 in all. The quantity of gold is
    // taken as grams.
    EXPECT_DOUBLE_EQ(*stored.at(QStringLiteral("Altın")).currentAmount, 2000 * 39.5 / 31.1034768 * 10);
    for (const char* untouched : {"Ev", "Akbank", "Fon boş", "Dolar sıfır"})
        EXPECT_FALSE(stored.at(QString::fromUtf8(untouched)).currentAmount) << untouched;

    // Nothing updated and nothing failed means that no holding qualified, so the message says what
    // is needed instead of giving two zeros.
    EXPECT_EQ(priceRefreshMessage({}),
              QStringLiteral("Güncellenecek varlık yok: fiyat çekmek için miktar ve sembol gerekir."));
    EXPECT_EQ(priceRefreshMessage({0, {QStringLiteral("a"), QStringLiteral("b")}}),
              QStringLiteral("0 varlık güncellendi, 2 tanesi alınamadı."));
    // Without failures the second half of the sentence is left out.
    EXPECT_EQ(priceRefreshMessage({2, {}}), QStringLiteral("2 varlık güncellendi."));
}

TEST_F(QuoteServerTest, AFailedWriteIsAFailureLineAndThePlainHttpChartBaseIsRefused)
{
    // Both holdings have to be stored before the failing box is installed, since holding itself
    // writes to that box.
    const Investment thy = holding(QStringLiteral("THY"), InvestmentKind::hisse, 10, QStringLiteral("THYAO"));
    const Investment fund = holding(QStringLiteral("Fon"), InvestmentKind::fon, 4, QStringLiteral("FONX"));
    test::FailingBox::install(kInvestmentsBox);
    // The prices arrive but cannot be saved. The first failed write must not stop the run, so the
    // second holding is asked for and reported too.
    PriceRefreshResult result = test::runTask(refreshInvestmentPrices({thy, fund}));
    EXPECT_EQ(result.updated, 0);
    // Each line has the title and the reason, in the order of the list passed in.
    EXPECT_EQ(result.failures, (QStringList{QStringLiteral("THY: Kaydedilemedi: Disk dolu."),
                                            QStringLiteral("Fon: Kaydedilemedi: Disk dolu.")}));
    EXPECT_EQ(requestsTo("/v8/finance/chart/FONX.IS"), 1);

    // The count is taken after the first refresh, so the last check sees only what the second one
    // sends.
    const auto before = server.requests().size();
    ServiceHosts::setBase(ServiceHost::yahooFinance, QStringLiteral("http://quotes.example"));
    result = test::runTask(refreshInvestmentPrices({thy}));
    // The address is refused for its scheme before anything is sent, and the refusal becomes an
    // ordinary failure line instead of an exception out of the refresh.
    EXPECT_EQ(result.failures, QStringList{QStringLiteral("THY: Fiyat servisinin adresi https olmalı.")});
    EXPECT_EQ(server.requests().size(), before);
}
