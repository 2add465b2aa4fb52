// The related-information panel: loading, sections, failure, empty context
// and what its buttons and entries open.
#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "drugs/drug_test_support.h"
#include "drugs/ui/drug_note_opener.h"
#include "drugs/ui/drug_related_panel.h"
#include "drugs/ui/prescription_check_screen.h"
#include "drugs/ui/rx_widgets.h"
#include "notes/ui/related_notes_screen.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "reference/reference_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/tappable_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

using namespace rudo;

namespace {

using test::applyTheme;

// Without a parent the node stays a root. SetUp builds tox as a root and dop below it, so a note
// in dop belongs to the tox branch one level down.
MenuNode panelMenu(const QString& id, const QString& title, const std::optional<QString>& parent = std::nullopt)
{
    MenuNode m;
    m.id = id;
    m.title = title;
    m.parentId = parent;
    return m;
}

ContentItem panelNote(const QString& id, const QString& menuId, const QString& title, const QString& text)
{
    ContentItem c;
    c.id = id;
    c.menuNodeId = menuId;
    c.title = title;
    c.noteText = text;
    return c;
}

// SetUp stores a small menu tree with notes, and open() puts a panel into a new shell. The panel
// fills itself through the event loop, so a test waits for isLoading() to turn false before it
// looks for sections or buttons.
class DrugRelatedPanelTest : public test::DrugTest {
protected:
    void SetUp() override
    {
        test::DrugTest::SetUp();
        // Opened here because EmptyFailedAndSwitchedOff later fetches this box with
        // BoxStore::box() to store a feature flag.
        BoxStore::openBox(kAccessBox);
        auto menus = BoxStore::openBox(kMenuBox);
        for (const MenuNode& m : {panelMenu("tox", "TOKSİKOLOJİ"), panelMenu("dop", "Doping", "tox"),
                                  panelMenu("gb", "Gebelik ve Laktasyon")})
            menus->put(m.id, m.toMap());
        // The puts above go straight to the box, so the repository has to be reloaded after them
        // to see the menus.
        MenuRepository::reloadFrom(*menus);
        auto contents = BoxStore::openBox(kContentBox);
        // All three texts contain levotiroksin. Two notes lie in gb and give the (2) in the
        // section title; n1 lies in dop. None mentions metformin, which the empty case relies on.
        for (const ContentItem& c :
             {panelNote("n1", "dop", "Yasaklı maddeler listesi", "levotiroksin sporcularda"),
              panelNote("n2", "gb", "Tiroid hormonları gebelikte", "levotiroksin gebelikte güvenli kabul edilir"),
              panelNote("n3", "gb", "Emzirme ve tiroid", "levotiroksin süte az geçer")})
            contents->put(c.id, c.toMap());
        ContentRepository::reloadFrom(*contents);
    }
    void TearDown() override
    {
        // Destroys the widgets while the base fixture is still set up.
        shell.reset();
        // Screenshots ends at scale 1.3, which would otherwise carry over.
        applyTheme(1.0);
        test::DrugTest::TearDown();
    }

    // The substance includes the salt, while the notes say only levotiroksin. The tests therefore
    // expect the full substance as a page title but the shorter keyword in the search field and
    // the highlights.
    static PaidDrug levo()
    {
        PaidDrug d;
        d.barcode = QStringLiteral("8699999000011");
        d.name = QStringLiteral("LEVOTİRON 100 MCG 50 TABLET");
        d.activeSubstance = QStringLiteral("levotiroksin sodyum");
        d.category = QStringLiteral("Reçeteli");
        return d;
    }

    // Replacing the shell destroys the previous one, so a panel from an earlier call must not be
    // used after the next open(). An empty build leaves the choice of context builder to the
    // panel; a test passes its own to force an outcome.
    DrugRelatedPanel* open(PaidDrug drug, QSize size = QSize(1000, 720), DrugRelatedPanel::ContextBuilder build = {})
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        auto* panel = new DrugRelatedPanel(std::move(drug), page, std::move(build));
        v->addWidget(panel);
        v->addStretch(1);
        shell->setRoot(page);
        shell->show();
        return panel;
    }

    std::unique_ptr<AppShell> shell;
};

} // namespace

TEST_F(DrugRelatedPanelTest, ListsSectionsAndOpensNotesWithTheKeyword)
{
    DrugRelatedPanel* panel = open(levo());
    // The work waits for the event loop: the card is drawn first.
    EXPECT_TRUE(panel->isLoading());
    EXPECT_NE(panel->findChild<QProgressBar*>("drug-related-loading"), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return !panel->isLoading(); }));
    ASSERT_TRUE(panel->context());
    QWidget* pregnancy = panel->findChild<QWidget*>("drug-section-pregnancy");
    ASSERT_NE(pregnancy, nullptr);
    EXPECT_EQ(pregnancy->findChildren<QLabel*>().first()->text(), QStringLiteral("Gebelik ve laktasyon (2)"));
    EXPECT_NE(panel->findChild<QWidget*>("drug-section-tox"), nullptr);

    QStringList opened;
    QStringList marked;
    // The opener itself is no coroutine: it records its arguments at once and returns the task of
    // an inner lambda without captures. The lists are thus filled when the opener returns, and no
    // coroutine frame refers to a capture.
    setDrugNoteOpener([&](QWidget*, ContentItem item, QStringList highlight) -> QCoro::Task<> {
        opened.append(item.id);
        marked = highlight;
        return []() -> QCoro::Task<> { co_return; }();
    });
    pregnancy->findChild<TappableFrame*>("drug-related-hit")->tap();
    // findChild() takes the first hit of the section, which is n3 although n2 was stored before
    // it.
    EXPECT_EQ(opened, QStringList{QStringLiteral("n3")});
    EXPECT_EQ(marked, QStringList{QStringLiteral("levotiroksin")});

    panel->findChild<QPushButton*>("drug-related-search")->click();
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<RelatedNotesScreen*>(shell->currentPage()) != nullptr; }));
    auto* related = qobject_cast<RelatedNotesScreen*>(shell->currentPage());
    ASSERT_NE(related, nullptr);
    EXPECT_EQ(related->windowTitle(), QStringLiteral("levotiroksin sodyum"));
    EXPECT_EQ(related->field()->text(), QStringLiteral("levotiroksin"));
    shell->pop();
    ASSERT_TRUE(test::waitFor([&] { return !qobject_cast<RelatedNotesScreen*>(shell->currentPage()); }));

    panel->findChild<QPushButton*>("drug-related-check")->click();
    // The check adds the drug once the search indexes are ready.
    ASSERT_TRUE(test::waitFor([&] {
        auto* shown = qobject_cast<PrescriptionCheckScreen*>(shell->currentPage());
        return shown && shown->drugs().size() == 1u;
    }));
    auto* check = qobject_cast<PrescriptionCheckScreen*>(shell->currentPage());
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->drugs().size(), 1u);
    EXPECT_EQ(check->drugs().front().barcode, QStringLiteral("8699999000011"));
}

TEST_F(DrugRelatedPanelTest, EmptyFailedAndSwitchedOff)
{
    PaidDrug other = levo();
    other.activeSubstance = QStringLiteral("metformin");
    DrugRelatedPanel* panel = open(other);
    ASSERT_TRUE(test::waitFor([&] { return !panel->isLoading(); }));
    EXPECT_EQ(panel->findChild<QLabel*>("drug-related-empty")->text(),
              QStringLiteral("Bu ilaç/etken madde için başka bölümlerde ilgili not bulunamadı."));
    // An empty context keeps both buttons, whereas the failed one below removes them.
    EXPECT_NE(panel->findChild<QPushButton*>("drug-related-search"), nullptr);
    EXPECT_NE(panel->findChild<QPushButton*>("drug-related-check"), nullptr);

    // The builder throws in place of a real lookup. The panel has to catch this and still end its
    // loading state, or the wait below times out.
    panel = open(levo(), QSize(1000, 720), [](const PaidDrug&) -> DrugContext { throw std::runtime_error("bozuk"); });
    ASSERT_TRUE(test::waitFor([&] { return !panel->isLoading(); }));
    EXPECT_TRUE(panel->failed());
    EXPECT_EQ(panel->findChild<QLabel*>("drug-related-error")->text(),
              QStringLiteral("İlgili bilgiler şu an yüklenemedi."));
    EXPECT_EQ(panel->findChild<QPushButton*>("drug-related-search"), nullptr);
    EXPECT_EQ(panel->findChild<QPushButton*>("drug-related-check"), nullptr);

    // A guest with the prescription check switched off.
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::prescriptionCheck), Record(false));
    // The flag is stored before the panel is built. It takes away only the check button; the notes
    // search stays.
    panel = open(levo());
    ASSERT_TRUE(test::waitFor([&] { return !panel->isLoading(); }));
    EXPECT_NE(panel->findChild<QPushButton*>("drug-related-search"), nullptr);
    EXPECT_EQ(panel->findChild<QPushButton*>("drug-related-check"), nullptr);
}

TEST_F(DrugRelatedPanelTest, Screenshots)
{
    for (const auto& [scale, size, tag] : {std::tuple{1.0, QSize(1000, 720), QStringLiteral("1000")},
                                           std::tuple{1.3, QSize(420, 720), QStringLiteral("narrow_13")}}) {
        // Set before open(), so the panel is built at the scale of the picture. The second pass
        // combines larger text with a width of 420 pixels, the tighter case for the layout.
        applyTheme(scale);
        DrugRelatedPanel* panel = open(levo(), size);
        EXPECT_TRUE(test::waitFor([&] { return !panel->isLoading(); }));
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("drug_related_panel_") + tag));
    }
}
