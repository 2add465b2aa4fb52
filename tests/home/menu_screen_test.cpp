/*
 * GoogleTest cases that drive a menu screen inside a real window: its list, side pane, search,
 * breadcrumb, actions and look. A test stores its menus and items first, then starts the home or
 * one menu through the fixture, sends taps, keys or signals, and checks the rows, the top of the
 * shell and the visit history. Loading, searching and resizing finish through the event loop, so
 * checks that depend on them sit behind processEventsFor or waitFor. Session, theme and navigation
 * history are application-wide, so a test clears or restores them where a later check would
 * otherwise see leftovers.
 */
#include "menu_test_support.h"

#include "accounts/user_access.h"
#include "calculators/ui/calculator_note_opener.h"
#include "common/themed_look.h"
#include "drugs/ui/paid_drugs_screen.h"
#include "home/home_header.h"
#include "notes/menu_search_controller.h"
#include "notes/ui/global_search_results.h"
#include "notes/ui/lab_param_view_screen.h"
#include "notes/ui/note_view_screen.h"
#include "reference/ui/code_item_screen.h"
#include "reference/ui/menu_actions.h"
#include "reference/ui/menu_breadcrumb.h"
#include "reference/ui/menu_opener.h"
#include "reference/ui/tree_menu_screen.h"
#include "system/ui/disclaimer_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/header_icon_box.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/section_header.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace rudo;
using rudo::test::MenuScreenFixture;
using rudo::test::processEventsFor;
using rudo::test::runTask;
using rudo::test::waitFor;

namespace {

// Adds one shared data set to the common fixture. For menu k it yields five rows: two headings,
// the two notes and the published child, while the unpublished k2 must stay out of the list.
class MenuScreenTest : public MenuScreenFixture {
protected:
    // Kardiyoloji: two items, a published and an unpublished child menu.
    void putCardiology()
    {
        putMenu(menu("k", "Kardiyoloji"));
        putMenu(menu("k1", "Hipertansiyon", QStringLiteral("k"), 1));
        putMenu(hidden(menu("k2", "Taslak", QStringLiteral("k"), 2)));
        putItem(note("n1", "k", 1, "Birinci not"));
        putItem(note("n2", "k", 2, "İkinci not"));
    }
};

using test::ThemedLook;

// findChild searches all descendants by object name and gives null when no QLabel matches, so the
// tests assert on emptyText and panePlaceholder before they rely on them.
QLabel* label(QWidget* screen, const char* key) { return screen->findChild<QLabel*>(QString::fromLatin1(key)); }

} // namespace

TEST_F(MenuScreenTest, AMenuListsItsContentsThenItsPublishedMenusUnderHeadings)
{
    putCardiology();
    putMenu(menu("e", "Boş"));
    putMenu(hidden(menu("e1", "Gizli", QStringLiteral("e"))));
    // The list is read when the screen loads, so the menus above are stored before it starts.
    MenuScreen* screen = startMenu(QStringLiteral("k"), QStringLiteral("Kardiyoloji"));

    EXPECT_EQ(screen->body(), MenuScreen::Body::list);
    // Heading rows come back with a leading "# ". The text given to note() as its last argument
    // does not show up here.
    EXPECT_EQ(rows(screen), (QStringList{"# İçerikler", "n1", "n2", "# Menüler", "Hipertansiyon"}));
    // The model keeps the heading in mixed case and only the drawn text is upper case. Turkish
    // rules apply: the small i becomes a dotted İ, where QString::toUpper alone would give a plain
    // I.
    EXPECT_EQ(SectionHeader::displayText(QStringLiteral("İçerikler")), QStringLiteral("İÇERİKLER"));
    EXPECT_EQ(SectionHeader::displayText(QStringLiteral("Menüler")), QStringLiteral("MENÜLER"));
    EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Kardiyoloji"));
    EXPECT_EQ(screen->deepLinkRef(), QStringLiteral("m:k"));
    // Menu tiles end with a chevron; alternate shading counts within each section.
    const MenuListModel* model = screen->listView()->menuModel();
    // Headings occupy model rows too: 0 is the contents heading, 1 and 2 are the notes, 3 is the
    // menus heading and 4 is Hipertansiyon.
    EXPECT_EQ(model->index(4).data(ListCardRole::Trailing).toString(), QStringLiteral("chevron_right"));
    // n2 is the second card of its section, so its position is 1. Hipertansiyon starts the next
    // section and is back at 0, although its model row is 4.
    EXPECT_EQ(model->index(2).data(ListCardRole::RowPosition).toInt(), 1);
    EXPECT_EQ(model->index(4).data(ListCardRole::RowPosition).toInt(), 0);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("menu_screen_list")));

    // Only unpublished children and no item: the empty body.
    auto* empty = new MenuScreen(QStringLiteral("e"), QStringLiteral("Boş"));
    // This screen is pushed by hand instead of through startMenu, so the test itself runs the
    // event loop before it reads the body.
    shell->push(empty);
    processEventsFor(10);
    EXPECT_EQ(empty->body(), MenuScreen::Body::empty);
    ASSERT_NE(label(empty, "emptyText"), nullptr);
    EXPECT_EQ(label(empty, "emptyText")->text(), QStringLiteral("Henüz bir şey yok."));
}

TEST_F(MenuScreenTest, ALinkTileShowsItsAddressAndTheHomeShowsThePublishedRootMenus)
{
    putMenu(menu("r1", "Kardiyoloji", {}, 1));
    putMenu(hidden(menu("r2", "Taslak", {}, 2)));
    putMenu(menu("r3", "Hukuk", {}, 3));
    putItem(link("l1", "r1", "https://ornek.org/kilavuz"));
    MenuScreen* home = startHome();
    // The home has no menu of its own to link to, so its reference is empty, whereas a menu screen
    // gives "m:" followed by the menu id.
    EXPECT_FALSE(home->deepLinkRef());
    EXPECT_EQ(home->body(), MenuScreen::Body::home);
    EXPECT_EQ(rows(home), (QStringList{"Kardiyoloji", "Hukuk"}));
    EXPECT_EQ(home->findChild<AppBar*>(), nullptr);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_screen")));

    tapMenu(home, QStringLiteral("r1"));
    auto* screen = qobject_cast<MenuScreen*>(top());
    ASSERT_NE(screen, nullptr);
    // A tap on a tile records the visit. Menus are stored as "m:id" and notes as "i:id", the same
    // form that deepLinkRef returns.
    EXPECT_EQ(firstRecent(), QStringLiteral("m:r1"));
    // Row 0 is the contents heading, so the only item of r1 is at row 1.
    const QModelIndex tile = screen->listView()->menuModel()->index(1);
    EXPECT_EQ(tile.data(ListCardRole::Subtitle).toString(), QStringLiteral("https://ornek.org/kilavuz"));
    EXPECT_EQ(tile.data(ListCardRole::Icon).toString(), QStringLiteral("link"));
    EXPECT_EQ(tile.data(ListCardRole::Color).value<QColor>(), AppTheme::current().scheme.tertiary);
}

TEST_F(MenuScreenTest, AtAThousandPixelsANoteOpensInThePaneWithoutABadgeAction)
{
    putCardiology();
    putItem(note("lab", "k", 3, "§§LAB§§\nDeğer: 5"));
    putItem(note("db", "k", 4, "§§ILACDB§§\nTansiyon ilaçları\nrecete=kırmızı"));
    logIn();
    MenuScreen* screen = startMenu(QStringLiteral("k"), QStringLiteral("Kardiyoloji"));
    // The fixture's window is used at its starting size here. Together with the 999 pixel case in
    // the next test this fixes the limit as inclusive: 1000 is wide, 999 is not.
    ASSERT_TRUE(screen->isWide());
    EXPECT_TRUE(screen->isTwoPane());
    ASSERT_NE(label(screen, "panePlaceholder"), nullptr);
    EXPECT_EQ(label(screen, "panePlaceholder")->text(), QStringLiteral("Soldan bir içerik seçin"));
    // Snapshot for two later comparisons: opening a note in the pane must leave the badge state
    // equal, while opening the drug list full screen must change it.
    const std::string badgesBefore = badgeState();

    tapItem(screen, QStringLiteral("n1"));
    // The top of the shell is still the menu screen, because the pane hosts the viewer inside it
    // and nothing is pushed.
    EXPECT_EQ(top(), screen);
    ASSERT_TRUE(screen->paneItem());
    EXPECT_EQ(screen->paneItem()->id, QStringLiteral("n1"));
    auto* viewer = qobject_cast<NoteViewScreen*>(screen->paneViewer());
    ASSERT_NE(viewer, nullptr);
    // The pane names its viewer "pane-" plus the item id, so a lookup by name can tell which note
    // is loaded.
    EXPECT_EQ(viewer->objectName(), QStringLiteral("pane-n1"));
    EXPECT_EQ(viewer->deepLinkRef(), QStringLiteral("i:n1"));
    EXPECT_EQ(firstRecent(), QStringLiteral("i:n1"));
    EXPECT_EQ(badgeState(), badgesBefore);
    EXPECT_EQ(screen->listView()->width(), MenuScreen::kListColumnWidth);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("menu_screen_two_pane")));

    // A field note opens in the pane in its own viewer.
    tapItem(screen, QStringLiteral("lab"));
    auto* lab = qobject_cast<LabParamViewScreen*>(screen->paneViewer());
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->objectName(), QStringLiteral("pane-lab"));
    EXPECT_TRUE(lab->highlight().isEmpty());

    // A drug-database note opens the drug list full screen (logged in: available).
    tapItem(screen, QStringLiteral("db"));
    auto* drugs = qobject_cast<PaidDrugsScreen*>(top());
    ASSERT_NE(drugs, nullptr);
    // The note's text supplies the fields: the line after the marker becomes the description, and
    // "recete=kırmızı" becomes the prescription type of the filter.
    EXPECT_EQ(drugs->title(), QStringLiteral("db"));
    EXPECT_EQ(drugs->description(), QStringLiteral("Tansiyon ilaçları"));
    EXPECT_EQ(drugs->filter().prescriptionType, QStringLiteral("kırmızı"));
    EXPECT_TRUE(drugs->initialQuery().isEmpty());
    // A full screen note leaves the pane alone, so the lab note opened before it is still the
    // pane's item.
    EXPECT_EQ(screen->paneItem()->id, QStringLiteral("lab"));
    EXPECT_NE(badgeState(), badgesBefore);
}

TEST_F(MenuScreenTest, NarrowerThanAThousandPixelsANoteOpensFullScreenAndTheScreenReloadsAfter)
{
    putCardiology();
    // One pixel under the limit, set before the screen is started so that its first layout is
    // already narrow.
    window.resize(999, 720);
    MenuScreen* screen = startMenu(QStringLiteral("k"), QStringLiteral("Kardiyoloji"));
    EXPECT_FALSE(screen->isWide());
    EXPECT_FALSE(screen->isTwoPane());
    // The pane host exists in a narrow window as well; it is hidden, not missing.
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("paneHost"))->isVisible(), false);

    tapItem(screen, QStringLiteral("n2"));
    auto* viewer = qobject_cast<NoteViewScreen*>(top());
    ASSERT_NE(viewer, nullptr);
    // A plain tap opens the note for reading, without edit mode or a search to start with. The
    // edit action tested further down sets forceEdit instead.
    EXPECT_FALSE(viewer->forceEdit());
    EXPECT_FALSE(viewer->initialSearch());
    EXPECT_FALSE(screen->paneItem());
    EXPECT_EQ(firstRecent(), QStringLiteral("i:n2"));

    // A menu added meanwhile shows once the viewer is closed.
    runTask(MenuRepository::addNode(QStringLiteral("k"), QStringLiteral("Yeni")));
    // The new menu was written straight to the repository while the viewer covered the list, so
    // the row can appear only if closing the viewer makes the screen load again.
    shell->pop();
    EXPECT_TRUE(waitFor([&] { return rows(screen).contains(QStringLiteral("Yeni")); }));

    // Widening the window brings the pane; narrowing takes it away again.
    window.resize(1200, 720);
    // The same screen object must switch layouts in both directions as the window is resized;
    // polling gives the resize events time to arrive.
    EXPECT_TRUE(waitFor([&] { return screen->isTwoPane(); }));
    window.resize(800, 720);
    EXPECT_TRUE(waitFor([&] { return !screen->isTwoPane(); }));
}

TEST_F(MenuScreenTest, AnEmptyCodeMenuShowsItsCodeNodeCard)
{
    putMenu(menu("icd", "ICD-10"));
    // Both children are empty and share a parent, so the title alone decides: "A00 - Kolera" has a
    // code before the dash and "Kolera notları" has none.
    putMenu(menu("a00", "A00 - Kolera", QStringLiteral("icd")));
    putMenu(menu("bos", "Kolera notları", QStringLiteral("icd")));
    MenuScreen* code = startMenu(QStringLiteral("a00"), QStringLiteral("A00 - Kolera"));
    EXPECT_EQ(code->body(), MenuScreen::Body::empty);
    auto* card = code->findChild<QWidget*>(QStringLiteral("code-node-card"));
    ASSERT_NE(card, nullptr);
    // The card shows the name without its code, so "A00 - Kolera" becomes "Kolera".
    EXPECT_EQ(label(card, "code-node-name")->text(), QStringLiteral("Kolera"));

    // A title without a code: the plain empty text.
    auto* plain = new MenuScreen(QStringLiteral("bos"), QStringLiteral("Kolera notları"));
    shell->push(plain);
    processEventsFor(10);
    EXPECT_EQ(plain->findChild<QWidget*>(QStringLiteral("code-node-card")), nullptr);
    ASSERT_NE(label(plain, "emptyText"), nullptr);
}

TEST_F(MenuScreenTest, CodeListRootsOpenAsTreesOnlyByTheirExactTitle)
{
    // Both titles begin with ATC, which would expose a match by prefix: "ATC" must open as a tree
    // and "ATC Kodları" as an ordinary menu.
    putMenu(menu("atc", "ATC", {}, 1));
    putMenu(menu("atck", "ATC Kodları", {}, 2));
    MenuScreen* home = startHome();

    tapMenu(home, QStringLiteral("atc"));
    auto* tree = qobject_cast<TreeMenuScreen*>(top());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->menuId(), QStringLiteral("atc"));
    shell->pop();
    processEventsFor(5);

    tapMenu(home, QStringLiteral("atck"));
    EXPECT_NE(qobject_cast<MenuScreen*>(top()), nullptr);
    shell->pop();
    processEventsFor(5);

    // The menu opener never opens the tree view and records no visit.
    appNavHistory().clearRecents();
    // openMenuScreen depends on a registered builder, so the test stops here if none is installed.
    ASSERT_TRUE(hasMenuScreenBuilder());
    // The calculators open notes through the content opener the menu screens install.
    EXPECT_TRUE(hasCalculatorNoteOpener());
    // The id is the one that opened a tree when tapped above, which shows that the tree is chosen
    // by the tap and not by the opener. The history was cleared just before, so an empty list
    // afterwards proves that no visit was recorded.
    openMenuScreen(home, QStringLiteral("atc"), QStringLiteral("ATC"));
    auto* menuScreen = qobject_cast<MenuScreen*>(top());
    ASSERT_NE(menuScreen, nullptr);
    EXPECT_EQ(menuScreen->menuId(), QStringLiteral("atc"));
    EXPECT_TRUE(appNavHistory().recents().isEmpty());
}

TEST_F(MenuScreenTest, TheBreadcrumbPushesAncestorsAndGoesHome)
{
    putMenu(menu("k", "Kardiyoloji"));
    putMenu(menu("k1", "Hipertansiyon", QStringLiteral("k")));
    putItem(note("n1", "k1"));
    MenuScreen* home = startHome();
    tapMenu(home, QStringLiteral("k"));
    auto* parent = qobject_cast<MenuScreen*>(top());
    ASSERT_NE(parent, nullptr);
    tapMenu(parent, QStringLiteral("k1"));
    auto* child = qobject_cast<MenuScreen*>(top());
    ASSERT_NE(child, nullptr);
    // The stack is now home, k and k1. The depth checks below count from this 3.
    ASSERT_EQ(shell->depth(), 3);
    // The two taps above recorded visits. Clearing them lets the later check show that the
    // breadcrumb adds none.
    appNavHistory().clearRecents();

    auto* crumb = child->findChild<MenuBreadcrumb*>();
    ASSERT_NE(crumb, nullptr);
    // The signal is emitted directly, so the test does not depend on where the crumb is drawn. The
    // front of the path is k, the parent of the open menu.
    emit crumb->ancestorTapped(crumb->path().front());
    auto* ancestor = qobject_cast<MenuScreen*>(top());
    ASSERT_NE(ancestor, nullptr);
    // An ancestor is pushed as a new screen instead of returning to the existing one. The depth
    // therefore grows from 3 to 4, and a single pop leads back to k1.
    EXPECT_NE(ancestor, parent);
    EXPECT_EQ(ancestor->menuId(), QStringLiteral("k"));
    EXPECT_EQ(shell->depth(), 4);
    EXPECT_TRUE(appNavHistory().recents().isEmpty());
    shell->pop();
    processEventsFor(5);
    EXPECT_EQ(top(), child);

    emit crumb->homeTapped();
    processEventsFor(5);
    // Going home removes every screen above the first, and the same home object is shown again,
    // not a new one.
    EXPECT_EQ(shell->depth(), 1);
    EXPECT_EQ(top(), home);
}

TEST_F(MenuScreenTest, HelpOpensThePublishedFaqMenuElseTheTerms)
{
    putMenu(menu("r1", "Kardiyoloji", {}, 1));
    // The help menu exists but is unpublished, so the first click has to fall back to the terms.
    putMenu(hidden(menu("sss", "SSS", {}, 2)));
    MenuScreen* home = startHome();
    QTest::mouseClick(home->homeHeader()->actions()->tile(QStringLiteral("Yardım ve SSS")), Qt::LeftButton);
    auto* terms = qobject_cast<DisclaimerScreen*>(top());
    ASSERT_NE(terms, nullptr);
    // Opened from help, the terms are only for reading and carry no accept button.
    EXPECT_EQ(terms->acceptButton(), nullptr);
    shell->pop();
    processEventsFor(5);

    runTask(MenuRepository::setPublished(QStringLiteral("sss"), true));
    // Publishing changed the repository behind the open home. The refresh tile makes the home load
    // its menus again before help is asked for a second time.
    QTest::mouseClick(home->homeHeader()->actions()->tile(QStringLiteral("Yenile — bütün verileri yeniden yükler")),
                      Qt::LeftButton);
    EXPECT_EQ(snack(), QStringLiteral("Veriler yenilendi."));
    EXPECT_EQ(rows(home), (QStringList{"Kardiyoloji", "SSS"}));
    home->openHelp();
    auto* faq = qobject_cast<MenuScreen*>(top());
    ASSERT_NE(faq, nullptr);
    EXPECT_EQ(faq->menuId(), QStringLiteral("sss"));
    // Unlike the breadcrumb, the help action records a visit.
    EXPECT_EQ(firstRecent(), QStringLiteral("m:sss"));
}

TEST_F(MenuScreenTest, TwoTypedCharactersShowTheResultsAndTheClearButtonEmptiesTheField)
{
    putCardiology();
    MenuScreen* screen = startMenu(QStringLiteral("k"), QStringLiteral("Kardiyoloji"));
    QLineEdit* field = screen->searchField();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Ara... (tüm uygulamada)"));
    EXPECT_FALSE(screen->clearAction()->isVisible());

    QTest::keyClicks(field, QStringLiteral("k"));
    // One character reaches the controller as a query but is too short to show results, so the
    // list and the pane stay. Waiting for the query first keeps the checks below from passing
    // merely because the typing had not been handled yet.
    ASSERT_TRUE(waitFor([&] { return screen->searchController()->query() == QStringLiteral("k"); }));
    EXPECT_EQ(screen->body(), MenuScreen::Body::list);
    EXPECT_TRUE(screen->isTwoPane());
    EXPECT_TRUE(screen->clearAction()->isVisible());

    QTest::keyClicks(field, QStringLiteral("a"));
    ASSERT_TRUE(waitFor([&] { return screen->body() == MenuScreen::Body::searchResults; }));
    // The results replace the two-pane layout even though the window is still wide.
    EXPECT_FALSE(screen->isTwoPane());
    GlobalSearchResultsList* results = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The list is looked up again on each poll, because a rebuild replaces the widget and
        // would leave an earlier pointer stale. Result cards for menus are named "menu-sonuc-"
        // plus the menu id.
        results = screen->findChild<GlobalSearchResultsList*>();
        return results && results->findChild<ListCard*>(QStringLiteral("menu-sonuc-k"));
    }));
    // The empty label exists only when nothing was found, so its presence can serve below as the
    // sign that a search without hits has finished.
    EXPECT_EQ(results->emptyLabel(), nullptr);

    // keyClicks adds to the text already in the field, so "ka" becomes "kazz".
    QTest::keyClicks(field, QStringLiteral("zz"));
    ASSERT_TRUE(waitFor([&] { return screen->searchController()->query() == QStringLiteral("kazz"); }));
    // The list is rebuilt once the search of the new query has run.
    ASSERT_TRUE(waitFor([&] {
        results = screen->findChild<GlobalSearchResultsList*>();
        return results && results->emptyLabel();
    }));
    EXPECT_EQ(results->emptyLabel()->text(), QStringLiteral("Arama sonucu bulunamadı."));

    // One trigger has to undo the whole search: the field is emptied, the list body returns and
    // the action hides itself again.
    screen->clearAction()->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_TRUE(waitFor([&] { return screen->body() == MenuScreen::Body::list; }));
    EXPECT_FALSE(screen->clearAction()->isVisible());
}

TEST_F(MenuScreenTest, NobodyGetsEditingControlsAndMenuActionsChangeNothing)
{
    putCardiology();
    // Runs the same checks for each session state on a newly started screen. The argument only
    // labels failures through SCOPED_TRACE; the session itself is set by the caller beforehand.
    const auto check = [this](const char* who) {
        SCOPED_TRACE(who);
        MenuScreen* screen = startMenu(QStringLiteral("k"), QStringLiteral("Kardiyoloji"));
        EXPECT_FALSE(screen->canEdit());
        EXPECT_TRUE(screen->findChildren<QMenu*>().isEmpty());
        EXPECT_EQ(screen->listView()->dragDropMode(), QAbstractItemView::NoDragDrop);
        EXPECT_NE(screen->listView()->contextMenuPolicy(), Qt::CustomContextMenu);
        // The add button is recognised by its tooltip, so this check depends on the exact text
        // "Ekle".
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
            EXPECT_NE(b->toolTip(), QStringLiteral("Ekle")) << b->objectName().toStdString();

        // The actions are called directly, past the missing controls, to show that the handler
        // refuses them as well and not just the interface.
        runTask(screen->actions().onMenuAction(QStringLiteral("delete"),
                                               MenuRepository::findById(QStringLiteral("k1")).value()));
        runTask(screen->actions().onMenuAction(QStringLiteral("rename"),
                                               MenuRepository::findById(QStringLiteral("k1")).value()));
        EXPECT_TRUE(MenuRepository::findById(QStringLiteral("k1")));
        EXPECT_EQ(ContentRepository::itemsOf(QStringLiteral("k")).size(), 2u);
        // Five rows again: two headings, two notes and the one published menu.
        EXPECT_EQ(rows(screen).size(), 5);
    };
    // This has to come first, while nobody is logged in. The logout further down separates the two
    // accounts.
    check("oturum yok");
    logIn(QStringLiteral("sahip"));
    check("cihaz sahibi");
    AuthController::instance().logout();
    logIn(QStringLiteral("uye"));
    check("üye");
}

TEST_F(MenuScreenTest, TheEditItemActionOpensTheNoteForEditing)
{
    putCardiology();
    // In a narrow window the note opens full screen, so the viewer can be read from the top of the
    // shell instead of the pane.
    window.resize(800, 720);
    MenuScreen* screen = startMenu(QStringLiteral("k"), QStringLiteral("Kardiyoloji"));
    screen->actions().onItemAction(QStringLiteral("edit"), ContentRepository::itemsOf(QStringLiteral("k")).front());
    auto* viewer = qobject_cast<NoteViewScreen*>(top());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->forceEdit());
    shell->pop();
    processEventsFor(5);
    // Delete is ignored here: no screen opens over the menu and both notes remain stored.
    screen->actions().onItemAction(QStringLiteral("delete"), ContentRepository::itemsOf(QStringLiteral("k")).front());
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(ContentRepository::itemsOf(QStringLiteral("k")).size(), 2u);
}

TEST_F(MenuScreenTest, TheShareButtonCopiesTheMenuAddress)
{
    putCardiology();
    MenuScreen* screen = startMenu(QStringLiteral("k"), QStringLiteral("Kardiyoloji"));
    auto* share = screen->findChild<QToolButton*>(QStringLiteral("baglanti-kopyala"));
    ASSERT_NE(share, nullptr);
    QTest::mouseClick(share, Qt::LeftButton);
    EXPECT_EQ(snack(), QStringLiteral("Bağlantı kopyalandı"));
    // Only the end of the address is compared, which keeps the test independent of the host. The
    // path form is "/m/k", while the internal reference is "m:k".
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("/m/k")));
    EXPECT_NE(screen->findChild<QToolButton*>(QStringLiteral("dali-disa-aktar")), nullptr);
    // This button is created in any case but stays hidden here, so the test checks its visibility
    // and not its absence.
    EXPECT_FALSE(screen->findChild<QToolButton*>(QStringLiteral("kutuphane-gonderiler"))->isVisible());
    EXPECT_NE(screen->findChild<QToolButton*>(QStringLiteral("favoriButonu")), nullptr);
}

TEST_F(MenuScreenTest, ScreensLookRightWideNarrowAndWithLargeText)
{
    putMenu(menu("k", "Kardiyoloji"));
    putMenu(menu("k1", "Hipertansiyon ve ilişkili kalp hastalıklarında tedavi kılavuzları", QStringLiteral("k"), 1));
    putMenu(menu("k2", "ATC", QStringLiteral("k"), 2));
    for (int i = 0; i < 12; ++i) {
        // The number is padded to two digits, giving ids n00 to n11. The temporary byte array
        // lives until the end of the full expression, so the pointer stays valid during the call.
        ContentItem item = note(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData(), "k", i);
        // Every third note, 0, 3, 6 and 9, gets a title with a code, for example "C09AA03 - …" for
        // 3. The others get a long plain title, so both kinds appear in the pictures.
        item.title = i % 3 == 0 ? QStringLiteral("C09AA0%1 - Ramipril ve benzeri ACE inhibitörleri").arg(i % 10)
                                : QStringLiteral("Uzun bir not başlığı: kalp yetmezliğinde ilaç seçimi %1").arg(i);
        putItem(item);
    }
    putItem(link("link", "k", "https://ornek.org/cok/uzun/bir/adres/kilavuz.pdf"));
    ThemedLook look(1.0);
    MenuScreen* screen = startMenu(QStringLiteral("k"), QStringLiteral("Kardiyoloji"));
    // Fills the pane, so the wide picture shows a note and not the placeholder.
    tapItem(screen, QStringLiteral("n01"));
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("menu_screen_wide_1000x720")));
    window.resize(520, 720);
    EXPECT_TRUE(waitFor([&] { return !screen->isTwoPane(); }));
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("menu_screen_narrow")));
    {
        // The braces limit how long the large text applies: this object is destroyed before the
        // window is widened and the dark theme is set.
        ThemedLook large(1.3);
        // Rows grow with the text: the title line still fits its card.
        const int least = QFontMetrics(TextScale::font(15, QFont::DemiBold)).height() + 16;
        // Row 0 is a heading, so row 1 is the first card. The minimum was taken from the scaled
        // font while the large look was active, so a row that kept its old height would fall
        // short.
        EXPECT_TRUE(waitFor([&] { return screen->listView()->cardRectOf(1).height() >= least; }))
            << screen->listView()->cardRectOf(1).height() << " < " << least;
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("menu_screen_narrow_large_text")));
    }
    // The dark theme, wide.
    window.resize(1000, 720);
    AppTheme::setCurrent(buildAppTheme(Brightness::dark));
    {
        ThemedLook dark(1.0);
        EXPECT_TRUE(waitFor([&] { return screen->isTwoPane(); }));
        // The screen was built under the light theme. Finding the dark surface colour in the
        // field's style shows that an open screen is restyled, not just new ones.
        EXPECT_TRUE(screen->searchField()->styleSheet().contains(AppTheme::current().scheme.surface.name()));
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("menu_screen_dark")));
    }
    // Theme and palette belong to the whole application, so they are put back to light for the
    // home picture below and for the tests that run afterwards.
    AppTheme::setCurrent(buildAppTheme(Brightness::light));
    QApplication::setPalette(AppTheme::current().palette());
    window.resize(520, 720);
    {
        ThemedLook large(1.3);
        // Closing the menu uncovers the home screen, which is the subject of the last picture.
        shell->pop();
        processEventsFor(20);
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_narrow_large_text")));
    }
}

// A plain TEST, since looking up glyphs needs neither the window nor any stored menus.
TEST(MenuScreenGlyphsTest, EveryIconOfTheScreenIsInTheIconFont)
{
    // Without the icon font every lookup would fail for a reason unrelated to the names, so the
    // test is skipped instead.
    if (!MaterialIcons::isAvailable())
        GTEST_SKIP() << "no icon font";
    for (const char* name : {"upload", "download", "refresh", "help_outline", "info_outline", "notes", "description",
                             "link", "chevron_right", "search", "close"})
        EXPECT_TRUE(MaterialIcons::hasGlyph(MaterialIcons::resolve(QString::fromLatin1(name)))) << name;
}

TEST_F(MenuScreenTest, ACaseNoteOffersItsBriefSheetAndAnOrdinaryNoteNone)
{
    putMenu(menu("d", "Ceza Davaları"));
    // The text after the marker is a list of "label|value" lines. The labels of a court case are
    // what set this note apart from "duz", which has the same marker but only an ordinary value.
    putItem(note("dava", "d", 0,
                 "§§LAB§§\nEczacı İçin Sonuç|Beraat kararı verildi.\nSonuç|Beraat\nDava Türü|Ceza Davaları\n"
                 "Mahkeme / Yargı Mercii|Asliye Ceza Mahkemesi\nKonu / Uyuşmazlık|Reçetesiz satış"));
    putItem(note("duz", "d", 1, "§§LAB§§\nNormal|5-10"));
    MenuScreen* screen = startMenu(QStringLiteral("d"), QStringLiteral("Ceza Davaları"));
    const MenuListModel* model = screen->listView()->menuModel();
    EXPECT_EQ(rows(screen), (QStringList{"# İçerikler", "dava", "duz"}));
    EXPECT_EQ(model->index(1).data(ListCardRole::Trailing).toString(), QStringLiteral("info_outline"));
    EXPECT_FALSE(model->index(2).data(ListCardRole::TrailingTappable).toBool());

    // Row 1 is the case note, as row 0 is the heading. The signal stands in for a click on the
    // info icon at the end of the card.
    emit screen->listView()->trailingTapped(1);
    processEventsFor(10);
    QDialog* sheet = window.findChild<QDialog*>(QStringLiteral("legalCaseBriefSheet"));
    ASSERT_NE(sheet, nullptr);
    // The takeaway comes from the value of the "Eczacı İçin Sonuç" line of the note.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("brief-takeaways"))->text(),
              QStringLiteral("Beraat kararı verildi."));
    test::saveScreenshot(sheet, QStringLiteral("menu_case_brief_sheet"));
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("dava-kaydi-ac")), Qt::LeftButton);
    processEventsFor(20);
    // The record opens (in the pane of a wide window) with its brief above the fields.
    auto* viewer = window.findChild<LabParamViewScreen*>();
    // The viewer is searched for in the whole window, so the check holds for the pane as well as
    // for a full screen record.
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->item().id, QStringLiteral("dava"));
    EXPECT_NE(viewer->caseBrief(), nullptr);
}
