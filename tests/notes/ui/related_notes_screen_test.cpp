/*
 * Runs the related-notes screen against a small menu tree and notes stored in test boxes. The
 * fixture opens the boxes, redirects taps on hits into a log and stores two published menus and an
 * unpublished one; each test then adds notes, calls releaseAll() and builds the screen. The first
 * test holds the index build back to see the busy state turn into results. The second works
 * through the first search, taps on hits, queries without hits and a new query.
 */
#include "notes/ui/related_notes_screen.h"

#include "notes/search_warmup.h"
#include "notes/ui/global_search_results.h"
#include "reference/document_store.h"
#include "reference/tree_test_support.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace rudo;

namespace {

// A global, so that the captureless openers set in SetUp can write to it; SetUp clears it because
// it outlives a single test.
QStringList openedLog;

// Finishes without suspending, so a logging opener can hand back a completed task.
QCoro::Task<> opened() { co_return; }

ContentItem noteItem(const QString& id, const QString& menuId, const QString& title, const QString& text)
{
    ContentItem c;
    c.id = id;
    c.menuNodeId = menuId;
    c.type = ContentType::note;
    c.title = title;
    c.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
    c.noteText = text;
    return c;
}

QStringList bodyIds(const GlobalSearchResult& r)
{
    QStringList ids;
    for (const NoteSearchHit& hit : r.bodyHits)
        ids << hit.item.id;
    return ids;
}

class RelatedNotesScreenTest : public test::TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        open(kContentFilesBox);
        openedLog.clear();
        // The openers replace real navigation: a tap leaves an entry such as "menu:a" or
        // "item:n1/alkol" to compare.
        setSearchHitOpeners({[](QWidget*, QString menuId, QString) {
                                 openedLog << "menu:" + menuId;
                                 return opened();
                             },
                             [](QWidget*, ContentItem item, QStringList tokens) {
                                 openedLog << "item:" + item.id + "/" + tokens.join(',');
                                 return opened();
                             }});
        // Both tests hang a matching note under this branch and expect it to stay out of the
        // results.
        MenuNode hidden = menu("u", "Taslaklar");
        hidden.isPublished = false;
        for (const MenuNode& n :
             {menu("m", "Toksikoloji"), menu("a", "Alkol zehirlenmesi", QStringLiteral("m")), hidden})
            putMenu(n);
    }
};

} // namespace

TEST_F(RelatedNotesScreenTest, OpenedBeforeTheIndexesExistShowsProgressThenTheHits)
{
    // A reference heavy enough to be indexed on a worker; the build waits for
    // the test's signal.
    putItem(noteItem(QStringLiteral("agir"), QStringLiteral("m"), QStringLiteral("Etanol"),
                     QString(400000, u'a') + QStringLiteral(" alkol kan düzeyi")));
    putItem(noteItem(QStringLiteral("gizli"), QStringLiteral("u"), QStringLiteral("Taslak"),
                     QStringLiteral("alkol taslağı")));
    releaseAll();
    // The worker reads this by reference and sleeps in 2 ms steps until it turns true, so the test
    // decides how long the screen stays busy.
    std::atomic<bool> go = false;
    std::optional<Completer<>> build = prepareSearchIndexes(ContentRepository::allList(),
                                                            DocumentStore::loadSearchTexts(), MenuRepository::allList(),
                                                            [&go](const SearchIndexJob& job) {
                                                                while (!go)
                                                                    QThread::msleep(2);
                                                                return buildSearchIndexParts(job);
                                                            });
    ASSERT_TRUE(build);

    RelatedNotesScreen screen(QStringLiteral("İlgili notlar"), QStringLiteral("alkol"));
    screen.resize(1000, 720);
    screen.show();
    // The busy state is only recorded here; the checks wait until the worker has been released, so
    // a failure cannot leave it spinning.
    const bool busyFirst = screen.isBusy() && screen.progress()->isVisible() && !screen.resultsList();
    const bool shot = test::saveScreenshot(&screen, QStringLiteral("related_notes_busy"));
    go = true;
    EXPECT_TRUE(shot);
    EXPECT_TRUE(busyFirst);
    ASSERT_TRUE(test::waitFor([&] { return !screen.isBusy() && screen.resultsList(); }));
    EXPECT_FALSE(screen.progress()->isVisible());
    EXPECT_EQ(bodyIds(screen.result()), QStringList{"agir"}); // never the unpublished branch's note
    ASSERT_EQ(screen.result().menus.size(), 1u);
    EXPECT_EQ(screen.result().menus[0].id, QStringLiteral("a"));
    EXPECT_TRUE(screen.resultsList()->isVisible());
}

TEST_F(RelatedNotesScreenTest, EveryChangeSearchesAndHitsOpenWithTheirTokens)
{
    // "alkol" stands only in the text of n1 and only in the title of n2, so n1 lands in bodyHits
    // and n2 in contents.
    putItem(noteItem(QStringLiteral("n1"), QStringLiteral("a"), QStringLiteral("Metanol <b>x</b>"),
                     QStringLiteral("Metanol ve alkol birlikte alındığında görme kaybı yapabilir.")));
    putItem(noteItem(QStringLiteral("n2"), QStringLiteral("m"), QStringLiteral("Alkol ve ilaç"),
                     QStringLiteral("Etkileşimler")));
    putItem(noteItem(QStringLiteral("gizli"), QStringLiteral("u"), QStringLiteral("Alkol taslağı"),
                     QStringLiteral("alkol")));
    releaseAll();

    RelatedNotesScreen screen(QStringLiteral("İlgili notlar"), QStringLiteral("alkol"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("İlgili notlar"));
    EXPECT_EQ(screen.field()->placeholderText(), QStringLiteral("Ara..."));
    EXPECT_FALSE(screen.isBusy());
    ASSERT_NE(screen.resultsList(), nullptr);
    EXPECT_EQ(bodyIds(screen.result()), QStringList{"n1"});
    ASSERT_EQ(screen.result().contents.size(), 1u);
    EXPECT_EQ(screen.result().contents[0].id, QStringLiteral("n2"));

    screen.resize(1000, 720);
    screen.show();
    EXPECT_TRUE(test::saveScreenshot(&screen, QStringLiteral("related_notes_screen")));
    TextScale::apply(1.3);
    screen.resize(380, 720);
    EXPECT_TRUE(test::saveScreenshot(&screen, QStringLiteral("related_notes_screen_narrow")));
    TextScale::apply(1.0);

    GlobalSearchResultsList* list = screen.resultsList();
    // A card's object name is a prefix for its kind plus the id. The signal is emitted directly,
    // so no click position is needed.
    for (const char* key : {"menu-sonuc-a", "icerik-sonuc-n2", "not-sonuc-n1"})
        emit list->findChild<ListCard*>(QString::fromUtf8(key))->tapped();
    // The body hit hands the search token "alkol" to the opener, while the title hit passes an
    // empty list, hence nothing after the slash.
    EXPECT_EQ(openedLog, (QStringList{"menu:a", "item:n2/", "item:n1/alkol"}));

    // Empty text and a single letter, even one padded as " k ", lead to the empty label.
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral(" k ")}) {
        SCOPED_TRACE(text.toStdString());
        screen.field()->setText(text);
        ASSERT_NE(screen.resultsList()->emptyLabel(), nullptr);
        EXPECT_EQ(screen.resultsList()->emptyLabel()->text(),
                  QStringLiteral("Bu konuda not bulunamadı. Arama kutusundaki kelimeleri değiştirmeyi deneyin."));
    }
    // n1 has "Metanol" in its title, so the note that was a body hit for "alkol" is now found in
    // contents.
    screen.field()->setText(QStringLiteral("metanol"));
    EXPECT_EQ(screen.resultsList()->emptyLabel(), nullptr);
    ASSERT_EQ(screen.result().contents.size(), 1u);
    EXPECT_EQ(screen.result().contents[0].id, QStringLiteral("n1"));
}
