// The prescription check: search, adding and removing drugs, colour, food and
// alcohol, summary and the failure of a context build.
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/storage_error.h"
#include "drugs/drug_test_support.h"
#include "drugs/interaction_mechanisms.h"
#include "drugs/ui/drug_note_opener.h"
#include "drugs/ui/prescription_check_screen.h"
#include "drugs/ui/rx_widgets.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "reference/reference_boxes.h"
#include "system/system_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"
#include "widgets/tappable_frame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

using namespace rudo;

namespace {

using test::applyTheme;

// Fixture that fills the drug, menu and content stores before the screen exists, then shows the
// screen inside a real AppShell. The tests drive it both through its own methods and through child
// widgets found by object name, so the object names are part of what is tested.
class PrescriptionCheckScreenTest : public test::DrugTest {
protected:
    void SetUp() override
    {
        test::DrugTest::SetUp();
        // The data is picked so that the tests can tell cases apart: the first two drugs carry
        // different prescription colours, the third has digits inside its name, and the fourth has
        // a barcode of only eight digits.
        test::putDrugs({
            test::drugMap("8690000000001", "Kardiyo 100 mg tablet",
                          test::json(R"({"activeSubstance": "asetilsalisilik asit", "atc": "B01AC06",
                                         "category": "Reçeteli", "prescriptionType": "Kırmızı",
                                         "eRxStatus": "Aktif"})")),
            test::drugMap("8690000000002", "Kumadin 5 mg tablet",
                          test::json(R"({"activeSubstance": "varfarin sodyum", "atc": "B01AA03",
                                         "category": "Reçeteli", "prescriptionType": "Yeşil"})")),
            test::drugMap("8690000000003", "Çok uzun adlı ilaç 12345 tabs"),
            test::drugMap("12345678", "Sekiz haneli barkodlu"),
        });
        // Must follow putDrugs(): the tests look drugs up in this repository, and drug()
        // dereferences what it finds.
        PaidDrugRepository::instance().ensureLoaded();
        MenuNode dd;
        dd.id = QStringLiteral("dd");
        dd.title = QStringLiteral("İLAÇ - İLAÇ ETKİLEŞİMLERİ");
        auto menus = BoxStore::openBox(kMenuBox);
        menus->put(dd.id, dd.toMap());
        MenuRepository::reloadFrom(*menus);
        ContentItem note;
        note.id = QStringLiteral("n1");
        // Ties the note to the interaction menu node stored above. The content repository is then
        // reloaded from the box, so the note is in place before a test opens the screen.
        note.menuNodeId = dd.id;
        note.title = QStringLiteral("Varfarin + Aspirin");
        // The scope line names the active substances of the first two drugs, which is what lets
        // the pair be recognised. Category D is the severity that the summary counts as serious:
        // "1 etkileşim (1 ciddi)".
        note.noteText = QStringLiteral("§§LAB§§\nKapsam | Varfarin ↔ Asetilsalisilik asit\n"
                                       "Etkileşimin Şiddeti ve Risk Kategorisi | Kategori D");
        auto contents = BoxStore::openBox(kContentBox);
        contents->put(note.id, note.toMap());
        ContentRepository::reloadFrom(*contents);
    }
    void TearDown() override
    {
        // The widgets go first, while the stores of the base fixture still exist. The theme is
        // then set back to scale 1.0, because the screenshot test leaves it at 1.3.
        shell.reset();
        applyTheme(1.0);
        test::DrugTest::TearDown();
    }

    // Builds a fresh shell around a new screen. Assigning to the shell member destroys the shell
    // of an earlier call, so treat a returned pointer as good only until the next open() or
    // TearDown(). An empty build argument leaves the screen to its default way of making a drug's
    // context.
    PrescriptionCheckScreen* open(std::optional<PaidDrug> drug = std::nullopt, QSize size = QSize(1000, 720),
                                  PrescriptionCheckScreen::ContextBuilder build = {})
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        auto* screen = new PrescriptionCheckScreen(std::move(drug), nullptr, std::move(build));
        shell->setRoot(screen);
        shell->show();
        test::processEventsFor(10);
        return screen;
    }

    // The barcode must be one that SetUp stored, since the lookup result is dereferenced without a
    // check.
    static PaidDrug drug(const char* barcode) { return *PaidDrugRepository::instance().lookupBarcode(barcode); }

    // Keeps the order of the drugs, so a comparison with a list of names also checks the ranking
    // of hits or the order of adding.
    static QStringList names(const std::vector<PaidDrug>& drugs)
    {
        QStringList out;
        for (const PaidDrug& d : drugs)
            out.append(d.name);
        return out;
    }

    // Gives nullptr when no child has both this object name and this type, so tests use it to
    // prove absence too. Hidden children are found as well, which is why visibility is asserted
    // separately with isVisibleTo().
    template <typename T>
    T* key(PrescriptionCheckScreen* s, const QString& name)
    {
        return s->findChild<T*>(name);
    }

    // Finds the item by id in the checklist of one drug. A missing item marks the test as failed
    // but does not stop it; the returned info is only there to let the caller go on.
    static CheckState state(PrescriptionCheckScreen* s, const QString& barcode, const QString& id)
    {
        for (const CheckItem& item : s->checklist(barcode))
            if (item.id == id)
                return item.state;
        ADD_FAILURE() << "no item";
        return CheckState::info;
    }

    std::unique_ptr<AppShell> shell;
};

} // namespace

// results() is read straight after setText(), with no turn of the event loop between them, so the
// search has to run within the text change itself.
TEST_F(PrescriptionCheckScreenTest, SearchNeedsTwoCharactersAndPrefersABarcode)
{
    PrescriptionCheckScreen* s = open();
    EXPECT_EQ(s->searchField()->placeholderText(), QStringLiteral("İlaç adı, etken madde veya barkod"));
    // The application's filled text field, as the other search fields: no look of its own.
    EXPECT_TRUE(s->searchField()->styleSheet().isEmpty());
    // Gives an empty string both when the label is absent and when it exists but is hidden, so the
    // checks below do not depend on which of the two the screen does.
    const auto noResult = [&] {
        test::processEventsFor(5); // a row added to a shown box is shown at the next turn
        auto* line = key<QLabel>(s, "rx-no-result");
        return line && line->isVisibleTo(s) ? line->text() : QString();
    };
    s->searchField()->setText(QStringLiteral("k"));
    EXPECT_TRUE(s->results().empty());
    EXPECT_EQ(noResult(), QString()); // too short to search: nothing said
    // The stored name is spelled "Kumadin", so this finds nothing. The message quotes the query
    // without its outer spaces, which shows that the text is trimmed first.
    s->searchField()->setText(QStringLiteral(" coumadin "));
    EXPECT_TRUE(s->results().empty());
    EXPECT_EQ(noResult(), QStringLiteral("\"coumadin\" için eşleşen ilaç bulunamadı."));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("rx_check_no_result")));
    s->searchField()->setText(QStringLiteral("ka"));
    EXPECT_EQ(names(s->results()).first(), QStringLiteral("Kardiyo 100 mg tablet"));
    EXPECT_NE(key<QWidget>(s, "rx-result-0"), nullptr);
    EXPECT_EQ(noResult(), QString());
    // A full barcode gives exactly its own drug, here also with spaces around it.
    s->searchField()->setText(QStringLiteral(" 8690000000002 "));
    EXPECT_EQ(names(s->results()), QStringList{QStringLiteral("Kumadin 5 mg tablet")});
    // Eight digits that are no barcode of a drug: the name search.
    s->searchField()->setText(QStringLiteral("12345678"));
    EXPECT_EQ(names(s->results()), QStringList{QStringLiteral("Sekiz haneli barkodlu")});
    // Leading zeros count: if this were reduced to 12345, it would find the two drugs that the
    // next query finds.
    s->searchField()->setText(QStringLiteral("00012345"));
    EXPECT_TRUE(s->results().empty());
    EXPECT_EQ(noResult(), QStringLiteral("\"00012345\" için eşleşen ilaç bulunamadı."));
    // The digits occur in the name of the third drug and at the start of the barcode of the
    // fourth, whose name has no digits. The name hit is expected first.
    s->searchField()->setText(QStringLiteral("12345"));
    EXPECT_EQ(names(s->results()),
              QStringList({QStringLiteral("Çok uzun adlı ilaç 12345 tabs"), QStringLiteral("Sekiz haneli barkodlu")}));
}

TEST_F(PrescriptionCheckScreenTest, AddingSetsTheColourOnceAndRemovingKeepsTheAnswers)
{
    PrescriptionCheckScreen* s = open();
    EXPECT_NE(key<QLabel>(s, "rx-empty"), nullptr);
    s->searchField()->setText(QStringLiteral("kardiyo"));
    // A copy, because adding the drug empties the result list it is taken from.
    const PaidDrug kardiyo = s->results().front();
    // Two quick taps on one result.
    QCoro::Task<> first = s->add(kardiyo);
    // A QCoro task starts running when it is called, so both adds have begun before either is run
    // to its end. Only one of them may put the drug on the list.
    QCoro::Task<> second = s->add(kardiyo);
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    EXPECT_EQ(names(s->drugs()), QStringList{QStringLiteral("Kardiyo 100 mg tablet")});
    EXPECT_TRUE(s->searchField()->text().isEmpty());
    EXPECT_TRUE(s->results().empty());
    EXPECT_EQ(key<QLabel>(s, "rx-no-result"), nullptr); // an emptied field says nothing
    // With no colour chosen yet, the first drug's prescription type sets it.
    EXPECT_EQ(s->colour(), QStringLiteral("Kırmızı"));
    EXPECT_TRUE(key<QToolButton>(s, "rx-color-Kırmızı")->isChecked());
    EXPECT_EQ(s->searchField()->placeholderText(), QStringLiteral("Reçeteye başka ilaç ekle"));
    // One drug: its card is open and there is no cross-interaction part.
    EXPECT_TRUE(key<QWidget>(s, "rx-item-8690000000001-ek4a")->isVisibleTo(s));
    EXPECT_EQ(key<QWidget>(s, "rx-cross-none"), nullptr);
    EXPECT_EQ(key<QLabel>(s, "rx-summary")->text(), s->summaryText());
    EXPECT_FALSE(s->summaryText().contains(QStringLiteral("ilaçlar arası")));
    // The first number is what is still unticked, the second the total. The total is still 6 after
    // a second drug is added below, so these hand checks belong to the prescription and not to
    // each drug.
    EXPECT_TRUE(s->summaryText().endsWith(QStringLiteral(" · elle işaretlenecek 6 / 6")));

    // The same drug again only clears the field.
    s->searchField()->setText(QStringLiteral("kardiyo"));
    test::runTask(s->add(drug("8690000000001")));
    EXPECT_EQ(s->drugs().size(), 1u);
    EXPECT_TRUE(s->searchField()->text().isEmpty());
    EXPECT_TRUE(s->results().empty());

    test::runTask(s->add(drug("8690000000002")));
    // The second drug is of the "Yeşil" type but does not replace the colour already set. Its own
    // colour check turns to a warning instead, while the first drug still agrees.
    EXPECT_EQ(s->colour(), QStringLiteral("Kırmızı"));
    EXPECT_EQ(state(s, "8690000000002", "color"), CheckState::warn);
    EXPECT_EQ(state(s, "8690000000001", "color"), CheckState::ok);
    // The object name joins the note id and the two drug names, so it proves both which note
    // matched and which pair it was matched for.
    EXPECT_NE(key<QWidget>(s, "rx-cross-n1-Kardiyo 100 mg tablet-Kumadin 5 mg tablet"), nullptr);
    EXPECT_TRUE(s->summaryText().contains(QStringLiteral(" · ilaçlar arası 1 etkileşim (1 ciddi)")));
    // The second card starts closed.
    EXPECT_FALSE(key<QWidget>(s, "rx-item-8690000000002-ek4a")->isVisibleTo(s));

    // Choosing a colour by hand re-evaluates the drugs already listed: Kumadin's warning becomes
    // ok without adding it again.
    key<QToolButton>(s, "rx-color-Yeşil")->click();
    EXPECT_EQ(s->colour(), QStringLiteral("Yeşil"));
    EXPECT_EQ(state(s, "8690000000002", "color"), CheckState::ok);
    key<QCheckBox>(s, "rx-check-dose")->click();
    EXPECT_TRUE(s->summaryText().endsWith(QStringLiteral(" · elle işaretlenecek 5 / 6")));
    s->setAlcohol(true);
    const QString trigger = dietaryTriggers().first();
    s->setFood(trigger, true);

    // Each chip is looked up just before its click, so no widget pointer is kept across the
    // removal that came before.
    for (const QString& barcode : {QStringLiteral("8690000000001"), QStringLiteral("8690000000002")}) {
        QWidget* chip = key<QWidget>(s, QStringLiteral("rx-chip-") + barcode);
        ASSERT_NE(chip, nullptr);
        chip->findChild<QToolButton*>("rx-chip-delete")->click();
    }
    EXPECT_TRUE(s->drugs().empty());
    EXPECT_NE(key<QLabel>(s, "rx-empty"), nullptr);
    // The answers given by hand outlive the last drug: colour, ticks, alcohol and foods all stay
    // although the list is empty.
    EXPECT_EQ(s->colour(), QStringLiteral("Yeşil"));
    EXPECT_EQ(s->ticked(), QSet<QString>{QStringLiteral("dose")});
    EXPECT_TRUE(s->alcohol());
    EXPECT_EQ(s->foods(), QSet<QString>{trigger});
}

// The built-in pack's data: no EK-4/A data and no interaction note. The
// payment and interaction lines become manual checks ticked like the hand
// checks, and the cross section shows the no-data notice: no line claims
// "SGK bedelini karşılamaz", "uygun" payment or "no interaction".
TEST_F(PrescriptionCheckScreenTest, WithoutReimbursementOrInteractionDataThosePointsAreManual)
{
    // SetUp has already loaded the repository, so the changed flag needs the explicit load()
    // below, and both must come before the drugs are added.
    BoxStore::openBox(kPaidDrugMetaBox)->put(QStringLiteral("meta"), test::json(R"({"reimbursementData": false})"));
    PaidDrugRepository::instance().load();
    auto contents = BoxStore::box(kContentBox);
    // Removes the interaction note from SetUp. The menu node stays, so a section without notes
    // must count as no data, not as no interaction.
    contents->clear();
    ContentRepository::reloadFrom(*contents);
    PrescriptionCheckScreen* s = open();
    test::runTask(s->add(drug("8690000000001")));
    test::runTask(s->add(drug("8690000000002")));
    for (const char* code : {"8690000000001", "8690000000002"}) {
        const QString barcode = QString::fromLatin1(code);
        EXPECT_EQ(state(s, barcode, "ek4a"), CheckState::manual);
        EXPECT_EQ(state(s, barcode, "interaction"), CheckState::manual);
        // The key joins barcode and item id, so the same point can be ticked for one drug and left
        // open for the other.
        EXPECT_TRUE(key<QCheckBox>(s, PrescriptionCheckScreen::manualKey(barcode, QStringLiteral("ek4a"))));
    }
    EXPECT_TRUE(key<QWidget>(s, "rx-cross-no-data"));
    EXPECT_FALSE(key<QWidget>(s, "rx-cross-none"));
    // 10 is the 6 hand checks plus two manual points, payment and interaction, for each of the two
    // drugs: 6 + 2 × 2.
    EXPECT_TRUE(s->summaryText().endsWith(QStringLiteral(" · ilaçlar arası etkileşim verisi yok · "
                                                         "elle işaretlenecek 10 / 10")))
        << s->summaryText().toStdString();
    key<QCheckBox>(s, PrescriptionCheckScreen::manualKey(QStringLiteral("8690000000001"), QStringLiteral("ek4a")))
        ->click();
    EXPECT_TRUE(s->summaryText().endsWith(QStringLiteral("elle işaretlenecek 9 / 10")))
        << s->summaryText().toStdString();
    // The box is looked up again after the click, so this checks the widget now on the screen,
    // whether or not the click rebuilt it.
    EXPECT_TRUE(
        key<QCheckBox>(s, PrescriptionCheckScreen::manualKey(QStringLiteral("8690000000001"), QStringLiteral("ek4a")))
            ->isChecked());
    // Goes through the labels of the whole screen, hidden ones included, so a claim inside a
    // closed card fails the test as well.
    for (QLabel* label : s->findChildren<QLabel*>()) {
        const QString text = label->text();
        for (const char* claim :
             {"SGK bedelini karşılamaz", "Listede ve ödeniyor", "etkileşim bulunamadı", "etkileşim notu bulunamadı"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(claim))) << text.toStdString();
    }
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("prescription_check_no_data")));
}

TEST_F(PrescriptionCheckScreenTest, TwoTapsWhileTheIndexesAreBuiltAddTheDrugOnce)
{
    // A reference large enough for its indexes to be built on a worker thread.
    ContentItem big;
    big.id = QStringLiteral("big");
    big.menuNodeId = QStringLiteral("dd");
    big.title = QStringLiteral("Uzun not");
    // Seven characters repeated 60000 times make 420000 characters of text.
    big.noteText = QStringLiteral("kelime ").repeated(60000);
    auto contents = BoxStore::openBox(kContentBox);
    contents->put(big.id, big.toMap());
    ContentRepository::reloadFrom(*contents);

    PrescriptionCheckScreen* s = open();
    const PaidDrug kardiyo = drug("8690000000001");
    QCoro::Task<> first = s->add(kardiyo);
    QCoro::Task<> second = s->add(kardiyo);
    // Proves that the case under test really occurs. Had the indexes been built within the call,
    // the first add would have finished here already and the two adds would not overlap.
    EXPECT_TRUE(s->drugs().empty()); // both wait for the build
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    EXPECT_EQ(s->drugs().size(), 1u);
}

TEST_F(PrescriptionCheckScreenTest, ChipTextsAndFoodWithoutDrugs)
{
    // The limit does not count the ellipsis: 29 letters cut at 28 give 28 letters plus "…", again
    // 29 characters, while a text of exactly 28 stays whole.
    EXPECT_EQ(PrescriptionCheckScreen::cut(QString(29, u'a'), 28), QString(28, u'a') + u'…');
    EXPECT_EQ(PrescriptionCheckScreen::cut(QString(28, u'a'), 28), QString(28, u'a'));
    const QString tyramine = QStringLiteral("Tiraminli besin (eski peynir, fermente ürün, salam, soya sosu)");
    // Cutting is by character and not by word: 34 characters end in the middle of one, at
    // "Tiraminli besin (eski peynir, ferm…".
    EXPECT_EQ(PrescriptionCheckScreen::cut(tyramine, 34), tyramine.left(34) + u'…');

    PrescriptionCheckScreen* s = open();
    EXPECT_EQ(s->dietTitle(), QStringLiteral("Besin ve alkol (hastaya sorun)"));
    s->setFood(QStringLiteral("Greyfurt"), true);
    s->setAlcohol(true);
    // Foods and alcohol are counted together: one food plus alcohol gives 2.
    EXPECT_EQ(s->dietTitle(), QStringLiteral("Besin ve alkol · 2 seçili"));
    const QList<QLabel*> labels = s->findChildren<QLabel*>();
    // A food and alcohol are selected, yet without a drug there is nothing for them to act on, so
    // the heading of the mechanism warnings must not appear.
    for (const QLabel* label : labels)
        EXPECT_NE(label->text(), QStringLiteral("Mekanizma uyarıları"));

    // With a drug the group shows the count and its chips.
    test::runTask(s->add(drug("8690000000003")));
    QWidget* diet = key<QWidget>(s, "rx-diyet");
    ASSERT_NE(diet, nullptr);
    EXPECT_EQ(diet->findChild<QLabel*>("rx-group-title")->text(), QStringLiteral("Besin ve alkol · 2 seçili"));
    EXPECT_TRUE(key<QToolButton>(s, "rx-alkol")->isChecked());
    // The name has 29 characters, one over the chip's limit of 28, so only its last letter gives
    // way to the ellipsis.
    EXPECT_EQ(key<QWidget>(s, "rx-chip-8690000000003")->findChild<QLabel*>()->text(),
              QStringLiteral("Çok uzun adlı ilaç 12345 tab…"));
}

TEST_F(PrescriptionCheckScreenTest, AFailedContextBuildLeavesThePrescriptionAsItWas)
{
    // Opened before the failure happens, so that the box is there when the error is recorded and
    // box() can read it back below.
    BoxStore::openBox(kUsageStatsBox);
    // Stands in for the context build and throws for the second drug only. The first add therefore
    // succeeds and leaves a prescription that the failure could damage.
    PrescriptionCheckScreen* s = open(std::nullopt, QSize(1000, 720), [](const PaidDrug& d) -> DrugContext {
        if (d.barcode == QStringLiteral("8690000000002"))
            throw StorageError(QStringLiteral("arama bozuk"));
        return {};
    });
    test::runTask(s->add(drug("8690000000001")));
    s->searchField()->setText(QStringLiteral("kumadin"));
    test::runTask(s->add(drug("8690000000002")));
    EXPECT_EQ(names(s->drugs()), QStringList{QStringLiteral("Kardiyo 100 mg tablet")});
    // A successful add clears the field; a failed one keeps the query, so the user can try again
    // without retyping.
    EXPECT_EQ(s->searchField()->text(), QStringLiteral("kumadin"));
    const QString shown = shell->snackBars()->currentText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("İlaç eklenemedi: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("arama bozuk")));
    // If nothing was recorded, the fallback is an empty Record, which is not an array. The ASSERT
    // lines then end the test before errors[0] is reached.
    const Record errors = BoxStore::box(kUsageStatsBox)->get(QStringLiteral("errors")).value_or(Record());
    ASSERT_TRUE(errors.is_array());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(errors[0]["m"].get<std::string>()).contains(QStringLiteral("arama bozuk")));
}

TEST_F(PrescriptionCheckScreenTest, ChecklistLinksOpenTheirNoteWithTheDrugsKeyword)
{
    // Hand-made context with one section and one hit, so the link under test does not depend on a
    // search through stored notes.
    PrescriptionCheckScreen* s = open(std::nullopt, QSize(1000, 720), [](const PaidDrug&) {
        DrugContext context;
        DrugSection rx;
        // Picked by position, so a change in the order of the section definitions changes which
        // section this test uses.
        rx.def = drugSectionDefs()[2];
        ContentItem item;
        item.id = QStringLiteral("kirmizi");
        item.title = QStringLiteral("Kırmızı reçeteli ilaçlar");
        rx.hits.push_back({item, QStringLiteral("RENKLİ REÇETE")});
        rx.count = 6;
        context.sections.push_back(rx);
        context.mainKeywords = {QStringLiteral("asetilsalisilik")};
        return context;
    });
    QStringList opened;
    QStringList marked;
    // Replaces the opening of a note with a recorder, so a tap is judged by the note id and the
    // highlight words it passes on.
    setDrugNoteOpener([&](QWidget*, ContentItem item, QStringList highlight) -> QCoro::Task<> {
        opened.append(item.id);
        marked = highlight;
        // The inner lambda captures nothing and its coroutine finishes at once, so the caller gets
        // a completed task and has nothing to wait for.
        return []() -> QCoro::Task<> { co_return; }();
    });
    test::runTask(s->add(drug("8690000000001")));
    QWidget* card = key<QWidget>(s, "rx-item-8690000000001-rx-lists");
    ASSERT_NE(card, nullptr);
    auto* link = card->findChild<TappableFrame*>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->findChild<QLabel*>()->text(), QStringLiteral("› Kırmızı reçeteli ilaçlar"));
    link->tap();
    // Can be checked right after tap(), with no events processed, because the recorder runs within
    // the tap.
    EXPECT_EQ(opened, QStringList{QStringLiteral("kirmizi")});
    // The words to highlight are the main keywords of the drug's context, not the title of the
    // linked note.
    EXPECT_EQ(marked, QStringList{QStringLiteral("asetilsalisilik")});
}

TEST_F(PrescriptionCheckScreenTest, Screenshots)
{
    for (const auto& [scale, size, tag] : {std::tuple{1.0, QSize(1000, 720), QStringLiteral("1000")},
                                           std::tuple{1.3, QSize(420, 720), QStringLiteral("narrow_13")}}) {
        // Set before open(), so the screen is built at this scale. The second pass combines larger
        // text with a narrow window, where the layout is tightest.
        applyTheme(scale);
        PrescriptionCheckScreen* s = open(std::nullopt, size);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("rx_check_empty_") + tag));
        test::runTask(s->add(drug("8690000000001")));
        test::runTask(s->add(drug("8690000000002")));
        s->setAlcohol(true);
        // Lets the cards and chips just added be shown and laid out before the picture is taken.
        test::processEventsFor(20);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("rx_check_two_") + tag));
        // The whole scrolling page, its lower part included.
        QWidget* page = s->findChild<QScrollArea*>()->widget();
        // The page normally shows only through the scroll area's viewport. Growing it to its full
        // preferred height at the same width lets the picture take in what lies below the fold.
        page->resize(page->width(), page->sizeHint().height());
        EXPECT_TRUE(test::saveScreenshot(page, QStringLiteral("rx_check_two_page_") + tag));
    }
}
