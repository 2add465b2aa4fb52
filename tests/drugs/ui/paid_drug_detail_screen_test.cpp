// The drug card and its price section: badges, sections by list membership,
// discount rows, interaction rules, regulatory and essential-medicines boxes,
// prices, the equivalents' comparison, copying, SGK notes and navigation.
#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "drugs/drug_tables.h"
#include "drugs/drug_test_support.h"
#include "drugs/ui/drug_note_opener.h"
#include "drugs/ui/drug_price_section.h"
#include "drugs/ui/interaction_checker_screen.h"
#include "drugs/ui/paid_drug_detail_screen.h"
#include "drugs/ui/rx_widgets.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "reference/reference_boxes.h"
#include "system/app_settings.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"
#include "widgets/tappable_frame.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace rudo;

namespace {

using test::applyTheme;

// The texts of every label under w, in layout order.
QStringList texts(QWidget* w)
{
    QStringList out;
    // findChildren searches the whole tree below w, not just direct children. A label counts as
    // long as it is not itself hidden, so one inside a hidden parent can still turn up here.
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w) || !l->isHidden())
            out << l->text();
    return out;
}

// The match is on a label's complete text. A phrase inside a longer sentence is not found this
// way, so a test for a fragment has to loop over texts() itself.
bool hasText(QWidget* w, const QString& text) { return texts(w).contains(text); }

// Builds one price record as JSON text. priceLine("3", 500, 540, 600, 700) gives
// {"b":"3","f":500,"d":540,"e":600,"p":700}. The extra text lands right before the closing brace,
// so it must start with a comma or the JSON will not parse.
QString priceLine(const char* barcode, double f, double d, double e, double p, const char* extra = "")
{
    return QStringLiteral(R"({"b":"%1","f":%2,"d":%3,"e":%4,"p":%5%6})")
        .arg(QLatin1String(barcode))
        .arg(f)
        .arg(d)
        .arg(e)
        .arg(p)
        .arg(QLatin1String(extra));
}

class PaidDrugDetailScreenTest : public test::DrugTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the three boxes that drug tests do not cover by
        // themselves. putRules and the tests fetch the menu, content and access boxes with
        // BoxStore::box and count on their having been opened here.
        test::DrugTest::SetUp();
        BoxStore::openBox(kAccessBox);
        BoxStore::openBox(kMenuBox);
        BoxStore::openBox(kContentBox);
    }
    void TearDown() override
    {
        // The window goes before the base fixture's teardown, so no page is still alive while the
        // data behind it is taken down. Resetting the theme undoes the 1.3 text scale that some
        // tests leave behind.
        shell.reset();
        applyTheme(1.0);
        test::DrugTest::TearDown();
    }

    static void setMeta(const char* json)
    {
        // Keeps one record under a fixed key, so a second call replaces the first. It only stores:
        // the tests call it before load() and open(), so that the list and the card are built with
        // the meta in place.
        BoxStore::openBox(kPaidDrugMetaBox)->put(QStringLiteral("meta"), test::json(json));
    }

    // Stores the prices (JSON maps) and the price meta, then loads them.
    static void setPrices(const QStringList& maps, const std::optional<QString>& meta = std::nullopt)
    {
        // Adds to the stored prices without clearing them. A call with an empty list therefore
        // keeps the earlier prices and changes just the meta, which the stale-list check in the
        // margins test relies on.
        auto box = BoxStore::openBox(kDrugPricesBox);
        for (const QString& m : maps) {
            const Record r = Record::parse(m.toStdString());
            // The record's own "b" is its key, so it must be present and a string, and a repeated
            // barcode overwrites the earlier price.
            box->put(QString::fromStdString(r["b"].get<std::string>()), r);
        }
        auto metaBox = BoxStore::openBox(kDrugPriceMetaBox);
        if (meta)
            metaBox->put(QStringLiteral("meta"), Record::parse(meta->toStdString()));
        // Loading comes last because the repository has to pick up both the prices and the meta
        // written above.
        DrugPriceRepository::instance().load();
    }

    // Interaction notes: count rules between warfarin and other substances.
    static void putRules(int count, const QString& substance = QStringLiteral("Varfarin"))
    {
        // Writes one menu node and count notes below it. All notes but the last are category D and
        // named after the substance; the last is category A with a title starting "Zz", so it
        // ranks at the end by severity as well as by title. With count 1 the sole note is that
        // mild one.
        MenuNode dd;
        dd.id = QStringLiteral("dd");
        dd.title = QStringLiteral("İLAÇ - İLAÇ ETKİLEŞİMLERİ");
        auto menus = BoxStore::box(kMenuBox);
        menus->put(dd.id, dd.toMap());
        MenuRepository::reloadFrom(*menus);
        auto contents = BoxStore::box(kContentBox);
        for (int i = 0; i < count; ++i) {
            ContentItem note;
            // Two digits with a leading zero keep text order equal to number order: r02 comes
            // before r10, where r2 would come after it.
            note.id = QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
            note.menuNodeId = dd.id;
            const bool last = i == count - 1;
            note.title = last ? QStringLiteral("Zz hafif")
                              : substance + QStringLiteral(" + Madde %1").arg(i, 2, 10, QLatin1Char('0'));
            // The note is a marker line followed by "label | value" rows. For i = 0 of 13 the rows
            // read "Varfarin ↔ Maddeetken0" and "Kategori D". The second substance carries the
            // index, so no two rules describe the same pair.
            note.noteText = QStringLiteral("§§LAB§§\nKapsam | %1 ↔ Maddeetken%2\n"
                                           "Etkileşimin Şiddeti ve Risk Kategorisi | Kategori %3")
                                .arg(substance)
                                .arg(i)
                                .arg(last ? QStringLiteral("A") : QStringLiteral("D"));
            contents->put(note.id, note.toMap());
        }
        // Putting notes into the box does not change what the repository already holds, so it is
        // reloaded once after the loop.
        ContentRepository::reloadFrom(*contents);
    }

    // Replaces the shell, which destroys the previous window. Treat a screen or child pointer from
    // an earlier call as dead once this returns, and take what you need from a card before opening
    // the next one.
    PaidDrugDetailScreen* open(const PaidDrug& drug, QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        auto* screen = new PaidDrugDetailScreen(drug);
        shell->setRoot(screen);
        shell->show();
        // Gives queued layout and show events a moment to run before the caller inspects labels
        // and takes screenshots.
        test::processEventsFor(10);
        return screen;
    }

    // Reloads the repository on each call, so drugs put since the last load are found. It returns
    // a copy, which stays valid across later reloads. A missing barcode throws, which fails the
    // test at once instead of opening a card on an empty drug.
    static PaidDrug load(const char* barcode)
    {
        PaidDrugRepository::instance().load();
        for (const PaidDrug& d : PaidDrugRepository::instance().all())
            if (d.barcode == QLatin1String(barcode))
                return d;
        throw std::runtime_error("no drug");
    }

    // Owns the window under test: open() replaces it and TearDown() releases it.
    std::unique_ptr<AppShell> shell;
};

} // namespace

TEST_F(PaidDrugDetailScreenTest, OutsideEk4aShowsOnlyThePaymentNote)
{
    // A list with EK-4/A rows and outside rows.
    test::putDrugs({test::drugMap("1", "Dış ürün", test::json(R"({"inEk4a": false, "paymentActive": false,
                                                                  "category": "İlaç"})")),
                    test::drugMap("2", "Listedeki ürün")});
    // Drug 1 is both outside the list and inactive. Being outside takes precedence, so the card
    // says "EK-4/A dışı" and must not also call the drug passive or show group and discount
    // sections.
    PaidDrugDetailScreen* s = open(load("1"));
    EXPECT_TRUE(hasText(s, QStringLiteral("EK-4/A dışı")));
    EXPECT_TRUE(hasText(s, QStringLiteral("Ödeme Durumu")));
    for (const char* absent : {"ÖDENMİYOR (pasif)", "Grup ve Ödeme Durumu", "Kurum İskontosu"})
        EXPECT_FALSE(hasText(s, QString::fromUtf8(absent))) << absent;
    EXPECT_FALSE(s->findChild<DrugPriceSection*>());
    // The drug has no SGK codes, so the section falls back to this sentence rather than staying
    // blank.
    EXPECT_TRUE(hasText(s, QStringLiteral("Eşleşen SGK etken madde kodu bulunamadı.")));
}

// The built-in pack's list (the e-prescription list alone) holds no EK-4/A
// data: the card neither places the drug outside EK-4/A nor shows payment,
// group or discount sections, and says where to check instead.
TEST_F(PaidDrugDetailScreenTest, ListWithoutReimbursementDataLeavesPaymentUnknown)
{
    // This flag changes what "inEk4a": false means. In the test above it places the drug outside
    // the list; here it says nothing, because the list carries no such data.
    setMeta(R"({"builtAt": "2025-06-09", "reimbursementData": false})");
    // Both drugs share group E1 and are marked inactive. Without the flag there would be something
    // to show in the group and payment sections, so their absence below is down to the flag.
    test::putDrugs({test::drugMap("1", "PAROL 500 MG TABLET", test::json(R"({"inEk4a": false, "paymentActive": false,
                                                                             "equivalentGroup": "E1"})")),
                    test::drugMap("2", "İlaç B", test::json(R"({"equivalentGroup": "E1", "paymentActive": false})"))});
    PaidDrugDetailScreen* s = open(load("1"));
    for (const char* absent :
         {"EK-4/A dışı", "ÖDENMİYOR (pasif)", "  ÖDENMİYOR", "Grup ve Ödeme Durumu", "Kurum İskontosu"})
        EXPECT_FALSE(hasText(s, QString::fromUtf8(absent))) << absent;
    // The payment section itself stays. It is looked up by name so that the explanation is proved
    // to stand there and not somewhere else on the card.
    QWidget* payment = s->findChild<QWidget*>(QStringLiteral("section-odeme"));
    ASSERT_TRUE(payment);
    EXPECT_TRUE(hasText(payment, QStringLiteral("İlaç listesinde SGK geri ödeme (EK-4/A) bilgisi yok; bu ilacın "
                                                "SGK'ca ödenip ödenmediği burada bilinmiyor. Ödeme durumunu güncel SUT "
                                                "EK-4/A listesinden ya da Medula'dan doğrulayın.")));
    // A fragment search over whole labels: the claim must not appear even inside a longer
    // sentence, which hasText would miss.
    for (const QString& text : texts(s))
        EXPECT_FALSE(text.contains(QStringLiteral("listesinde bulunmuyor"))) << text.toStdString();
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("drug_card_no_reimbursement")));
}

TEST_F(PaidDrugDetailScreenTest, DiscountRowsAtcRowAndPharmacistDiscount)
{
    // Two tier names for four rows, so the third and fourth fall back to a numbered label.
    setMeta(R"({"discountTiers": ["Kamu", "Özel"]})");
    // The discounts cover the cases of a row: 0.1125 becomes "%11,25" with a decimal comma, null
    // becomes a dash, 0.1 becomes "%10" without trailing zeros, and the fourth value is simply
    // missing and also becomes a dash.
    test::putDrugs({
        test::drugMap("1", "İlaç A", test::json(R"({"discounts": [0.1125, null, 0.1], "pharmacistDiscount": "--- %",
                                                    "atc": "X99XX99", "paymentActive": false})")),
        test::drugMap("2", "İlaç B", test::json(R"({"atcName": "adı var", "pharmacistDiscount": "%2"})")),
    });
    PaidDrugDetailScreen* s = open(load("1"));
    QWidget* discounts = s->findChild<QWidget*>(QStringLiteral("section-iskonto"));
    ASSERT_TRUE(discounts);
    QStringList labels;
    QStringList values;
    // Labels and values are gathered separately but in the same tree order, so equal positions
    // belong to the same row.
    for (QLabel* l : discounts->findChildren<QLabel*>(QStringLiteral("row-label")))
        labels << l->text();
    for (QLabel* l : discounts->findChildren<QLabel*>(QStringLiteral("row-value")))
        values << l->text();
    // Comparing the full lists also proves that the placeholder "--- %" adds no pharmacist row to
    // this section.
    EXPECT_EQ(labels, (QStringList{"Kamu", "Özel", "3. basamak", "4. basamak"}));
    EXPECT_EQ(values, (QStringList{"%11,25", "—", "%10", "—"}));
    EXPECT_TRUE(hasText(s, QStringLiteral("ÖDENMİYOR (pasif)")));
    // A code without a name stands alone, with no dash after it.
    EXPECT_TRUE(hasText(s, QStringLiteral("X99XX99")));
    EXPECT_TRUE(hasText(s, QStringLiteral("Pasif (şu an ödenmiyor)")));

    // The opposite case: a real pharmacist discount is shown as written, while an ATC name without
    // a code gives neither a row nor a loose text.
    PaidDrugDetailScreen* b = open(load("2"));
    EXPECT_TRUE(hasText(b, QStringLiteral("%2")));
    EXPECT_FALSE(b->findChild<QWidget*>(QStringLiteral("row-ATC")));
    EXPECT_FALSE(hasText(b, QStringLiteral("adı var")));
}

TEST_F(PaidDrugDetailScreenTest, ThirteenRulesListTwelveAndTheCheckerNeedsTheFeature)
{
    // Thirteen is one more than the card lists, so exactly one rule has to drop out.
    putRules(13);
    // The rules say "Varfarin" and the drug says "varfarin sodyum": the match has to survive the
    // different case and the added salt.
    test::putDrugs(
        {test::drugMap("1", "Kumadin 5 mg tablet", test::json(R"({"activeSubstance": "varfarin sodyum"})"))});
    const PaidDrug drug = load("1");
    PaidDrugDetailScreen* s = open(drug);
    // The heading counts all thirteen matches although twelve rows follow. The one left out is the
    // mild category A rule, not one of the serious ones.
    EXPECT_TRUE(hasText(s, QStringLiteral("İlgili etkileşimler (13)")));
    const auto rows = s->findChildren<TappableFrame*>(QStringLiteral("rule-row"));
    ASSERT_EQ(rows.size(), 12);
    EXPECT_FALSE(hasText(s, QStringLiteral("Zz hafif")));
    ASSERT_TRUE(s->findChild<QPushButton*>(QStringLiteral("etkilesim-ac")));

    // The note of a rule gone from the index: the tap does nothing.
    int opened = 0;
    // Swaps the real note page for a counter. The lambda holds a reference to a local variable, so
    // it may be called only while this test is running.
    setDrugNoteOpener([&opened](QWidget*, ContentItem, QStringList) -> QCoro::Task<> {
        ++opened;
        co_return;
    });
    rows.first()->tap();
    // The opener is a coroutine, so the count is waited for instead of being read straight after
    // the tap.
    EXPECT_TRUE(test::waitFor([&] { return opened == 1; }));
    auto contents = BoxStore::box(kContentBox);
    // The first row belongs to r00. The card is not rebuilt, so its row is still there after the
    // note is gone from the box and the repository.
    contents->remove(QStringLiteral("r00"));
    ContentRepository::reloadFrom(*contents);
    rows.first()->tap();
    // A wrong second opening would need some event processing to show up; without this pause the
    // check below could pass too early.
    test::processEventsFor(10);
    EXPECT_EQ(opened, 1);

    s->findChild<QPushButton*>(QStringLiteral("etkilesim-ac"))->click();
    EXPECT_TRUE(
        test::waitFor([&] { return qobject_cast<InteractionCheckerScreen*>(shell->currentPage()) != nullptr; }));

    // Switches the feature off and opens a fresh card. The rule rows are still readable; just the
    // button to the checker disappears.
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::interactions), Record(false));
    PaidDrugDetailScreen* guest = open(drug);
    EXPECT_EQ(guest->findChildren<TappableFrame*>(QStringLiteral("rule-row")).size(), 12);
    EXPECT_FALSE(guest->findChild<QPushButton*>(QStringLiteral("etkilesim-ac")));
}

TEST_F(PaidDrugDetailScreenTest, VehicleMonitoringAndEssentialMedicinesBadges)
{
    // A table row is code, name and levels, split by "|". Levels are split by ";" and may have a
    // remark after the colon. This drug has levels 1 and 3, and the badge shows the higher one.
    setDrugTableTextForTests(DrugTable::aracUyari, QStringLiteral("X01XX05|Deneme|1:;3:\n"));
    // X and Z are not main groups of the ATC system, so drug 1 finds its vehicle level through the
    // row above, and drug 3 can be recognised only by its substance.
    test::putDrugs({
        test::drugMap("1", "Araçlı", test::json(R"({"atc": "X01XX05", "activeSubstance": "Abirateron"})")),
        test::drugMap("2", "Baryum", test::json(R"({"atc": "V08BA01"})")),
        test::drugMap("3", "Metro", test::json(R"({"atc": "Z00ZZ00", "activeSubstance": "Metronidazole"})")),
    });
    PaidDrugDetailScreen* s = open(load("1"));
    auto* vehicle = s->findChild<QLabel*>(QStringLiteral("rozet-arac-uyari"));
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(vehicle->text(), QStringLiteral("ARAÇ UYARISI 3. SEVİYE"));
    // Read as unsigned because the colour has a full alpha byte, and 0xFFC62828 does not fit a
    // signed 32-bit integer.
    EXPECT_EQ(vehicle->property("badgeColor").toUInt(), 0xFFC62828u);
    EXPECT_TRUE(s->findChild<QLabel*>(QStringLiteral("rozet-ek-izleme")));
    EXPECT_TRUE(hasText(s, QStringLiteral("Ek izlemeye tabi (▼)")));

    PaidDrugDetailScreen* b = open(load("2"));
    EXPECT_TRUE(b->findChild<QLabel*>(QStringLiteral("rozet-who-eml")));
    EXPECT_TRUE(b->findChild<QWidget*>(QStringLiteral("who-eml")));
    // AWaRe groups antibiotics. Barium is on the essential medicines list but is no antibiotic, so
    // it gets the list badge and box without an AWaRe group.
    EXPECT_FALSE(b->findChild<QLabel*>(QStringLiteral("rozet-aware")));
    EXPECT_FALSE(b->findChild<QLabel*>(QStringLiteral("who-eml-aware")));

    PaidDrugDetailScreen* m = open(load("3"));
    ASSERT_TRUE(m->findChild<QLabel*>(QStringLiteral("rozet-aware")));
    EXPECT_EQ(m->findChild<QLabel*>(QStringLiteral("rozet-aware"))->text(), QStringLiteral("AWaRe: Access"));
}

TEST_F(PaidDrugDetailScreenTest, PriceSectionNeedsOwnPriceAndShowsMarginsAndWarnings)
{
    // Drug 1 has no price while its equivalent does. That alone must not bring up the price
    // section.
    test::putDrugs({
        test::drugMap("1", "Fiyatsız", test::json(R"({"equivalentGroup": "G1"})")),
        test::drugMap("2", "Eşdeğer", test::json(R"({"equivalentGroup": "G1"})")),
        test::drugMap("3", "Fiyatlı", test::json(R"({"equivalentGroup": "G2"})")),
    });
    // Margins are taken on the lower price of each step: 540 to 600 is 60,00 TL or 60/540 = 11.1
    // %, and 500 to 540 is 40,00 TL or 40/500 = 8.0 %. The date is counted back from now, so the
    // list is 40 days old whenever the test runs.
    setPrices({priceLine("2", 500, 540, 600, 700),
               priceLine("3", 500, 540, 600, 700, R"(,"a":10,"s":8100.4,"su":"MG","fm":"TABLET")")},
              QStringLiteral(R"({"computed": true, "builtAt": "%1"})")
                  .arg(QDateTime::currentDateTime().addDays(-40).toString(Qt::ISODate)));
    PaidDrugDetailScreen* none = open(load("1"));
    EXPECT_FALSE(none->findChild<DrugPriceSection*>());

    PaidDrugDetailScreen* s = open(load("3"));
    auto* section = s->findChild<DrugPriceSection*>();
    ASSERT_TRUE(section);
    EXPECT_TRUE(hasText(section, QStringLiteral("Kararname kâr oranları · 2. dilim")));
    EXPECT_TRUE(hasText(section, QStringLiteral("%11.1")));
    EXPECT_TRUE(hasText(section, QStringLiteral("60,00 TL")));
    EXPECT_TRUE(hasText(section, QStringLiteral("%8.0")));
    EXPECT_TRUE(hasText(section, QStringLiteral("40,00 TL")));
    // The list is both computed and 40 days old, yet one warning appears: the notice about
    // computed prices takes the place of the one about age.
    EXPECT_EQ(section->findChildren<QWidget*>(QStringLiteral("fiyat-uyari")).size(), 1);
    EXPECT_TRUE(hasText(section, QStringLiteral("Bu fiyat kararnameye göre HESAPLANDI, resmî listeden gelmedi. "
                                                "Yeni fiyat listesi yüklendiğinde doğrulanacak.")));
    ASSERT_TRUE(section->findChild<QLabel*>(QStringLiteral("birim-fiyat")));
    // 10 units of 8100.4 mg make 81004 mg, and 700 / 81004 = 0.00864, shown with four decimals.
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("birim-fiyat"))->text(),
              QStringLiteral("Birim başına: 0.0086 TL / mg"));
    // Drug 3 is alone in group G2, so there is nothing to compare.
    EXPECT_FALSE(section->findChild<QLabel*>(QStringLiteral("esdeger-baslik")));

    // No new prices, just a new meta: no longer computed and 22 days old, which now lets the age
    // warning through.
    setPrices({}, QStringLiteral(R"({"computed": false, "builtAt": "%1"})")
                      .arg(QDateTime::currentDateTime().addDays(-22).toString(Qt::ISODate)));
    PaidDrugDetailScreen* stale = open(load("3"));
    EXPECT_TRUE(hasText(stale, QStringLiteral("Fiyat listeniz 22 günlük. Liste her cuma yayımlanıyor.")));
}

TEST_F(PaidDrugDetailScreenTest, UnitLineFormsAndEquivalentComparison)
{
    // One group with four roles: the open drug, a cheaper one, a clearly dearer one and one that
    // is off the market.
    test::putDrugs({
        test::drugMap("1", "Kendi 100 mg", test::json(R"({"equivalentGroup": "G"})")),
        test::drugMap("2", "Ucuz 100 mg", test::json(R"({"equivalentGroup": "G", "paymentActive": false})")),
        test::drugMap("3", "Pahalı 100 mg", test::json(R"({"equivalentGroup": "G"})")),
        test::drugMap("4", "Yok 100 mg", test::json(R"({"equivalentGroup": "G"})")),
    });
    // Unit prices: 1 → 0.0123456 per unit; own 0.4 % above the cheapest, 3 12.6 % above.
    setPrices({priceLine("2", 1, 1, 1, 100, R"(,"a":1,"s":8100,"su":"","fm":"TABLET","m":"available")"),
               priceLine("1", 1, 1, 1, 100.4, R"(,"a":1,"s":8100,"su":"MG","fm":"TABLET","m":"available")"),
               priceLine("3", 1, 1, 1, 112.6, R"(,"a":1,"s":8100,"su":"MG","fm":"TABLET","m":"available")"),
               priceLine("4", 1, 1, 1, 90, R"(,"a":1,"s":8100,"su":"MG","fm":"TABLET","m":"unavailable")")});
    // The product off the market costs 90 and would be the cheapest, but it does not set the
    // baseline. Against 90 drug 3 would be 25 % dearer; against drug 2 it is 112.6 / 100, rounded
    // to "+%13".
    PaidDrugDetailScreen* s = open(load("1"));
    auto* section = s->findChild<DrugPriceSection*>();
    ASSERT_TRUE(section);
    EXPECT_TRUE(hasText(section, QStringLiteral("Eşdeğer fiyat karşılaştırması")));
    QWidget* own = section->findChild<QWidget*>(QStringLiteral("esdeger-1"));
    QWidget* cheap = section->findChild<QWidget*>(QStringLiteral("esdeger-2"));
    QWidget* dear = section->findChild<QWidget*>(QStringLiteral("esdeger-3"));
    QWidget* gone = section->findChild<QWidget*>(QStringLiteral("esdeger-4"));
    ASSERT_TRUE(own && cheap && dear && gone);
    // A difference of 0.4 % rounds to nothing, so the own row is neither marked expensive nor
    // given a difference label.
    EXPECT_FALSE(own->property("expensive").toBool());
    EXPECT_FALSE(own->findChild<QLabel*>(QStringLiteral("birim-fark")));
    ASSERT_TRUE(dear->findChild<QLabel*>(QStringLiteral("birim-fark")));
    EXPECT_EQ(dear->findChild<QLabel*>(QStringLiteral("birim-fark"))->text(), QStringLiteral("+%13 birim"));
    EXPECT_TRUE(dear->property("expensive").toBool());
    // Savings are measured against the open drug: 100 is below 100.4 and gets the label, 112.6
    // does not.
    EXPECT_TRUE(cheap->findChild<QLabel*>(QStringLiteral("tasarruf")));
    EXPECT_FALSE(dear->findChild<QLabel*>(QStringLiteral("tasarruf")));
    EXPECT_TRUE(hasText(gone, QStringLiteral("Piyasada yok")));

    // Drug 2 has no strength unit, so the line falls back to the word "birim": 100 / 8100 =
    // 0.0123.
    PaidDrugDetailScreen* two = open(load("2"));
    EXPECT_EQ(two->findChild<QLabel*>(QStringLiteral("birim-fiyat"))->text(),
              QStringLiteral("Birim başına: 0.0123 TL / birim"));
    for (int scale : {0, 1}) {
        // The theme is set before the card is built, so that the card is laid out with the larger
        // text from the start.
        applyTheme(scale ? 1.3 : 1.0);
        open(load("1"), scale ? QSize(560, 900) : QSize(1000, 720));
        EXPECT_TRUE(test::saveScreenshot(shell.get(), scale ? QStringLiteral("drug_card_narrow")
                                                            : QStringLiteral("drug_card_prices")));
    }
}

TEST_F(PaidDrugDetailScreenTest, CopySgkNoteAndEquivalentNavigation)
{
    auto contents = BoxStore::box(kContentBox);
    ContentItem sgk;
    sgk.id = QStringLiteral("s1");
    sgk.menuNodeId = QStringLiteral("m");
    // The note is found through the code at the start of its title; the menu node is arbitrary
    // here.
    sgk.title = QStringLiteral("SGKA01 - Parasetamol");
    contents->put(sgk.id, sgk.toMap());
    ContentRepository::reloadFrom(*contents);
    test::putDrugs({
        test::drugMap("8690001", "Ağrı kesici", test::json(R"({"equivalentGroup": "G", "sgkMatch": "barcode",
            "sgkCodes": [{"code": "SGKA01", "name": "PARASETAMOL", "nfc": "A1"},
                         {"code": "SGKB02", "name": "KODEİN", "nfc": ""}]})")),
        test::drugMap("8690002", "Diğer ağrı kesici", test::json(R"({"equivalentGroup": "G"})")),
    });
    EXPECT_EQ(findSgkEk1Note(QStringLiteral("SGKA01"))->id, QStringLiteral("s1"));
    // A shortened code must not match, or a drug would open the note of a different substance.
    EXPECT_EQ(findSgkEk1Note(QStringLiteral("SGKA0")), std::nullopt);

    PaidDrugDetailScreen* s = open(load("8690001"));
    s->findChild<QWidget*>(QStringLiteral("row-Barkod"))->findChild<QToolButton*>(QStringLiteral("copy"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("8690001"));
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Barkod kopyalandı"));

    QStringList opened;
    // Records the ids, so the test can tell which note was opened as well as how often.
    setDrugNoteOpener([&opened](QWidget*, ContentItem item, QStringList) -> QCoro::Task<> {
        opened << item.id;
        co_return;
    });
    // Two clicks in a row: SGKA01 has a note and opens it, SGKB02 has none and must answer with a
    // message instead.
    s->findChild<QWidget*>(QStringLiteral("sgk-SGKA01"))->findChild<QPushButton*>(QStringLiteral("sgk-notu"))->click();
    s->findChild<QWidget*>(QStringLiteral("sgk-SGKB02"))->findChild<QPushButton*>(QStringLiteral("sgk-notu"))->click();
    EXPECT_TRUE(test::waitFor([&] {
        return opened == QStringList{QStringLiteral("s1")}
               && shell->snackBars()->currentText() == QStringLiteral("SGKB02 için SGK notu bulunamadı.");
    }));
    // Repeats the wait's conditions one by one, so a timeout also reports the actual values.
    EXPECT_EQ(opened, QStringList{QStringLiteral("s1")});
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("SGKB02 için SGK notu bulunamadı."));

    s->findChild<TappableFrame*>(QStringLiteral("equivalent-8690002"))->tap();
    // This also becomes true when the new page is no drug card, as the cast then gives null. The
    // assertion on next rules that out.
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<PaidDrugDetailScreen*>(shell->currentPage()) != s; }));
    auto* next = qobject_cast<PaidDrugDetailScreen*>(shell->currentPage());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->drug().barcode, QStringLiteral("8690002"));
    // A text-scale change rebuilds the content from the drug.
    QWidget* before = next->findChild<QWidget*>(QStringLiteral("drug-card-body"));
    emit AppSettings::instance().textScaleChanged(1.0);
    EXPECT_TRUE(test::waitFor([&] {
        // The body may be missing for a moment during the rebuild, hence the null check. The old
        // pointer is compared but not followed, since its widget may be gone.
        QWidget* now = next->findChild<QWidget*>(QStringLiteral("drug-card-body"));
        return now && now != before;
    }));
    QWidget* after = next->findChild<QWidget*>(QStringLiteral("drug-card-body"));
    ASSERT_TRUE(after);
    EXPECT_NE(before, after);
    EXPECT_TRUE(hasText(after, QStringLiteral("Diğer ağrı kesici")));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("drug_card_bare")));
}

TEST_F(PaidDrugDetailScreenTest, LooksRightWithEverySection)
{
    // The first level carries a remark and the second does not, so both forms appear in the
    // picture.
    setDrugTableTextForTests(DrugTable::aracUyari, QStringLiteral("N05AA01|Klorpromazin|2:Oral formlar için;3:\n"));
    setMeta(R"({"discountTiers": ["Kamu kurum iskontosu", "Özel iskonto kademesi"]})");
    // The rules are written for the drug's own substance, so that the interaction section is
    // filled: two category D rules and one category A.
    putRules(3, QStringLiteral("Abirateron"));
    test::putDrugs({
        test::drugMap("8690000000011", "LARGACTIL 100 MG 30 FİLM KAPLI TABLET UZUN BİR AD DENEMESİ",
                      test::json(R"({"category": "İlaç", "prescriptionType": "Kırmızı", "eRxStatus": "Pasif",
            "activeSubstance": "Abirateron", "atc": "N05AA01", "atcName": "klorpromazin", "company": "Firma A.Ş.",
            "publicNo": "A12345", "oldBarcodes": ["8690000000099", "8690000000098"], "equivalentGroup": "E1",
            "trGroup": "TR-5", "listedOn": "2024-01-05", "activationDates": ["2024-02-01", "2024-06-01"],
            "discounts": [0.1125, 0.2, 0.3, 0.4], "specialDiscount": 0.05, "pharmacistDiscount": "%3",
            "note": "Listede özel not.", "sgkMatch": "group",
            "sgkCodes": [{"code": "SGKF12", "name": "KLORPROMAZİN HİDROKLORÜR", "nfc": "H1234"}]})")),
        test::drugMap("8690000000012", "Eşdeğer ilaç 100 mg", test::json(R"({"category": "İlaç",
            "equivalentGroup": "E1", "paymentActive": false})")),
    });
    // Per mg the open drug costs 700 / 3000 = 0.233 and its equivalent 650 / 3000 = 0.217. The
    // second price leaves out "m".
    setPrices(
        {priceLine("8690000000011", 500, 540, 600, 700, R"(,"a":30,"s":100,"su":"MG","fm":"TABLET","m":"available")"),
         priceLine("8690000000012", 450, 490, 550, 650, R"(,"a":30,"s":100,"su":"MG","fm":"TABLET")")});
    const PaidDrug drug = load("8690000000011");
    PaidDrugDetailScreen* s = open(drug);
    EXPECT_TRUE(hasText(s, QStringLiteral("İlgili etkileşimler (3)")));
    EXPECT_TRUE(hasText(s, QStringLiteral("N05AA01 — klorpromazin")));
    // Stored dates are year first; the card turns them round and joins several with a comma.
    EXPECT_TRUE(hasText(s, QStringLiteral("01.02.2024, 01.06.2024")));
    EXPECT_TRUE(s->findChild<QPushButton*>(QStringLiteral("doz-ayari")));
    for (int scale : {0, 1}) {
        applyTheme(scale ? 1.3 : 1.0);
        // s is assigned again because open() has destroyed the card it pointed to.
        s = open(drug, scale ? QSize(480, 900) : QSize(1000, 720));
        auto* area = s->findChild<QScrollArea*>();
        ASSERT_TRUE(area);
        // Takes the widget inside the scroll area, so the picture covers the full length of the
        // card and not just the part in view.
        EXPECT_TRUE(test::saveScreenshot(area->widget(), scale ? QStringLiteral("drug_card_full_narrow")
                                                               : QStringLiteral("drug_card_full")));
    }
    // s is now the narrow card from the last round. Leaving the card for a page of another type
    // shows that the dose button navigated.
    s->findChild<QPushButton*>(QStringLiteral("doz-ayari"))->click();
    EXPECT_TRUE(test::waitFor([&] { return !qobject_cast<PaidDrugDetailScreen*>(shell->currentPage()); }));
}
