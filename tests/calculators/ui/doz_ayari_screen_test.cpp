// The dose-adjustment assistant: kidney and liver lines as the entries change,
// the drug chooser, the note hits and their opening, and the look.
#include "calculators/ui/calculator_note_opener.h"
#include "calculators/ui/doz_ayari_screen.h"
#include "widgets/segment_selector.h"

#include "drugs/drug_test_support.h"
#include "drugs/paid_drug_repository.h"
#include "reference/content_repository.h"
#include "reference/reference_boxes.h"
#include "system/system_boxes.h"
#include "system/usage_service.h"
#include "ui/screen_test_support.h"

#include <QComboBox>
#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

// Shown alone for age 17 even when weight, height and creatinine are filled in: below 18 neither
// the eGFR line nor the clearance line may appear.
const QString kAdultOnly = QStringLiteral(
    "Cockcroft-Gault ve CKD-EPI yetişkinler (≥ 18 yaş) için doğrulanmıştır. Çocuklarda böbrek fonksiyonu için "
    "Schwartz formülü kullanılmalıdır.");
// Stands for refused entries as well as missing ones: age 0, 120 or 65.5 and creatinine 0 all lead
// to this one line.
const QString kKidneyPrompt = QStringLiteral("Yaş ve serum kreatinin girin.");
// Takes the place of the clearance line when age and creatinine are enough for the eGFR but no
// weight is given.
const QString kWeightPrompt = QStringLiteral("Kreatinin klirensi için ağırlık girin.");
const QString kCrClNote = QStringLiteral(
    "İlaç prospektüsleri doz ayarı için genellikle CrCl (Cockcroft-Gault) kullanır.");

// Builds the expected first kidney line. The value is passed as text, so the comparison also pins
// the rounding to one decimal.
QString egfrLine(const char* value, const char* stage)
{
    return QStringLiteral("eGFR (CKD-EPI 2021): ") + QString::fromUtf8(value) + QStringLiteral(" mL/dk/1,73 m²  ·  ")
           + QString::fromUtf8(stage);
}

// Builds the expected clearance line. The phrase names the weight that went into the formula:
// "gerçek" is the actual weight, "ideal" the ideal one and "düzeltilmiş" the adjusted one, the
// last two with their kilograms.
QString crclLine(const char* value, const char* phrase)
{
    return QStringLiteral("Kreatinin klirensi (Cockcroft-Gault): ") + QString::fromUtf8(value)
           + QStringLiteral(" mL/dk — ") + QString::fromUtf8(phrase) + QStringLiteral(" kullanıldı");
}

// A long note: the sentences, then filler that names nothing, up to 300 characters.
ContentItem note(const char* id, const char* title, const QString& sentences)
{
    ContentItem item;
    item.id = QString::fromLatin1(id);
    item.menuNodeId = QStringLiteral("m");
    item.title = QString::fromUtf8(title);
    QString text = sentences + QStringLiteral("\n");
    // Whole filler sentences are added until the length reaches 300, so the text can end somewhat
    // longer. The filler mentions neither a drug nor an organ and therefore must not turn up among
    // the quoted sentences.
    while (text.size() < 300)
        text += QStringLiteral("Hastaya kullanım şekli anlatılır ve kutu içeriği gösterilir. ");
    item.noteText = text;
    return item;
}

// Fills the box store with nine drugs and two notes before each test. The tests lean on these
// exact records: one drug has no substance, one has a substance that is in no note, one is named
// by both notes, and eight have "tablet" in the name.
class DozAyariScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // BoxStore is static, so boxes still open from before are closed before init() binds it to
        // this test's directory.
        BoxStore::closeAll();
        BoxStore::init(documentsDir());
        std::vector<Record> drugs{
            drugMap("8690000000001", "Glukofen 1000 mg film tablet",
                    json(R"({"activeSubstance": "metformin hidroklorür"})")),
            drugMap("8690000000002", "Adsız şurup"),
            drugMap("8690000000003", "Parol 500 mg tablet", json(R"({"activeSubstance": "parasetamol"})")),
        };
        // More tablets than the chooser lists.
        for (int i = 0; i < 6; ++i) {
            // The loop digit completes a 13-digit barcode that differs from the three above, so no
            // record replaces another.
            const std::string barcode = "869000000010" + std::to_string(i);
            const std::string name = "Deneme " + std::to_string(i) + " tablet";
            drugs.push_back(drugMap(barcode.c_str(), name.c_str(), json(R"({"activeSubstance": "deneme"})")));
        }
        putDrugs(drugs);
        // The notes differ in where they name the drug. The title of n1 names it, so its liver
        // sentence counts although it does not mention metformin. The title of n2 is general: its
        // lactic acidosis sentence names the drug but no organ and is left out, while the eGFR
        // sentence has both and is quoted.
        putNotes({note("n1", "Metformin",
                       QStringLiteral("Metformin böbrek yetmezliğinde doz azaltılmalıdır. Karaciğer yetmezliğinde "
                                      "kullanımından kaçınılmalıdır.")),
                  note("n2", "Diyabet ilaçları",
                       QStringLiteral("Metformin laktik asidoz riski taşır. Metformin eGFR 30 altında "
                                      "kontrendikedir."))});
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the boxes are closed before the base class clears
        // up.
        BoxStore::closeAll();
        ScreenTest::TearDown();
    }

    // Adds to the box and does not empty it: a later call with n3 leaves n1 and n2 in place, which
    // is why the tests then expect three hits. The repository works on its own loaded list, so the
    // put alone would not reach the screen without reloadFrom().
    static void putNotes(const std::vector<ContentItem>& items)
    {
        auto box = BoxStore::openBox(kContentBox);
        for (const ContentItem& item : items)
            box->put(item.id, item.toMap());
        ContentRepository::reloadFrom(*box);
    }

    static QStringList texts(DozAyariScreen& s, const char* area)
    {
        return visibleTexts(s.findChild<QWidget*>(QString::fromLatin1(area)));
    }

    // Returns a copy of the first search match. A query without a match fails the test but still
    // returns an empty drug, so front() is not called on an empty list.
    static PaidDrug drugNamed(const QString& query)
    {
        PaidDrugRepository::instance().ensureLoaded();
        const auto found = PaidDrugRepository::instance().index()->search(query);
        EXPECT_FALSE(found.empty()) << query.toStdString();
        return found.empty() ? PaidDrug() : *found.front();
    }

    // Gives null both when there is no chip and when it is hidden. isVisibleTo() asks whether the
    // chip would be visible once the screen is, so this also works in tests that do not call
    // show().
    static QWidget* chip(DozAyariScreen& s)
    {
        settle();
        auto* c = s.findChild<QWidget*>(QStringLiteral("doz-chip"));
        return c && c->isVisibleTo(&s) ? c : nullptr;
    }
};

TEST_F(DozAyariScreenTest, OpeningCountsAsAToolUseOfTheLoggedInUser)
{
    auto usage = BoxStore::openBox(kUsageStatsBox);
    BoxStore::openBox(kUserActivityBox);
    // Adds up the counter over the day records, so the test need not know the key of the current
    // day. A record without "m", or without this tool in it, adds nothing.
    const auto toolUses = [&usage] {
        int n = 0;
        for (const Record& day : usage->values())
            if (day.is_object() && day.contains("m"))
                n += day["m"].value("arac:doz-ayari", 0);
        return n;
    };
    {
        // Built before a user provider is set, so this opening must not be counted. The count is
        // tied to construction: neither screen in this test is shown.
        DozAyariScreen nobody;
    }
    EXPECT_EQ(toolUses(), 0);
    UsageService::instance().setCurrentUserProvider([] { return std::optional<QString>(QStringLiteral("u1")); });
    DozAyariScreen s;
    EXPECT_EQ(toolUses(), 1);
    // The drug list is loaded on opening.
    EXPECT_TRUE(PaidDrugRepository::instance().isLoaded());
}

TEST_F(DozAyariScreenTest, KidneyLinesFollowTheEntries)
{
    // The expected weights follow from height. For a man of 170 cm, 50 + 0.91 × (170 − 152.4) =
    // 66.0 kg, and (140 − 65) × 66.0 / (72 × 1.2) = 57.3. For the woman of 160 cm the ideal weight
    // is 52.4 kg; at 95 kg the adjusted weight is 52.4 + 0.4 × (95 − 52.4) = 69.4 kg, which gives
    // 54.7 after the factor 0.85. A height of 100 cm gives the same 68.1 as no height: the actual
    // weight is used.
    const struct {
        const char* age;
        bool female;
        const char* weight;
        const char* height;
        const char* scr;
        QStringList lines;
    } cases[] = {
        {"17", false, "78.5", "170", "1.2", {kAdultOnly}},
        {"0", false, "78.5", "170", "1.2", {kKidneyPrompt}},
        {"120", false, "78.5", "170", "1.2", {kKidneyPrompt}},
        {"65.5", false, "78.5", "170", "1.2", {kKidneyPrompt}},
        {"65", false, "78.5", "170", "0", {kKidneyPrompt}},
        {"65", false, "", "", "1.2", {egfrLine("67.1", "G2 — Hafif azalmış (60–89)"), kWeightPrompt}},
        {"65",
         false,
         "78.5",
         "",
         "1.2",
         {egfrLine("67.1", "G2 — Hafif azalmış (60–89)"), crclLine("68.1", "gerçek ağırlık"), kCrClNote}},
        {"65",
         false,
         "78.5",
         "170",
         "1,2",
         {egfrLine("67.1", "G2 — Hafif azalmış (60–89)"), crclLine("57.3", "ideal ağırlık (66.0 kg)"), kCrClNote}},
        {"65",
         false,
         "78.5",
         "100",
         "1.2",
         {egfrLine("67.1", "G2 — Hafif azalmış (60–89)"), crclLine("68.1", "gerçek ağırlık"), kCrClNote}},
        {"80",
         true,
         "95",
         "160",
         "0.9",
         {egfrLine("64.6", "G2 — Hafif azalmış (60–89)"), crclLine("54.7", "düzeltilmiş ağırlık (69.4 kg)"),
          kCrClNote}},
        {"70", true, "", "", "1.5", {egfrLine("37.3", "G3b — Orta–ciddi azalmış (30–44)"), kWeightPrompt}},
        {"50", false, "", "", "3.0", {egfrLine("24.5", "G4 — Ciddi azalmış (15–29)"), kWeightPrompt}},
    };
    // One screen serves all cases, so each pass sets the sex and all four fields, the empty ones
    // too. A value left from the row before would change the lines. It also shows that the output
    // follows every edit without a button.
    DozAyariScreen s;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.age) + " " + c.weight + " " + c.height + " " + c.scr);
        QTest::mouseClick(s.findChild<SegmentSelector*>()->button(c.female ? 1 : 0), Qt::LeftButton);
        ASSERT_EQ(s.sex(), c.female ? Sex::female : Sex::male);
        type(&s, QStringLiteral("yas"), QString::fromLatin1(c.age));
        type(&s, QStringLiteral("agirlik"), QString::fromLatin1(c.weight));
        type(&s, QStringLiteral("boy"), QString::fromLatin1(c.height));
        type(&s, QStringLiteral("kreatinin"), QString::fromLatin1(c.scr));
        EXPECT_EQ(texts(s, "doz-kidney-out"), c.lines);
    }
}

TEST_F(DozAyariScreenTest, UnitSwitchReadsTheTypedNumberAnew)
{
    DozAyariScreen s;
    type(&s, QStringLiteral("yas"), QStringLiteral("65"));
    type(&s, QStringLiteral("kreatinin"), QStringLiteral("106"));
    // Up to here 106 counts as mg/dL. The click changes only how the same text is read, which is
    // why the stage moves between G2 and G5 with no retyping.
    auto* unit = field(&s, QStringLiteral("kreatinin"))->unitButton();
    QTest::mouseClick(unit, Qt::LeftButton);
    ASSERT_TRUE(s.isSi(LabAnalyte::creatinine));
    // 106 / 88.4 = 1.199 mg/dL.
    EXPECT_EQ(texts(s, "doz-kidney-out").value(0), egfrLine("67.2", "G2 — Hafif azalmış (60–89)"));
    // Back to mg/dL without retyping: 106 mg/dL.
    QTest::mouseClick(unit, Qt::LeftButton);
    EXPECT_FALSE(s.isSi(LabAnalyte::creatinine));
    EXPECT_EQ(field(&s, QStringLiteral("kreatinin"))->text(), QStringLiteral("106"));
    EXPECT_TRUE(texts(s, "doz-kidney-out").value(0).endsWith(QStringLiteral("G5 — Böbrek yetmezliği (< 15)")));
}

TEST_F(DozAyariScreenTest, ChildPughInSiUnitsWithTheDropDowns)
{
    DozAyariScreen s;
    type(&s, QStringLiteral("bilirubin"), QStringLiteral("34.2"));
    type(&s, QStringLiteral("albumin"), QStringLiteral("30"));
    // Two of the three lab values are not enough for a score. The drop-downs need no such prompt,
    // since they always have a selection.
    EXPECT_EQ(texts(s, "doz-liver-out"), QStringList{QStringLiteral("Bilirubin, albümin ve INR girin.")});
    type(&s, QStringLiteral("inr"), QStringLiteral("1.5"));
    QTest::mouseClick(field(&s, QStringLiteral("bilirubin"))->unitButton(), Qt::LeftButton);
    QTest::mouseClick(field(&s, QStringLiteral("albumin"))->unitButton(), Qt::LeftButton);
    // Bilirubin 34.2 / 17.1 = 2 mg/dL gives 2 points, albumin 30 g/L = 3 g/dL gives 2, INR 1.5
    // gives 1, this ascites choice 2 and the untouched encephalopathy 1: 8 points, class B.
    s.findChild<QComboBox*>(QStringLiteral("assit"))->setCurrentIndex(1);
    EXPECT_EQ(texts(s, "doz-liver-out"),
              QStringList{QStringLiteral("Child-Pugh: 8 puan → Sınıf B (Orta (belirgin işlev bozukluğu))")});
    // Both drop-downs at their third entry give 3 points each: 2 + 2 + 1 + 3 + 3 = 11, class C.
    s.findChild<QComboBox*>(QStringLiteral("assit"))->setCurrentIndex(2);
    s.findChild<QComboBox*>(QStringLiteral("ensefalopati"))->setCurrentIndex(2);
    EXPECT_EQ(texts(s, "doz-liver-out"),
              QStringList{QStringLiteral("Child-Pugh: 11 puan → Sınıf C (Ağır (dekompanse))")});
    // The kidney and liver parts work apart: a full liver score leaves the kidney part at its
    // prompt.
    EXPECT_EQ(texts(s, "doz-kidney-out"), QStringList{kKidneyPrompt});
}

TEST_F(DozAyariScreenTest, KdigoCategoryIsTakenOnTheUnroundedValue)
{
    // Each lower limit belongs to the better stage. 89.96 would print as 90.0, yet it is G2;
    // rounding before the choice would make it G1.
    const struct {
        double egfr;
        const char* code;
    } cases[] = {{90, "G1"},     {89.96, "G2"}, {60, "G2"}, {59.99, "G3a"}, {45, "G3a"},
                 {44.99, "G3b"}, {30, "G3b"},   {15, "G4"}, {14.99, "G5"},  {0, "G5"}};
    for (const auto& c : cases)
        EXPECT_EQ(ckdStageOf(c.egfr).code, QString::fromLatin1(c.code)) << c.egfr;
}

TEST_F(DozAyariScreenTest, ChooserListsFiveAndTheChipRemovesTheDrug)
{
    DozAyariScreen s;
    s.show();
    // A single letter is too short to search, although "t" occurs in many of the names.
    type(&s, QStringLiteral("ilac-ara"), QStringLiteral("t"));
    EXPECT_TRUE(s.resultNames().isEmpty());
    type(&s, QStringLiteral("ilac-ara"), QStringLiteral("tablet"));
    // Eight of the nine names contain "tablet"; the list stops at five.
    EXPECT_EQ(s.resultNames().size(), 5);
    type(&s, QStringLiteral("ilac-ara"), QStringLiteral("glukofen"));
    ASSERT_EQ(s.resultNames(), QStringList{QStringLiteral("Glukofen 1000 mg film tablet")});
    settle();
    auto* row = s.findChild<QWidget*>(QStringLiteral("doz-drug-row"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(visibleTexts(row),
              (QStringList{QStringLiteral("Glukofen 1000 mg film tablet"), QStringLiteral("metformin hidroklorür")}));
    // Choosing a row empties and hides the search field, clears the list and puts the chip in
    // their place.
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    ASSERT_TRUE(s.chosenDrug());
    EXPECT_EQ(s.chosenDrug()->name, QStringLiteral("Glukofen 1000 mg film tablet"));
    EXPECT_TRUE(s.searchField()->text().isEmpty());
    EXPECT_FALSE(s.searchField()->isVisibleTo(&s));
    ASSERT_NE(chip(s), nullptr);
    EXPECT_TRUE(visibleTexts(chip(s)).contains(QStringLiteral("Glukofen 1000 mg film tablet")));
    EXPECT_TRUE(s.resultNames().isEmpty());

    // Removing the drug must undo all of that and empty the note area too, so that no hits stay on
    // screen without a drug.
    QTest::mouseClick(chip(s)->findChild<QToolButton*>(QStringLiteral("doz-chip-remove")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(s.chosenDrug());
    EXPECT_EQ(chip(s), nullptr);
    EXPECT_TRUE(s.searchField()->isVisibleTo(&s));
    EXPECT_TRUE(s.searchField()->text().isEmpty());
    EXPECT_TRUE(texts(s, "doz-drug-out").isEmpty());
}

TEST_F(DozAyariScreenTest, OpenedWithADrugWithoutSubstance)
{
    DozAyariScreen s(drugNamed(QStringLiteral("adsız")));
    ASSERT_NE(chip(s), nullptr);
    // Without a substance there is nothing to search for, so this sentence is shown and not the
    // one for a search that found nothing.
    EXPECT_EQ(texts(s, "doz-drug-out"), QStringList{QStringLiteral("Bu ilaçta etkin madde bilgisi yok.")});
}

TEST_F(DozAyariScreenTest, SubstanceInNoNoteGivesTheNotFoundSentence)
{
    DozAyariScreen s(drugNamed(QStringLiteral("parol")));
    // The sentence quotes the substance, not the brand name the drug was looked up by.
    EXPECT_EQ(texts(s, "doz-drug-out"),
              QStringList{QStringLiteral("Uygulamadaki notlarda \"parasetamol\" için böbrek/karaciğer doz bilgisi "
                                         "bulunamadı. Güncel SmPC/Lexicomp'a başvurun.")});
}

TEST_F(DozAyariScreenTest, HitCardsQuoteTheNotesAndOpenThem)
{
    QList<ContentItem> opened;
    // This lambda is no coroutine itself: it records the note at once and returns the task of an
    // inner one that is already finished. The inner lambda captures nothing, so its task does not
    // depend on a lambda object that is gone by then.
    setCalculatorNoteOpener([&opened](QWidget*, const ContentItem& item) -> QCoro::Task<> {
        opened.append(item);
        return []() -> QCoro::Task<> { co_return; }();
    });
    DozAyariScreen s(drugNamed(QStringLiteral("glukofen")));
    s.show();
    // The substance is searched, not the brand: the titled note first (two
    // sentences), then the note that names the drug twice (one sentence).
    ASSERT_EQ(s.hits().size(), 2);
    EXPECT_EQ(texts(s, "doz-drug-out"),
              (QStringList{
                  QStringLiteral("Metformin"), QStringLiteral("• Metformin böbrek yetmezliğinde doz azaltılmalıdır."),
                  QStringLiteral("• Karaciğer yetmezliğinde kullanımından kaçınılmalıdır."),
                  QStringLiteral("Diyabet ilaçları"), QStringLiteral("• Metformin eGFR 30 altında kontrendikedir.")}));
    const auto cards = s.findChildren<QWidget*>(QStringLiteral("doz-hit"));
    ASSERT_EQ(cards.size(), 2);
    // Cards stand in the order of the hits, so the second one must open n2. Opening the wrong note
    // would show here.
    QTest::mouseClick(cards[1], Qt::LeftButton);
    settle();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].id, QStringLiteral("n2"));

    // A change of the contents is seen at the next redraw.
    putNotes({note("n3", "Metformin ve böbrek", QStringLiteral("Renal yetmezlikte doz ayarı yapılır."))});
    // The age has no bearing on the notes; typing it only brings about a redraw, and that searches
    // the reloaded list.
    type(&s, QStringLiteral("yas"), QStringLiteral("6"));
    EXPECT_EQ(s.hits().size(), 3);
}

TEST_F(DozAyariScreenTest, TheNoteIndexBuiltMeanwhileGivesTheSameHits)
{
    // Before the index is kept the notes themselves are searched; a later
    // choice goes through the index built on a worker, with the same hits.
    DozAyariScreen s(drugNamed(QStringLiteral("glukofen")));
    const QStringList before = texts(s, "doz-drug-out");
    ASSERT_EQ(s.hits().size(), 2);
    // An assertion that stops the test, because without a finished index the second choice below
    // would again search the notes directly and prove nothing about the index.
    ASSERT_TRUE(waitFor([] { return sharedOrganNoteIndex(ContentRepository::allList()) != nullptr; }));
    // Removing and choosing again forces a fresh search; the lines kept in "before" come from the
    // first one.
    s.removeDrug();
    s.chooseDrug(drugNamed(QStringLiteral("glukofen")));
    settle();
    EXPECT_EQ(texts(s, "doz-drug-out"), before);

    // A change of the contents makes a new list: its index is built anew.
    putNotes({note("n3", "Metformin ve böbrek", QStringLiteral("Renal yetmezlikte doz ayarı yapılır."))});
    // The index belongs to one list. If the old one were returned here, n3 would be missing from
    // the hits.
    EXPECT_EQ(sharedOrganNoteIndex(ContentRepository::allList()), nullptr);
    type(&s, QStringLiteral("yas"), QStringLiteral("6"));
    EXPECT_EQ(s.hits().size(), 3);
    ASSERT_TRUE(waitFor([] { return sharedOrganNoteIndex(ContentRepository::allList()) != nullptr; }));
    s.removeDrug();
    s.chooseDrug(drugNamed(QStringLiteral("glukofen")));
    settle();
    EXPECT_EQ(s.hits().size(), 3);
}

TEST_F(DozAyariScreenTest, LooksRightEmptyAndWithHits)
{
    const struct {
        double scale;
        QSize size;
        bool withDrug;
        const char* name;
    } looks[] = {
        {1.0, {1000, 720}, false, "doz_ayari_empty"},
        {1.0, {1000, 720}, true, "doz_ayari_hits"},
        {1.3, {360, 720}, true, "doz_ayari_narrow_large"},
    };
    for (const auto& look : looks) {
        // The appearance is set before the screen is built, so the screen starts with it.
        applyAppearance(Brightness::light, look.scale);
        DozAyariScreen s(look.withDrug ? std::optional<PaidDrug>(drugNamed(QStringLiteral("glukofen"))) : std::nullopt);
        if (look.withDrug) {
            // These entries fill both halves of the page: eGFR and clearance for the kidney, and 2
            // + 2 + 1 + 1 + 1 = 7 Child-Pugh points for the liver.
            type(&s, QStringLiteral("yas"), QStringLiteral("65"));
            type(&s, QStringLiteral("agirlik"), QStringLiteral("78.5"));
            type(&s, QStringLiteral("boy"), QStringLiteral("170"));
            type(&s, QStringLiteral("kreatinin"), QStringLiteral("1.2"));
            type(&s, QStringLiteral("bilirubin"), QStringLiteral("2"));
            type(&s, QStringLiteral("albumin"), QStringLiteral("3"));
            type(&s, QStringLiteral("inr"), QStringLiteral("1.5"));
        }
        lookAt(&s, look.size, QString::fromLatin1(look.name));
    }
    // The chooser with its rows.
    applyAppearance(Brightness::light, 1.0);
    // The loop ended at text scale 1.3, hence the reset to 1.0 before this screen is built.
    DozAyariScreen s;
    type(&s, QStringLiteral("ilac-ara"), QStringLiteral("tablet"));
    lookAt(&s, {1000, 720}, QStringLiteral("doz_ayari_search"));
}

} // namespace
