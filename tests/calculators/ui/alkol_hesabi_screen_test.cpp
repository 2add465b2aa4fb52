/*
 * Drives the alcohol calculation screen as a user would: text is typed into fields found by key,
 * Enter is pressed, and the visible texts are read back. The three tabs cover dilution, mixing two
 * strengths by the cross rule, and correcting an alcoholmeter reading. Each tab has its own fields
 * and its own result or error, so the helpers take a page and not the whole screen. Several tests
 * run many inputs through one screen, and fields that are not typed again keep their earlier text.
 * The last test goes through the tabs in light, dark and narrow looks.
 */
#include "calculators/ui/alkol_hesabi_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "notes/ui/related_notes_button.h"
#include "ui/screen_test_support.h"

#include <QTabBar>
#include <QTabWidget>

using namespace rudo;
using namespace rudo::test;

namespace {

// Gives these tests a suite name of their own while the set-up comes from ScreenTest.
class AlkolScreenTest : public ScreenTest {};

// Pages go by position: 0 is dilution, 1 the cross rule, 2 the alcoholmeter. Moving a tab would
// break the tests that rely on these numbers.
QWidget* tab(AlkolHesabiScreen& s, int index) { return s.tabs()->widget(index); }

// Fills the tab's fields (key → text) and presses Enter in the last one.
void run(QWidget* page, std::initializer_list<std::pair<const char*, const char*>> entries)
{
    // Fields left out of the list keep what they held, so a second call can name just what
    // changes. At least one entry is needed, since the last key decides where Enter is pressed.
    const char* last = nullptr;
    for (const auto& [key, text] : entries) {
        type(page, QString::fromLatin1(key), QString::fromUtf8(text));
        last = key;
    }
    pressEnter(page, QString::fromLatin1(last));
}

// Texts come in display order, so comparing the whole list also checks their sequence and that
// nothing extra is shown.
QStringList resultTexts(QWidget* page) { return visibleTexts(shownResult(page)); }

// Found by object name, since a page may hold other boxes of the same type; null means that no
// shrinkage warning is shown.
CalcColorBox* alert(QWidget* page) { return page->findChild<CalcColorBox*>(QStringLiteral("contraction-alert")); }

const QString kNoDilution = QStringLiteral("İstenen derece eldeki dereceye eşit: seyreltme gerekmez.");

} // namespace

TEST_F(AlkolScreenTest, NumberTexts)
{
    // Volumes get one decimal and percentages two, both without trailing zeros. The difference
    // shows in 99.96, which reads "100" as a volume and "99.96" as a strength, and in 0.04, which
    // as a volume rounds to "0".
    const struct {
        double value;
        const char* ml;
        const char* pct;
    } cases[] = {
        {72.9166, "72.9", "72.92"}, {100, "100", "100"},        {96, "96", "96"}, {94.5, "94.5", "94.5"},
        {72.916, "72.9", "72.92"},  {27.0833, "27.1", "27.08"}, {0, "0", "0"},    {135.41666, "135.4", "135.42"},
        {0.04, "0", "0.04"},        {99.96, "100", "99.96"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlkolHesabiScreen::mlText(c.value), QString::fromLatin1(c.ml)) << c.value;
        EXPECT_EQ(AlkolHesabiScreen::pctText(c.value), QString::fromLatin1(c.pct)) << c.value;
    }
}

TEST_F(AlkolScreenTest, DilutionGivesTheStockTheWaterAndThePrescriptionLine)
{
    // The screen is not shown here; fields, results and texts can be read without a window on
    // display.
    AlkolHesabiScreen s;
    ASSERT_EQ(s.tabs()->count(), 3);
    EXPECT_EQ(s.tabs()->tabText(0), QStringLiteral("Dilüsyon"));
    EXPECT_EQ(s.tabs()->tabText(1), QStringLiteral("Çapraz Kural"));
    EXPECT_EQ(s.tabs()->tabText(2), QStringLiteral("Alkolmetre"));
    EXPECT_EQ(s.tabs()->currentIndex(), 0);
    QWidget* page = tab(s, 0);
    // The stock strength is filled in from the start, so the first two runs below need not type
    // it.
    EXPECT_EQ(field(page, QStringLiteral("dilution-stock"))->text(), QStringLiteral("96"));

    // 100 x 70 / 96 = 72.92 mL of stock, shown as 72.9, and the rest up to 100 mL, 27.1, is water.
    // The prescription line says to fill up to the total, not to add that amount of water, because
    // the volumes shrink on mixing.
    run(page, {{"dilution-target", "70"}, {"dilution-volume", "100"}});
    EXPECT_EQ(
        resultTexts(page),
        (QStringList{QStringLiteral("Majistral talimat"), QStringLiteral("Alınması gereken alkol (%96)"),
                     QStringLiteral("72.9 mL"), QStringLiteral("Eklenecek su (teorik)"), QStringLiteral("27.1 mL"),
                     QStringLiteral("Rp: %96 alkolden 72.9 mL alın; distile su ile toplam 100 mL'ye (q.s.) "
                                    "tamamlayın → %70 alkol.")}));
    ASSERT_NE(alert(page), nullptr);
    EXPECT_TRUE(alert(page)->text().endsWith(QStringLiteral("(q.s. -> 100 mL) tamamlayın.")));
    EXPECT_EQ(page->findChild<RelatedNotesButton*>()->query(), QStringLiteral("alkol"));

    // Equal strengths are valid input, not an error: the whole volume is stock, the water is 0,
    // and an extra line says that no dilution is needed.
    run(page, {{"dilution-target", "96"}, {"dilution-volume", "100"}});
    const QStringList same = resultTexts(page);
    EXPECT_TRUE(same.contains(QStringLiteral("100 mL")));
    EXPECT_TRUE(same.contains(QStringLiteral("0 mL")));
    EXPECT_EQ(same.last(), kNoDilution);

    // A decimal comma is accepted: 250 x 70.5 / 80 = 220.31 mL, shown as 220.3. The line from the
    // run before must be gone again.
    run(page, {{"dilution-target", "70,5"}, {"dilution-volume", "250"}, {"dilution-stock", "80"}});
    EXPECT_TRUE(resultTexts(page).contains(QStringLiteral("220.3 mL")));
    EXPECT_FALSE(resultTexts(page).contains(kNoDilution));
}

TEST_F(AlkolScreenTest, DilutionChecksRunInOrder)
{
    // Target, volume and stock are checked in this order, and the comparison of the two strengths
    // comes last, so 97 against 96 passes its own range check first. NaN and Infinity get the same
    // message as an empty field. An empty error text marks the row that must succeed, here with
    // the largest volume allowed.
    const struct {
        const char* target;
        const char* volume;
        const char* stock;
        const char* error;
    } cases[] = {
        {"", "100", "96", "İstenen alkol derecesi, 0'dan büyük bir sayı olmalıdır (%, örn. 70)."},
        {"0", "100", "96", "İstenen alkol derecesi, 0'dan büyük bir sayı olmalıdır (%, örn. 70)."},
        {"NaN", "100", "96", "İstenen alkol derecesi, 0'dan büyük bir sayı olmalıdır (%, örn. 70)."},
        {"101", "100", "96", "İstenen alkol derecesi 100'ü aşamaz."},
        {"70", "-5", "96",
         "İstenen toplam hacim, 0'dan büyük bir sayı olmalıdır (mL, örn. 100). Negatif veya sıfır hacim girilemez."},
        {"70", "150000", "96", "İstenen toplam hacim 100000 mL'yi aşamaz; birimi (mL) kontrol edin."},
        {"70", "100", "", "Eldeki alkol derecesi, 0'dan büyük bir sayı olmalıdır (%, örn. 96)."},
        {"70", "100", "Infinity", "Eldeki alkol derecesi, 0'dan büyük bir sayı olmalıdır (%, örn. 96)."},
        {"70", "100", "100.5", "Eldeki alkol derecesi 100'ü aşamaz."},
        {"97", "100", "96",
         "HATA: İstenen alkol derecesi (%97), eldeki alkol derecesinden (%96) büyük olamaz. Seyreltme ile derece "
         "yükseltilemez."},
        {"70", "100000", "96", ""},
    };
    // One screen serves the whole table, so the last row also shows that a result appears and the
    // message goes away after a run of errors.
    AlkolHesabiScreen s;
    QWidget* page = tab(s, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " / " << c.volume << " / " << c.stock);
        run(page, {{"dilution-target", c.target}, {"dilution-volume", c.volume}, {"dilution-stock", c.stock}});
        EXPECT_EQ(shownError(page), QString::fromUtf8(c.error));
        // Error and result exclude each other: a row with a message must show neither result nor
        // shrinkage warning.
        EXPECT_EQ(shownResult(page) != nullptr, *c.error == '\0');
        EXPECT_EQ(alert(page) != nullptr, *c.error == '\0');
    }
}

TEST_F(AlkolScreenTest, CrossRuleSharesTheVolume)
{
    AlkolHesabiScreen s;
    QWidget* page = tab(s, 1);
    EXPECT_EQ(field(page, QStringLiteral("alligation-high"))->text(), QStringLiteral("96"));

    // The parts are the differences crosswise: 70 - 0 = 70 for the 96% alcohol and 96 - 70 = 26
    // for the other. Of 500 mL that is 500 x 70 / 96 = 364.6 and 500 x 26 / 96 = 135.4. A strength
    // of 0 is named as distilled water in the result.
    run(page, {{"alligation-low", "0"}, {"alligation-target", "70"}, {"alligation-volume", "500"}});
    EXPECT_EQ(resultTexts(page),
              (QStringList{QStringLiteral("%96 alkolden"), QStringLiteral("364.6 mL"), QStringLiteral("Distile sudan"),
                           QStringLiteral("135.4 mL"),
                           QStringLiteral("Çapraz kural payları: %96 → 70 pay ( 70 − 0 ), %0 → 26 pay ( 96 − 70 ).")}));
    ASSERT_NE(alert(page), nullptr);
    EXPECT_TRUE(alert(page)->text().startsWith(QStringLiteral("DİKKAT (Hacim Büzülmesi): Alkoller/su")));
    EXPECT_EQ(page->findChild<RelatedNotesButton*>()->query(), QStringLiteral("alkol"));

    // With two alcohols the parts are 30 and 20, so 100 mL splits into 60 and 40, and the second
    // one is now named by its strength.
    run(page, {{"alligation-high", "90"},
               {"alligation-low", "40"},
               {"alligation-target", "70"},
               {"alligation-volume", "100"}});
    EXPECT_EQ(
        resultTexts(page),
        (QStringList{QStringLiteral("%90 alkolden"), QStringLiteral("60 mL"), QStringLiteral("%40 alkolden"),
                     QStringLiteral("40 mL"),
                     QStringLiteral("Çapraz kural payları: %90 → 30 pay ( 70 − 40 ), %40 → 20 pay ( 90 − 70 ).")}));

    // Just the target changes; 90, 40 and 100 mL stay from the run before. A target equal to the
    // weaker alcohol is allowed and needs 40 - 40 = 0 parts of the stronger one.
    run(page, {{"alligation-target", "40"}});
    EXPECT_EQ(resultTexts(page).mid(0, 2), (QStringList{QStringLiteral("%90 alkolden"), QStringLiteral("0 mL")}));
}

TEST_F(AlkolScreenTest, CrossRuleChecksRunInOrder)
{
    // The stronger alcohol is checked first, then the weaker, then that the first exceeds the
    // second, then the target and its place between them, and last the volume. Zero is refused for
    // the stronger one but stands for water in the weaker. The last row shows that a target equal
    // to the upper strength is accepted.
    const struct {
        const char* high;
        const char* low;
        const char* target;
        const char* volume;
        const char* error;
    } cases[] = {
        {"", "40", "70", "100", "Yüksek dereceli alkol, 0-100 arasında bir sayı olmalıdır (%, örn. 90)."},
        {"0", "0", "0", "100", "Yüksek dereceli alkol, 0-100 arasında bir sayı olmalıdır (%, örn. 90)."},
        {"100.1", "40", "70", "100", "Yüksek dereceli alkol, 0-100 arasında bir sayı olmalıdır (%, örn. 90)."},
        {"90", "", "70", "100", "Düşük dereceli alkol, 0-100 arasında bir sayı olmalıdır (%, örn. 40; su için 0)."},
        {"90", "-1", "70", "100", "Düşük dereceli alkol, 0-100 arasında bir sayı olmalıdır (%, örn. 40; su için 0)."},
        {"40", "60.5", "50", "100",
         "HATA: Yüksek dereceli alkol (%40), düşük dereceli alkolden (%60.5) büyük olmalıdır."},
        {"90", "40", "NaN", "100", "İstenen derece, 0-100 arasında bir sayı olmalıdır (%, örn. 70)."},
        {"90", "40", "30", "100", "HATA: İstenen derece (%30), iki alkolün dereceleri (%40 – %90) arasında olmalıdır."},
        {"90", "40", "95", "100", "HATA: İstenen derece (%95), iki alkolün dereceleri (%40 – %90) arasında olmalıdır."},
        {"90", "40", "70", "0", "İstenen toplam hacim, 0'dan büyük bir sayı olmalıdır (mL, örn. 100)."},
        {"90", "40", "70", "100001", "İstenen toplam hacim 100000 mL'yi aşamaz; birimi (mL) kontrol edin."},
        {"90", "40", "90", "100", ""},
    };
    AlkolHesabiScreen s;
    QWidget* page = tab(s, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.high << " / " << c.low << " / " << c.target << " / " << c.volume);
        // All four fields are typed for each row, so no value from the row before can affect the
        // outcome.
        run(page, {{"alligation-high", c.high},
                   {"alligation-low", c.low},
                   {"alligation-target", c.target},
                   {"alligation-volume", c.volume}});
        EXPECT_EQ(shownError(page), QString::fromUtf8(c.error));
        EXPECT_EQ(shownResult(page) != nullptr, *c.error == '\0');
    }
}

TEST_F(AlkolScreenTest, AlcoholmeterCorrectsTheReading)
{
    AlkolHesabiScreen s;
    QWidget* page = tab(s, 2);
    // At 25 °C the instrument reads too high, as the liquid is thinner than at the reference of 20
    // °C: 96 read is 94.9 true.
    run(page, {{"alcoholmeter-reading", "96"}, {"alcoholmeter-temperature", "25"}});
    const QStringList texts = resultTexts(page);
    // The texts are read by index below, so the test must stop here if one is missing.
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], QStringLiteral("Gerçek derece (20 °C, hacimce)"));
    EXPECT_EQ(texts[1], QStringLiteral("%94.9"));
    EXPECT_EQ(texts[2], QStringLiteral("Kütlece derece: %92.3 (a/a)"));
    EXPECT_EQ(texts[3], QStringLiteral("20 °C yoğunluğu: 0.8117 g/mL"));
    EXPECT_EQ(texts[4],
              QStringLiteral("25 °C'de %96 okunan alkolün gerçek derecesi %94.9'dur. Dilüsyon ve çapraz kural "
                             "hesabında eldeki alkol olarak bu değeri girin."));
    // This tab mixes nothing, so it has neither the shrinkage warning nor the button for related
    // notes.
    EXPECT_EQ(alert(page), nullptr);
    EXPECT_EQ(page->findChild<RelatedNotesButton*>(), nullptr);

    // At the reference temperature the reading is already the true strength. The text is "%96.0",
    // with a fixed decimal, unlike the strengths on the other tabs, which drop a trailing zero.
    run(page, {{"alcoholmeter-reading", "96"}, {"alcoholmeter-temperature", "20"}});
    EXPECT_EQ(resultTexts(page).value(1), QStringLiteral("%96.0"));

    // The first two rows lie on the edges of both ranges and so pass the range checks; they fail
    // because no mixture of water and alcohol gives such a reading at that temperature. The others
    // fall outside a range or are not a number.
    const struct {
        const char* reading;
        const char* temperature;
        const char* error;
    } cases[] = {
        {"100", "0",
         "HATA: %100 okuması 0 °C'de su-alkol karışımı için mümkün değildir. Okumayı ve sıcaklığı kontrol edin."},
        {"0", "40",
         "HATA: %0 okuması 40 °C'de su-alkol karışımı için mümkün değildir. Okumayı ve sıcaklığı kontrol edin."},
        {"96", "41", "Sıcaklık, 0-40 °C arasında bir sayı olmalıdır (örn. 25)."},
        {"96", "-1", "Sıcaklık, 0-40 °C arasında bir sayı olmalıdır (örn. 25)."},
        {"96", "NaN", "Sıcaklık, 0-40 °C arasında bir sayı olmalıdır (örn. 25)."},
        {"NaN", "25", "Alkolmetrede okunan derece, 0-100 arasında bir sayı olmalıdır (%, örn. 96)."},
        {"100.5", "25", "Alkolmetrede okunan derece, 0-100 arasında bir sayı olmalıdır (%, örn. 96)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reading << " at " << c.temperature);
        run(page, {{"alcoholmeter-reading", c.reading}, {"alcoholmeter-temperature", c.temperature}});
        EXPECT_EQ(shownError(page), QString::fromUtf8(c.error));
        // The first row follows a successful run, so this also shows that an old result is removed
        // when an error appears.
        EXPECT_EQ(shownResult(page), nullptr);
    }
}

TEST_F(AlkolScreenTest, EachTabKeepsItsEntriesAndResultWhileAnotherIsShown)
{
    AlkolHesabiScreen s;
    // Size and showing are needed here: the clicks below aim at real tab positions, and
    // isVisible() is true only for widgets in a shown window.
    s.resize(800, 700);
    s.show();
    QWidget* dilution = tab(s, 0);
    run(dilution, {{"dilution-target", "70"}, {"dilution-volume", "100"}});
    QWidget* meter = tab(s, 2);
    // Run while the first tab is in front, to leave an error on a page that is not on display.
    run(meter, {{"alcoholmeter-reading", "96"}, {"alcoholmeter-temperature", "41"}});

    // Clicks the middle of the tab as a user would; setting the index in code would not show that
    // the bar reacts.
    QTest::mouseClick(s.tabs()->tabBar(), Qt::LeftButton, {}, s.tabs()->tabBar()->tabRect(2).center());
    EXPECT_EQ(s.tabs()->currentIndex(), 2);
    EXPECT_TRUE(meter->isVisible());
    QTest::mouseClick(s.tabs()->tabBar(), Qt::LeftButton, {}, s.tabs()->tabBar()->tabRect(0).center());
    EXPECT_EQ(s.tabs()->currentIndex(), 0);

    EXPECT_EQ(field(dilution, QStringLiteral("dilution-target"))->text(), QStringLiteral("70"));
    EXPECT_EQ(field(dilution, QStringLiteral("dilution-volume"))->text(), QStringLiteral("100"));
    ASSERT_NE(shownResult(dilution), nullptr);
    // Present is not enough: after going away and coming back the result must be on display again,
    // with its old figures.
    EXPECT_TRUE(shownResult(dilution)->isVisible());
    EXPECT_TRUE(resultTexts(dilution).contains(QStringLiteral("72.9 mL")));
    // The failed run is kept as well, both its message and the refused 41 in the field.
    EXPECT_EQ(shownError(meter), QStringLiteral("Sıcaklık, 0-40 °C arasında bir sayı olmalıdır (örn. 25)."));
    EXPECT_EQ(field(meter, QStringLiteral("alcoholmeter-temperature"))->text(), QStringLiteral("41"));
    // Each tab cites the two works.
    for (int i = 0; i < 3; ++i) {
        auto* sources = tab(s, i)->findChild<CalcSourcesCard*>();
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(sources->sourceLabels().size(), 2);
    }
}

TEST_F(AlkolScreenTest, LooksRightWideNarrowAndDark)
{
    const struct {
        Brightness brightness;
        double scale;
        QSize size;
        const char* name;
    } looks[] = {
        {Brightness::light, 1.0, {1000, 720}, "alkol_light"},
        {Brightness::light, 1.3, {360, 720}, "alkol_narrow_large"},
        {Brightness::dark, 1.0, {1000, 720}, "alkol_dark"},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        // Set before the screen is built, so that it is created with the colours and text size of
        // this look.
        applyAppearance(look.brightness, look.scale);
        AlkolHesabiScreen s;
        // Target equal to the stock strength, which brings up the extra line about no dilution and
        // so gives the fullest result of this tab.
        run(tab(s, 0), {{"dilution-target", "96"}, {"dilution-volume", "100"}});
        run(tab(s, 1), {{"alligation-low", "0"}, {"alligation-target", "70"}, {"alligation-volume", "500"}});
        run(tab(s, 2), {{"alcoholmeter-reading", "96"}, {"alcoholmeter-temperature", "25"}});
        const char* names[] = {"_dilution", "_alligation", "_alcoholmeter"};
        for (int i = 0; i < 3; ++i) {
            s.tabs()->setCurrentIndex(i);
            // Names join look and tab, as in "alkol_light_dilution", so no two pictures share one.
            lookAt(&s, look.size, QString::fromLatin1(look.name) + QString::fromLatin1(names[i]));
        }
        // Equal tabs across the full width, none cut.
        QTabBar* bar = s.tabs()->tabBar();
        // Two pixels are allowed for a frame around the tabs.
        EXPECT_GE(bar->width(), s.width() - 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
        // Widths may differ by up to 2 pixels, since a bar width that does not divide by three
        // leaves a remainder.
        EXPECT_LE(std::abs(bar->tabRect(0).width() - bar->tabRect(2).width()), 2);
        s.tabs()->setCurrentIndex(0);
        // Volume 100 and stock 96 remain from above, so raising the target to 97 is enough to
        // bring up the error. The first tab must be in front again, or the look would show another
        // page.
        run(tab(s, 0), {{"dilution-target", "97"}});
        lookAt(&s, look.size, QString::fromLatin1(look.name) + QStringLiteral("_error"));
    }
}
