/*
 * Checks the small widgets that menu screens share: the breadcrumb, the favourite star, and the
 * colours and icons of menus and quick entries. Breadcrumbs are built from a hand-made table of
 * menus and read back through the accessible names of their steps. The star works on a real
 * settings box in the test's documents folder, which one test replaces by a box whose writes fail.
 * A sample page puts the widgets together at two sizes to see that nothing runs past the edge.
 */
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/storage_error.h"
#include "notes/ui/favorite_button.h"
#include "reference/menu_node.h"
#include "reference/nav_resolve.h"
#include "reference/ui/menu_breadcrumb.h"
#include "reference/ui/menu_node_visual.h"
#include "storage/box.h"
#include "system/nav_history.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/menu_visual.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Without a parent argument parentId stays unset, which makes the menu a root.
MenuNode navNode(const char* id, const char* title, const char* parent = nullptr)
{
    MenuNode n;
    n.id = QString::fromUtf8(id);
    n.title = QString::fromUtf8(title);
    if (parent)
        n.parentId = QString::fromUtf8(parent);
    return n;
}

// Keys the menus by id, the form the breadcrumb takes them in. With a repeated id the later menu
// replaces the earlier one.
QHash<QString, MenuNode> tree(std::initializer_list<MenuNode> nodes)
{
    QHash<QString, MenuNode> out;
    for (const MenuNode& n : nodes)
        out.insert(n.id, n);
    return out;
}

// Reads the row as a list of labels, with ">" for each chevron. Children come in the order in
// which they were added to their parent, so this matches the picture only while the steps are
// created from left to right. Children with other names are left out.
QStringList stepLabels(const MenuBreadcrumb& crumb)
{
    QStringList out;
    for (QWidget* w : crumb.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName() == QLatin1String("breadcrumbStep") || w->objectName() == QLatin1String("breadcrumbCurrent"))
            out << w->accessibleName();
        else if (w->objectName() == QLatin1String("breadcrumbChevron"))
            out << QStringLiteral(">");
    }
    return out;
}

// Gives the first step with that label, or null when the row has none.
QWidget* step(const MenuBreadcrumb& crumb, const QString& label)
{
    for (QWidget* w : crumb.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->accessibleName() == label)
            return w;
    return nullptr;
}

// A settings box whose writes fail with an error naming a file in the home folder.
class HomePathFailingBox : public Box {
public:
    // Wraps the real box: reads, the name and the path come from it, while every change throws
    // before it is touched. What was stored therefore stays as it was.
    explicit HomePathFailingBox(std::shared_ptr<Box> inner) : m_inner(std::move(inner)) {}
    QString name() const override { return m_inner->name(); }
    QString path() const override { return m_inner->path(); }
    bool isOpen() const override { return true; }
    bool isLazy() const override { return false; }
    std::optional<Record> get(const BoxKey& key) const override { return m_inner->get(key); }
    bool containsKey(const BoxKey& key) const override { return m_inner->containsKey(key); }
    std::vector<BoxKey> keys() const override { return m_inner->keys(); }
    std::vector<Record> values() const override { return m_inner->values(); }
    int length() const override { return m_inner->length(); }
    int deletedEntries() const override { return 0; }
    void put(const BoxKey&, const Record&) override { fail(); }
    void putAll(const std::vector<std::pair<BoxKey, Record>>&) override { fail(); }
    void remove(const BoxKey&) override { fail(); }
    void removeAll(const std::vector<BoxKey>&) override { fail(); }
    // No return value is needed, because fail() is declared as never returning.
    int clear() override { fail(); }
    void flush() override {}
    void compact() override {}
    // Passed on, so closing this box closes the real one as well.
    void close() override { m_inner->close(); }
    void deleteFromDisk() override { fail(); }

private:
    [[noreturn]] static void fail()
    {
        // The message contains the full home path on purpose, to give the star something to mask.
        throw StorageError(QStringLiteral("Yazılamadı: ") + QDir::homePath()
                           + QStringLiteral("/RUDO/be_settings.hive"));
    }
    std::shared_ptr<Box> m_inner;
};

// Provides a window with a notice host and an open settings box, the one the star reads and writes
// under the name "be_settings".
class NavWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(test::documentsDir());
        settings = BoxStore::openBox(QStringLiteral("be_settings"));
        // Owned by the window, which deletes it as its child.
        host = new SnackBarHost(&window);
        window.resize(600, 400);
    }
    void TearDown() override { BoxStore::closeAll(); }

    QWidget window;
    SnackBarHost* host = nullptr;
    std::shared_ptr<Box> settings;
};

using test::ThemedLook;

} // namespace

TEST(MenuBreadcrumbTest, ARootMenuShowsHomeAChevronAndItselfAsTheCurrentStep)
{
    QWidget parent;
    // Created on the heap and owned by the parent widget, so the reference stays valid to the end
    // of the test and nothing here deletes it.
    auto& crumb = *new MenuBreadcrumb(QStringLiteral("k"), tree({navNode("k", "Kardiyoloji")}), &parent);
    parent.show();
    EXPECT_TRUE(crumb.isVisible());
    EXPECT_EQ(stepLabels(crumb), (QStringList{"Ana sayfa", ">", "Kardiyoloji"}));
    QSignalSpy home(&crumb, &MenuBreadcrumb::homeTapped);
    QSignalSpy ancestor(&crumb, &MenuBreadcrumb::ancestorTapped);
    QTest::mouseClick(step(crumb, QStringLiteral("Kardiyoloji")), Qt::LeftButton);
    EXPECT_EQ(ancestor.size(), 0); // the current step cannot be tapped
    EXPECT_EQ(step(crumb, QStringLiteral("Kardiyoloji"))->objectName(), QStringLiteral("breadcrumbCurrent"));
    QTest::mouseClick(step(crumb, QStringLiteral("Ana sayfa")), Qt::LeftButton);
    EXPECT_EQ(home.size(), 1);
}

TEST(MenuBreadcrumbTest, AncestorsAreTappableAndLoopsOrUnknownMenusAreHandled)
{
    // A chain of three: "d" lies in "a", and "a" lies in "k". The path is found by climbing from
    // "d" and is shown from the root down.
    const auto nodes = tree({navNode("k", "Kök"), navNode("a", "Alt", "k"), navNode("d", "Derin", "a")});
    MenuBreadcrumb crumb(QStringLiteral("d"), nodes);
    EXPECT_EQ(stepLabels(crumb), (QStringList{"Ana sayfa", ">", "Kök", ">", "Alt", ">", "Derin"}));
    crumb.show();
    QSignalSpy ancestor(&crumb, &MenuBreadcrumb::ancestorTapped);
    QTest::mouseClick(step(crumb, QStringLiteral("Alt")), Qt::LeftButton);
    ASSERT_EQ(ancestor.size(), 1);
    // The signal carries the whole menu and not just its id, so it is read back out of the
    // argument as a MenuNode.
    EXPECT_EQ(ancestor[0][0].value<MenuNode>().id, QStringLiteral("a"));

    // x → y → x: the path stops before the repeated menu.
    MenuBreadcrumb loop(QStringLiteral("x"), tree({navNode("x", "X", "y"), navNode("y", "Y", "x")}));
    EXPECT_EQ(stepLabels(loop), (QStringList{"Ana sayfa", ">", "Y", ">", "X"}));

    // Covers an id that is not in the table and no id at all.
    for (const std::optional<QString>& id : {std::optional<QString>(QStringLiteral("yok")), std::optional<QString>()}) {
        QWidget parent;
        auto* none = new MenuBreadcrumb(id, nodes, &parent);
        parent.show();
        // Showing a parent also shows its children unless they were hidden explicitly, so the
        // breadcrumb must have hidden itself.
        EXPECT_FALSE(none->isVisible());
        EXPECT_TRUE(none->path().empty());
    }
}

TEST_F(NavWidgetsTest, TheStarAddsAndRemovesTheFavoriteWithANotice)
{
    auto* star = new FavoriteButton(QStringLiteral("m:k"), &window);
    window.show();
    EXPECT_FALSE(star->isFavorite());
    EXPECT_EQ(star->toolTip(), QStringLiteral("Favorilere ekle"));
    QSignalSpy shown(host, &SnackBarHost::messageShown);

    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_TRUE(star->isFavorite());
    EXPECT_EQ(star->toolTip(), QStringLiteral("Favorilerden çıkar"));
    // A fresh NavHistory reads the box again, which proves that the favourite was saved and not
    // only drawn.
    EXPECT_EQ(NavHistory(settings).favorites(), QStringList{"m:k"});
    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_FALSE(star->isFavorite());

    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0][0].toString(), QStringLiteral("Favorilere eklendi"));
    EXPECT_EQ(shown[1][0].toString(), QStringLiteral("Favorilerden çıkarıldı"));
    // Removing the last favourite leaves an empty list under the key; the key itself stays.
    EXPECT_EQ(settings->get(QStringLiteral("nav_favorites")), Record::array());
}

TEST_F(NavWidgetsTest, AFailedSaveShowsTheMaskedErrorAndKeepsTheState)
{
    // The failing box takes over the name before the star is made, so the star cannot have picked
    // up the real one.
    BoxStore::registerBox(QStringLiteral("be_settings"), std::make_shared<HomePathFailingBox>(settings));
    auto* star = new FavoriteButton(QStringLiteral("i:n"), &window);
    window.show();
    QTest::mouseClick(star, Qt::LeftButton);
    // The star must not switch ahead of the save: when the write throws, both its state and its
    // tooltip stay as they were.
    EXPECT_FALSE(star->isFavorite());
    EXPECT_EQ(star->toolTip(), QStringLiteral("Favorilere ekle"));
    EXPECT_EQ(host->currentText(), QStringLiteral("Favori kaydedilemedi: Yazılamadı: ~/RUDO/be_settings.hive"));
    // Puts the real box back under its name, so that the teardown closes that one.
    BoxStore::registerBox(QStringLiteral("be_settings"), settings);
}

TEST_F(NavWidgetsTest, EachStarKeepsTheStateItReadWhenItWasMade)
{
    // Both stars are made before the click and read "not a favourite". The click changes the box
    // and the first star only; the second keeps what it read, while a star made afterwards sees
    // the saved state.
    auto* first = new FavoriteButton(QStringLiteral("m:k"), &window);
    auto* second = new FavoriteButton(QStringLiteral("m:k"), &window);
    window.show();
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->isFavorite());
    EXPECT_FALSE(second->isFavorite());
    EXPECT_TRUE(FavoriteButton(QStringLiteral("m:k")).isFavorite());
}

TEST(MenuNodeVisualTest, NodeColoursAndEntryIcons)
{
    MenuNode own = navNode("k", "Kardiyoloji");
    // The stored form is six hex digits without "#": 15, 65 and C0 give red, green and blue.
    own.colorHex = QStringLiteral("1565C0");
    EXPECT_EQ(colorForNode(own), QColor(0x15, 0x65, 0xC0));
    own.colorHex = QStringLiteral("#1565C0"); // invalid: the title's colour
    EXPECT_EQ(colorForNode(own), QColor::fromRgba(0xFFD81B60));
    // A blank title gives no colour to fall back on, so the result is empty and the caller has to
    // choose one.
    EXPECT_FALSE(colorForNode(navNode("b", " ")).has_value());

    // Here the menu is set and the item is not; the entries in the loop below are the other way
    // round, and their icon follows the type of the item.
    QuickEntry menuEntry{QStringLiteral("m:k"), QStringLiteral("Kardiyoloji"), {}, std::nullopt, own};
    EXPECT_EQ(quickEntryIcon(menuEntry), QStringLiteral("favorite"));
    ContentItem item;
    for (const auto& [type, icon] :
         {std::pair{ContentType::document, "description_outlined"}, std::pair{ContentType::note, "notes_outlined"},
          std::pair{ContentType::link, "link"}}) {
        item.type = type;
        QuickEntry entry{QStringLiteral("i:n"), QStringLiteral("N"), {}, item, std::nullopt};
        EXPECT_EQ(quickEntryIcon(entry), QString::fromLatin1(icon));
    }
}

namespace {
// An app bar with the star, a long breadcrumb and a few cards, as a menu screen shows them.
QWidget* buildSample(QWidget* window)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Akut Zehirlenmeler"), window);
    // Uses the key "m:d", the one the test marks beforehand, so this star is drawn as a favourite.
    bar->addAction(new FavoriteButton(QStringLiteral("m:d"), bar));
    layout->addWidget(bar);
    const auto nodes = tree({navNode("k", "Tıbbi Veriler ve Klinik Bilgiler"), navNode("a", "Toksikoloji", "k"),
                             navNode("d", "Akut Zehirlenmeler ve Antidot Tedavisinde Güncel Yaklaşımlar", "a")});
    layout->addWidget(new MenuBreadcrumb(QStringLiteral("d"), nodes, window));
    auto* list = new QVBoxLayout;
    list->setContentsMargins(8, 8, 8, 8);
    list->setSpacing(2);
    // Each pair is a title and the path shown under it. One path is empty and two texts are long,
    // to cover cards with and without a second line and lines that need more room than there is.
    const char* titles[][2] = {
        {"V03AB - Antidotlar", "Tıbbi Veriler › Toksikoloji"},
        {"Parasetamol zehirlenmesinde N-asetilsistein tedavisi ve doz hesaplama tablosu", ""},
        {"Mevzuat ve Yönetmelikler", "Kök › Mevzuat"},
        {"Kardiyak ilaçlar", "Tıbbi Veriler ve Klinik Bilgiler › Toksikoloji › Akut Zehirlenmeler"},
    };
    int row = 0;
    for (const auto& t : titles) {
        const QString title = QString::fromUtf8(t[0]);
        // Icon and colour are derived from the title; a title without a colour of its own gets the
        // theme's primary colour.
        const MenuVisual v = visualForMenuTitle(title);
        auto* card = new ListCard(v.icon, v.color.value_or(AppTheme::current().scheme.primary), title,
                                  QString::fromUtf8(t[1]), row++, window);
        // The row was already counted up while the card was made, so 2 means the second card,
        // which was given row 1.
        if (row == 2)
            card->setTrailing(new FavoriteButton(QStringLiteral("i:n2"), card));
        list->addWidget(card);
    }
    layout->addLayout(list);
    layout->addStretch(1);
    return window;
}
} // namespace

TEST_F(NavWidgetsTest, SampleScreenNothingClippedWideAndNarrow)
{
    // Must come before the page is built, since a star reads its state when it is made.
    NavHistory(settings).toggleFavorite(QStringLiteral("m:d"));
    for (const auto& [scale, size, name] : {std::tuple{1.0, QSize(1000, 720), "nav_widgets_wide"},
                                            std::tuple{1.3, QSize(380, 720), "nav_widgets_narrow"}}) {
        // Declared before the page, so the page is destroyed first and the look stays in force for
        // as long as its widgets exist.
        ThemedLook look(scale);
        QWidget page;
        buildSample(&page);
        page.resize(size);
        page.show();
        EXPECT_TRUE(test::saveScreenshot(&page, QString::fromLatin1(name)));
        // A layout can push a window beyond the requested size when its content needs more room; a
        // page wider than 380 in the narrow case would show that.
        EXPECT_LE(page.width(), size.width()) << name;
        auto* crumb = page.findChild<MenuBreadcrumb*>();
        ASSERT_NE(crumb, nullptr);
        // The current menu is in view: the row is scrolled to its end.
        EXPECT_EQ(crumb->horizontalScrollBar()->value(), crumb->horizontalScrollBar()->maximum()) << name;
        // right() is the left edge plus the width minus one, so a card passes while its last pixel
        // column does not go beyond the page's width.
        for (ListCard* card : page.findChildren<ListCard*>())
            EXPECT_LE(card->geometry().right(), page.width()) << name;
    }
}
