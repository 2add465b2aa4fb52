// Court-case records: the case note text, the small text helpers and filing
// cases in the case archive.
#include "central/legal_case.h"
#include "central/legal_case_service.h"
#include "common/utf8_text.h"
#include "core/app_errors.h"
#include "reference/document_store.h"
#include "reference/tree_test_support.h"

using namespace rudo;
using rudo::test::runTask;

namespace {

// Checks court-case records in two halves. The first tests work on values alone: LegalCase to note
// text and back, then dates, display titles, relevance and shortened text. The fixture tests then
// save cases through LegalCaseService, run its tasks with runTask, and read the outcome back from
// the menu tree, the content items and the document store. The archive path is made by the first
// save, so helpers that look it up work only after one.
LegalCase fullCase()
{
    LegalCase c;
    c.title = u8("Danıştay kararı");
    c.caseType = u8("İdari Davalar (SGK, İl Sağlık Müdürlüğü, TİTCK)");
    c.court = u8("Danıştay 10. Daire");
    c.caseNo = u8("2023/145");
    c.decisionNo = u8("2024/88");
    c.decisionDate = QDate(2024, 3, 5);
    // The bar separates label and value in the note text, so one inside a value is written as "¦".
    // It is not turned back on reading, which is why the parties are compared on their own below.
    c.parties = u8("Davacı eczacı | İl Sağlık Müdürlüğü");
    c.subject = u8("Nöbet çizelgesi");
    c.summary = u8("Özet");
    c.result = u8("İptal");
    // Holds two things the round trip changes: the trailing spaces go when the text is written,
    // the empty line when it is read.
    c.reasoning = u8("Birinci paragraf.\n\nİkinci paragraf.   ");
    c.legislation = u8("6197 s. Kanun m. 4");
    c.takeaways = u8("Çizelge oda kararıyla değiştirilemez.");
    c.judgement = u8("İşlemin iptaline");
    c.relevance = u8("Eczacılıkla ilgili");
    c.source = u8("UYAP emsal");
    return c;
}

} // namespace

TEST(LegalCaseTest, NoteTextWritesFilledFieldsInTheFixedOrderAndReadsBack)
{
    // The case type is not set here, yet the text has "Ceza Davaları": a new record starts with
    // that type. The parties, being only spaces, count as empty and get no line.
    LegalCase minimal;
    minimal.court = u8("Asliye Ceza Mahkemesi");
    minimal.parties = u8("   ");
    EXPECT_EQ(minimal.toNoteText(),
              u8("§§LAB§§\nDava Türü|Ceza Davaları\nMahkeme / Yargı Mercii|Asliye Ceza Mahkemesi"));

    const LegalCase c = fullCase();
    const QString text = c.toNoteText();
    EXPECT_EQ(text, u8("§§LAB§§\nEczacı İçin Sonuç|Çizelge oda kararıyla değiştirilemez.\nSonuç|İptal\n"
                       "Dava Türü|İdari Davalar (SGK, İl Sağlık Müdürlüğü, TİTCK)\n"
                       "Mahkeme / Yargı Mercii|Danıştay 10. Daire\nEsas No|2023/145\nKarar No|2024/88\n"
                       "Karar Tarihi|05.03.2024\nTaraflar|Davacı eczacı ¦ İl Sağlık Müdürlüğü\n"
                       "Konu / Uyuşmazlık|Nöbet çizelgesi\nOlay Özeti|Özet\n"
                       "Gerekçe ve Hukuki Değerlendirme|Birinci paragraf.\n\nİkinci paragraf.\n"
                       "İlgili Mevzuat|6197 s. Kanun m. 4\nHüküm|İşlemin iptaline\nAlaka|Eczacılıkla ilgili\n"
                       "Kaynak|UYAP emsal"));

    // The note text has no line for the title, so the caller passes it in.
    const std::optional<LegalCase> back = LegalCase::tryParse(text, u8("Başlık"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, u8("Başlık"));
    EXPECT_EQ(back->parties, u8("Davacı eczacı ¦ İl Sağlık Müdürlüğü"));
    // The empty line between the paragraphs is dropped on reading.
    EXPECT_EQ(back->reasoning, u8("Birinci paragraf.\nİkinci paragraf."));
    EXPECT_EQ(back->decisionDate, QDate(2024, 3, 5));
    // Parties and reasoning are missing from this list because they come back changed; both are
    // checked above.
    for (auto field : {&LegalCase::caseType, &LegalCase::court, &LegalCase::caseNo, &LegalCase::decisionNo,
                       &LegalCase::subject, &LegalCase::summary, &LegalCase::result, &LegalCase::legislation,
                       &LegalCase::takeaways, &LegalCase::judgement, &LegalCase::relevance, &LegalCase::source})
        EXPECT_EQ((*back).*field, c.*field);
    // Written again, the text is the same.
    EXPECT_EQ(back->toNoteText(), LegalCase::tryParse(back->toNoteText())->toNoteText());
}

TEST(LegalCaseTest, ReadingIsLenientButNeedsTypeAndCourt)
{
    // Lines before the first field are ignored, a repeated label replaces,
    // continuation lines keep their leading spaces, the older takeaway label
    // stands in.
    const auto c = LegalCase::tryParse(u8("§§LAB§§\nbaşıboş satır\n Dava Türü | Ceza Davaları \n"
                                          "Mahkeme / Yargı Mercii|Eski\nMahkeme / Yargı Mercii|Yeni\n"
                                          "Eczacılar İçin Çıkarımlar|Dikkat\n  devamı   \n\n§§LAB§§"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->caseType, u8("Ceza Davaları"));
    EXPECT_EQ(c->court, u8("Yeni"));
    // The spaces after "devamı", the empty line and the second marker line add nothing to the
    // value.
    EXPECT_EQ(c->takeaways, u8("Dikkat\n  devamı"));
    EXPECT_FALSE(c->decisionDate);
    const auto both = LegalCase::tryParse(
        u8("§§LAB§§\nDava Türü|\nMahkeme / Yargı Mercii|M\nEczacılar İçin Çıkarımlar|Eski\nEczacı İçin Sonuç|Yeni"));
    // A type label with nothing after the bar is enough to be read, and gives an empty type, not
    // the default one. Where both takeaway labels are filled, the newer one wins.
    ASSERT_TRUE(both);
    EXPECT_EQ(both->takeaways, u8("Yeni"));
    EXPECT_EQ(both->caseType, QString());

    // Each text lacks something required: the marker line, the court, the type, and in the last
    // one everything.
    for (const char* text : {"Dava Türü|Ceza Davaları\nMahkeme / Yargı Mercii|M", "§§LAB§§\nDava Türü|Ceza Davaları",
                             "§§LAB§§\nMahkeme / Yargı Mercii|M", ""})
        EXPECT_FALSE(LegalCase::tryParse(u8(text))) << text;
}

TEST(LegalCaseTest, DatesReadDayMonthYearWithCarry)
{
    // Day and month may overflow and are carried: February 2024 has 29 days, so the 31st becomes 2
    // March; month 13 becomes January 2025; day 0 of March is the last day of February. The shape
    // is strict, though: three parts split by dots, a day of at most two digits and a year of
    // four.
    const std::pair<const char*, std::optional<QDate>> cases[] = {
        {"5.3.2024", QDate(2024, 3, 5)},
        {"05.03.2024", QDate(2024, 3, 5)},
        {" 5.03.2024 ", QDate(2024, 3, 5)},
        {"31.02.2024", QDate(2024, 3, 2)},
        {"1.13.2024", QDate(2025, 1, 1)},
        {"0.3.2024", QDate(2024, 2, 29)},
        {"2024-03-05", std::nullopt},
        {"05.03", std::nullopt},
        {"5.3.24", std::nullopt},
        {"123.3.2024", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(LegalCase::parseDate(u8(text)), date) << text;
    EXPECT_EQ(LegalCase::formatDate(QDate(2024, 3, 5)), u8("05.03.2024"));
}

TEST(LegalCaseTest, DisplayTitleFallsBackFromTitleToNumbersToSubject)
{
    LegalCase c;
    // A new record already has a case type, so it is cleared to leave no text at all.
    c.caseType.clear();
    EXPECT_EQ(c.displayTitle(), u8("Dava kaydı"));
    // Fields are filled from the weakest source to the strongest and none is cleared again, so
    // each step also shows that the new one outranks those before it.
    c.subject = u8("  Konu  ");
    EXPECT_EQ(c.displayTitle(), u8("Konu"));
    c.court = u8(" Danıştay ");
    c.decisionNo = u8("2024/8");
    // Only the parts that are filled are joined, so a missing case number leaves no stray
    // separator.
    EXPECT_EQ(c.displayTitle(), u8("Danıştay · K. 2024/8"));
    c.caseNo = u8("2023/1");
    EXPECT_EQ(c.displayTitle(), u8("Danıştay · E. 2023/1 · K. 2024/8"));
    c.title = u8(" Başlık ");
    EXPECT_EQ(c.displayTitle(), u8("Başlık"));
}

TEST(LegalCaseTest, RelevanceFromTheNotesText)
{
    // The word "ilgili" alone is not enough to decide, since "değil" after it turns the meaning
    // round. Text without a known word, or blank text, gives no value instead of a default.
    const std::pair<const char*, std::optional<CaseRelevance>> cases[] = {
        {"Eczacılıkla ilgili", CaseRelevance::relevant},
        {"İlgisi şüpheli — kontrol edilmeli", CaseRelevance::uncertain},
        {" İlgisiz görünüyor (kelime metinde tesadüfen geçiyor) ", CaseRelevance::unrelated},
        {"ilgisiz", CaseRelevance::unrelated},
        {"şüpheli bir dava", CaseRelevance::uncertain},
        {"Meslekle ilgili", CaseRelevance::relevant},
        // "ilgili değil" says the opposite of "ilgili".
        {"Eczacılıkla ilgili değil", CaseRelevance::unrelated},
        {"bilinmiyor", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& [text, relevance] : cases)
        EXPECT_EQ(relevanceFromLabel(u8(text)), relevance) << text;
}

TEST(LegalCaseTest, BriefTextEndsAtASentenceOrAWord)
{
    EXPECT_EQ(briefText(u8("  kısa \n metin  ")), u8("kısa metin"));
    // Exactly at the default limit of 320 the text stays whole and gets no ellipsis.
    EXPECT_EQ(briefText(QString(320, QLatin1Char('a'))), QString(320, QLatin1Char('a')));

    // A sentence end at character 200 of 400: cut there, no ellipsis.
    const QString sentence = QString(199, QLatin1Char('a')) + u8(". ") + QString(199, QLatin1Char('b'));
    EXPECT_EQ(briefText(sentence), QString(199, QLatin1Char('a')) + QLatin1Char('.'));
    // The only sentence end at character 100 (not past 40 %): the last space, "…".
    QString early = QString(99, QLatin1Char('a')) + u8(". ");
    while (early.size() < 400)
        early += u8("kelime ");
    // The filler words are seven characters each with their space, starting at index 101. The last
    // space within the first 320 characters is at index 317, so the result is 317 characters and
    // the "…".
    const QString shortened = briefText(early);
    EXPECT_TRUE(shortened.endsWith(u8("kelime…"))) << shortened.toStdString();
    // The ellipsis is not counted in the limit: 320 characters and one more.
    EXPECT_LE(shortened.size(), 321);
    // No space at all: cut at the limit.
    EXPECT_EQ(briefText(QString(30, QLatin1Char('x')), 10), QString(10, QLatin1Char('x')) + u8("…"));
}

namespace {

class LegalCaseServiceTest : public rudo::test::TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        open(kContentVersionsBox);
        releaseAll();
    }
    // No parent means the top level. The title is matched by the service's own loose rule, so this
    // finds folders in other spelling too.
    static std::optional<MenuNode> child(const std::optional<QString>& parent, const char* title)
    {
        return LegalCaseService::childTitled(parent, u8(title));
    }
    // Needs both levels to exist, so call it only after a case has been saved or the folders have
    // been added.
    static MenuNode archive() { return child(child(std::nullopt, "HUKUK")->id, "ECZACI DAVALARI").value(); }
    // The defaults save a new record without a document. The order differs from the service's,
    // which takes the name right after the bytes. Absent bytes and empty bytes are not the same:
    // absent leaves the document alone, empty is an error.
    static ContentItem save(const LegalCase& c, std::optional<QByteArray> bytes = std::nullopt,
                            std::optional<ContentItem> item = std::nullopt, bool remove = false,
                            std::optional<QString> name = std::nullopt)
    {
        return runTask(LegalCaseService::save(c, std::move(bytes), std::move(name), std::move(item), remove));
    }
};

} // namespace

TEST_F(LegalCaseServiceTest, ANewRecordMakesTheArchivePathAndFilesUnderItsType)
{
    LegalCase c = fullCase();
    // With no source of its own, the item's source has to be built from the court.
    c.source.clear();
    const ContentItem item = save(c);
    const MenuNode folder = child(archive().id, "İdari Davalar (SGK, İl Sağlık Müdürlüğü, TİTCK)").value();
    EXPECT_EQ(item.menuNodeId, folder.id);
    EXPECT_EQ(item.title, u8("Danıştay kararı"));
    EXPECT_EQ(item.noteText, c.toNoteText());
    EXPECT_EQ(item.source, u8("Mahkeme kararı: Danıştay 10. Daire"));
    EXPECT_EQ(item.sourceDate, u8("05.03.2024"));
    EXPECT_EQ(item.reviewStatus, u8("derleme"));
    // Read back from the repository, so the status is known to be stored and not just set on the
    // returned item.
    EXPECT_EQ(ContentRepository::storedItem(item.id)->reviewStatus, u8("derleme"));

    // The same path is found again, also under other spacing and case; an
    // empty type files directly under ECZACI DAVALARI.
    LegalCase loose;
    loose.caseType = u8("  ");
    loose.court = u8("Bölge İdare");
    const ContentItem direct = save(loose);
    EXPECT_EQ(direct.menuNodeId, archive().id);
    // The record has no title, so the item is named by the fallback, here the court.
    EXPECT_EQ(direct.title, u8("Bölge İdare"));
    // One top-level folder and one type folder after two saves: the second found the existing
    // path, and its blank type made no folder.
    EXPECT_EQ(MenuRepository::childrenOf(std::nullopt).size(), 1u);
    EXPECT_EQ(MenuRepository::childrenOf(archive().id).size(), 1u);

    // The archive folder itself counts as inside; its parent HUKUK and an unknown id do not.
    EXPECT_TRUE(LegalCaseService::isInArchive(archive().id));
    EXPECT_TRUE(LegalCaseService::isInArchive(folder.id));
    EXPECT_FALSE(LegalCaseService::isInArchive(child(std::nullopt, "HUKUK")->id));
    EXPECT_FALSE(LegalCaseService::isInArchive(u8("yok")));
}

TEST_F(LegalCaseServiceTest, AnExistingRecordMovesWithItsTypeAndKeepsItsReviewStatus)
{
    // Titles match trimmed, in Turkish lower case, with white-space runs as one space.
    const MenuNode h = runTask(MenuRepository::addNode(std::nullopt, u8("  hukuk ")));
    // "ECZACI" lowers to "eczacı" with a dotless ı only by Turkish rules. Plain lower case would
    // give "eczaci", miss this folder and make a second one.
    const MenuNode e = runTask(MenuRepository::addNode(h.id, u8("Eczacı   Davaları")));
    const MenuNode ceza = runTask(MenuRepository::addNode(e.id, u8("ceza  davaları")));
    // The type is left at its default, "Ceza Davaları", which must match the folder spelled "ceza
    // davaları" above.
    LegalCase c;
    c.court = u8("Asliye Ceza");
    ContentItem item = save(c);
    EXPECT_EQ(item.menuNodeId, ceza.id);
    EXPECT_EQ(MenuRepository::childrenOf(std::nullopt).size(), 1u);
    // Both values differ from what a save would set by itself, so finding them after the next save
    // proves they were kept. The case has no decision date that could replace the source date.
    item.reviewStatus = u8("onaylı");
    item.sourceDate = u8("01.01.2020");
    runTask(ContentRepository::update(item));

    c.caseType = u8("Disiplin ve Meslek Etiği");
    c.source = u8("  Yayın  ");
    // Passing the item makes this an edit: the id stays, and the folder for the new type is made
    // under the existing archive folder.
    const ContentItem moved = save(c, std::nullopt, item);
    EXPECT_EQ(moved.id, item.id);
    EXPECT_EQ(moved.menuNodeId, child(e.id, "Disiplin ve Meslek Etiği")->id);
    EXPECT_EQ(moved.reviewStatus, u8("onaylı"));
    EXPECT_EQ(moved.sourceDate, u8("01.01.2020"));
    EXPECT_EQ(moved.source, u8("Yayın"));
    // The item was moved, not copied.
    EXPECT_TRUE(ContentRepository::itemsOf(ceza.id).empty());
}

TEST_F(LegalCaseServiceTest, DecisionDocumentsAreReplacedRemovedOrRefusedBeforeAnyNote)
{
    LegalCase c;
    c.court = u8("Danıştay");
    ContentItem item = save(c, QByteArray("%PDF-1 ilk"), std::nullopt, false, u8("karar1.pdf"));
    ASSERT_TRUE(item.fileId);
    // Copied now because item is overwritten by the next save, and the old id is needed to check
    // that its bytes are gone.
    const QString first = *item.fileId;
    EXPECT_EQ(item.fileName, u8("karar1.pdf"));
    EXPECT_EQ(DocumentStore::bytes(first), QByteArray("%PDF-1 ilk"));

    // Without a name the document is "karar".
    item = save(c, QByteArray("%PDF-1 ikinci"), item);
    ASSERT_TRUE(item.fileId);
    EXPECT_NE(*item.fileId, first);
    EXPECT_EQ(item.fileName, u8("karar"));
    // The stored item must point to the new document as well, since the old one is deleted.
    EXPECT_EQ(ContentRepository::storedItem(item.id)->fileId, item.fileId);
    EXPECT_FALSE(DocumentStore::bytes(first));
    const QString second = *item.fileId;

    // Saving without bytes keeps the document; removal clears and deletes it.
    item = save(c, std::nullopt, item);
    // Absent bytes without the remove flag mean no change to the document.
    EXPECT_EQ(item.fileId, second);
    item = save(c, std::nullopt, item, true);
    EXPECT_FALSE(item.fileId);
    EXPECT_FALSE(item.fileName);
    EXPECT_FALSE(DocumentStore::bytes(second));

    // An empty document is refused before a note is written.
    const int items = ContentRepository::boxItemCount();
    LegalCase other;
    other.court = u8("Başka");
    try {
        save(other, QByteArray());
        // Does not end the test, so the item count below is checked even when no error was thrown.
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), u8("Dosya boş."));
    }
    // The case is new, so a note written before the refusal would show here as one item more.
    EXPECT_EQ(ContentRepository::boxItemCount(), items);
}
