/*
 * Drives the marketplace list screen and the offers screen of one product through real key and
 * mouse events, and checks what they request and show. Tests about timing, order or failures
 * install a fake provider in the shared registry before building a screen, since a screen sends
 * its first request while it is constructed. The others use the sample provider and pin its
 * products, prices and texts. Answers arrive asynchronously, so a test waits for loading to end
 * before reading a list or a card. Positions are read after the layout has settled.
 */
#include "../fake_market_provider.h"

#include "calculators/ui/screen_test_support.h"
#include "core/turkish_text.h"
#include "core/url_launcher.h"
#include "market/market_registry.h"
#include "market/sample_market_provider.h"
#include "market/ui/pazaryeri_screen.h"
#include "market/ui/pazaryeri_urun_screen.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

namespace rudo {
namespace {

using test::FakeMarketProvider;
using test::ScreenTest;
using Avail = MarketAvailability;

QStringList listedNames(const PazaryeriScreen& screen)
{
    QStringList out;
    for (const MarketProduct& p : screen.products())
        out << p.name;
    return out;
}

// Orders names by their search-folded form, the order expected of a page. The sort is stable, so
// names that fold alike keep the order they came in and do not cause a false mismatch.
QStringList sortedCopy(QStringList v)
{
    std::stable_sort(v.begin(), v.end(),
                     [](const QString& a, const QString& b) { return foldSearch(a) < foldSearch(b); });
    return v;
}

// A registry of one fake provider in place of the shared one.
FakeMarketProvider& useFakeProvider()
{
    // The registry shares ownership of the provider, so the returned reference stays good while
    // this registry is installed. It must be in place before a screen is built, or the first load
    // goes to another provider.
    auto provider = std::make_shared<FakeMarketProvider>();
    FakeMarketProvider& ref = *provider;
    MarketRegistry::setInstanceForTests(
        std::make_unique<MarketRegistry>(std::vector<std::shared_ptr<MarketProvider>>{provider}));
    return ref;
}

// Builds an answer whose products use the name as both arguments of the product helper; the other
// fields of the page keep their defaults.
MarketPage pageOf(const QStringList& names)
{
    MarketPage page;
    for (const QString& n : names)
        page.products.push_back(test::product(n, n));
    return page;
}

TEST_F(ScreenTest, TypingSearchesOnce350msAfterTheLastKeystrokeAndEnterAtOnce)
{
    FakeMarketProvider& provider = useFakeProvider();
    PazaryeriScreen screen;
    screen.show();
    ASSERT_EQ(provider.searches.size(), 1u); // the first load, on opening

    QElapsedTimer sinceLastKey;
    QTest::keyClicks(screen.searchField(), QStringLiteral("krem"));
    // The clock starts after the last key has been handled, slightly later than the screen's own
    // timer, so the check below allows 5 ms less than the full delay.
    sinceLastKey.start();
    EXPECT_TRUE(screen.searchPending());
    EXPECT_EQ(provider.searches.size(), 1u);
    ASSERT_TRUE(test::waitFor([&] { return provider.searches.size() == 2; }));
    EXPECT_GE(sinceLastKey.elapsed(), PazaryeriScreen::kSearchDelayMs - 5);
    EXPECT_EQ(provider.searches.back().query, QStringLiteral("krem"));
    EXPECT_EQ(provider.searches.back().page, 0);
    // Waits longer than one more delay, so a second search left over from one of the four
    // keystrokes would show up here.
    test::processEventsFor(PazaryeriScreen::kSearchDelayMs + 150);
    EXPECT_EQ(provider.searches.size(), 2u);

    // Enter searches at once and the pending search never runs.
    QTest::keyClicks(screen.searchField(), QStringLiteral(" yuz"));
    QTest::keyClick(screen.searchField(), Qt::Key_Return);
    EXPECT_EQ(provider.searches.size(), 3u);
    EXPECT_EQ(provider.searches.back().query, QStringLiteral("krem yuz"));
    EXPECT_FALSE(screen.searchPending());
    test::processEventsFor(PazaryeriScreen::kSearchDelayMs + 150);
    EXPECT_EQ(provider.searches.size(), 3u);

    // A chip also stops the pending search.
    QTest::keyClicks(screen.searchField(), QStringLiteral("x"));
    QTest::mouseClick(screen.chip(MarketCategory::supplement), Qt::LeftButton);
    EXPECT_EQ(provider.searches.size(), 4u);
    EXPECT_EQ(provider.searches.back().category, MarketCategory::supplement);
    EXPECT_FALSE(screen.searchPending());
}

TEST_F(ScreenTest, OnlyTheNewestRequestsAnswerIsShown)
{
    FakeMarketProvider& provider = useFakeProvider();
    // The provider now keeps its requests unanswered until the test completes them, so the test
    // decides the order of the answers.
    provider.hold = true;
    auto screen = std::make_unique<PazaryeriScreen>();
    QTest::keyClicks(screen->searchField(), QStringLiteral("a"));
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    QTest::keyClicks(screen->searchField(), QStringLiteral("b"));
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    // One request from the constructor and one for each Enter. The screen is not shown in this
    // test, so the first load does not depend on showing it.
    ASSERT_EQ(provider.heldCount(), 3u);
    EXPECT_EQ(screen->requestCount(), 3);
    EXPECT_TRUE(screen->progress()->isVisibleTo(screen.get()));

    // The newest answer first, then the older ones: they are dropped.
    provider.takeHeld(2).complete(pageOf({QStringLiteral("Yeni")}));
    ASSERT_TRUE(test::waitFor([&] { return !screen->isLoading(); }));
    provider.takeHeld(1).complete(pageOf({QStringLiteral("Eski A")}));
    provider.takeHeld(0).complete(pageOf({QStringLiteral("İlk")}));
    test::processEventsFor(20);
    EXPECT_EQ(listedNames(*screen), QStringList{QStringLiteral("Yeni")});

    // An answer that arrives after the screen closed finds nothing to update.
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    ASSERT_EQ(provider.heldCount(), 1u);
    screen.reset();
    provider.release(pageOf({QStringLiteral("Geç")}));
    test::processEventsFor(20);
}

TEST_F(ScreenTest, SampleProductsPageByPageAndByCategory)
{
    PazaryeriScreen screen;
    screen.resize(1000, 720);
    screen.show();
    ASSERT_TRUE(test::waitFor([&] { return !screen.isLoading(); }));
    // The sample data holds 25 products and a page holds 20, so the second page brings the last 5
    // and the button for more then disappears.
    ASSERT_EQ(screen.products().size(), 20u);
    const QStringList first = listedNames(screen);
    EXPECT_EQ(first, sortedCopy(first));
    EXPECT_TRUE(screen.moreButton()->isVisible());
    // The chip without a category stands for no filter and is the one checked at the start.
    EXPECT_TRUE(screen.chip(std::nullopt)->isChecked());
    EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("market-sample-banner")));

    QTest::mouseClick(screen.moreButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return screen.products().size() == 25; }));
    const QStringList all = listedNames(screen);
    EXPECT_EQ(all.mid(0, 20), first);
    // Each page is sorted on its own. The second is appended and not merged, so tiles already on
    // screen do not move when more are loaded.
    EXPECT_EQ(all.mid(20), sortedCopy(all.mid(20)));
    EXPECT_FALSE(screen.moreButton()->isVisible());
    // The list is as tall as its tiles: every one is on the page.
    const QListView* list = screen.listView();
    // Row 24 is the last of the 25 tiles; if its bottom lay below the list's height, it would be
    // cut off.
    EXPECT_GE(list->height(), list->visualRect(screen.model()->index(24, 0)).bottom());

    // "Medikal malzeme": five products, no button; chosen again it loads again.
    auto* medical = screen.chip(MarketCategory::medicalSupply);
    EXPECT_EQ(medical->objectName(), QStringLiteral("market-cat-medicalSupply"));
    QTest::mouseClick(medical, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !screen.isLoading(); }));
    const QStringList five = listedNames(screen);
    EXPECT_EQ(five.size(), 5);
    EXPECT_FALSE(screen.moreButton()->isVisible());
    // The count is taken before the second click because the products alone cannot show a reload:
    // the same five come back. The chip must also stay checked, although a click on a checkable
    // button would normally toggle it.
    const int requests = screen.requestCount();
    QTest::mouseClick(medical, Qt::LeftButton);
    EXPECT_EQ(screen.requestCount(), requests + 1);
    ASSERT_TRUE(test::waitFor([&] { return !screen.isLoading(); }));
    EXPECT_EQ(listedNames(screen), five);
    EXPECT_TRUE(medical->isChecked());

    // A query that matches nothing.
    screen.searchField()->setText(QStringLiteral("çikolata"));
    QTest::keyClick(screen.searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return !screen.isLoading(); }));
    EXPECT_TRUE(screen.products().empty());
    EXPECT_TRUE(screen.emptyLabel()->isVisible());
    EXPECT_EQ(screen.emptyLabel()->text(), QStringLiteral("Bu aramaya uyan ürün bulunamadı."));
    EXPECT_FALSE(screen.moreButton()->isVisible());
    // The list is hidden along with the button, so the message for an empty result stands in its
    // place.
    EXPECT_FALSE(screen.listView()->isVisible());
}

TEST_F(ScreenTest, AProductTileReadsBrandPackCategoryAndStartingPrice)
{
    PazaryeriScreen screen;
    ASSERT_TRUE(test::waitFor([&] { return !screen.isLoading(); }));
    QTest::keyClicks(screen.searchField(), QStringLiteral("tansiyon"));
    QTest::keyClick(screen.searchField(), Qt::Key_Return);
    // Waiting for exactly one product as well keeps the twenty tiles of the first load from being
    // taken for the answer.
    ASSERT_TRUE(test::waitFor([&] { return !screen.isLoading() && screen.products().size() == 1; }));
    // The texts are read through the model's roles, so this test needs no painted or even visible
    // screen.
    const QModelIndex tile = screen.model()->index(0, 0);
    EXPECT_EQ(tile.data(PazaryeriScreen::KeyRole).toString(),
              QStringLiteral("market-product-") + SampleMarketProvider::barcodeOf(13));
    EXPECT_EQ(tile.data(Qt::DisplayRole).toString(), QStringLiteral("Dijital Tansiyon Aleti (koldan)"));
    EXPECT_EQ(tile.data(PazaryeriScreen::SubtitleRole).toString(),
              QStringLiteral("Örnek Marka G · 1 adet · Medikal malzeme"));
    EXPECT_EQ(tile.data(PazaryeriScreen::PriceRole).toString(), QStringLiteral("1.845,00 TL'den başlayan"));
    EXPECT_TRUE(tile.data(PazaryeriScreen::SampleRole).toBool());
}

TEST_F(ScreenTest, ATappedTileOpensItsOffers)
{
    AppShell shell;
    shell.resize(1000, 720);
    auto* screen = new PazaryeriScreen;
    shell.setRoot(screen);
    shell.show();
    ASSERT_TRUE(test::waitFor([&] { return !screen->isLoading(); }));
    // The tiles must have their final places before the rectangle is read, or the click could land
    // on another tile.
    test::settle();
    QListView* list = screen->listView();
    // The second tile is used so that a screen which opened the first product on any click would
    // fail.
    const QRect second = list->visualRect(screen->model()->index(1, 0));
    // The rectangle from the view is in viewport coordinates, so the click has to go to the
    // viewport and not to the list widget itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_TRUE(test::waitFor([&] { return shell.depth() == 2; }));
    auto* offers = qobject_cast<PazaryeriUrunScreen*>(shell.currentPage());
    ASSERT_NE(offers, nullptr);
    EXPECT_EQ(offers->product().barcode, screen->products()[1].barcode);
}

// The offer cards of a product screen, in order, once loaded.
QList<MarketOfferCard*> cardsOf(PazaryeriUrunScreen& screen)
{
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. After a timeout the list comes back without the expected cards, and the caller's size
    // check reports it.
    EXPECT_TRUE(test::waitFor([&] { return screen.offers().has_value(); }));
    test::settle();
    QList<MarketOfferCard*> cards = screen.findChildren<MarketOfferCard*>();
    // Child widgets are found in object order, which need not be the order on screen. Sorting by y
    // gives top to bottom, and it relies on the layout having settled above.
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return cards;
}

// Text of the label with this object name. A missing label gives an empty string, so a comparison
// with a real text fails cleanly instead of following a null pointer.
QString labelText(QWidget* root, const QString& key)
{
    auto* l = root->findChild<QLabel*>(key);
    return l ? l->text() : QString();
}

TEST_F(ScreenTest, OffersComeCheapestAvailableFirstWithTheirDifferences)
{
    // The barcode serves as the query, so it picks one known product. If the sample data lost it,
    // at(0) would throw here.
    MarketProduct product =
        SampleMarketProvider::searchNow(std::nullopt, 0, 1, SampleMarketProvider::barcodeOf(2)).products.at(0);
    PazaryeriUrunScreen screen(product, MarketRegistry::instance());
    screen.resize(1000, 720);
    screen.show();
    const QList<MarketOfferCard*> cards = cardsOf(screen);
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(labelText(&screen, QStringLiteral("market-offers-heading")),
              QStringLiteral("4 teklif · birim fiyata göre sıralı"));
    EXPECT_EQ(labelText(&screen, QStringLiteral("market-product-barcode")), QStringLiteral("Barkod: 2990000000002"));
    EXPECT_EQ(labelText(&screen, QStringLiteral("market-product-subtitle")),
              QStringLiteral("Örnek Marka A · 50 ml · Dermokozmetik"));

    const ColorScheme& s = AppTheme::current().scheme;
    // Differences are measured from the cheapest offer that can be bought, 519,90: 536,00 is 16,10
    // above it and 548,00 is 28,10 above it. The offer at 505,00 costs less but is out of stock,
    // so it comes last, shows no difference and does not count as the cheapest.
    const struct {
        QString key;
        QString price;
        QString difference; // empty: none
        QString detail;
        QColor detailColour;
    } expected[] = {
        {QStringLiteral("market-offer-ornek-Örnek Satıcı C"),
         QStringLiteral("519,90 TL"),
         {},
         QStringLiteral("Stokta · En az 6 adet · Aynı gün kargo (14.00'e kadar)"),
         s.onSurfaceVariant},
        {QStringLiteral("market-offer-ornek-Örnek Satıcı A"), QStringLiteral("536,00 TL"),
         QStringLiteral("En ucuzdan 16,10 TL pahalı"), QStringLiteral("Stokta · En az 3 adet · Ertesi iş günü kargo"),
         s.onSurfaceVariant},
        {QStringLiteral("market-offer-ornek-Örnek Satıcı B"), QStringLiteral("548,00 TL"),
         QStringLiteral("En ucuzdan 28,10 TL pahalı"),
         QStringLiteral("Stokta · 2–3 iş günü; 1.000 TL üzeri kargo ücretsiz"), s.onSurfaceVariant},
        {QStringLiteral("market-offer-ornek-Örnek Satıcı D"),
         QStringLiteral("505,00 TL"),
         {},
         QStringLiteral("Stokta yok · En az 12 adet · 3–5 iş günü"),
         s.error},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        MarketOfferCard* card = cards[i];
        EXPECT_EQ(card->objectName(), expected[i].key);
        EXPECT_EQ(card->priceLabel()->text(), expected[i].price);
        // A card without a difference has no label at all, so a null label is read as the empty
        // text used in the table.
        EXPECT_EQ(card->differenceLabel() ? card->differenceLabel()->text() : QString(), expected[i].difference);
        EXPECT_EQ(card->detailLabel()->text(), expected[i].detail);
        EXPECT_TRUE(card->detailLabel()->styleSheet().contains(rgb(expected[i].detailColour)));
        EXPECT_EQ(card->isCheapest(), i == 0);
        EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("market-cheapest")) != nullptr, i == 0);
        EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("market-sample-tag")) != nullptr, true);
    }
    // The out-of-stock price is grey.
    EXPECT_TRUE(cards[3]->priceLabel()->styleSheet().contains(rgb(s.outline)));
    // The first card is the contrast: an offer in stock has its price in the normal text colour.
    EXPECT_TRUE(cards[0]->priceLabel()->styleSheet().contains(rgb(s.onSurface)));
}

TEST_F(ScreenTest, EqualPricesShowAZeroDifferenceAndNothingInStockHasNoCheapest)
{
    FakeMarketProvider& provider = useFakeProvider();
    // "Birinci" is given second but expected first, so equal prices are not left in the provider's
    // order. Its limited stock still counts as available. The other card has a difference of 0,00
    // and must show it, since only the cheapest card goes without one among available offers.
    provider.offerList = {test::offer(QStringLiteral("İkinci"), 100, Avail::inStock),
                          test::offer(QStringLiteral("Birinci"), 100, Avail::limited)};
    MarketProduct product = test::product(QStringLiteral("1"), QStringLiteral("Ürün"));
    {
        PazaryeriUrunScreen screen(product, MarketRegistry::instance());
        const QList<MarketOfferCard*> cards = cardsOf(screen);
        ASSERT_EQ(cards.size(), 2);
        EXPECT_TRUE(cards[0]->objectName().endsWith(QStringLiteral("Birinci")));
        ASSERT_NE(cards[1]->differenceLabel(), nullptr);
        EXPECT_EQ(cards[1]->differenceLabel()->text(), QStringLiteral("En ucuzdan 0,00 TL pahalı"));
        // Not a sample provider: no tag, no banner.
        EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("market-sample-tag")));
        EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("market-sample-banner")));
    }
    // With nothing available there is no base price, so even the lower price of 80 gets neither
    // the mark nor a difference.
    provider.offerList = {test::offer(QStringLiteral("A"), 90, Avail::outOfStock),
                          test::offer(QStringLiteral("B"), 80, Avail::outOfStock)};
    {
        PazaryeriUrunScreen screen(product, MarketRegistry::instance());
        const QList<MarketOfferCard*> cards = cardsOf(screen);
        ASSERT_EQ(cards.size(), 2);
        for (MarketOfferCard* card : cards) {
            EXPECT_FALSE(card->isCheapest());
            EXPECT_EQ(card->differenceLabel(), nullptr);
        }
        EXPECT_FALSE(screen.findChild<QLabel*>(QStringLiteral("market-cheapest")));
    }
    provider.offerList.clear();
    {
        PazaryeriUrunScreen screen(product, MarketRegistry::instance());
        // An empty list of offers is still an answer: the optional has a value once loading ends,
        // and that tells "no offers" apart from "not loaded yet".
        ASSERT_TRUE(test::waitFor([&] { return screen.offers().has_value(); }));
        auto* none = screen.findChild<QLabel*>(QStringLiteral("market-no-offers"));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->text(), QStringLiteral("Bu ürün için şu an teklif yok."));
    }
}

TEST_F(ScreenTest, FirmayaGitExplainsSampleOffersAndOpensRealOnes)
{
    // A sample offer: the explanation, nothing logged.
    {
        AppShell shell;
        MarketProduct product =
            SampleMarketProvider::searchNow(std::nullopt, 0, 1, SampleMarketProvider::barcodeOf(1)).products.at(0);
        auto* screen = new PazaryeriUrunScreen(product, MarketRegistry::instance());
        shell.setRoot(screen);
        shell.show();
        const QList<MarketOfferCard*> cards = cardsOf(*screen);
        ASSERT_FALSE(cards.isEmpty());
        QTest::mouseClick(cards[0]->firmButton(), Qt::LeftButton);
        SampleOfferDialog* dialog = nullptr;
        // The dialog is searched for again on every poll, because it may appear only some time
        // after the click; the pointer is used below once it is also visible.
        ASSERT_TRUE(test::waitFor([&] {
            dialog = shell.window()->findChild<SampleOfferDialog*>();
            return dialog && dialog->isVisible();
        }));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Örnek teklif"));
        EXPECT_EQ(
            labelText(dialog, QStringLiteral("dialog-text")),
            QStringLiteral("Bu teklif örnek veridir; gidilecek gerçek bir firma sayfası yok. Anlaşmalı firma "
                           "bağlandığında bu düğme ürünün firmadaki sayfasını tarayıcıda açacak; sipariş ve ödeme "
                           "firmanın sitesinde yapılacak."));
        EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("Tamam"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // A hidden dialog would still be found as a child, so this waits until it has really been
        // deleted.
        ASSERT_TRUE(test::waitFor([&] { return !shell.window()->findChild<SampleOfferDialog*>(); }));
        EXPECT_TRUE(MarketRegistry::instance().clickLog().entries.empty());
    }

    // A firm's offer with a page: logged, then opened; a refused launch says so.
    FakeMarketProvider& provider = useFakeProvider();
    provider.providerId = QStringLiteral("firma");
    provider.url = QStringLiteral("https://firma.example/urun/42");
    // The offer carries the same provider id as the fake, and the click log is expected to record
    // that id.
    provider.offerList = {test::offer(QStringLiteral("Firma"), 10, Avail::inStock, QStringLiteral("firma"))};
    QList<QUrl> opened;
    bool answer = true;
    // Takes the place of the browser: it notes the address and returns the current value of
    // "answer". Both are captured by reference, so changing "answer" later makes the next launch
    // fail.
    UrlLauncher::setAnsweringOpenerForTests([&](const QUrl& url) {
        opened << url;
        return answer;
    });
    AppShell shell;
    auto* screen = new PazaryeriUrunScreen(test::product(QStringLiteral("1"), QStringLiteral("Ürün")),
                                           MarketRegistry::instance());
    shell.setRoot(screen);
    shell.show();
    const QList<MarketOfferCard*> cards = cardsOf(*screen);
    ASSERT_EQ(cards.size(), 1);
    QTest::mouseClick(cards[0]->firmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://firma.example/urun/42")));
    ASSERT_EQ(MarketRegistry::instance().clickLog().entries.size(), 1u);
    EXPECT_EQ(MarketRegistry::instance().clickLog().entries[0].providerId, QStringLiteral("firma"));
    EXPECT_FALSE(shell.snackBars()->isShowingMessage());
    EXPECT_FALSE(shell.window()->findChild<SampleOfferDialog*>());

    answer = false;
    QTest::mouseClick(cards[0]->firmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return shell.snackBars()->isShowingMessage(); }));
    EXPECT_EQ(shell.snackBars()->currentText(), QStringLiteral("Firma sayfası açılamadı."));
    // A launch that was refused is logged too, so the log counts taps that tried to open a page
    // and not pages that opened.
    EXPECT_EQ(MarketRegistry::instance().clickLog().entries.size(), 2u);
}

TEST_F(ScreenTest, LeavingTheProductScreenBeforeItsOffersArriveIsHarmless)
{
    FakeMarketProvider& provider = useFakeProvider();
    // Keeps the offers back, so the screen can be destroyed while its request is still open.
    provider.holdOffers = true;
    provider.offerList = {test::offer(QStringLiteral("A"), 1, Avail::inStock)};
    auto screen = std::make_unique<PazaryeriUrunScreen>(test::product(QStringLiteral("1"), QStringLiteral("Ürün")),
                                                        MarketRegistry::instance());
    EXPECT_TRUE(screen->findChild<QProgressBar*>(QStringLiteral("market-offers-progress")));
    screen.reset();
    // Completes the request after the screen is gone; its continuation must not touch the
    // destroyed widgets. Events are then processed so that a queued continuation runs inside this
    // test.
    provider.heldOffers.complete(provider.offerList);
    test::processEventsFor(20);
    EXPECT_EQ(provider.offerCalls.size(), 1u);
}

TEST_F(ScreenTest, MarketplaceScreensLookRightAtBothTextScales)
{
    for (const double scale : {1.0, 1.3}) {
        // The appearance is set before the screens are built, so they take their fonts and colours
        // from it at construction.
        test::applyAppearance(Brightness::light, scale);
        const QString suffix = scale > 1 ? QStringLiteral("_13") : QStringLiteral("_10");
        {
            PazaryeriScreen screen;
            ASSERT_TRUE(test::waitFor([&] { return !screen.isLoading(); }));
            test::lookAt(&screen, QSize(1000, 720), QStringLiteral("pazaryeri") + suffix);
            // The tiles are measured for the width they got.
            const QListView* list = screen.listView();
            // Only the first page is loaded here, so row 19 is its last tile. Larger text can make
            // tiles taller, and the list must grow with them.
            EXPECT_GE(list->height(), list->visualRect(screen.model()->index(19, 0)).bottom());
        }
        {
            MarketProduct product =
                SampleMarketProvider::searchNow(std::nullopt, 0, 1, SampleMarketProvider::barcodeOf(2)).products.at(0);
            PazaryeriUrunScreen screen(product, MarketRegistry::instance());
            ASSERT_TRUE(test::waitFor([&] { return screen.offers().has_value(); }));
            test::lookAt(&screen, QSize(1000, 720), QStringLiteral("pazaryeri_urun") + suffix);
        }
    }
    test::applyAppearance(Brightness::dark, 1.0);
    PazaryeriScreen screen;
    ASSERT_TRUE(test::waitFor([&] { return !screen.isLoading(); }));
    test::lookAt(&screen, QSize(1000, 720), QStringLiteral("pazaryeri_dark"));
}

} // namespace
} // namespace rudo
