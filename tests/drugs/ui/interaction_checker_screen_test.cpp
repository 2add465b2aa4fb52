// The interaction checker: suggestions, chips, limits, hits and opening notes.
#include "common/test_support.h"
#include "common/themed_look.h"
#include "drugs/drug_test_support.h"
#include "drugs/interaction_index.h"
#include "drugs/ui/interaction_checker_screen.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "reference/reference_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

using namespace rudo;

namespace {

using test::applyTheme;

// Keeps the order of items(), so the comparisons below check the order of adding as well as the
// names.
QStringList labels(const InteractionCheckerScreen& s)
{
    QStringList out;
    for (const DrugIdentity& d : s.items())
        out.append(d.label);
    return out;
}

// SetUp stores three drugs and one interaction note, from which InteractionIndex yields a single
// rule. open() shows the screen in a new shell; the tests then drive it through its query field,
// suggestions and chip and read the outcome from items() and resultTexts().
class InteractionCheckerScreenTest : public test::DrugTest {
protected:
    void SetUp() override
    {
        test::DrugTest::SetUp();
        // The first two drugs carry the substances named in the note below, so together they form
        // the one known interaction. The third has no substance, for the label that falls back to
        // the drug name.
        test::putDrugs({
            test::drugMap("8690000000001", "Kardiyo 100 mg tablet",
                          test::json(R"({"activeSubstance": "asetilsalisilik asit", "atc": "B01AC06"})")),
            test::drugMap("8690000000002", "Kumadin 5 mg tablet",
                          test::json(R"({"activeSubstance": "varfarin sodyum", "atc": "B01AA03"})")),
            test::drugMap("8690000000003", "Adsız şurup"),
        });
        // Loaded after the drugs are stored, because the tests dereference index() and take
        // front() of its search results without a check.
        PaidDrugRepository::instance().ensureLoaded();
        MenuNode dd;
        dd.id = QStringLiteral("dd");
        dd.title = QStringLiteral("İLAÇ - İLAÇ ETKİLEŞİMLERİ");
        auto menus = BoxStore::openBox(kMenuBox);
        menus->put(dd.id, dd.toMap());
        MenuRepository::reloadFrom(*menus);
        ContentItem note;
        note.id = QStringLiteral("n1");
        note.menuNodeId = dd.id;
        note.title = QStringLiteral("Varfarin + Aspirin");
        // The scope row names the pair by substance, not by brand, and Kategori D is what
        // HitsListedAndKeptAfterRemovingTheOtherItem expects to see as "D · Tedaviyi değiştirin".
        note.noteText = QStringLiteral("§§LAB§§\nKapsam | Varfarin ↔ Asetilsalisilik asit\n"
                                       "Etkileşimin Şiddeti ve Risk Kategorisi | Kategori D");
        auto contents = BoxStore::openBox(kContentBox);
        contents->put(note.id, note.toMap());
        ContentRepository::reloadFrom(*contents);
    }
    void TearDown() override
    {
        // The screen goes before the base fixture is torn down beneath it.
        shell.reset();
        applyTheme(1.0);
        test::DrugTest::TearDown();
    }

    // A given drug becomes the first item without any tap. Each call replaces the shell, so a
    // screen from an earlier call must not be used afterwards.
    InteractionCheckerScreen* open(std::optional<PaidDrug> drug = std::nullopt, QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        auto* screen = new InteractionCheckerScreen(std::move(drug));
        shell->setRoot(screen);
        shell->show();
        test::processEventsFor(10);
        return screen;
    }

    std::unique_ptr<AppShell> shell;
};

} // namespace

TEST_F(InteractionCheckerScreenTest, SuggestionsNeedTwoCharactersAndEndWithFreeText)
{
    InteractionCheckerScreen* s = open();
    s->queryField()->setText(QStringLiteral("k"));
    EXPECT_TRUE(s->suggestionTitles().isEmpty());
    s->queryField()->setText(QStringLiteral("ka"));
    const QStringList titles = s->suggestionTitles();
    // One drug and the free-text entry are the least that "ka" must give; the check also guards
    // first() and last().
    ASSERT_GE(titles.size(), 2);
    EXPECT_EQ(titles.first(), QStringLiteral("Kardiyo 100 mg tablet"));
    EXPECT_EQ(titles.last(), QStringLiteral("\"ka\" olarak serbest ekle (etkin madde ya da sınıf adı)"));

    // A synonym in capitals finds the alcohol entry, while "alkollü" below does not, although it
    // begins with "alkol": sharing the first letters is not enough.
    s->queryField()->setText(QStringLiteral("ETANOL"));
    EXPECT_TRUE(s->suggestionTitles().contains(QStringLiteral("Alkol")));
    s->queryField()->setText(QStringLiteral("alkollü"));
    EXPECT_FALSE(s->suggestionTitles().contains(QStringLiteral("Alkol")));
    // The free-text entry is the last one, so its index is the count less one. Tapping it adds the
    // typed word unchanged and clears the field.
    s->tapSuggestion(int(s->suggestionTitles().size()) - 1);
    EXPECT_EQ(labels(*s), QStringList{QStringLiteral("alkollü")});
    EXPECT_TRUE(s->queryField()->text().isEmpty());

    s->queryField()->setText(QStringLiteral("kardiyo"));
    s->tapSuggestion(0);
    s->queryField()->setText(QStringLiteral("kardiyo"));
    s->tapSuggestion(0); // the same drug again
    // Three taps leave two items, because the repeated drug is not added again. Its label drops
    // "100 mg tablet" and puts the substance in brackets.
    EXPECT_EQ(labels(*s), (QStringList{QStringLiteral("alkollü"), QStringLiteral("Kardiyo (asetilsalisilik asit)")}));
    // Copies the drug out of the index. Without a substance its label is the whole name, with no
    // brackets.
    const PaidDrug nameless = *PaidDrugRepository::instance().index()->search(QStringLiteral("adsız")).front();
    EXPECT_EQ(InteractionCheckerScreen::identityOfDrug(nameless).label, QStringLiteral("Adsız şurup"));
}

TEST_F(InteractionCheckerScreenTest, EightItemsAtMostAndAlcoholChip)
{
    InteractionCheckerScreen* s = open();
    EXPECT_TRUE(s->add(DrugIdentity::free(QStringLiteral("alkol"))));
    // A typed "alkol" is an ordinary free item and does not use up the chip. Only the chip's own
    // item, "Alkol", disables it.
    EXPECT_TRUE(s->alcoholChip()->isEnabled());
    s->alcoholChip()->click();
    EXPECT_EQ(labels(*s), (QStringList{QStringLiteral("alkol"), QStringLiteral("Alkol")}));
    EXPECT_FALSE(s->alcoholChip()->isEnabled());
    // Two items are present already, so madde0 to madde5 bring the list to exactly eight and the
    // ninth add() returns false.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(s->add(DrugIdentity::free(QStringLiteral("madde%1").arg(i))));
    EXPECT_FALSE(s->add(DrugIdentity::free(QStringLiteral("dokuzuncu"))));
    EXPECT_EQ(s->items().size(), 8u);
    EXPECT_FALSE(s->queryField()->isEnabled());
    EXPECT_EQ(s->queryField()->placeholderText(), QStringLiteral("En fazla 8 öğe"));
    // Going from eight items to seven is enough to open the field again.
    s->removeAt(0);
    EXPECT_TRUE(s->queryField()->isEnabled());
    EXPECT_EQ(s->queryField()->placeholderText(), QStringLiteral("İlaç ya da sınıf ekle…"));
}

TEST_F(InteractionCheckerScreenTest, HitsListedAndKeptAfterRemovingTheOtherItem)
{
    const PaidDrug kardiyo = *PaidDrugRepository::instance().index()->search(QStringLiteral("kardiyo")).front();
    InteractionCheckerScreen* s = open(kardiyo);
    EXPECT_EQ(s->items().size(), 1u);
    EXPECT_EQ(s->resultTexts(), QStringList{QStringLiteral("En az iki öğe ekleyin.")});

    // Two items without a common rule: the text must send the reader to a current source and not
    // stop at the missing hit.
    s->add(DrugIdentity::free(QStringLiteral("parasetamol")));
    EXPECT_TRUE(s->resultTexts().join(u'\n').contains(QStringLiteral("güncel kaynağa (KÜB/SmPC) başvurun.")));

    // Three items make three pairs, but only Kardiyo with Kumadin has a rule, hence one
    // interaction.
    s->queryField()->setText(QStringLiteral("kumadin"));
    s->tapSuggestion(0);
    QStringList texts = s->resultTexts();
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("1 etkileşim bulundu"));
    EXPECT_TRUE(texts.contains(QStringLiteral("D · Tedaviyi değiştirin")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Kardiyo (asetilsalisilik asit)  ⇄  Kumadin (varfarin sodyum)")));
    // The items are Kardiyo, parasetamol and Kumadin, so index 1 is the one outside the
    // interaction. The hit has to survive its removal.
    s->removeAt(1);
    texts = s->resultTexts();
    EXPECT_EQ(texts[0], QStringLiteral("1 etkileşim bulundu"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Kardiyo (asetilsalisilik asit)  ⇄  Kumadin (varfarin sodyum)")));
}

TEST_F(InteractionCheckerScreenTest, TapOpensTheNoteOrNothingWhenItIsGone)
{
    QStringList opened;
    setInteractionNoteOpener([&opened](QWidget*, const ContentItem& item) -> QCoro::Task<> {
        opened.append(item.id);
        return []() -> QCoro::Task<> { co_return; }();
    });
    InteractionCheckerScreen* s = open();
    // The exact count matters: the single rule proves that it came from the note in SetUp, and it
    // makes rules[0] valid.
    const std::vector<InteractionRule> rules = InteractionIndex::instance().rules();
    ASSERT_EQ(rules.size(), 1u);
    test::runTask(s->openRule(rules[0]));
    EXPECT_EQ(opened, QStringList{QStringLiteral("n1")});
    // A rule can outlast its note. With an id that no stored note has, openRule() must finish
    // without calling the opener, so the count stays at one.
    InteractionRule gone = rules[0];
    gone.noteId = QStringLiteral("yok");
    test::runTask(s->openRule(gone));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(InteractionCheckerScreenTest, Screenshots)
{
    const PaidDrug kardiyo = *PaidDrugRepository::instance().index()->search(QStringLiteral("kardiyo")).front();
    for (const auto& [scale, size, tag] : {std::tuple{1.0, QSize(1000, 720), QStringLiteral("1000")},
                                           std::tuple{1.3, QSize(420, 720), QStringLiteral("narrow_13")}}) {
        applyTheme(scale);
        InteractionCheckerScreen* s = open(kardiyo, size);
        s->queryField()->setText(QStringLiteral("kumadin"));
        s->tapSuggestion(0);
        s->add(DrugIdentity::free(QStringLiteral("parasetamol")));
        s->alcoholChip()->click();
        // Typed last, so the picture shows the open suggestions together with four items and their
        // result.
        s->queryField()->setText(QStringLiteral("ka"));
        test::processEventsFor(20);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("interaction_checker_") + tag));
    }
}

// No interaction note installed (the built-in pack has none): an empty result
// proves nothing, so the notice replaces "bulunamadı". Enter adds the top
// suggestion (else a free item) and leaves an empty, focused field, so two
// names typed with Enter between them are two items.
TEST_F(InteractionCheckerScreenTest, NoRulesShowTheNoDataNoticeAndEnterAddsEachName)
{
    auto contents = BoxStore::box(kContentBox);
    contents->clear();
    // Clearing the box alone does not reach the repository. After the reload the interaction index
    // must be empty too, which the next line confirms.
    ContentRepository::reloadFrom(*contents);
    ASSERT_TRUE(InteractionIndex::instance().rules().empty());
    InteractionCheckerScreen* s = open();
    // A widget reports keyboard focus only in the active window, so the window is activated first
    // and the focus awaited.
    QApplication::setActiveWindow(shell.get());
    s->queryField()->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return s->queryField()->hasFocus(); }));
    EXPECT_TRUE(s->findChild<QWidget*>(QStringLiteral("interaction-no-data")));

    // The word is no drug name here but the substance of Kumadin, so Enter takes that drug as the
    // top suggestion.
    QTest::keyClicks(s->queryField(), QStringLiteral("varfarin"));
    QTest::keyClick(s->queryField(), Qt::Key_Return);
    EXPECT_TRUE(s->queryField()->text().isEmpty());
    EXPECT_TRUE(s->queryField()->hasFocus());
    // No stored drug matches this name, so Enter adds it as a free item.
    QTest::keyClicks(s->queryField(), QStringLiteral("ibuprofen"));
    QTest::keyClick(s->queryField(), Qt::Key_Return);
    // A single character brings up no suggestions at all, yet Enter still has to add it as a free
    // item.
    QTest::keyClicks(s->queryField(), QStringLiteral("x"));
    QTest::keyClick(s->queryField(), Qt::Key_Return);
    EXPECT_EQ(labels(*s), (QStringList{QStringLiteral("Kumadin (varfarin sodyum)"), QStringLiteral("ibuprofen"),
                                       QStringLiteral("x")}));

    const QString result = s->resultTexts().join(u'\n');
    EXPECT_TRUE(result.contains(QStringLiteral("Etkileşim verisi yok"))) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("güvenli olduğu anlamına gelmez")));
    // No pack of this version brings interaction notes: none is promised.
    EXPECT_TRUE(result.contains(QStringLiteral("Bu sürümün veri paketlerinde etkileşim notu bulunmuyor.")));
    // The text must neither point to a data pack nor use the "not found" wording, which could be
    // read as an all-clear.
    EXPECT_FALSE(result.contains(QStringLiteral("Veri Paketi"))) << result.toStdString();
    EXPECT_FALSE(result.contains(QStringLiteral("bulunamadı"))) << result.toStdString();
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("interaction_checker_no_data")));
}
