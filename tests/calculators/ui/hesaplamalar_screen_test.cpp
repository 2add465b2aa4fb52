/*
 * Checks the hub of calculator cards: its definitions, the sheet that sums up which calculators
 * cite sources, and what a tap on a card does. The list from calculators() is the common thread,
 * as the cards, the sheet's groups and the usage keys all follow its order and titles. A
 * calculator with a note counts as needing no source, one with sources and no note as cited, and
 * one with neither as missing. Taps run inside an AppShell, which pushes the calculator's page,
 * and the openings are read back from the usage box that the fixture opens.
 */
#include "calculators/ui/hesaplamalar_screen.h"

#include "calculators/ui/alkol_hesabi_screen.h"
#include "core/app_paths.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"
#include "ui/fits_width.h"
#include "ui/screen_test_support.h"
#include "widgets/app_shell.h"
#include "widgets/material_icons.h"

#include <QProgressBar>
#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

// Opens the box store on the documents directory once the base class has set up, and closes it
// before the base class tears down. Closing everything first keeps boxes left open earlier from
// being carried into the test.
class HesaplamalarScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        BoxStore::closeAll();
        BoxStore::init(AppPaths::documentsDir());
        usage = BoxStore::openBox(kUsageStatsBox);
    }
    void TearDown() override
    {
        BoxStore::closeAll();
        ScreenTest::TearDown();
    }

    // Adds up the module's count over all records in the box, so the result does not depend on
    // which record an opening was written to. Records that are not objects or have no "m" are
    // passed over, and a module that a record does not list counts as 0.
    int openings(const QString& module) const
    {
        int n = 0;
        for (const Record& day : usage->values())
            if (day.is_object() && day.contains("m"))
                n += day["m"].value(module.toStdString(), 0);
        return n;
    }

    std::shared_ptr<Box> usage;
};

// Numbers start at 1, so the card for calculators()[i] is number i + 1.
QAbstractButton* card(QWidget* hub, int number)
{
    return hub->findChild<QAbstractButton*>(QStringLiteral("calc-card-") + QString::number(number));
}

// Collects the labels with this exact name, hidden ones included. Comparing the result with a
// one-entry list therefore also proves that there is exactly one such label, and an empty list
// that there is none.
QStringList texts(QWidget* root, const QString& name)
{
    QStringList list;
    for (QLabel* l : root->findChildren<QLabel*>(name))
        list << l->text();
    return list;
}

// Returns the sheet the hub holds after the click, which is null again once the sheet has been
// closed.
SourceCoverageSheet* openSheet(HesaplamalarScreen& hub)
{
    hub.findChild<QToolButton*>(QStringLiteral("sources-info"))->click();
    settle();
    return hub.coverageSheet();
}

} // namespace

TEST_F(HesaplamalarScreenTest, FifteenCardsInOrderWithTheirBadges)
{
    HesaplamalarScreen hub;
    EXPECT_EQ(hub.findChild<QToolButton*>(QStringLiteral("sources-info"))->toolTip(), QStringLiteral("Kaynak durumu"));
    const QStringList titles{
        QStringLiteral("Yaşa Göre Büyüme (Boy, Ağırlık, VKİ)"),
        QStringLiteral("Baş Çevresi, Kol Çevresi (MUAC) ve Boya Göre Ağırlık"),
        QStringLiteral("Enteral Beslenme - Tıbbi Mama Kalori Hesaplama"),
        QStringLiteral("Yaş Hesaplama"),
        QStringLiteral("VKİ/BMI Hesabı"),
        QStringLiteral("Alkol Hesabı"),
        QStringLiteral("Albumin ile Düzeltilmiş Serum Kalsiyum Hesaplama"),
        QStringLiteral("Pediatrik doz hesaplayıcı"),
        QStringLiteral("Kreatinin Klirensi (Cockcroft-Gault) Hesaplama"),
        QStringLiteral("Doz Ayarı Asistanı (böbrek / karaciğer)"),
        QStringLiteral("Kredi Hesaplama"),
        QStringLiteral("Ovulasyon Hesaplama"),
        QStringLiteral("EYS Yerleştirme Puanı (eczane açma/nakil)"),
        QStringLiteral("Majistral fiyat hesabı (satış fiyatı)"),
        QStringLiteral("Majistral risk değerlendirmesi (Avrupa Konseyi)"),
    };
    // One count for each title above, in the same order. The two zeros stand at positions 3 and 7,
    // the calculators that need no source.
    const QList<int> sourceCounts{2, 2, 8, 0, 1, 2, 1, 0, 4, 5, 3, 4, 7, 7, 3};
    ASSERT_EQ(HesaplamalarScreen::calculators().size(), 15);
    // Counts the cards by the start of their name, so a surplus card would be noticed as well as
    // an absent one.
    ASSERT_EQ(hub.findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^calc-card-"))).size(), 15);
    QStringList icons;
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i + 1);
        const CalculatorDef& def = HesaplamalarScreen::calculators()[i];
        EXPECT_EQ(def.title, titles[i]);
        EXPECT_EQ(def.sources.size(), sourceCounts[i]);
        QAbstractButton* c = card(&hub, i + 1);
        EXPECT_EQ(texts(c, QStringLiteral("calc-title")), QStringList{titles[i]});
        auto* badge = c->findChild<QLabel*>(QStringLiteral("source-badge"));
        // Indexes 3 and 7 are cards 4 and 8. They must have no badge at all, not a hidden one,
        // since findChild would return a hidden label too.
        if (i == 3 || i == 7) {
            EXPECT_EQ(badge, nullptr);
            EXPECT_EQ(def.status(), SourceStatus::notNeeded);
        } else {
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->toolTip(), QStringLiteral("Kaynak belirtilmiş"));
            EXPECT_EQ(def.status(), SourceStatus::cited);
        }
        // Every icon is drawn by the font in use, and no two cards share one.
        EXPECT_TRUE(MaterialIcons::hasGlyph(MaterialIcons::resolve(def.icon))) << def.icon.toStdString();
        // The resolved icons are compared, not the names, so two names that lead to the same icon
        // count as a duplicate.
        icons << MaterialIcons::resolve(def.icon);
    }
    icons.removeDuplicates();
    EXPECT_EQ(icons.size(), 15);
    EXPECT_EQ(HesaplamalarScreen::calculators()[3].note, QStringLiteral("Saf takvim hesabı (yıl/ay/gün farkı)."));
}

TEST_F(HesaplamalarScreenTest, CoverageSheetOfTheList)
{
    HesaplamalarScreen hub;
    hub.resize(1000, 720);
    hub.show();
    SourceCoverageSheet* sheet = openSheet(hub);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isModal());
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("sources-sheet")), nullptr);
    // 13 of the 13 calculators that need a source cite one. The two with a note are left out of
    // the sum, otherwise it would be 13 of 15.
    EXPECT_EQ(texts(sheet, QStringLiteral("sources-percent")), QStringList{QStringLiteral("%100")});
    EXPECT_EQ(
        texts(sheet, QStringLiteral("sources-summary")),
        QStringList{QStringLiteral("Kaynak gerektiren 13 hesaplayıcının 13 tanesinde ekranda kaynak belirtilmiş.")});
    EXPECT_EQ(sheet->bar()->value(), sheet->bar()->maximum());
    EXPECT_EQ(texts(sheet, QStringLiteral("group-cited-heading")),
              QStringList{QStringLiteral("Kaynak belirtilmiş (13)")});
    EXPECT_EQ(texts(sheet, QStringLiteral("group-not-needed-heading")),
              QStringList{QStringLiteral("Kaynak gerekmez (2)")});
    // An empty group is not built at all, heading included.
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("group-missing")), nullptr);
    EXPECT_FALSE(visibleTexts(sheet).join(QLatin1Char('|')).contains(QStringLiteral("Kaynak eksik")));

    const QList<QWidget*> cited = sheet->findChildren<QWidget*>(QStringLiteral("group-cited-entry"));
    ASSERT_EQ(cited.size(), 13);
    EXPECT_EQ(texts(cited[0], QStringLiteral("entry-title")),
              QStringList{QStringLiteral("Yaşa Göre Büyüme (Boy, Ağırlık, VKİ)")});
    // The second line shows the first source and how many more there are: this calculator has two,
    // hence +1.
    EXPECT_EQ(texts(cited[0], QStringLiteral("entry-second")),
              QStringList{QStringLiteral("DSÖ Çocuk Büyüme Standartları (0-5 yaş, 2006) (+1 kaynak daha)")});
    // One source: the source alone.
    EXPECT_EQ(texts(cited[3], QStringLiteral("entry-second")),
              QStringList{QStringLiteral("DSÖ yetişkin VKİ sınıflaması (18 yaş ve üzeri)")});
    // The cited group leaves out the entries at 3 and 7 of the full list, so its entry 10 is
    // number 12 there, the placement score. Its seven sources give the first one plus 6 more.
    EXPECT_TRUE(texts(cited[10], QStringLiteral("entry-second"))
                    .value(0)
                    .startsWith(QStringLiteral("TİTCK, Eczacı Yerleştirme Sistemi (EYS) Kılavuzu, m.10")));
    EXPECT_TRUE(texts(cited[10], QStringLiteral("entry-second")).value(0).endsWith(QStringLiteral("(+6 kaynak daha)")));
    const QList<QWidget*> notNeeded = sheet->findChildren<QWidget*>(QStringLiteral("group-not-needed-entry"));
    ASSERT_EQ(notNeeded.size(), 2);
    EXPECT_EQ(texts(notNeeded[0], QStringLiteral("entry-title")) + texts(notNeeded[0], QStringLiteral("entry-second")),
              (QStringList{QStringLiteral("Yaş Hesaplama"), QStringLiteral("Saf takvim hesabı (yıl/ay/gün farkı).")}));
    EXPECT_EQ(
        texts(notNeeded[1], QStringLiteral("entry-title")) + texts(notNeeded[1], QStringLiteral("entry-second")),
        (QStringList{QStringLiteral("Pediatrik doz hesaplayıcı"),
                     QStringLiteral("Aritmetik: doz değeri kullanıcıdan gelir (ilacın KÜB/prospektüsü esastır).")}));
    // Closing must also make the hub forget the sheet, so that coverageSheet() does not hand out
    // one that is gone.
    sheet->close();
    settle();
    EXPECT_EQ(hub.coverageSheet(), nullptr);
}

TEST_F(HesaplamalarScreenTest, SheetCountsMissingSourcesAndAnEmptyNeed)
{
    // A stand-alone sheet needs only titles, sources and notes; the page builder of each
    // definition can return null because no calculator is opened here.
    const auto none = [](QWidget*) -> QWidget* { return nullptr; };
    QList<CalculatorDef> list;
    for (int i = 0; i < 13; ++i)
        list << CalculatorDef{
            QStringLiteral("A") + QString::number(i), QStringLiteral("calculate"), none, {QStringLiteral("Kaynak")}};
    // Neither sources nor a note, so this one counts as missing. Of the 15 entries 14 need a
    // source, and 13 / 14 = 92.86 % is shown as 93.
    list << CalculatorDef{QStringLiteral("Eksik"), QStringLiteral("calculate"), none, {}};
    list << CalculatorDef{
        QStringLiteral("Not"), QStringLiteral("calculate"), none, {QStringLiteral("x")}, QStringLiteral("Gerekmez.")};
    SourceCoverageSheet sheet(list);
    EXPECT_EQ(texts(&sheet, QStringLiteral("sources-percent")), QStringList{QStringLiteral("%93")});
    EXPECT_EQ(
        texts(&sheet, QStringLiteral("sources-summary")),
        QStringList{QStringLiteral("Kaynak gerektiren 14 hesaplayıcının 13 tanesinde ekranda kaynak belirtilmiş.")});
    EXPECT_EQ(texts(&sheet, QStringLiteral("group-missing-heading")), QStringList{QStringLiteral("Kaynak eksik (1)")});
    const QList<QWidget*> missing = sheet.findChildren<QWidget*>(QStringLiteral("group-missing-entry"));
    ASSERT_EQ(missing.size(), 1);
    // With no source to name, the second line is left out entirely instead of being shown empty.
    EXPECT_EQ(texts(missing[0], QStringLiteral("entry-second")), QStringList());
    // With sources and a note: not needed, outside the percentage.
    EXPECT_EQ(texts(&sheet, QStringLiteral("group-not-needed-heading")),
              QStringList{QStringLiteral("Kaynak gerekmez (1)")});
    EXPECT_EQ(
        texts(sheet.findChildren<QWidget*>(QStringLiteral("group-cited-entry"))[0], QStringLiteral("entry-second")),
        QStringList{QStringLiteral("Kaynak")});

    // When no calculator needs a source, the share would be 0 of 0; the sheet shows 100 % and a
    // full bar.
    SourceCoverageSheet onlyNotes(
        {CalculatorDef{QStringLiteral("Not"), QStringLiteral("calculate"), none, {}, QStringLiteral("Gerekmez.")}});
    EXPECT_EQ(texts(&onlyNotes, QStringLiteral("sources-percent")), QStringList{QStringLiteral("%100")});
    EXPECT_EQ(onlyNotes.bar()->value(), onlyNotes.bar()->maximum());
    EXPECT_EQ(onlyNotes.findChild<QWidget*>(QStringLiteral("group-cited")), nullptr);

    // A calculator without sources and note shows the missing badge on the hub's card.
    EXPECT_EQ(SourceCoverageSheet::percentText({1, 1}), QStringLiteral("%50"));
    EXPECT_EQ(SourceCoverageSheet::percentText({1, 7}), QStringLiteral("%13")); // 12.5 away from zero
}

TEST_F(HesaplamalarScreenTest, ATapRecordsTheOpeningAndPushesTheCalculator)
{
    AppShell shell;
    auto* hub = new HesaplamalarScreen;
    shell.setRoot(hub);
    shell.resize(1000, 720);
    shell.show();
    // The usage key ends in the calculator's title, so renaming a calculator would start a new
    // count under another key.
    const QString alcohol = QStringLiteral("arac:hesaplama/Alkol Hesabı");

    // Nobody logged in: the calculator opens, nothing is recorded.
    card(hub, 6)->click();
    settle();
    EXPECT_NE(qobject_cast<AlkolHesabiScreen*>(shell.currentPage()), nullptr);
    EXPECT_EQ(openings(alcohol), 0);
    shell.pop();

    // From here on a user is logged in, and each tap must add one opening. Two rounds show that
    // the count grows and that going back returns to the same hub page.
    UsageService::instance().setCurrentUserProvider([] { return std::optional<QString>(QStringLiteral("u1")); });
    for (int i = 0; i < 2; ++i) {
        card(hub, 6)->click();
        settle();
        EXPECT_NE(qobject_cast<AlkolHesabiScreen*>(shell.currentPage()), nullptr);
        shell.pop();
        settle();
        EXPECT_EQ(shell.currentPage(), hub);
    }
    EXPECT_EQ(openings(alcohol), 2);

    // Every card opens its own screen.
    const QStringList classes{
        "WhoGrowthScreen",
        "WhoGrowthExtraScreen",
        "EnteralBeslenmeScreen",
        "YasHesaplamaScreen",
        "VkiBmiScreen",
        "AlkolHesabiScreen",
        "DuzeltilmisKalsiyumScreen",
        "PediatrikDozScreen",
        "KreatininKlirensiScreen",
        "DozAyariScreen",
        "KrediHesaplamaScreen",
        "OvulasyonScreen",
        "EysPuanScreen",
        "MajistralHesapScreen",
        "MajistralRiskScreen",
    };
    for (int i = 0; i < 15; ++i) {
        card(hub, i + 1)->click();
        settle();
        ASSERT_NE(shell.currentPage(), hub) << i + 1;
        // The meta-object gives the class name with its namespace, hence the prefix.
        EXPECT_EQ(QString::fromLatin1(shell.currentPage()->metaObject()->className()),
                  QStringLiteral("rudo::") + classes[i]);
        // The alcohol calculator, index 5, was already opened twice above while logged in, so this
        // tap makes 3. The opening without a user is not among them, and the others are opened
        // here for the first time.
        EXPECT_EQ(openings(QStringLiteral("arac:hesaplama/") + HesaplamalarScreen::calculators()[i].title),
                  i == 5 ? 3 : 1);
        // Back to the hub before the next card, since the check after each tap relies on the hub
        // having been the current page.
        shell.pop();
        settle();
    }
}

TEST_F(HesaplamalarScreenTest, LooksRightWideAndNarrowWithLargeText)
{
    for (const auto& [size, scale, name] : {std::tuple{QSize(1000, 720), 1.0, QStringLiteral("hesaplamalar_wide")},
                                            std::tuple{QSize(380, 720), 1.3, QStringLiteral("hesaplamalar_narrow")}}) {
        applyAppearance(Brightness::light, scale);
        HesaplamalarScreen hub;
        lookAt(&hub, size, name);
        expectFitsWidth(&hub, name);
        SourceCoverageSheet* sheet = openSheet(hub);
        ASSERT_NE(sheet, nullptr);
        processEventsFor(20);
        EXPECT_TRUE(saveScreenshot(sheet, name + QStringLiteral("_sheet"), 50));
        // The sheet is a window of its own with its own scroll area, so the checks made on the hub
        // do not cover it.
        auto* area = sheet->findChild<QScrollArea*>(QStringLiteral("sources-sheet"));
        expectNothingClipped(area->widget(), name + QStringLiteral("_sheet"));
        expectFitsWidth(sheet, name + QStringLiteral("_sheet"));
        // The whole sheet content, also below the fold.
        QWidget* content = area->widget();
        // Stretches the content to the full height it needs at its present width, so that the
        // picture holds what would otherwise be scrolled out of view. The width checks come first
        // because they need the content as the scroll area laid it out.
        content->resize(content->width(), content->heightForWidth(content->width()));
        processEventsFor(20);
        saveScreenshot(content, name + QStringLiteral("_sheet_all"), 20);
        sheet->close();
    }
    // The dark look is taken only in the wide size with normal text, and without the sheet.
    applyAppearance(Brightness::dark, 1.0);
    HesaplamalarScreen hub;
    lookAt(&hub, QSize(1000, 720), QStringLiteral("hesaplamalar_dark"));
    expectFitsWidth(&hub, QStringLiteral("hesaplamalar_dark"));
}
