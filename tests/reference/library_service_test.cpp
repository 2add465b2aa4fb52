/*
 * These tests check library works that are kept as marker-prefixed text in ordinary content notes
 * and filed in a menu tree. A submitted work lands in a pending menu under the library root;
 * rejecting leaves it there with a reason, and approving moves it to the menu of its type, or to
 * the root if it has none. Further tests cover the text round trip, document replacement, listing
 * by sender and sort order. Service calls run through runTask, and refusals are compared by their
 * exact message. Both fixtures open the reference boxes before a test touches the tree, but only
 * the library one calls releaseAll itself; the sort order test does so after putting its own menus
 * and notes.
 */
#include "tree_test_support.h"

#include "accounts/auth_controller.h"
#include "core/app_errors.h"
#include "reference/document_store.h"
#include "reference/library_service.h"

using namespace rudo;
using rudo::test::runTask;

namespace {

class LibraryServiceTest : public rudo::test::TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        open(kContentVersionsBox);
        releaseAll();
    }

    // Authors is always filled, so notes built from this work carry a "Yazar / Kurum" line, which
    // the submit test expects in its full text.
    static LibraryResource work(const QString& title, const QString& type = QStringLiteral("Kitap"))
    {
        LibraryResource r;
        r.title = title;
        r.type = type;
        r.authors = QStringLiteral("Ecz. Ayşe Kaya");
        return r;
    }
    // Looks at direct children only, with nullopt meaning the top level, and returns the first
    // exact title match.
    static std::optional<MenuNode> child(const std::optional<QString>& parent, const QString& title)
    {
        for (const MenuNode& n : MenuRepository::childrenOf(parent))
            if (n.title == title)
                return n;
        return std::nullopt;
    }
    // Call this only after something has created the library root, such as a submit: the root
    // lookup is dereferenced unchecked.
    static MenuNode pendingMenu()
    {
        return child(child(std::nullopt, LibraryService::kRootTitle)->id, LibraryService::kPendingTitle).value();
    }
    // Returns the message of the ArgumentError, or a fixed placeholder when nothing was thrown, so
    // a missing refusal shows up as a text mismatch. Other exception types pass through and fail
    // the test.
    template <typename F>
    static QString argumentError(F&& f)
    {
        try {
            f();
        } catch (const ArgumentError& e) {
            return e.message();
        }
        return QStringLiteral("(hata yok)");
    }
    // Passes true for the rights declaration, because submit refuses a work without it.
    ContentItem submitted(const QString& title, const QString& type = QStringLiteral("Kitap"),
                          const QString& user = QStringLiteral("ayse"))
    {
        return runTask(LibraryService::submit(work(title, type), std::nullopt, std::nullopt, true, user));
    }
};

// The boxes open, nothing released yet.
class SortOrderTest : public rudo::test::TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
    }
};

} // namespace

TEST(LibraryResourceTest, NoteTextWritesOnlyFilledFieldsAndReadsBack)
{
    LibraryResource r;
    r.title = QStringLiteral("Klinik Eczacılık");
    r.type = QStringLiteral("Kitap");
    r.authors = QStringLiteral("Ecz. Ali Veli");
    // The title is not part of the text, which is why tryParse takes it as a separate argument.
    EXPECT_EQ(r.toNoteText(), QStringLiteral("§§LAB§§\nTür|Kitap\nYazar / Kurum|Ecz. Ali Veli"));

    // "|" is written as "¦"; a multi-line summary reads back joined by "\n",
    // blank lines inside it lost; labels follow their fixed order.
    r.summary = QStringLiteral("a|b\nikinci satır\n\nüçüncü  ");
    r.access = QStringLiteral("Açık erişim");
    r.status = LibrarySubmissionStatus::rejected;
    const QString text = r.toNoteText();
    // Writing trims the end of the summary but keeps its inner blank line; that line disappears
    // only on reading.
    EXPECT_TRUE(text.contains(QStringLiteral("Erişim|Açık erişim\nÖzet|a¦b\nikinci satır\n\nüçüncü\nDurum|Reddedildi")))
        << text.toStdString();
    const auto back = LibraryResource::tryParse(text, QStringLiteral("Başlık"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, QStringLiteral("Başlık"));
    // The replacement of "|" is one-way: "a|b" comes back as "a¦b".
    EXPECT_EQ(back->summary, QStringLiteral("a¦b\nikinci satır\nüçüncü"));
    EXPECT_EQ(back->status, LibrarySubmissionStatus::rejected);
    EXPECT_EQ(back->authors, QStringLiteral("Ecz. Ali Veli"));
}

TEST(LibraryResourceTest, ParsingNeedsTheMarkerAndAnExactTypeAndStatus)
{
    // Space around the type is tolerated, but a different case, a missing marker or a missing type
    // line each make the parse fail.
    EXPECT_TRUE(LibraryResource::tryParse(QStringLiteral("§§LAB§§\nTür|Kitap "), {}));
    EXPECT_FALSE(LibraryResource::tryParse(QStringLiteral("§§LAB§§\nTür|kitap"), {}));
    EXPECT_FALSE(LibraryResource::tryParse(QStringLiteral("Tür|Kitap"), {}));
    EXPECT_FALSE(LibraryResource::tryParse(QStringLiteral("§§LAB§§\nYıl|2020"), {}));
    // An unknown status does not reject the note. "onay bekliyor" differs from the real label only
    // in its first letter, so the work parses and its status stays empty.
    const auto r = LibraryResource::tryParse(QStringLiteral("§§LAB§§\nTür|Tez\nDurum|onay bekliyor"), {});
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->status);
    EXPECT_EQ(tryParseLibrarySubmissionStatus(QStringLiteral(" Onay bekliyor ")), LibrarySubmissionStatus::pending);

    // Without a title the display title falls back to the trimmed authors, and without those to
    // "Kaynak".
    LibraryResource empty;
    EXPECT_EQ(empty.displayTitle(), QStringLiteral("Kaynak"));
    empty.authors = QStringLiteral(" TİTCK ");
    empty.year = QStringLiteral("2024");
    EXPECT_EQ(empty.displayTitle(), QStringLiteral("TİTCK"));
    EXPECT_EQ(empty.subtitle(), QStringLiteral("TİTCK · 2024"));
}

TEST_F(LibraryServiceTest, SubmitStoresAPendingNoteInTheUnpublishedPendingMenu)
{
    // A pending menu someone published is unpublished again.
    const MenuNode root = runTask(MenuRepository::addNode(std::nullopt, QStringLiteral("Kütüphane ve Kaynaklar")));
    const MenuNode pending = runTask(MenuRepository::addNode(root.id, LibraryService::kPendingTitle));
    // Guards the premise: if the menu started out unpublished, the later check would prove
    // nothing.
    ASSERT_TRUE(pending.isPublished);

    const ContentItem item = submitted(QStringLiteral("Tezim"), QStringLiteral("Tez"), QStringLiteral("  ayse "));
    EXPECT_EQ(item.menuNodeId, pending.id);
    EXPECT_FALSE(MenuRepository::findById(pending.id)->isPublished);
    EXPECT_EQ(MenuRepository::childrenOf(std::nullopt).size(), 1u); // the root matched, not made again
    // Compares the whole text, so it pins the label order, the trimmed sender and the stored
    // wording of the rights declaration.
    EXPECT_EQ(item.noteText.value(),
              QStringLiteral("§§LAB§§\nTür|Tez\nYazar / Kurum|Ecz. Ayşe Kaya\nGönderen|ayse\nHak Beyanı|"
                             "Bu eserin hak sahibiyim ya da burada paylaşmak için hak sahibinden izin aldım.\n"
                             "Durum|Onay bekliyor"));
    EXPECT_TRUE(LibraryService::isInLibrary(item.menuNodeId));
    EXPECT_FALSE(LibraryService::isInLibrary(std::nullopt));
}

TEST_F(LibraryServiceTest, SubmitRefusalsStoreNothing)
{
    const auto before = ContentRepository::boxItemCount();
    // This call has both a blank sender and no declaration; the sender message wins, which fixes
    // the order of the two checks.
    EXPECT_EQ(argumentError([] {
                  runTask(LibraryService::submit(work(QStringLiteral("x")), std::nullopt, std::nullopt, false,
                                                 QStringLiteral("  ")));
              }),
              QStringLiteral("Gönderen belli değil; eser göndermek için giriş yapın."));
    EXPECT_EQ(argumentError([] {
                  runTask(LibraryService::submit(work(QStringLiteral("x")), std::nullopt, std::nullopt, false,
                                                 QStringLiteral("ayse")));
              }),
              QStringLiteral("Hak beyanını onaylamadan eser gönderilemez."));
    EXPECT_EQ(ContentRepository::boxItemCount(), before);
    // Not even the root menu may exist, so the refusal has to come before the menus are made.
    EXPECT_TRUE(MenuRepository::childrenOf(std::nullopt).empty());
}

TEST_F(LibraryServiceTest, ApproveAndRejectNeedThePublishRight)
{
    const ContentItem item = submitted(QStringLiteral("Tezim"), QStringLiteral("Tez"));
    const LibraryResource r = *LibraryResource::tryParse(*item.noteText, item.title);
    // The serialized record is kept so that a change to any stored field by a refused call is
    // noticed.
    const std::string stored = BoxStore::box(kContentBox)->get(item.id)->dump();
    EXPECT_EQ(argumentError([&] { runTask(LibraryService::approve(item, r)); }),
              QStringLiteral("Bu işlem için yayın yetkisi gerekir."));
    EXPECT_EQ(argumentError([&] { runTask(LibraryService::reject(item, r, QStringLiteral("eksik"))); }),
              QStringLiteral("Bu işlem için yayın yetkisi gerekir."));
    EXPECT_EQ(BoxStore::box(kContentBox)->get(item.id)->dump(), stored);

    // Granted only after the two refusals above, which depend on the right being absent.
    AuthController::instance().setPublishRightForTests(true);
    EXPECT_EQ(argumentError([&] { runTask(LibraryService::reject(item, r, QStringLiteral("  "))); }),
              QStringLiteral("Red sebebi yazılmadan gönderi reddedilemez."));
    const ContentItem rejected = runTask(LibraryService::reject(item, r, QStringLiteral(" künye eksik ")));
    EXPECT_EQ(rejected.menuNodeId, pendingMenu().id);
    EXPECT_EQ(LibraryResource::tryParse(*rejected.noteText, rejected.title)->reviewNote, QStringLiteral("künye eksik"));

    // Approving moves a "Tez" into the library's "Tez" menu, made when missing.
    const MenuNode root = *child(std::nullopt, LibraryService::kRootTitle);
    // Makes sure the menu is missing beforehand, so finding it later shows that approve created
    // it.
    ASSERT_FALSE(child(root.id, QStringLiteral("Tez")));
    // The resource passed here was parsed before the rejection and has no review note, so the
    // stored text must end up without "künye eksik".
    const ContentItem published = runTask(LibraryService::approve(rejected, r));
    const auto tez = child(root.id, QStringLiteral("Tez"));
    ASSERT_TRUE(tez);
    EXPECT_EQ(published.menuNodeId, tez->id);
    EXPECT_EQ(ContentRepository::storedItem(item.id)->menuNodeId, tez->id);
    const LibraryResource after = *LibraryResource::tryParse(*published.noteText, published.title);
    EXPECT_EQ(after.status, LibrarySubmissionStatus::approved);
    EXPECT_TRUE(after.reviewNote.isEmpty());

    // A work without type goes to the root itself.
    LibraryResource untypedWork = work(QStringLiteral("Türsüz"), QString());
    const ContentItem untyped = runTask(
        LibraryService::submit(untypedWork, std::nullopt, std::nullopt, true, QStringLiteral("ayse")));
    const ContentItem atRoot = runTask(LibraryService::approve(untyped, untypedWork));
    EXPECT_EQ(atRoot.menuNodeId, root.id);
}

TEST_F(LibraryServiceTest, ReplacingTheDocumentDeletesTheOldOneAfterStoring)
{
    const ContentItem first = runTask(LibraryService::save(work(QStringLiteral("Kılavuz")), std::nullopt,
                                                           QByteArray("eski"), QStringLiteral("eski.pdf")));
    // Kept aside to look the old document up after the replacement.
    const QString oldId = first.fileId.value();
    EXPECT_EQ(first.fileName, QStringLiteral("eski.pdf"));
    EXPECT_TRUE(DocumentStore::bytes(oldId));

    // Passing the existing item makes this an update. The new file gets its own id instead of
    // overwriting the old bytes, so the item must point to the new id once the old document is
    // gone.
    const ContentItem second = runTask(
        LibraryService::save(work(QStringLiteral("Kılavuz")), first, QByteArray("yeni"), QStringLiteral("yeni.pdf")));
    EXPECT_NE(second.fileId, first.fileId);
    EXPECT_EQ(DocumentStore::bytes(*second.fileId), QByteArray("yeni"));
    EXPECT_FALSE(DocumentStore::bytes(oldId));
    EXPECT_EQ(ContentRepository::storedItem(first.id)->fileId, second.fileId);

    // An empty file is refused before anything is written to the tree.
    const auto count = ContentRepository::boxItemCount();
    EXPECT_EQ(
        argumentError([] { runTask(LibraryService::save(work(QStringLiteral("Boş")), std::nullopt, QByteArray())); }),
        QStringLiteral("Dosya boş."));
    EXPECT_EQ(ContentRepository::boxItemCount(), count);
}

TEST_F(LibraryServiceTest, SubmissionsByMatchesTheUserInAnyCaseNewestFirst)
{
    const ContentItem older = submitted(QStringLiteral("Birinci"));
    ContentItem older2 = older;
    // Moved back a day so that the order does not hang on two submissions made almost at the same
    // moment.
    older2.createdAt = older.createdAt.addDays(-1);
    runTask(ContentRepository::update(older2));
    submitted(QStringLiteral("İkinci"));
    submitted(QStringLiteral("Başkası"), QStringLiteral("Kitap"), QStringLiteral("mehmet"));
    // A note in the library that is no library note is not listed.
    runTask(ContentRepository::addNote(pendingMenu().id, QStringLiteral("Düz not"), QStringLiteral("metin")));

    QStringList titles;
    for (const LibraryEntry& e : LibraryService::submissionsBy(QStringLiteral("  AYSE ")))
        titles << e.item.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("İkinci"), QStringLiteral("Birinci")}));
    // A blank user name matches nobody rather than everybody.
    EXPECT_TRUE(LibraryService::submissionsBy(QStringLiteral(" ")).empty());
    // Counts the works of both senders, two from ayse and one from mehmet; the plain note is left
    // out.
    EXPECT_EQ(LibraryService::all().size(), 3u);
}

TEST_F(SortOrderTest, NewMenusAndMovedItemsGoAfterTheHighestOrder)
{
    putMenu(menu("a", "A", {}, 0));
    // The gap between 0 and 5 tells the two rules apart: counting the menus would give the new one
    // 2 and put it before "B", while the highest order plus one gives 6.
    putMenu(menu("b", "B", {}, 5));
    putItem(note("n1", "a", 0));
    putItem(note("n2", "b", 0));
    putItem(note("n3", "b", 7));
    releaseAll();
    const MenuNode added = runTask(MenuRepository::addNode(std::nullopt, QStringLiteral("C")));
    EXPECT_EQ(added.sortOrder, 6);
    EXPECT_EQ(MenuRepository::childrenOf(std::nullopt).back().id, added.id);
    const ContentItem moved = runTask(
        ContentRepository::moveTo(*ContentRepository::storedItem(QStringLiteral("n1")), QStringLiteral("b")));
    // Menu "b" holds orders 0 and 7, so the moved note gets 7 + 1 = 8.
    EXPECT_EQ(moved.sortOrder, 8);
    // Without gaps the order is the count, as before.
    const ContentItem back = runTask(ContentRepository::moveTo(moved, QStringLiteral("a")));
    EXPECT_EQ(back.sortOrder, 0);
}
