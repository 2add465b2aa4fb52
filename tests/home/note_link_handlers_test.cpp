/*
 * Checks how refs in a note, "i:" for an item and "m:" for a menu, are resolved and opened. The
 * fixture stores a published branch and a hidden one but shows no screen, so a test chooses
 * whether a menu screen exists. The first test keeps a plain widget as the root, and the second
 * calls startHome, after which the same refs are resolved against the stores.
 */
#include "menu_test_support.h"

#include "notes/ui/note_link_opener.h"
#include "notes/ui/note_view_screen.h"

using namespace rudo;
using rudo::test::MenuScreenFixture;
using rudo::test::processEventsFor;
using rudo::test::runTask;
using rudo::test::waitFor;

namespace {

// A published branch and, below an unpublished menu, a hidden one.
class NoteLinkHandlersTest : public MenuScreenFixture {
protected:
    void SetUp() override
    {
        MenuScreenFixture::SetUp();
        putMenu(menu("k", "Kardiyoloji"));
        putMenu(hidden(menu("gizli", "Taslaklar")));
        // This menu is itself published; it counts as hidden through its parent, and the item
        // "taslak" through its grandparent.
        putMenu(menu("alt", "Alt dal", QStringLiteral("gizli")));
        putItem(note("acik", "k", 0, "Açık not"));
        putItem(note("taslak", "alt", 0, "Taslak not"));
    }
    void openLink(QWidget* context, const char* ref)
    {
        openNoteLink(context, QString::fromUtf8(ref));
        processEventsFor(10);
    }
};

} // namespace

TEST_F(NoteLinkHandlersTest, BeforeAnyMenuScreenLinksCountAsPresentAndOpenNothing)
{
    QWidget* page = new QWidget;
    shell->setRoot(page);
    window.show();
    // The same ref resolves to false in the next test, once a menu screen has been built.
    EXPECT_TRUE(noteLinkExists(QStringLiteral("i:taslak")));
    runTask(openNoteLink(page, QStringLiteral("i:acik")));
    EXPECT_EQ(snack(), QStringLiteral("Bu içerik bulunamadı."));
    EXPECT_EQ(top(), page);
}

TEST_F(NoteLinkHandlersTest, TheMenuScreenInstallsResolvingAndOpeningHooks)
{
    MenuScreen* home = startHome();
    const std::vector<std::pair<const char*, bool>> exists = {{"i:acik", true}, {"m:k", true},      {"i:taslak", false},
                                                              {"m:alt", false}, {"m:gizli", false}, {"i:hic", false}};
    for (const auto& [ref, expected] : exists)
        EXPECT_EQ(noteLinkExists(QString::fromUtf8(ref)), expected) << ref;

    // An unpublished target shows the notice and opens nothing.
    openLink(home, "i:taslak");
    EXPECT_TRUE(waitFor([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Bu içerik bulunamadı."));
    EXPECT_EQ(top(), home);
    shell->snackBars()->hideMessage();

    // A menu ref opens that menu's screen.
    openLink(home, "m:k");
    ASSERT_TRUE(waitFor([&] { return qobject_cast<MenuScreen*>(top()) != home; }));
    // The wait above also ends when the cast gives null, so the type of the new page is checked on
    // its own.
    auto* menuScreen = qobject_cast<MenuScreen*>(top());
    ASSERT_NE(menuScreen, nullptr);
    EXPECT_EQ(menuScreen->menuId(), std::optional<QString>(QStringLiteral("k")));
    EXPECT_EQ(menuScreen->title(), QStringLiteral("Kardiyoloji"));
    EXPECT_EQ(snack(), QString());

    // An item ref goes through the content opener, which records the visit.
    openLink(menuScreen, "i:acik");
    ASSERT_TRUE(waitFor([&] { return qobject_cast<NoteViewScreen*>(top()) != nullptr; }));
    auto* viewer = qobject_cast<NoteViewScreen*>(top());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->item().id, QStringLiteral("acik"));
    EXPECT_EQ(firstRecent(), QStringLiteral("i:acik"));
    EXPECT_EQ(snack(), QString());
}
