// The cheapest depot of each product, from the imported purchase lines.
#include "common/account_test_support.h"
#include "common/print_qstring.h"
#include "common/themed_look.h"
#include "market/ui/alislarimda_en_ucuz_screen.h"
#include "market/ui/market_ui_parts.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "pharmacy_import/ui/pharmacy_data_import_screen.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <ostream>

namespace rudo {
namespace {

// Local midnight. The expectations count whole days and months, so no time of day is needed.
QDateTime screenDay(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

// The label price is fixed at 100, so a cost reads directly as its percentage of the label: 54
// appears as %54,0. The amount is shown as the cost of one box and is not divided by the units, so
// 54 with 10 units still reads 54,00 TL.
PurchaseRow screenRow(const QString& depot, QDateTime date, double amount, double units, double free,
                      const QString& barcode, const QString& name)
{
    PurchaseRow r;
    r.depot = depot;
    r.invoiceDate = date;
    // Built from month and day alone, for example F0310 for 10 March. Rows of the same day share a
    // number, whatever their product or depot.
    r.invoiceNo = QStringLiteral("F") + date.toString(QStringLiteral("MMdd"));
    r.name = name;
    r.barcode = barcode;
    r.units = units;
    r.freeUnits = free;
    r.labelPrice = 100;
    r.amount = amount;
    return r;
}

// The search in the first test relies on this barcode ending in 0017, and the card's key contains
// it in full.
const QString kParol = QStringLiteral("8690000000017");

// One product bought from two depots, label price 100.
std::vector<PurchaseRow> screenExample()
{
    // The newest purchase is not the cheapest: 63 against the 54 paid to D2, which makes it 9 / 54
    // = 16.7 % dearer. D1 also has an older purchase at 60, so its own newest and best purchases
    // differ.
    PurchaseRow last = screenRow(QStringLiteral("D1"), screenDay(2025, 3, 10), 63, 6, 0, kParol,
                                 QStringLiteral("Parol"));
    // screenRow sets no due date. This one lies 30 days after the invoice and gives the "vade 30
    // gün" part of the line; the other rows show no term.
    last.dueDate = screenDay(2025, 4, 9);
    return {screenRow(QStringLiteral("D1"), screenDay(2025, 2, 1), 60, 10, 0, kParol, QStringLiteral("Parol")),
            screenRow(QStringLiteral("D2"), screenDay(2025, 2, 15), 54, 10, 1, kParol, QStringLiteral("Parol")), last};
}

// Each test starts with the purchase box open and an empty shell on display. Tests store rows
// first and then open the screen, except the notice test, which adds rows while the screen is
// already there.
class AlislarimdaEnUcuzTest : public test::AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        pharmacy = BoxStore::openBox(kPharmacyDataBox);
        shell = std::make_unique<AppShell>();
        shell->resize(900, 800);
        // An empty root page lies under the tested screen, so that popping the screen leaves a
        // page to return to.
        shell->setRoot(new QWidget);
        shell->show();
    }
    void TearDown() override
    {
        // The shell goes first, and with it the pages it shows, while what the base fixture set up
        // still exists. The short run of the event loop lets pending work finish before that is
        // taken down.
        shell.reset();
        test::processEventsFor(10);
        AccountFixture::TearDown();
    }

    static void store(const std::vector<PurchaseRow>& rows)
    {
        // Goes through the repository with rows already parsed, so no spreadsheet has to be read;
        // the file name is just a label here.
        ParsedPharmacyFile file;
        file.kind = PharmacyDataKind::purchases;
        file.purchases = rows;
        PharmacyDataRepository().save(file, QStringLiteral("alislar.xlsx"), std::nullopt, std::nullopt);
    }

    AlislarimdaEnUcuzScreen* open()
    {
        // The screen is pushed as a user would reach it, and events run briefly so that it is laid
        // out before a test reads rectangles or visibility.
        auto* screen = new AlislarimdaEnUcuzScreen;
        shell->push(screen);
        test::processEventsFor(20);
        return screen;
    }

    // Reads the card's texts from the model by role. A closed card has no labels of its own to
    // search for, which is why expandedCard is needed for the label checks.
    static QString data(const AlislarimdaEnUcuzScreen* s, int row, int role)
    {
        return s->model()->index(row, 0).data(role).toString();
    }
    static QStringList names(const AlislarimdaEnUcuzScreen* s)
    {
        QStringList out;
        // Names in the order of display, so one comparison checks both the sorting and the
        // filtering.
        for (int r = 0; r < s->model()->rowCount(); ++r)
            out << data(s, r, Qt::DisplayRole);
        return out;
    }
    static QLabel* label(QWidget* root, const QString& key) { return root->findChild<QLabel*>(key); }
    // Looks for the colour as #rrggbb in the style sheet text, not in painted pixels. A label
    // coloured through its palette, or with the colour spelled another way, would not match.
    static bool inColour(QLabel* l, const QColor& c) { return l->styleSheet().contains(c.name()); }

    std::shared_ptr<Box> pharmacy;
    std::unique_ptr<AppShell> shell;
};

TEST_F(AlislarimdaEnUcuzTest, CardOfTheExampleClosedAndOpened)
{
    store(screenExample());
    AlislarimdaEnUcuzScreen* s = open();
    ASSERT_FALSE(s->showsNotice());
    EXPECT_EQ(s->period(), 12);
    EXPECT_TRUE(s->largestDifferenceFirst());
    // nullopt stands for no limit on the period. The default is 12 months.
    s->choosePeriod(std::nullopt);
    EXPECT_TRUE(s->periodChip(std::nullopt)->isChecked());
    ASSERT_EQ(s->model()->rowCount(), 1);
    // The key joins barcode and name, and the opened card carries the same string as its object
    // name.
    EXPECT_EQ(data(s, 0, AlislarimdaEnUcuzScreen::KeyRole), QStringLiteral("purchase-best-8690000000017-Parol"));
    EXPECT_EQ(data(s, 0, AlislarimdaEnUcuzScreen::BestLineRole), QStringLiteral("En iyi: 54,00 TL · D2 · 15.02.2025"));
    // The depots are counted, not the purchases: three rows come from two depots.
    EXPECT_EQ(data(s, 0, AlislarimdaEnUcuzScreen::LastLineRole),
              QStringLiteral("Son alış: 63,00 TL · 10.03.2025 · en iyiden %16,7 pahalı · 2 depo"));
    EXPECT_TRUE(s->model()->index(0, 0).data(AlislarimdaEnUcuzScreen::DearerRole).toBool());
    EXPECT_TRUE(s->countLabel()->text().startsWith(QStringLiteral("1 ürün · Maliyet, gelen kutu başına")));
    test::saveScreenshot(shell.get(), QStringLiteral("alislarimda_en_ucuz_list"));

    // A click on the card opens it.
    const QRect rect = s->listView()->visualRect(s->model()->index(0, 0));
    QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, {}, rect.center());
    // The card's widget need not exist as soon as the click returns, so the test waits for it
    // before reading its labels.
    ASSERT_TRUE(test::waitFor([&] { return s->expandedCard(0) != nullptr; }));
    QWidget* card = s->expandedCard(0);
    EXPECT_EQ(card->objectName(), QStringLiteral("purchase-best-8690000000017-Parol"));
    EXPECT_TRUE(inColour(label(card, QStringLiteral("purchase-best-last")), AppTheme::current().scheme.error));
    EXPECT_TRUE(inColour(label(card, QStringLiteral("purchase-best-best")), marketGreen()));
    EXPECT_EQ(label(card, QStringLiteral("purchase-best-barcode"))->text(), kParol);
    EXPECT_TRUE(label(card, QStringLiteral("purchase-best-barcode"))->textInteractionFlags()
                & Qt::TextSelectableByMouse);
    // Depots are listed by their best cost: D2 with 54 comes before D1 with 60. Only the best
    // depot is green.
    QLabel* d2 = label(card, QStringLiteral("purchase-best-depot-0"));
    EXPECT_EQ(d2->text(), QStringLiteral("D2 (1 alış)"));
    EXPECT_TRUE(inColour(d2, marketGreen()));
    EXPECT_EQ(label(card, QStringLiteral("purchase-best-depot-0-newest"))->text(),
              QStringLiteral("Son alış: 15.02.2025 · 54,00 TL · 10+1 (MF) · etiketin %54,0’si"));
    // D2 has a single purchase, which is both its newest and its best, so the second line is left
    // out. D1 below has both lines.
    EXPECT_EQ(label(card, QStringLiteral("purchase-best-depot-0-cheapest")), nullptr);
    QLabel* d1 = label(card, QStringLiteral("purchase-best-depot-1"));
    EXPECT_EQ(d1->text(), QStringLiteral("D1 (2 alış)"));
    EXPECT_FALSE(inColour(d1, marketGreen()));
    EXPECT_EQ(label(card, QStringLiteral("purchase-best-depot-1-newest"))->text(),
              QStringLiteral("Son alış: 10.03.2025 · 63,00 TL · 6 kutu, MF yok · vade 30 gün · etiketin %63,0’si"));
    EXPECT_EQ(label(card, QStringLiteral("purchase-best-depot-1-cheapest"))->text(),
              QStringLiteral("En iyi: 01.02.2025 · 60,00 TL · 10 kutu, MF yok · etiketin %60,0’si"));
    // The rectangle was taken before the click, so this compares the opened row with its closed
    // height.
    EXPECT_GT(s->listView()->visualRect(s->model()->index(0, 0)).height(), rect.height());
    {
        test::ThemedLook look(1.0);
        test::saveScreenshot(shell.get(), QStringLiteral("alislarimda_en_ucuz_open"));
    }

    // The opened card stays open through a search, and its head closes it.
    s->searchField()->setText(QStringLiteral("0017"));
    // Filtering must keep the opened state with the product, or the lookup of the head below would
    // have no card to search.
    ASSERT_NE(s->expandedCard(0), nullptr);
    QWidget* head = s->expandedCard(0)->findChild<QWidget*>(QStringLiteral("purchase-best-head"));
    QTest::mouseClick(head, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(test::waitFor([&] { return s->expandedCard(0) == nullptr; }));
    EXPECT_FALSE(s->model()->index(0, 0).data(AlislarimdaEnUcuzScreen::ExpandedRole).toBool());
}

TEST_F(AlislarimdaEnUcuzTest, PeriodChipsCountBackFromTheNewestPurchase)
{
    std::vector<PurchaseRow> rows = screenExample();
    // The newest purchase of all, on 1 June, sets the end of the period. Three months back from it
    // is 1 March, whatever the date on which the test runs.
    rows.push_back(screenRow(QStringLiteral("D3"), screenDay(2025, 6, 1), 20, 1, 0, QStringLiteral("111"),
                             QStringLiteral("Aspirin")));
    store(rows);
    AlislarimdaEnUcuzScreen* s = open();
    QTest::mouseClick(s->periodChip(3), Qt::LeftButton);
    EXPECT_EQ(s->period(), 3);
    // From 1 March: the February rows are left out, Parol keeps one depot.
    ASSERT_EQ(s->model()->rowCount(), 2);
    EXPECT_EQ(names(s), (QStringList{QStringLiteral("Aspirin"), QStringLiteral("Parol")}));
    // With February gone, the 63 TL purchase is both the last and the cheapest. The line therefore
    // has no percentage, and the dearer mark is off.
    EXPECT_EQ(data(s, 1, AlislarimdaEnUcuzScreen::LastLineRole),
              QStringLiteral("Son alış: 63,00 TL · 10.03.2025 · 1 depo"));
    EXPECT_FALSE(s->model()->index(1, 0).data(AlislarimdaEnUcuzScreen::DearerRole).toBool());
    QTest::mouseClick(s->periodChip(std::nullopt), Qt::LeftButton);
    EXPECT_EQ(data(s, 0, Qt::DisplayRole), QStringLiteral("Parol")); // dearer first
}

TEST_F(AlislarimdaEnUcuzTest, LargestDifferenceFirstAndSearch)
{
    // The second row is a month newer, so its cost is the last purchase and the first row's is the
    // best. The sort goes by their relative difference.
    const auto product = [](const QString& barcode, const QString& name, double cheapest, double last) {
        return std::vector<PurchaseRow>{
            screenRow(QStringLiteral("A"), screenDay(2025, 1, 1), cheapest, 1, 0, barcode, name),
            screenRow(QStringLiteral("B"), screenDay(2025, 2, 1), last, 1, 0, barcode, name)};
    };
    std::vector<PurchaseRow> rows;
    for (const auto& part : {product(QStringLiteral("8690000000101"), QStringLiteral("Alfa"), 100, 105),
                             product(QStringLiteral("8690000000202"), QStringLiteral("Beta"), 100, 120),
                             product(QStringLiteral("8690000000303"), QStringLiteral("Gama"), 10000, 10004)})
        rows.insert(rows.end(), part.begin(), part.end());
    store(rows);
    AlislarimdaEnUcuzScreen* s = open();
    // Beta is 20 % dearer, Alfa 5 % and Gama 0.04 %. Gama's prices are a hundred times higher, yet
    // it still comes last.
    EXPECT_EQ(names(s), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alfa"), QStringLiteral("Gama")}));
    // A difference of 0.0004 is no dearer purchase.
    EXPECT_EQ(data(s, 2, AlislarimdaEnUcuzScreen::LastLineRole),
              QStringLiteral("Son alış: 10.004,00 TL · 01.02.2025 · 2 depo"));
    QTest::mouseClick(s->sortChip(), Qt::LeftButton);
    EXPECT_FALSE(s->largestDifferenceFirst());
    // With the chip off, the products stand in order of name.
    EXPECT_EQ(names(s), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")}));

    // The digits match the end of Beta's barcode, so the search covers barcodes as well as names.
    QTest::keyClicks(s->searchField(), QStringLiteral("0202"));
    EXPECT_EQ(names(s), QStringList{QStringLiteral("Beta")});
    s->searchField()->setText(QStringLiteral("yok böyle"));
    EXPECT_EQ(s->model()->rowCount(), 0);
    EXPECT_TRUE(s->emptyLabel()->isVisible());
    EXPECT_EQ(s->emptyLabel()->text(), QStringLiteral("Bu aramaya ve döneme uyan alış yok."));
    EXPECT_TRUE(s->countLabel()->text().startsWith(QStringLiteral("0 ürün · ")));
    // The period chips stay while the list gives way to the empty text, so the user can widen the
    // period from here.
    EXPECT_TRUE(s->periodChip(12)->isVisible());
    EXPECT_FALSE(s->listView()->isVisible());
}

TEST_F(AlislarimdaEnUcuzTest, WithoutPurchasesTheNoticeLeadsToTheImport)
{
    // A closed box must lead to the notice as well, not to an error. The box is opened again
    // before the second screen, which then finds it open but without purchases.
    BoxStore::closeBox(kPharmacyDataBox);
    AlislarimdaEnUcuzScreen* locked = open();
    EXPECT_TRUE(locked->showsNotice());
    shell->pop();
    pharmacy = BoxStore::openBox(kPharmacyDataBox);

    AlislarimdaEnUcuzScreen* s = open();
    ASSERT_TRUE(s->showsNotice());
    EXPECT_TRUE(s->findChild<QWidget*>(QStringLiteral("purchase-best-notice"))->isVisible());
    EXPECT_FALSE(s->uploadAction()->isVisible());
    EXPECT_FALSE(s->searchField()->isVisible());
    {
        test::ThemedLook look(1.0);
        test::saveScreenshot(shell.get(), QStringLiteral("alislarimda_en_ucuz_notice"));
    }

    QTest::mouseClick(s->noticeButton(), Qt::LeftButton);
    // The import page now lies on top, while the first screen stays alive beneath it and is still
    // reached through s.
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<PharmacyDataImportScreen*>(shell->currentPage()); }));
    store(screenExample());
    shell->pop();
    // Coming back has to make the screen read the box again, since the rows were stored while it
    // was covered. No new screen is opened.
    ASSERT_TRUE(test::waitFor([&] { return !s->showsNotice(); }));
    // rows() holds the purchases and the model the products, so three rows of one barcode give a
    // single card.
    EXPECT_EQ(s->rows().size(), 3u);
    EXPECT_EQ(s->model()->rowCount(), 1);
    EXPECT_TRUE(s->uploadAction()->isVisible());
    EXPECT_FALSE(s->findChild<QWidget*>(QStringLiteral("purchase-best-notice"))->isVisible());
}

} // namespace
} // namespace rudo
