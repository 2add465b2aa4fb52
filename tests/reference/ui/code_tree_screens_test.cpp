/*
 * Checks how menus, notes and code lists from the boxes turn into tree rows, code screens and
 * cards. Each test fills the boxes first, then starts the home shell and pushes the screens onto
 * it by hand. Taps are real mouse clicks, and results are read from the model's roles, from
 * widgets found by object name, or from the type of the screen that is then on top. Text scale and
 * window size are changed for the narrow screenshots, so a test that goes on afterwards depends on
 * what was put back.
 */
#include "home/menu_test_support.h"

#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/ui/paid_drug_detail_screen.h"
#include "notes/ui/note_view_screen.h"
#include "reference/ui/code_item_screen.h"
#include "reference/ui/code_node_card.h"
#include "reference/ui/tree_menu_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"

#include <QLabel>
#include <QListView>

using namespace rudo;
using rudo::test::MenuScreenFixture;
using rudo::test::processEventsFor;
using rudo::test::saveScreenshot;
using rudo::test::waitFor;

namespace {

// Shares one ICD-10 tree and the means to read and tap it. Rows are compared as text, so one
// string list checks depth, arrows, titles and order together.
class CodeTreeTest : public MenuScreenFixture {
protected:
    // ICD-10 › chapter A (two sub-menus, then an item of its own) and a menu
    // whose only child is unpublished; an unpublished menu; one root item.
    void putIcdTree()
    {
        putMenu(menu("icd", "ICD-10"));
        putMenu(menu("ch-a", "A00-B99 - Bazı enfeksiyöz ve paraziter hastalıklar", QStringLiteral("icd"), 0));
        putMenu(menu("a00", "A00-A09 - Bağırsak enfeksiyon hastalıkları", QStringLiteral("ch-a"), 0));
        putMenu(menu("a15", "A15-A19 - Tüberküloz", QStringLiteral("ch-a"), 1));
        putMenu(menu("yalniz", "Yalnız gizli alt menü", QStringLiteral("icd"), 1));
        // An unpublished child still gives its parent an arrow, although opening the parent adds
        // no row. The menu gizli below is unpublished directly under the root and must not show up
        // at all.
        putMenu(hidden(menu("gizli-alt", "Gizli alt", QStringLiteral("yalniz"))));
        putMenu(hidden(menu("gizli", "Gizli menü", QStringLiteral("icd"), 2)));
        putItem(note("bolum-notu", "ch-a", 0));
        putItem(note("kok-notu", "icd", 0));
        // The list is stored under the id of the menu it belongs to and read in pairs, code then
        // title: these four strings give the two entries A00 and A01 under menu a00.
        BoxStore::box(kCodeListBox)
            ->put(QStringLiteral("a00"), list({"A00", "A00 - Kolera", "A01", "A01 - Tifo ve paratifo"}));
        BoxStore::box(kCodeListBox)->put(QStringLiteral("a15"), list({"A15", "A15 - Solunum tüberkülozu"}));
    }

    // Starts the home shell itself, so the boxes must be filled before the call. A test that wants
    // a second tree pushes it onto the shell directly.
    TreeMenuScreen* openTree(const QString& id, const QString& title)
    {
        startHome();
        auto* tree = new TreeMenuScreen(id, title);
        shell->push(tree);
        processEventsFor(10);
        return tree;
    }

    // The rows as "  "×depth, "+" (closed) / "-" (open) for menus with children, and the title.
    static QStringList rows(TreeMenuScreen* tree)
    {
        QStringList out;
        const TreeMenuModel* m = tree->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r);
            // Two spaces per level: the code A00 at depth 2 has no children and becomes four
            // spaces and its title, while its open parent at depth 1 becomes two spaces, a dash
            // and its title.
            QString line = QString(2 * i.data(TreeMenuModel::DepthRole).toInt(), QLatin1Char(' '));
            if (i.data(TreeMenuModel::HasChildrenRole).toBool())
                line += i.data(TreeMenuModel::ExpandedRole).toBool() ? QStringLiteral("- ") : QStringLiteral("+ ");
            out << line + i.data(Qt::DisplayRole).toString();
        }
        return out;
    }
    // Gives the position among the rows shown at present, which is also the model row. An id
    // inside a collapsed branch has no row and gives -1, so its parents must be opened first.
    static int rowOf(TreeMenuScreen* tree, const QString& id)
    {
        const auto& all = tree->model()->rows();
        for (size_t r = 0; r < all.size(); ++r)
            if (all[r].id() == id)
                return static_cast<int>(r);
        return -1;
    }
    // Clicks the row as the user would.
    static void tap(TreeMenuScreen* tree, const QString& id)
    {
        const int row = rowOf(tree, id);
        // Stops a tap on a row that isn't shown. The failure ends only this helper, and the test
        // continues.
        ASSERT_GE(row, 0) << id.toStdString();
        QListView* list = tree->listView();
        const QModelIndex index = tree->model()->index(row);
        // A row outside the visible part has a rectangle outside the viewport, and a click at its
        // centre would miss; scrolling comes first.
        list->scrollTo(index);
        processEventsFor(5);
        // Item views receive their mouse events on the viewport, and visualRect is given in its
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        processEventsFor(5);
    }
    // Searches all levels below the widget, so the name must be unique within it.
    static QLabel* label(QWidget* in, const char* key) { return in->findChild<QLabel*>(QString::fromUtf8(key)); }
};

} // namespace

TEST_F(CodeTreeTest, TheTreeOpensCollapsedAndKeepsOpenBranchesWhenCollapsing)
{
    putIcdTree();
    TreeMenuScreen* tree = openTree(QStringLiteral("icd"), QStringLiteral("ICD-10"));
    EXPECT_FALSE(tree->isEmptyShown());
    const QString chapter = QStringLiteral("A00-B99 - Bazı enfeksiyöz ve paraziter hastalıklar");
    // Three of the root's four children show: the two published sub-menus and then its own note.
    // The unpublished menu is left out.
    EXPECT_EQ(rows(tree), (QStringList{QStringLiteral("+ ") + chapter, QStringLiteral("+ Yalnız gizli alt menü"),
                                       QStringLiteral("kok-notu")}));

    // Sub-menus before the menu's own item, one level deeper.
    tap(tree, QStringLiteral("ch-a"));
    tap(tree, QStringLiteral("a00"));
    // Eight rows: the three from before, three more from the open chapter (two sub-menus and its
    // note), and two codes from the open sub-menu a00.
    const QStringList open = {QStringLiteral("- ") + chapter,
                              QStringLiteral("  - A00-A09 - Bağırsak enfeksiyon hastalıkları"),
                              QStringLiteral("    A00 - Kolera"),
                              QStringLiteral("    A01 - Tifo ve paratifo"),
                              QStringLiteral("  + A15-A19 - Tüberküloz"),
                              QStringLiteral("  bolum-notu"),
                              QStringLiteral("+ Yalnız gizli alt menü"),
                              QStringLiteral("kok-notu")};
    EXPECT_EQ(rows(tree), open);

    // Collapsing the chapter and opening it again brings back the open sub-menu.
    tap(tree, QStringLiteral("ch-a"));
    EXPECT_EQ(rows(tree).size(), 3);
    tap(tree, QStringLiteral("ch-a"));
    // The open state of a00 is kept while its row is hidden, so no second tap on it is needed.
    EXPECT_EQ(rows(tree), open);

    // A menu whose only child is unpublished has an arrow and adds no row.
    tap(tree, QStringLiteral("yalniz"));
    // Still eight rows, so the row count alone can't show that the tap worked; the expanded state
    // checked next does.
    EXPECT_EQ(rows(tree).size(), open.size());
    EXPECT_TRUE(tree->model()->isExpanded(QStringLiteral("yalniz")));

    // The code is shown apart from the rest of the title; a plain title whole.
    const QModelIndex kolera = tree->model()->index(rowOf(tree, QStringLiteral("A00")));
    // The title "A00 - Kolera" is split into the code A00 and the text Kolera. The title
    // bolum-notu also has a hyphen but yields no code.
    EXPECT_EQ(kolera.data(TreeMenuModel::CodeRole).toString(), QStringLiteral("A00"));
    EXPECT_EQ(kolera.data(TreeMenuModel::TextRole).toString(), QStringLiteral("Kolera"));
    const QModelIndex plain = tree->model()->index(rowOf(tree, QStringLiteral("bolum-notu")));
    EXPECT_TRUE(plain.data(TreeMenuModel::CodeRole).toString().isEmpty());
    EXPECT_EQ(plain.data(TreeMenuModel::TextRole).toString(), QStringLiteral("bolum-notu"));

    saveScreenshot(&window, QStringLiteral("tree_menu_1000x720"));
    // The scale is reached through static functions and isn't tied to this window, so the old
    // factor is kept and put back after the screenshot.
    const double factor = TextScale::factor();
    TextScale::apply(1.3);
    window.resize(420, 720);
    processEventsFor(20);
    saveScreenshot(&window, QStringLiteral("tree_menu_narrow_1_3x"));
    TextScale::apply(factor);

    // A code entry opens its code item screen.
    tap(tree, QStringLiteral("A00"));
    // Waits until the new screen is on top, then casts again for the checks. The item's id is the
    // code itself, as the list entry has no other id.
    ASSERT_TRUE(waitFor([&] { return qobject_cast<CodeItemScreen*>(top()) != nullptr; }));
    auto* code = qobject_cast<CodeItemScreen*>(top());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->item().id, QStringLiteral("A00"));
}

// Two roots without visible sub-menus: atc has an unpublished one and a note, so the note is its
// single row; nfc has nothing and shows the empty text.
TEST_F(CodeTreeTest, ARootWithoutPublishedChildrenShowsItsItemsOrTheEmptyText)
{
    putMenu(menu("atc", "ATC"));
    putMenu(hidden(menu("gizli", "Gizli", QStringLiteral("atc"))));
    putMenu(menu("nfc", "NFC"));
    putItem(note("atc-notu", "atc", 0));
    TreeMenuScreen* tree = openTree(QStringLiteral("atc"), QStringLiteral("ATC"));
    EXPECT_EQ(rows(tree), QStringList{QStringLiteral("atc-notu")});

    // Pushed on top of the first tree, since openTree would start the home shell again.
    auto* empty = new TreeMenuScreen(QStringLiteral("nfc"), QStringLiteral("NFC"));
    shell->push(empty);
    processEventsFor(10);
    EXPECT_TRUE(empty->isEmptyShown());
    EXPECT_EQ(label(empty, "emptyText")->text(), QStringLiteral("Henüz bir şey yok."));
    EXPECT_EQ(empty->findChild<AppBar*>()->title(), QStringLiteral("NFC"));
}

TEST_F(CodeTreeTest, AnIcdEntryNothingMentionsShowsTheCardAndTheNoRecordText)
{
    putIcdTree();
    startHome();
    // No item was put for A00: it exists only as a pair of strings in the list of menu a00, and
    // CodeListStore makes the item from that.
    auto* screen = new CodeItemScreen(CodeListStore::byId(QStringLiteral("A00")).value());
    shell->push(screen);
    processEventsFor(10);
    // The screen prepares its content after it is shown; looking for the card earlier could find
    // nothing.
    ASSERT_TRUE(waitFor([&] { return screen->isPrepared(); }));
    EXPECT_EQ(screen->appBar()->title(), QStringLiteral("A00"));
    auto* card = screen->findChild<CodeNodeCard*>(QStringLiteral("code-node-card"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(label(card, "code-node-name")->text(), QStringLiteral("Kolera"));
    EXPECT_EQ(label(card, "code-node-tree")->text(), QStringLiteral("ICD-10"));
    // The path runs from the chapter to the menu that holds the code. The root is left out because
    // it has its own label, and so is the code itself.
    EXPECT_EQ(label(card, "code-node-path")->text(),
              QStringLiteral(
                  "A00-B99 - Bazı enfeksiyöz ve paraziter hastalıklar › A00-A09 - Bağırsak enfeksiyon hastalıkları"));
    ASSERT_NE(card->findChild<QWidget*>(QStringLiteral("code-node-empty")), nullptr);
    EXPECT_EQ(label(card, "code-node-empty-text")->text(),
              QStringLiteral("Bu kod için uygulamada başka bir kayıt bulunamadı. Kod listeleri referans amaçlıdır; "
                             "bu kodun altında ayrıca bir not tutulmuyor."));
    // No address table in the project: no address block.
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("code-node-uri")), nullptr);
    saveScreenshot(&window, QStringLiteral("code_item_icd10_1000x720"));
    const double factor = TextScale::factor();
    TextScale::apply(1.3);
    window.resize(420, 720);
    processEventsFor(20);
    saveScreenshot(&window, QStringLiteral("code_item_icd10_narrow_1_3x"));
    TextScale::apply(factor);
    window.resize(1000, 720);

    // An entry that is no code of a code tree shows its title alone.
    ContentItem plain = note("duz", "a00", 0, "");
    // The helper uses the id as title, so it is replaced here. The item isn't stored but handed
    // straight to the screen; it names a menu of the ICD-10 tree and still gets no card.
    plain.title = QStringLiteral("Kolera hakkında");
    auto* titleOnly = new CodeItemScreen(plain);
    shell->push(titleOnly);
    ASSERT_TRUE(waitFor([&] { return titleOnly->isPrepared(); }));
    EXPECT_EQ(titleOnly->appBar()->title(), QStringLiteral("Kolera hakkında"));
    EXPECT_EQ(titleOnly->findChild<CodeNodeCard*>(), nullptr);
    EXPECT_EQ(label(titleOnly, "codeItemTitle")->text(), QStringLiteral("Kolera hakkında"));
}

TEST_F(CodeTreeTest, AnAtcGroupListsItsDrugsThenTheNotesThatMentionIt)
{
    putMenu(menu("atc", "ATC"));
    putMenu(menu("n02", "N02BE - Anilidler", QStringLiteral("atc")));
    BoxStore::box(kCodeListBox)->put(QStringLiteral("n02"), list({"N02BE01", "N02BE01 - Parasetamol"}));
    putMenu(menu("k", "Kardiyoloji"));
    // The note sits in a different tree and is tied to the code only by the mention in its text.
    putItem(note("not-1", "k", 0, "Ateşte N02BE01 parasetamol ilk seçenektir."));
    Record drug = Record::object();
    drug["barcode"] = "8699000000001";
    drug["name"] = "ÖRNEK PARASETAMOL 500 MG 20 TABLET";
    // This value equals the code of the list entry and places the drug in the group. The barcode
    // serves as the box key and later as the end of the card's object name.
    drug["atc"] = "N02BE01";
    drug["activeSubstance"] = "Parasetamol";
    BoxStore::openBox(kPaidDrugsBox)->put(QStringLiteral("8699000000001"), drug);

    startHome();
    auto* screen = new CodeItemScreen(CodeListStore::byId(QStringLiteral("N02BE01")).value());
    shell->push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->isPrepared(); }));
    // The info must be there before it is dereferenced further down, so a missing one ends the
    // test here.
    ASSERT_TRUE(screen->info());
    auto* card = screen->findChild<CodeNodeCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("code-node-empty")), nullptr);
    auto* drugCard = card->findChild<ListCard*>(QStringLiteral("code-node-drug-8699000000001"));
    ASSERT_NE(drugCard, nullptr);
    // The heading is looked for by its text among all labels of the card; the number in brackets
    // is the count of drugs.
    bool headings = false;
    for (QLabel* l : card->findChildren<QLabel*>())
        headings = headings || l->text() == QStringLiteral("Bu ATC grubundaki ilaçlar (1)");
    EXPECT_TRUE(headings);
    saveScreenshot(&window, QStringLiteral("code_item_atc_1000x720"));

    QTest::mouseClick(drugCard, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return qobject_cast<PaidDrugDetailScreen*>(top()) != nullptr; }));
    // Leaves the drug's detail screen, so that the next card is pushed onto the code screen.
    shell->pop();
    processEventsFor(10);

    // The notes that mention a code (found by the search), after the drugs;
    // a tap opens the note with the code and the name as highlight.
    const CodeNodeInfo info = *screen->info();
    ASSERT_EQ(info.notes.size(), 1u);
    EXPECT_EQ(info.notes[0].id, QStringLiteral("not-1"));
    // Builds a second card from a copy of the prepared info, without a code screen around it, to
    // check both sections side by side.
    auto* both = new CodeNodeCard(info);
    shell->push(both);
    processEventsFor(10);
    QStringList headingTexts;
    // Keeps just the labels that begin like a section heading. They are gathered in child order,
    // so comparing the lists also checks that the drugs come before the notes.
    for (QLabel* l : both->findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("Bu ")))
            headingTexts << l->text();
    EXPECT_EQ(headingTexts, (QStringList{QStringLiteral("Bu ATC grubundaki ilaçlar (1)"),
                                         QStringLiteral("Bu kodu anan notlar (1)")}));
    auto* noteCard = both->findChild<ListCard*>(QStringLiteral("code-node-note-not-1"));
    ASSERT_NE(noteCard, nullptr);
    saveScreenshot(&window, QStringLiteral("code_node_card_both_1000x720"));
    QTest::mouseClick(noteCard, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<NoteViewScreen*>(top()) != nullptr; }));
    auto* viewer = qobject_cast<NoteViewScreen*>(top());
    ASSERT_NE(viewer, nullptr);
    // The note opens with the bare code as its search text, not with the full title "N02BE01 -
    // Parasetamol".
    EXPECT_EQ(viewer->initialSearch(), QStringLiteral("N02BE01"));
}
