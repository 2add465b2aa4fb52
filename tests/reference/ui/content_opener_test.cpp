/*
 * Opens content items from the home menu screen and checks what each opening leaves behind: a
 * notice, a browser address, an opened file, a pushed page, and the newest recent entry. The
 * fixture stores one menu, "k", before the tests run, and the home screen is started on first use
 * and then reused as the context. Openings that finish at once are run to their end, while those
 * that push a page are only started, because they stay suspended until that page is popped. Tests
 * that open several pages therefore pop and pump events in between, so that the next check starts
 * from the home screen again.
 */
#include "home/menu_test_support.h"

#include "accounts/user_access.h"
#include "core/app_paths.h"
#include "drugs/ui/drug_list_opener.h"
#include "drugs/ui/paid_drugs_screen.h"
#include "notes/ui/lab_param_view_screen.h"
#include "notes/ui/note_view_screen.h"
#include "reference/document_store.h"
#include "reference/nav_resolve.h"
#include "reference/ui/code_item_screen.h"
#include "reference/ui/content_opener.h"
#include "reference/ui/quick_entry.h"

#include <QDir>
#include <QFile>

using namespace rudo;
using rudo::test::MenuScreenFixture;
using rudo::test::processEventsFor;
using rudo::test::runTask;

namespace {

class ContentOpenerTest : public MenuScreenFixture {
protected:
    // The home screen as the context of every opening.
    void SetUp() override
    {
        MenuScreenFixture::SetUp();
        putMenu(menu("k", "Kardiyoloji"));
    }
    // Starts the home screen on the first call and returns the same one afterwards, so comparing
    // top() with context() tells whether a page was pushed over it.
    MenuScreen* context()
    {
        if (!home)
            home = startHome();
        return home;
    }
    // Opens an item that shows at most a notice (it completes at once).
    void open(const ContentItem& item) { runTask(openContentItem(context(), item)); }
    // Opens an item that pushes a page; yields the page (the opening waits for it).
    QWidget* openPage(const ContentItem& item, bool forceEdit = false, QStringList highlight = {})
    {
        // The task is dropped on purpose: it is still suspended while the page is open, so running
        // it to its end here would wait for a pop that the test makes only later.
        openContentItem(context(), item, forceEdit, highlight);
        processEventsFor(5);
        // Null means that nothing was pushed. A qobject_cast of null is null as well, so the
        // callers' null checks cover both a missing page and one of the wrong class.
        return top() == context() ? nullptr : top();
    }
    // Writes the visitor's feature switch straight into the access box, without going through a
    // settings screen.
    static void disableDrugDb()
    {
        BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::drugDb), Record(false));
    }
    // A code-list entry under the given code-list root.
    void putCodeEntry(const char* root, const char* id, const char* title)
    {
        // The tree is known by the root's title, such as "ICD-10" or "ATC", not by its id, which
        // is "kod" for both. The entry hangs two levels down: root "kod", range "kod-a", then the
        // list stored under the key "kod-a".
        putMenu(menu("kod", root));
        putMenu(menu("kod-a", "A00-A09 Bağırsak enfeksiyonları", QStringLiteral("kod")));
        BoxStore::box(kCodeListBox)->put(QStringLiteral("kod-a"), list({id, title}));
    }
    // Builds an item shaped like a code-list entry, in the same menu "kod-a", without writing it
    // to the store.
    static ContentItem codeEntry(const char* id, const char* title)
    {
        ContentItem c = note(id, "kod-a", 0, "");
        // The text has to go: an item with note text is not taken for a code entry, as the ATC
        // test checks.
        c.noteText.reset();
        c.title = QString::fromUtf8(title);
        return c;
    }

    MenuScreen* home = nullptr;
};

} // namespace

TEST_F(ContentOpenerTest, LinksOpenInTheBrowserOnlyAsHttpAddresses)
{
    // A refused address never reaches the browser, yet the visit still becomes the newest recent
    // entry.
    open(link("a", "k", "ftp://x"));
    EXPECT_EQ(snack(), QStringLiteral("Bağlantı geçerli bir http(s) adresi değil."));
    EXPECT_TRUE(urls.isEmpty());
    EXPECT_EQ(firstRecent(), QStringLiteral("i:a"));

    // The spaces around the address are trimmed and the query is kept.
    open(link("b", "k", "  https://ornek.org/kilavuz?s=1  "));
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls.front().toString(), QStringLiteral("https://ornek.org/kilavuz?s=1"));
    EXPECT_EQ(firstRecent(), QStringLiteral("i:b"));
}

TEST_F(ContentOpenerTest, TheVisitAndTheBadgeActionAreRecordedAlsoWhenOpeningFails)
{
    logIn();
    // Taken after the login, so that only the opening can account for a difference. The whole
    // state is compared, which keeps the test independent of the counter that moves.
    const std::string before = badgeState();
    open(link("a", "k", "javascript:alert(1)"));
    EXPECT_EQ(firstRecent(), QStringLiteral("i:a"));
    EXPECT_NE(badgeState(), before);
}

TEST_F(ContentOpenerTest, DrugDatabaseNotesNeedTheDrugSwitchForVisitors)
{
    // The marker line turns the note into a link to the drug list, and the line below it sets the
    // filter: "recete=yeşil" becomes the prescription type "yeşil".
    const ContentItem db = note("db", "k", 0, "§§ILACDB§§\nrecete=yeşil");
    disableDrugDb();
    open(db);
    EXPECT_EQ(snack(), QStringLiteral("İlaç Veritabanı bu hesapta kapalı."));
    EXPECT_EQ(top(), context());
    EXPECT_EQ(firstRecent(), QStringLiteral("i:db"));

    // Switched on (or logged in): the list opens with the note's title and filter.
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::drugDb), Record(true));
    auto* drugs = qobject_cast<PaidDrugsScreen*>(openPage(db));
    ASSERT_NE(drugs, nullptr);
    EXPECT_EQ(drugs->title(), QStringLiteral("db"));
    EXPECT_EQ(drugs->filter().prescriptionType, QStringLiteral("yeşil"));
    EXPECT_EQ(drugs->description(), QString());
}

TEST_F(ContentOpenerTest, WithoutABuilderTheDrugListCannotOpen)
{
    context();
    // An empty builder leaves openDrugList with nothing to create the page from, so it has to end
    // in a notice and leave the home screen on top.
    setDrugListBuilder({});
    runTask(openDrugList(context(), QStringLiteral("a"), std::nullopt, QStringLiteral("b")));
    EXPECT_EQ(snack(), QStringLiteral("İlaç Veritabanı açılamadı."));
    EXPECT_EQ(top(), context());
}

TEST_F(ContentOpenerTest, NotesOpenInTheirViewerWithTheFirstHighlightTerm)
{
    auto* plain = qobject_cast<NoteViewScreen*>(openPage(note("n", "k"), false, {"ramipril", "doz"}));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->initialSearch(), QStringLiteral("ramipril"));
    // Popping lets the suspended opening finish and puts the home screen back on top before the
    // next one starts.
    shell->pop();
    processEventsFor(5);

    auto* lab = qobject_cast<LabParamViewScreen*>(openPage(note("lab", "k", 0, "§§LAB§§\nTest: 1"), false, {"a", "b"}));
    ASSERT_NE(lab, nullptr);
    // The lab viewer gets the whole list of terms, whereas the plain note viewer above starts its
    // search with the first one only.
    EXPECT_EQ(lab->highlight(), (QStringList{"a", "b"}));
}

TEST_F(ContentOpenerTest, CodeListEntriesOpenInTheCodeItemScreen)
{
    putCodeEntry("ICD-10", "A00", "A00 - Kolera");
    context();
    const ContentItem entry = CodeListStore::byId(QStringLiteral("A00")).value();
    EXPECT_EQ(codeTreeOfItem(entry), CodeTree::icd10);
    auto* code = qobject_cast<CodeItemScreen*>(openPage(entry));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->item().id, QStringLiteral("A00"));
    shell->pop();
    processEventsFor(5);

    // With forceEdit the note viewer; a code the store does not know, too.
    auto* edit = qobject_cast<NoteViewScreen*>(openPage(entry, true));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->forceEdit());
    shell->pop();
    processEventsFor(5);
    // B99 has the same menu and title form as a real entry, so the missing store record alone
    // makes the difference.
    const ContentItem unknown = codeEntry("B99", "B99 - Başka");
    EXPECT_FALSE(codeTreeOfItem(unknown));
    EXPECT_NE(qobject_cast<NoteViewScreen*>(openPage(unknown)), nullptr);
}

TEST_F(ContentOpenerTest, CodeTreesAreNamedByTheNearestCodeListTitle)
{
    putCodeEntry("ATC", "N02BE01", "N02BE01 - Parasetamol");
    context();
    const ContentItem entry = CodeListStore::byId(QStringLiteral("N02BE01")).value();
    EXPECT_EQ(codeTreeOfItem(entry), CodeTree::atc);
    // Two near misses of the same stored entry follow: one has note text, the other a title
    // without the leading "N02BE01 - ". Neither belongs to a code tree any more.
    ContentItem withText = entry;
    withText.noteText = QStringLiteral("metin");
    EXPECT_FALSE(codeTreeOfItem(withText));
    ContentItem plainTitle = entry;
    plainTitle.title = QStringLiteral("Parasetamol");
    EXPECT_FALSE(codeTreeOfItem(plainTitle));
}

TEST_F(ContentOpenerTest, StoredDocumentsOpenOnlyAsDocumentTypes)
{
    context();
    ContentItem missing = document("d1", "k");
    missing.fileId = QStringLiteral("yok");
    open(missing);
    EXPECT_EQ(snack(), QStringLiteral("Belge veritabanında bulunamadı."));
    EXPECT_TRUE(files.isEmpty());

    ContentItem script = document("d2", "k");
    // The store accepts the script; the refusal comes at opening, and no file is handed on.
    script.fileId = DocumentStore::put("#!/bin/sh\nrm -rf ~\n", QStringLiteral("kur.sh"));
    open(script);
    EXPECT_EQ(snack(), QStringLiteral("Bu dosya türü açılamaz."));
    EXPECT_TRUE(files.isEmpty());

    ContentItem pdf = document("d3", "k");
    pdf.fileId = DocumentStore::put("%PDF-1.4", QStringLiteral("kılavuz.pdf"));
    open(pdf);
    ASSERT_EQ(files.size(), 1);
    // What gets opened is a copy in the temporary folder, and it keeps the .pdf ending.
    EXPECT_TRUE(files.front().toLocalFile().startsWith(AppPaths::tempDir()));
    EXPECT_TRUE(files.front().toLocalFile().endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(firstRecent(), QStringLiteral("i:d3"));
}

TEST_F(ContentOpenerTest, ACopyThatCannotBeWrittenIsReportedAndRecorded)
{
    context();
    ContentItem pdf = document("d", "k");
    pdf.fileId = DocumentStore::put("%PDF-1.4", QStringLiteral("a.pdf"));
    // A file where the folder of the copies should be: the copy cannot be written.
    QDir().mkpath(AppPaths::tempDir());
    QFile blocker(AppPaths::tempDir() + QStringLiteral("/rudo_open"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open(pdf);
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Belge açılamadı: "))) << snack().toStdString();
    // The notice quotes the error, but the home folder must not appear in it.
    EXPECT_FALSE(snack().contains(QDir::homePath() + QLatin1Char('/')));
    EXPECT_TRUE(files.isEmpty());
    // Besides the notice, the failure is kept as an entry in the "errors" list of the usage
    // statistics.
    const auto errors = BoxStore::box(kUsageStatsBox)->get(QStringLiteral("errors"));
    ASSERT_TRUE(errors && errors->is_array() && !errors->empty());
}

TEST_F(ContentOpenerTest, LegacyFilePathsOpenOnlyInsideTheDataFolder)
{
    context();
    const QString inside = AppPaths::documentsDir() + QStringLiteral("/eski/rapor.pdf");
    QDir().mkpath(QFileInfo(inside).path());
    QFile f(inside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();
    const QString outside = AppPaths::tempDir() + QStringLiteral("/disari.pdf");
    QDir().mkpath(AppPaths::tempDir());
    QFile g(outside);
    // The outside file really exists, so its refusal is due to where it lies and not to a missing
    // file.
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();

    // The refused paths are a file outside, a path that starts with the documents folder but
    // climbs out through "..", a system file, and a folder that lies inside but is no file.
    for (const QString& path : {outside, AppPaths::documentsDir() + QStringLiteral("/../tmp/disari.pdf"),
                                QStringLiteral("/etc/passwd"), AppPaths::documentsDir() + QStringLiteral("/eski")}) {
        ContentItem item = document("d", "k");
        item.filePath = path;
        open(item);
        EXPECT_TRUE(files.isEmpty()) << path.toStdString();
    }
    ContentItem item = document("d", "k");
    item.filePath = inside;
    open(item);
    ASSERT_EQ(files.size(), 1);
    // The path handed over is the canonical one, with links and ".." resolved.
    EXPECT_EQ(files.front().toLocalFile(), QFileInfo(inside).canonicalFilePath());

    // Neither id nor path: nothing, silently.
    open(document("e", "k"));
    EXPECT_EQ(files.size(), 1);
    EXPECT_EQ(firstRecent(), QStringLiteral("i:e"));
}

TEST_F(ContentOpenerTest, QuickEntriesOpenMenusThroughTheCallerAndItemsThroughTheOpener)
{
    putItem(link("l", "k", "https://ornek.org"));
    context();
    QuickEntry menuEntry;
    menuEntry.menu = MenuRepository::findById(QStringLiteral("k"));
    QStringList opened;
    // This lambda is a plain function: it notes the id at the call and returns a task. The
    // coroutine is the inner lambda, which captures nothing, so its frame does not depend on the
    // temporary lambda object that is gone after the return.
    const OpenMenuOperation openMenu = [&opened](MenuNode node) -> QCoro::Task<> {
        opened << node.id;
        return []() -> QCoro::Task<> { co_return; }();
    };
    runTask(openQuickEntry(context(), menuEntry, openMenu));
    EXPECT_EQ(opened, QStringList{"k"});
    EXPECT_TRUE(urls.isEmpty());

    const std::vector<QuickEntry> entries = resolveQuickEntries({QStringLiteral("i:l")}, false);
    ASSERT_EQ(entries.size(), 1u);
    runTask(openQuickEntry(context(), entries.front(), openMenu));
    EXPECT_EQ(urls.size(), 1);
    // Still one: the link went through the opener and not through the caller's menu operation.
    EXPECT_EQ(opened.size(), 1);
}
