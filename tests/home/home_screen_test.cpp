// The home screen: its header, menu grid, quick access, panels and footer.
#include "menu_test_support.h"

#include "accounts/account_boxes.h"
#include "accounts/member_validation.h"
#include "accounts/user_access.h"
#include "calculators/ui/hesaplamalar_screen.h"
#include "common/themed_look.h"
#include "core/tr_date.h"
#include "drugs/ui/prescription_check_screen.h"
#include "home/home_header.h"
#include "home/home_menu_grid.h"
#include "home/home_panels.h"
#include "home/new_password_dialog.h"
#include "patients/patient_boxes.h"
#include "personal/locked_box.h"
#include "personal/personal_record_boxes.h"
#include "personal/reminder_service.h"
#include "personal/ui/home_life_day_banner.h"
#include "reference/ui/quick_access.h"
#include "system/app_settings.h"
#include "widgets/app_theme.h"
#include "widgets/header_icon_box.h"
#include "widgets/material_icons.h"
#include "widgets/section_header.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace rudo;
using rudo::test::MenuScreenFixture;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

const QString kRefresh = QStringLiteral("Yenile — bütün verileri yeniden yükler");

using test::ThemedLook;

// Polls the top-level widgets until a visible dialog has this object name, since a dialog may
// appear only after some events. Returns null when none shows up in time, so callers check the
// result before using it.
QDialog* shownDialog(const QString& name)
{
    QDialog* found = nullptr;
    waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name)
                found = d;
        return found != nullptr;
    });
    return found;
}

class HomeScreenTest : public MenuScreenFixture {
protected:
    // A failed ASSERT leaves a test early and can leave its dialog open. Such dialogs are rejected
    // and their events handled before the base fixture takes its own parts down.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->reject();
        processEventsFor(5);
        MenuScreenFixture::TearDown();
    }
    // A reload builds a new grid, and the old one may still be among the children for a while, so
    // only a visible one counts. Fetch it again after each reload instead of keeping the pointer.
    static HomeMenuGrid* grid(MenuScreen* home)
    {
        for (HomeMenuGrid* g : home->findChildren<HomeMenuGrid*>())
            if (g->isVisibleTo(home))
                return g;
        return nullptr;
    }
    static QStringList toolTitles(MenuScreen* home)
    {
        QStringList out;
        if (HomeMenuGrid* g = grid(home))
            for (HomeToolCard* card : g->toolCards())
                out << card->title();
        return out;
    }
    // A missing card gives "(yok)" and a card without a count gives an empty string, so a test can
    // tell the two apart.
    static QString countLine(MenuScreen* home, const QString& title)
    {
        if (HomeMenuGrid* g = grid(home))
            for (HomeToolCard* card : g->toolCards())
                if (card->title() == title)
                    return card->countLine();
        return QStringLiteral("(yok)");
    }
    // The first child of type W that is visible within root, or null. Visibility is judged
    // relative to root, so widgets that are hidden or left over from an earlier build do not
    // count.
    template <typename W>
    static W* shown(QWidget* root)
    {
        for (W* w : root->findChildren<W*>())
            if (w->isVisibleTo(root))
                return w;
        return nullptr;
    }
    // Writes the switch straight into the access box. A home screen that is already showing needs
    // a reload() before it follows.
    static void setSwitch(AppFeature feature, bool on)
    {
        BoxStore::box(kAccessBox)->put(UserAccess::featureKey(feature), on);
    }
    // The box stands locked (no key); the boxes the home screen reads open again.
    void lockBox(const QString& box)
    {
        test::openWithLockedBox(box);
        openReferenceBoxes();
        for (const QString& name : {kUsersBox, kAccessBox, kUsageStatsBox, kUserActivityBox})
            open(name);
    }
    // Null when no visible grid has the title. The card belongs to the current grid, so look it up
    // again after a reload.
    static HomeToolCard* toolCard(MenuScreen* home, const QString& title)
    {
        if (HomeMenuGrid* g = grid(home))
            for (HomeToolCard* card : g->toolCards())
                if (card->title() == title)
                    return card;
        return nullptr;
    }
    static void favorite(const QString& ref) { appNavHistory().toggleFavorite(ref); }
    static void visit(const QString& ref) { appNavHistory().recordVisit(ref); }
};

} // namespace

TEST(HomeGridColumnsTest, ColumnsFollowTheWidthBetweenThreeAndFive)
{
    EXPECT_EQ(homeGridColumnsFor(1000, 190), 5);
    // 300 / 190 is below 2 and 2000 / 190 is above 10, so this line and the next one show the
    // lower and the upper limit.
    EXPECT_EQ(homeGridColumnsFor(300, 190), 3);
    EXPECT_EQ(homeGridColumnsFor(2000, 190), 5);
    // 760 / 190 is exactly 4, the one case here that lies between the limits.
    EXPECT_EQ(homeGridColumnsFor(760, 190), 4);
    // A width of 0 still gives three columns, so a tile width can be worked out before the grid
    // has any size.
    EXPECT_EQ(homeGridColumnsFor(0, 140), 3);
}

TEST(HomeGridLayoutTest, TilesShareTheWidthAndALastShortRowStartsAtTheLeft)
{
    // Tiles want a width of about 190 and are 84 high; eight of them fill one row of five and
    // leave three for the second.
    HomeTileGrid grid(190, 84);
    for (int i = 0; i < 8; ++i)
        grid.addTile(new QWidget);
    grid.show();
    struct Case {
        int inner;
        int columns;
        double tile;
    };
    // The gaps of 10 between columns come off before the width is shared: (1000 - 4 * 10) / 5 =
    // 192, and for three columns two gaps are taken from 300.
    for (const Case& c : {Case{1000, 5, 192.0}, Case{300, 3, (300 - 20) / 3.0}, Case{2000, 5, (2000 - 40) / 5.0}}) {
        // The inner width lies between the paddings, so both are added to get the widget's own
        // width.
        grid.resize(c.inner + 2 * HomeTileGrid::kPadding, 400);
        EXPECT_TRUE(test::waitFor([&] { return grid.columns() == c.columns; })) << c.inner;
        EXPECT_DOUBLE_EQ(grid.tileWidth(), c.tile) << c.inner;
    }
    // The loop ended at 2000, so the grid is brought back to the width for which the positions
    // below are worked out.
    grid.resize(1000 + 2 * HomeTileGrid::kPadding, 400);
    // The sixth tile, index 5, opens the second row. Its top is one tile plus one gap, 84 + 10 =
    // 94.
    ASSERT_TRUE(test::waitFor([&] { return grid.columns() == 5 && grid.tile(5)->geometry().top() == 94; }));
    // Two rows and the gap between them: 2 * 84 + 10 = 178.
    EXPECT_EQ(grid.heightForWidth(1008), 2 * 84 + 10);
    // A row of five, then three at the left with the same width.
    EXPECT_EQ(grid.tile(5)->geometry().left(), grid.tile(0)->geometry().left());
    EXPECT_EQ(grid.tile(5)->geometry().top(), 94);
    // The last tile, index 7, is third in its row and so stands under index 2; the short row is
    // neither centred nor stretched.
    EXPECT_EQ(grid.tile(7)->geometry().left(), grid.tile(2)->geometry().left());
    EXPECT_EQ(grid.tile(7)->width(), grid.tile(0)->width());
    EXPECT_EQ(grid.tile(0)->geometry().left(), HomeTileGrid::kPadding);
}

TEST(FitTitleTest, TheTitleShrinksToTwoLinesThenIsCutAtTheMinimum)
{
    const QString shortTitle = QStringLiteral("PAZAR");
    // The short title fits at the wanted size of 11.5, so nothing shrinks.
    EXPECT_DOUBLE_EQ(FitTitle::fittingSize(Qt::LeftToRight, shortTitle, 11.5, 150, 9), 11.5);
    const QString longTitle = QStringLiteral("ÇOK UZUN BİR BAŞLIK HİÇBİR ŞEKİLDE İKİ SATIRA SIĞMAYACAK KADAR UZUN");
    // At 80 pixels even size 9 needs more than two lines, yet the result stops at 9; the rest of
    // the text is cut instead.
    EXPECT_DOUBLE_EQ(FitTitle::fittingSize(Qt::LeftToRight, longTitle, 11.5, 80, 9), 9);
    FitTitle title(longTitle, Qt::black, 11.5, 9);
    title.resize(80, 40);
    const QStringList lines = title.drawnLines();
    ASSERT_EQ(lines.size(), 2);
    // The character 0x2026 is the ellipsis that marks the cut.
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    // The measurement ignores the text scale.
    TextScale::apply(1.3);
    const double atLarge = FitTitle::fittingSize(Qt::LeftToRight, QStringLiteral("ETKİLEŞİM DENETLEYİCİ"), 11.5, 120,
                                                 9);
    // The text scale is shared by the whole program, so it goes back to 1.0 both for the second
    // measurement and for the tests that follow.
    TextScale::apply(1.0);
    EXPECT_DOUBLE_EQ(atLarge,
                     FitTitle::fittingSize(Qt::LeftToRight, QStringLiteral("ETKİLEŞİM DENETLEYİCİ"), 11.5, 120, 9));
}

TEST_F(HomeScreenTest, ToolCardsFollowTheLoginAndTheSwitches)
{
    MenuScreen* home = startHome();
    // Logged out on a fresh device: every default-on tool, in table order.
    EXPECT_EQ(toolTitles(home),
              (QStringList{"HESAPLAMALAR", "İLAÇ VERİTABANI", "ETKİLEŞİM DENETLEYİCİ", "GÜNDEM", "NÖBETÇİ ECZANELER",
                           "BÖLGE ECZACI ODALARI", "REÇETE KONTROL ASİSTANI", "SKT / STOK TAKİBİ", "ETKİNLİK TAKVİMİ",
                           "PAZAR", "ÖNERİLER VE İSTEKLER"}));
    logIn();
    // Logging in adds two tools to the eleven above. The cards change after the login's events,
    // hence the wait.
    EXPECT_TRUE(test::waitFor([&] { return toolTitles(home).size() == 13; }));
    // The two added tools stand at the end, at indexes 11 and 12.
    EXPECT_EQ(toolTitles(home).mid(11), (QStringList{"HASTA TAKİP ASİSTANI", "DODOZ ODIROZE / HAYATIM"}));
    AuthController::instance().logout();
    // The session ends first, so the home is left with neither member tools nor enabled ones.
    for (AppFeature f : kAllAppFeatures)
        setSwitch(f, false);
    home->reload();
    // The grid itself has to exist here; only its tool part must be gone.
    ASSERT_TRUE(test::waitFor([&] { return grid(home) && !grid(home)->toolGrid(); }));
    EXPECT_EQ(grid(home)->toolGrid(), nullptr); // no root menu and no tool: nothing at all
    EXPECT_EQ(grid(home)->menuGrid(), nullptr);
    bool heading = false;
    // Headings of an earlier build may still be children of the home, so only a visible one
    // counts.
    for (SectionHeader* h : home->findChildren<SectionHeader*>())
        heading = heading || (h->isVisibleTo(home) && h->title() == QStringLiteral("Araçlar"));
    EXPECT_FALSE(heading);
}

TEST_F(HomeScreenTest, CountLinesShowOnlyPositiveCountsOfEnabledSources)
{
    auto patients = open(kPatientsBox);
    // Taken from the program's clock and not from the system's, so that the dates below match what
    // the home screen calls today.
    const QDate today = TrClock::now().date();
    // Follow-ups due today and those overdue count, so p1 and p2 give the 2; p3 lies two days
    // ahead and is left out.
    patients->put(QStringLiteral("p1"), Record{{"nf", today.toString(Qt::ISODate).toStdString()}});
    patients->put(QStringLiteral("p2"), Record{{"nf", today.addDays(-3).toString(Qt::ISODate).toStdString()}});
    patients->put(QStringLiteral("p3"), Record{{"nf", today.addDays(2).toString(Qt::ISODate).toStdString()}});
    // Text that is no date, a number and a missing date must be skipped without upsetting the
    // count of the others.
    patients->put(QStringLiteral("p4"), Record{{"nf", "yarın"}});
    patients->put(QStringLiteral("p5"), Record{{"nf", 42}});
    patients->put(QStringLiteral("p6"), Record{{"ad", "Takipsiz"}});
    BoxStore::box(kSettingsBox)->put(QStringLiteral("recall:unread"), 3);
    // The test stays logged out, where this tool is off by default, so its card needs the switch
    // to be there at all.
    setSwitch(AppFeature::patientTracking, true);
    MenuScreen* home = startHome();
    EXPECT_EQ(countLine(home, QStringLiteral("HASTA TAKİP ASİSTANI")), QStringLiteral("2 TAKİP GELDİ"));
    EXPECT_EQ(countLine(home, QStringLiteral("GÜNDEM")), QStringLiteral("3 YENİ GERİ ÇEKME"));
    // Counts of 0: no line.
    EXPECT_EQ(countLine(home, QStringLiteral("SKT / STOK TAKİBİ")), QString());

    // Switching the announcements off takes the count away but not the GÜNDEM card, because a
    // missing card would read "(yok)" and never be empty.
    setSwitch(AppFeature::announcements, false);
    home->reload();
    EXPECT_TRUE(test::waitFor([&] { return countLine(home, QStringLiteral("GÜNDEM")).isEmpty(); }));

    // With its box closed the patient count cannot be read; the card stays and shows no count.
    BoxStore::closeBox(kPatientsBox);
    home->reload();
    EXPECT_TRUE(test::waitFor([&] { return countLine(home, QStringLiteral("HASTA TAKİP ASİSTANI")).isEmpty(); }));
}

TEST_F(HomeScreenTest, ACountedToolRecordsItsUseAndReloadsTheHomeOnReturn)
{
    MenuScreen* home = startHome();
    // Kept only to compare addresses after the return. The old grid may be deleted by then, so it
    // must not be used.
    HomeMenuGrid* before = grid(home);
    HomeToolCard* card = nullptr;
    for (HomeToolCard* c : before->toolCards())
        if (c->title() == QStringLiteral("SKT / STOK TAKİBİ"))
            card = c;
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return top() != home; }));
    // The fixture puts a named placeholder where the real tool screen would open, which is enough
    // to see that the right card was followed.
    EXPECT_EQ(top()->objectName(), QStringLiteral("placeholder-SKT / STOK TAKİBİ"));
    shell->pop();
    EXPECT_TRUE(test::waitFor([&] { return grid(home) != before; })); // rebuilt with fresh counts
}

TEST_F(HomeScreenTest, TheCalculatorCardOpensTheCalculatorHub)
{
    MenuScreen* home = startHome();
    HomeToolCard* card = nullptr;
    for (HomeToolCard* c : grid(home)->toolCards())
        if (c->title() == QStringLiteral("HESAPLAMALAR"))
            card = c;
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    // The cast gives null for any other screen, so the wait ends only with the calculator hub on
    // top.
    EXPECT_TRUE(test::waitFor([&] { return qobject_cast<HesaplamalarScreen*>(top()) != nullptr; }));
}

TEST_F(HomeScreenTest, ThePrescriptionCardOpensThePrescriptionCheck)
{
    MenuScreen* home = startHome();
    HomeToolCard* card = nullptr;
    for (HomeToolCard* c : grid(home)->toolCards())
        if (c->title() == QStringLiteral("REÇETE KONTROL ASİSTANI"))
            card = c;
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<PrescriptionCheckScreen*>(top()) != nullptr; }));
    auto* screen = qobject_cast<PrescriptionCheckScreen*>(top());
    ASSERT_NE(screen, nullptr);
    // Opened from the home screen, the check starts with no drugs in it.
    EXPECT_TRUE(screen->drugs().empty());
}

TEST_F(HomeScreenTest, HeaderTilesFollowTheLoginAndLogoutAsksFirst)
{
    MenuScreen* home = startHome();
    HomeHeader* header = home->homeHeader();
    ASSERT_NE(header, nullptr);
    // The third tile has an empty tooltip, so the list can pin it only by its place.
    const QStringList loggedOut{QStringLiteral("Ara"),
                                kRefresh,
                                QString(),
                                QStringLiteral("Ayarlar ve Yetkilendirme"),
                                QStringLiteral("Geri Bildirimler"),
                                QStringLiteral("Yardım ve SSS")};
    EXPECT_EQ(header->actions()->tileTooltips(), loggedOut);
    // Without a session there is no name to show.
    EXPECT_FALSE(header->userName()->isVisibleTo(header));

    logIn();
    // Three tiles join the six above: password, backup and logout.
    EXPECT_TRUE(test::waitFor([&] { return header->actions()->tileTooltips().size() == 9; }));
    EXPECT_EQ(header->actions()->tileTooltips(),
              (QStringList{QStringLiteral("Ara"), kRefresh, QString(), QStringLiteral("Ayarlar ve Yetkilendirme"),
                           QStringLiteral("Şifre ve hesap güvenliği"), QStringLiteral("Geri Bildirimler"),
                           QStringLiteral("Yardım ve SSS"), QStringLiteral("Yedekleme ve Eski Versiyona Dön"),
                           QStringLiteral("Programdan çıkış (oturumu kapat)")}));
    EXPECT_EQ(header->userName()->text(), QStringLiteral("eczaci"));
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_logged_in_plain")));

    // "Vazgeç" keeps the session; "Evet, çık" ends it and the tiles follow.
    header->actions()->confirmLogout();
    QDialog* dialog = shownDialog(QStringLiteral("logoutDialog"));
    ASSERT_NE(dialog, nullptr);
    // The dialog may be deleted once it closes. The guarded pointer turns null then, so the wait
    // below accepts a deleted dialog as well as a hidden one.
    QPointer<QDialog> cancelled(dialog);
    dialog->findChild<QPushButton*>(QStringLiteral("logout-cancel"))->click();
    // The first dialog has to be gone before the second is asked for, since both have the same
    // object name and shownDialog() could return the old one.
    EXPECT_TRUE(test::waitFor([&] { return !cancelled || !cancelled->isVisible(); }));
    EXPECT_TRUE(AuthController::instance().currentUser().has_value());
    header->actions()->confirmLogout();
    dialog = shownDialog(QStringLiteral("logoutDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Programdan çıkılsın mı?"));
    dialog->findChild<QPushButton*>(QStringLiteral("logout-confirm"))->click();
    // The session ends only after the answer has travelled back from the dialog, so it is waited
    // for.
    EXPECT_TRUE(test::waitFor([&] { return !AuthController::instance().currentUser().has_value(); }));
    // The same list as before the login must return, in the same order.
    EXPECT_TRUE(test::waitFor([&] { return header->actions()->tileTooltips() == loggedOut; }));

    // The search tile puts the focus into the field; the feedback tile pushes its screen.
    QTest::mouseClick(header->actions()->tile(QStringLiteral("Ara")), Qt::LeftButton);
    // The shared search focus has to point to the field of this very header.
    EXPECT_EQ(homeSearchFocus().field(), header->searchField());
    QTest::mouseClick(header->actions()->tile(QStringLiteral("Geri Bildirimler")), Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return top()->objectName() == QStringLiteral("feedbackScreen"); }));
}

// Where a widget drawn through the header's scaled view shows in the window.
QPoint windowPosOf(QWidget* widget, QWidget* window)
{
    // For a widget embedded in a scene, window() is the topmost embedded widget, and that is the
    // one that holds the proxy.
    QWidget* content = widget->window();
    QGraphicsProxyWidget* proxy = content->graphicsProxyWidget();
    // Without a proxy the widget is a plain child of the window and can be mapped directly.
    if (!proxy)
        return widget->mapTo(window, widget->rect().center());
    // The centre goes from the widget to the embedded content, from there into the scene, and then
    // through the view's scaling to the window.
    const QPointF scenePos = proxy->mapToScene(widget->mapTo(content, QPointF(widget->rect().center())));
    // Takes the scene's first view, so the scene must be shown by at least one.
    QGraphicsView* view = proxy->scene()->views().first();
    return view->viewport()->mapTo(window, view->mapFromScene(scenePos));
}

// The tiles are drawn through a graphics view (the scaled header row): real
// presses and releases reach them through the window, as a mouse's do. Each
// opens its page on the first click and never keeps the pressed look; a press
// whose tile is rebuilt before the release leaves nothing pressed either.
TEST_F(HomeScreenTest, HeaderTilesOpenTheirPagesOnTheFirstClickThroughTheWindow)
{
    MenuScreen* home = startHome();
    HomeHeader* header = home->homeHeader();
    // Events sent to the native window go through the usual search for the widget under the
    // pointer. A click sent straight to the tile would skip the graphics view.
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    const auto pressAt = [&](HeaderIconBox* tile) {
        QTest::mousePress(handle, Qt::LeftButton, {}, windowPosOf(tile, &window));
    };
    // The release takes a point instead of a tile, because the press may lead to a rebuild that
    // deletes the tile.
    const auto releaseAt = [&](const QPoint& pos) { QTest::mouseRelease(handle, Qt::LeftButton, {}, pos); };
    const auto noTilePressed = [&] {
        // The row is drawn through a graphics proxy: its tiles are the actions' children only.
        for (HeaderIconBox* box : header->actions()->findChildren<HeaderIconBox*>())
            if (box->isPressed())
                return false;
        return true;
    };
    // A row just rebuilt (a login change, a closed page) shows and lays out its
    // new tiles after the event; a pointer finds them once they are drawn.
    const auto laidOut = [&](const QString& tooltip) {
        HeaderIconBox* tile = nullptr;
        // The tile is looked up anew in each round, because a rebuild replaces it. A place at x 0
        // counts as not laid out yet, so this helper does not suit a tile that belongs there.
        EXPECT_TRUE(waitFor([&] {
            return (tile = header->actions()->tile(tooltip)) && tile->isVisible() && tile->x() > 0;
        })) << tooltip.toStdString();
        return tile;
    };
    // One full round: press, release, page opened, nothing left pressed, back on the home screen.
    // Calls can therefore follow one another. A failed ASSERT in here leaves only the lambda and
    // not the test.
    const auto clickOpens = [&](const QString& tooltip, const QString& page) {
        HeaderIconBox* tile = laidOut(tooltip);
        ASSERT_NE(tile, nullptr) << tooltip.toStdString();
        // Worked out before the press, while the tile surely still exists.
        const QPoint pos = windowPosOf(tile, &window);
        pressAt(tile);
        EXPECT_TRUE(tile->isPressed()) << tooltip.toStdString();
        releaseAt(pos);
        ASSERT_TRUE(waitFor([&] { return top()->objectName() == page; })) << tooltip.toStdString();
        EXPECT_TRUE(noTilePressed()) << tooltip.toStdString();
        shell->pop();
        ASSERT_TRUE(waitFor([&] { return top() == home; }));
    };
    // 1000 is below the 1180 that the full-size row needs, so the first pass goes through the
    // scaled view.
    for (const QSize size : {QSize(1000, 720), QSize(1280, 800)}) {
        window.resize(size);
        ASSERT_TRUE(waitFor([&] { return header->width() == size.width(); }));
        // The first pass ends logged in, so each pass logs out to begin from the same tiles.
        AuthController::instance().logout();
        clickOpens(QStringLiteral("Ayarlar ve Yetkilendirme"), QStringLiteral("settingsScreen"));
        clickOpens(QStringLiteral("Geri Bildirimler"), QStringLiteral("feedbackScreen"));
        logIn();
        // The backup tile exists only with a session, so its arrival shows that the row has been
        // rebuilt for the login.
        ASSERT_TRUE(
            waitFor([&] { return header->actions()->tile(QStringLiteral("Yedekleme ve Eski Versiyona Dön")); }));
        clickOpens(QStringLiteral("Yedekleme ve Eski Versiyona Dön"), QStringLiteral("backupSettingsScreen"));
        clickOpens(QStringLiteral("Ayarlar ve Yetkilendirme"), QStringLiteral("settingsScreen"));
    }

    // The appearance tile switches the theme.
    QWidget* themeButton = header->actions()->findChild<QWidget*>(QStringLiteral("themeModeButton"));
    ASSERT_NE(themeButton, nullptr);
    auto* themeTile = themeButton->findChild<HeaderIconBox*>();
    ASSERT_NE(themeTile, nullptr);
    // Either theme may be set at this point, so the test compares with the state before the click
    // and not with a fixed one.
    const bool dark = AppSettings::instance().isDark();
    const QPoint themePos = windowPosOf(themeTile, &window);
    pressAt(themeTile);
    releaseAt(themePos);
    EXPECT_TRUE(waitFor([&] { return AppSettings::instance().isDark() != dark; }));
    EXPECT_TRUE(noTilePressed());

    // Pressed, then the row is rebuilt (a login change) before the release:
    // the release opens nothing and no tile stays pressed; the next click works.
    HeaderIconBox* settings = laidOut(QStringLiteral("Ayarlar ve Yetkilendirme"));
    const QPoint pos = windowPosOf(settings, &window);
    pressAt(settings);
    // The pressed tile is replaced here. From now on only the saved point may be used, not the
    // settings pointer.
    header->actions()->rebuild();
    releaseAt(pos);
    processEventsFor(20);
    // The new tile under the pointer saw no press, so the release alone must not count as a click
    // on it.
    EXPECT_EQ(top(), home);
    EXPECT_TRUE(noTilePressed());
    clickOpens(QStringLiteral("Ayarlar ve Yetkilendirme"), QStringLiteral("settingsScreen"));

    // Pressed, then hidden (the header laid out anew) before the release.
    settings = laidOut(QStringLiteral("Ayarlar ve Yetkilendirme"));
    pressAt(settings);
    EXPECT_TRUE(settings->isPressed());
    // A hidden tile may never get its release, so hiding has to end the pressed look at once.
    settings->hide();
    EXPECT_FALSE(settings->isPressed());
    settings->show();
    // The late release reaches a tile that is visible again but no longer pressed, and must not
    // bring the pressed look back.
    releaseAt(windowPosOf(settings, &window));
    EXPECT_TRUE(noTilePressed());
}

TEST_F(HomeScreenTest, TheHeaderTakesThreeLinesBelowSixHundredAndScalesTheRowBelowElevenEighty)
{
    MenuScreen* home = startHome();
    HomeHeader* header = home->homeHeader();
    struct Case {
        int inner;
        HomeHeader::Layout layout;
    };
    // The inner widths sit on the limits: 599 is the last with three lines, 600 the first with one
    // scaled row, 1180 the first at full size.
    for (const Case& c : {Case{599, HomeHeader::Layout::threeLines}, Case{600, HomeHeader::Layout::scaledRow},
                          Case{1180, HomeHeader::Layout::row}, Case{1400, HomeHeader::Layout::row}}) {
        window.resize(c.inner + 2 * HomeHeader::kSideMargin, 720);
        // Waits for width and layout together, since the layout may follow the resize later. The
        // checks after it repeat both so that a failure shows the values.
        EXPECT_TRUE(test::waitFor([&] {
            return header->width() == c.inner + 2 * HomeHeader::kSideMargin && header->layoutMode() == c.layout;
        })) << c.inner;
        EXPECT_EQ(header->width(), c.inner + 2 * HomeHeader::kSideMargin);
        EXPECT_EQ(header->layoutMode(), c.layout) << c.inner;
        if (c.layout == HomeHeader::Layout::scaledRow) {
            // The only scaled case is 600 wide, so a row laid out for 1180 shrinks to about 0.508.
            EXPECT_NEAR(header->rowScale(), 600.0 / 1180.0, 0.01);
        }
        if (c.layout == HomeHeader::Layout::row) {
            EXPECT_DOUBLE_EQ(header->rowScale(), 1.0);
        }
        // The search tile's focus lets typed keys reach the field in every layout.
        window.activateWindow();
        QTest::mouseClick(header->actions()->tile(QStringLiteral("Ara")), Qt::LeftButton);
        // The keys go to whichever widget has the focus and not to the field by name, so the check
        // fails if the search tile sent the focus elsewhere.
        ASSERT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
        EXPECT_EQ(header->searchField()->text(), QStringLiteral("a")) << c.inner;
        EXPECT_TRUE(waitFor([&] { return header->clearAction()->isVisible(); })) << c.inner;
        // Clearing also gives the next layout an empty field; otherwise its text would read "aa".
        header->clearAction()->trigger();
        EXPECT_TRUE(header->searchField()->text().isEmpty());
        // The clear action shows only while there is text to clear.
        EXPECT_TRUE(waitFor([&] { return !header->clearAction()->isVisible(); })) << c.inner;
    }
}

TEST_F(HomeScreenTest, TheClockShowsTheTimeWithSecondsAndTheTurkishDate)
{
    // Hour, minute and second all have one digit, which shows that the time is padded with zeros
    // while the day of the month is not.
    TrClock::setNow(QDateTime(QDate(2026, 10, 6), QTime(9, 5, 7)));
    HeaderClock clock;
    EXPECT_EQ(clockHoursMinutes(TrClock::now()), QStringLiteral("09:05"));
    EXPECT_EQ(clockSeconds(TrClock::now()), QStringLiteral(":07"));
    EXPECT_EQ(clock.timeText(), QStringLiteral("09:05:07"));
    EXPECT_EQ(clock.dateText(), QStringLiteral("6 Ekim 2026 · Salı"));
    EXPECT_EQ(headerDateText(QDateTime(QDate(2027, 1, 1), QTime(0, 0))), QStringLiteral("1 Ocak 2027 · Cuma"));
    TrClock::setNow(QDateTime(QDate(2026, 10, 6), QTime(23, 59, 59)));
    // Called by hand, so the test need not wait for a timer; the tick reads the clock again.
    clock.tick();
    EXPECT_EQ(clock.timeText(), QStringLiteral("23:59:59"));
}

TEST_F(HomeScreenTest, TheNewPasswordDialogChecksTheRuleTheRepetitionAndTheWrite)
{
    logIn();
    const QString userId = *AuthController::instance().currentUserId();
    NewPasswordDialog dialog(userId);
    dialog.passwordField()->setText(QStringLiteral("YeniParola9"));
    dialog.repeatField()->setText(QStringLiteral("BaskaParola9"));
    // Each of the two passwords could pass by itself; only the difference between them stops the
    // save.
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Şifreler aynı değil."));
    // Now the two are equal, so what refuses them is the password rule, and its own message is
    // expected.
    dialog.passwordField()->setText(QStringLiteral("a"));
    dialog.repeatField()->setText(QStringLiteral("a"));
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(dialog.errorText(), *validateNewPassword(QStringLiteral("a")));

    dialog.passwordField()->setText(QStringLiteral("YeniParola9"));
    dialog.repeatField()->setText(QStringLiteral("YeniParola9"));
    // The input is valid from here on. Closing the users box makes the write itself fail.
    BoxStore::closeBox(kUsersBox);
    EXPECT_FALSE(dialog.save());
    EXPECT_TRUE(dialog.errorText().startsWith(QStringLiteral("Kaydedilemedi: "))) << dialog.errorText().toStdString();
    // After a failed write the fields must accept input again, or the user could not retry.
    EXPECT_TRUE(dialog.passwordField()->isEnabled());

    open(kUsersBox);
    // The same dialog saves with the texts it still holds, and the earlier error goes away.
    EXPECT_TRUE(dialog.save());
    EXPECT_TRUE(dialog.errorText().isEmpty());
    AuthController::instance().logout();
    // login() returns an error when it refuses, so no value means that the new password works.
    EXPECT_FALSE(AuthController::instance().login(QStringLiteral("eczaci"), QStringLiteral("YeniParola9")).has_value());
}

TEST_F(HomeScreenTest, QuickAccessShowsResolvingEntriesOnTheCardAndAllOfThemOnTheScreen)
{
    // Seven menus are one more than the card shows, so the card and the full screen give different
    // counts.
    for (int i = 1; i <= 7; ++i)
        putMenu(menu(QStringLiteral("m%1").arg(i).toUtf8().constData(),
                     QStringLiteral("Menü %1").arg(i).toUtf8().constData(), {}, i));
    MenuScreen* home = startHome();
    // A fresh install: no quick row at all.
    EXPECT_EQ(shown<QuickAccessCard>(home), nullptr);
    HomeQuickRow* row = shown<HomeQuickRow>(home);
    // The row may be missing or stand there with no height; both leave no gap on the home screen.
    EXPECT_TRUE(row == nullptr || row->height() == 0);

    for (int i = 1; i <= 7; ++i)
        favorite(QStringLiteral("m:m%1").arg(i));
    // No menu has this id, so the entry is stored but cannot be resolved, and it must not show up.
    visit(QStringLiteral("m:gone"));
    visit(QStringLiteral("m:m7")); // the newest favourite is also the newest recent
    home->reload();
    ASSERT_TRUE(test::waitFor([&] { return shown<QuickAccessCard>(home) != nullptr; }));
    QuickAccessCard* card = shown<QuickAccessCard>(home);
    ASSERT_NE(card, nullptr);
    // The card stops at six and puts the newest first, so m7 leads and m1 is the one left out.
    EXPECT_EQ(card->favorites().size(), 6u);
    EXPECT_EQ(card->favorites().front().ref, QStringLiteral("m:m7"));
    // Of the two recents one cannot be resolved, and m7 is already on the card as a favourite.
    EXPECT_TRUE(card->recents().empty());

    // The callback that would open a node does nothing, as this test only looks at the lists.
    QuickAccessScreen screen([](MenuNode) -> QCoro::Task<> { co_return; });
    EXPECT_EQ(screen.favorites().size(), 7u);
    // Unlike the card, the full screen lists m7 under the recents too, although it is a favourite;
    // the unresolvable entry stays out here as well.
    ASSERT_EQ(screen.recents().size(), 1u);
    EXPECT_EQ(screen.recents().front().ref, QStringLiteral("m:m7"));
    EXPECT_FALSE(screen.clearButton()->isHidden());

    // Removing every favourite and clearing the recents leaves the empty text.
    for (int i = 1; i <= 7; ++i)
        screen.removeFavorite(QStringLiteral("m:m%1").arg(i));
    EXPECT_TRUE(screen.favorites().empty());
    screen.clearRecents();
    EXPECT_TRUE(screen.clearButton()->isHidden());
    EXPECT_TRUE(test::waitFor([&] { return screen.findChild<QLabel*>(QStringLiteral("quick-empty")) != nullptr; }));
    // Clearing empties the stored history, with the entry that was never shown.
    EXPECT_TRUE(appNavHistory().recents().isEmpty());

    // Only unresolvable recents stored: no clear button.
    visit(QStringLiteral("m:gone"));
    // The visit went straight into the history, so the screen has to read it again.
    screen.redraw();
    EXPECT_TRUE(screen.clearButton()->isHidden());
}

TEST_F(HomeScreenTest, AFailingRemovalShowsTheSaveErrorAndRedrawsFromTheBox)
{
    putMenu(menu("m1", "Menü 1"));
    startHome();
    favorite(QStringLiteral("m:m1"));
    auto* screen = new QuickAccessScreen([](MenuNode) -> QCoro::Task<> { co_return; });
    shell->push(screen);
    ASSERT_EQ(screen->favorites().size(), 1u);
    // The navigation history is kept in the settings box, so closing it makes the removal fail.
    BoxStore::closeBox(kSettingsBox);
    screen->removeFavorite(QStringLiteral("m:m1"));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Kaydedilemedi: "))) << snack().toStdString();
    EXPECT_TRUE(screen->favorites().empty()); // nothing readable now
    open(kSettingsBox);
    screen->redraw();
    // Once the box can be read the favourite is back, which shows that the failed removal changed
    // nothing in it.
    EXPECT_EQ(screen->favorites().size(), 1u);
}

TEST_F(HomeScreenTest, PanelsCountTitlesAndDataAndTheFooterOpensTheVersionDialog)
{
    MenuScreen* home = startHome();
    HomeStatsPanel* stats = shown<HomeStatsPanel>(home);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->counts().titles, 0);
    EXPECT_EQ(stats->counts().data, 0);
    // With no session and no reminders the panel is left out altogether.
    EXPECT_EQ(shown<RemindersInfoPanel>(home), nullptr);
    UpdatesPanel* updates = shown<UpdatesPanel>(home);
    ASSERT_NE(updates, nullptr);
    // This number, like the version title and the bullet count below, follows the program's own
    // update texts and has to be changed together with them.
    EXPECT_EQ(updates->lineCount(), 234);
    // Capitals follow Turkish rules: i becomes İ here, while the ı in the next title becomes I.
    EXPECT_EQ(SectionHeader(QStringLiteral("Favoriler")).text(), QStringLiteral("FAVORİLER"));
    EXPECT_EQ(SectionHeader(QStringLiteral("Son bakılanlar")).text(), QStringLiteral("SON BAKILANLAR"));

    VersionFooter* footer = shown<VersionFooter>(home);
    ASSERT_NE(footer, nullptr);
    QTest::mouseClick(footer->chip(), Qt::LeftButton);
    // Guarded, because the dialog may be deleted when it closes and the last wait still looks at
    // it.
    QPointer<QDialog> dialog = shownDialog(QStringLiteral("versionDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("versionTitle"))->text(),
              QStringLiteral("Sürüm 1.50.0  ·  6 Ekim 2026"));
    const QString lines = dialog->findChild<QLabel*>(QStringLiteral("bulletLines"))->text();
    EXPECT_EQ(lines.count(QStringLiteral("•  ")), 12);
    EXPECT_TRUE(lines.startsWith(QStringLiteral("•  DİLEKÇE ŞABLONLARI:")));
    dialog->findChild<QPushButton*>(QStringLiteral("version-close"))->click();
    EXPECT_TRUE(test::waitFor([&] { return !dialog || !dialog->isVisible(); }));
}

TEST_F(HomeScreenTest, WhileAReminderBoxIsLockedThePanelAndThePersonalCardSayWhichRemindersAreMissing)
{
    // The box has to be locked before the home screen is built, so that its first drawing already
    // meets the lock.
    lockBox(kAppointmentsBox);
    ReminderEntry birthday;
    birthday.id = QStringLiteral("ozelgun_1");
    birthday.module = QStringLiteral("Özel Günler");
    birthday.icon = QStringLiteral("cake");
    birthday.color = QColor(0xD81B60);
    birthday.message = QStringLiteral("Yarın: Annemin doğum günü");
    birthday.date = TrClock::now().addDays(1);
    std::vector<ReminderEntry> entries{birthday};
    // The boxes that the reminders are read from. The locked one among them is the one the message
    // names.
    QStringList boxes{kSpecialDaysBox, kAppointmentsBox};
    // Both lists are captured by reference, so the test can change them later and needs only a
    // reload to show the result.
    ReminderService::setSource([&](const QDateTime&) { return entries; }, [&](const QStringList&) { return boxes; });
    const QString missing = QStringLiteral("Randevularım kayıtları açılamadığı için hatırlatmaları bu listede yok."
                                           " Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.");
    const QString personal = QStringLiteral("DODOZ ODIROZE / HAYATIM");

    // Logged out, the personal records are not the home screen's to tell of.
    MenuScreen* home = startHome();
    EXPECT_EQ(shown<RemindersInfoPanel>(home), nullptr);

    logIn();
    // The login alone brings the panel up, without a reload.
    ASSERT_TRUE(test::waitFor([&] { return shown<RemindersInfoPanel>(home) != nullptr; }));
    RemindersInfoPanel* panel = shown<RemindersInfoPanel>(home);
    // The reminder from the open box still shows; the locked box hides only its own.
    EXPECT_EQ(panel->entryCount(), 1);
    EXPECT_EQ(panel->missingText(), missing);
    auto* line = panel->findChild<QLabel*>(QStringLiteral("remindersMissing"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), missing);
    // A lock in place of the count, which would pass for the whole.
    EXPECT_NE(panel->findChild<QLabel*>(QStringLiteral("remindersLock")), nullptr);
    HomeToolCard* card = toolCard(home, personal);
    ASSERT_NE(card, nullptr);
    // One reminder is known, but the card gives no number, because the true count cannot be told.
    EXPECT_EQ(card->countLine(), QString());
    EXPECT_NE(card->findChild<QLabel*>(QStringLiteral("countLock")), nullptr);
    // The card has room only for the lock, so the full reason goes into its tooltip.
    EXPECT_EQ(card->toolTip(), QStringLiteral("Hatırlatmalar\n") + missing);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_reminders_box_locked")));

    // With no reminder left to show, the panel still stands to say so.
    entries.clear();
    home->reload();
    // The reload replaces the panel, so it is looked up in each round, and the entry count tells
    // the new one from the old.
    ASSERT_TRUE(test::waitFor([&] {
        panel = shown<RemindersInfoPanel>(home);
        return panel && panel->entryCount() == 0;
    }));
    EXPECT_EQ(panel->missingText(), missing);
    // The lock does not depend on there being a reminder to show.
    EXPECT_NE(toolCard(home, personal)->findChild<QLabel*>(QStringLiteral("countLock")), nullptr);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_reminders_box_locked_none_shown")));

    // Reminders read only from open boxes: the count, and no word of a lock.
    entries = {birthday};
    // The appointments box is still locked, but the reminders are no longer read from it, so
    // nothing is missing.
    boxes = {kSpecialDaysBox};
    home->reload();
    ASSERT_TRUE(test::waitFor([&] {
        panel = shown<RemindersInfoPanel>(home);
        return panel && panel->entryCount() == 1;
    }));
    EXPECT_EQ(panel->missingText(), QString());
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("remindersMissing")), nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("remindersLock")), nullptr);
    card = toolCard(home, personal);
    // With the list complete the number returns and the lock and the tooltip go.
    EXPECT_EQ(card->countLine(), QStringLiteral("1 HATIRLATMA"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("countLock")), nullptr);
    EXPECT_EQ(card->toolTip(), QString());
}

TEST_F(HomeScreenTest, CodeListEntriesCountAsData)
{
    putMenu(menu("r1", "Kardiyoloji"));
    putMenu(menu("r2", "Hukuk"));
    putItem(note("n1", "r1"));
    // Codes and their texts alternate in the list, so these four strings are two entries.
    BoxStore::box(kCodeListBox)->put(QStringLiteral("r2"), list({"c1", "Birinci kod", "c2", "İkinci kod"}));
    MenuScreen* home = startHome();
    HomeStatsPanel* stats = shown<HomeStatsPanel>(home);
    ASSERT_NE(stats, nullptr);
    // Both menus count as titles, whether or not they hold anything.
    EXPECT_EQ(stats->counts().titles, 2);
    // One note and two code entries; the code list does not count as a single item.
    EXPECT_EQ(stats->counts().data, 1 + 2);
}

TEST_F(HomeScreenTest, HomeLooksRightLoggedOutLoggedInNarrowAndLarge)
{
    // Very short titles stand beside a very long one, so the pictures show shrinking and wrapping
    // next to each other.
    const char* titles[] = {"Mevzuat",
                            "Kardiyoloji",
                            "Dilekçe Şablonları",
                            "Laboratuvar Parametreleri",
                            "ATC",
                            "İlaç Bilgileri ve Uzun Başlıklı Bir Kılavuz Menüsü",
                            "SSS",
                            "Eczane Yönetimi"};
    for (int i = 0; i < 8; ++i)
        putMenu(menu(QStringLiteral("r%1").arg(i).toUtf8().constData(), titles[i], {}, i));
    putItem(note("n1", "r1", 1, "Birinci not"));
    ThemedLook look(1.0);
    MenuScreen* home = startHome();
    favorite(QStringLiteral("m:r1"));
    favorite(QStringLiteral("i:n1"));
    visit(QStringLiteral("m:r3"));
    visit(QStringLiteral("m:r0"));
    // Favourites and visits were written to the history after the home was built, so it needs a
    // reload to show them.
    home->reload();
    processEventsFor(20);
    EXPECT_EQ(grid(home)->menuGrid()->columns(), 5);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_logged_out_1000x720")));
    logIn();
    processEventsFor(20);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_logged_in_1000x720")));
    // Searches anew at each call, because a reload brings a new scroll area and hides or removes
    // the old one.
    auto visibleScroll = [home] {
        QScrollArea* found = nullptr;
        for (QScrollArea* s : home->findChildren<QScrollArea*>(QStringLiteral("homeScroll")))
            if (s->isVisibleTo(home))
                found = s;
        return found;
    };
    QScrollArea* scroll = visibleScroll();
    ASSERT_NE(scroll, nullptr);
    // A scroll bar limits its value to its range, so the column has to be long enough for 520 or
    // the comparison below would fail.
    scroll->verticalScrollBar()->setValue(520);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_logged_in_scrolled")));
    // A rebuild keeps the place in the column.
    home->reload();
    // The new column can take the old position only once it has its full height, so both are
    // waited for.
    EXPECT_TRUE(test::waitFor([&] {
        scroll = visibleScroll();
        return scroll && scroll->verticalScrollBar()->value() == 520;
    }));
    scroll = visibleScroll();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 520);
    // Back to the top, so that the later pictures show the header.
    scroll->verticalScrollBar()->setValue(0);

    auto* quick = new QuickAccessScreen([](MenuNode) -> QCoro::Task<> { co_return; });
    shell->push(quick);
    processEventsFor(20);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("quick_access_1000x720")));
    shell->pop();
    processEventsFor(10);

    showVersionDialog(home);
    QDialog* dialog = shownDialog(QStringLiteral("versionDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("version_dialog")));
    // Closed before the resize, so the dialog does not stay open over the next pictures.
    dialog->reject();
    processEventsFor(10);

    window.resize(420, 760);
    {
        // The inner block ends the large text before the last picture, which is taken at normal
        // size.
        ThemedLook large(1.3);
        EXPECT_TRUE(test::waitFor([&] { return home->homeHeader()->layoutMode() == HomeHeader::Layout::threeLines; }));
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_narrow_large_text_420")));
        auto* quick2 = new QuickAccessScreen([](MenuNode) -> QCoro::Task<> { co_return; });
        shell->push(quick2);
        processEventsFor(20);
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("quick_access_narrow_large_text")));
        shell->pop();
        processEventsFor(10);
    }
    // 800 lies between the limits of 600 and 1180, so the row must go from three lines to a scaled
    // one.
    window.resize(800, 720);
    EXPECT_TRUE(test::waitFor([&] { return home->homeHeader()->layoutMode() == HomeHeader::Layout::scaledRow; }));
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_logged_in_800")));
}

TEST_F(HomeScreenTest, AViewWhoseStoreCannotBeReadIsLeftOutAndTheRestShows)
{
    putMenu(menu("m1", "Menü 1"));
    MenuScreen* home = startHome();
    favorite(QStringLiteral("m:m1"));
    BoxStore::closeBox(kSettingsBox); // the navigation history cannot be read
    home->reload();
    EXPECT_TRUE(test::waitFor([&] { return shown<UpdatesPanel>(home) != nullptr; }));
    // Only the part that needs the unreadable history is missing; the panel, the footer and the
    // menu rows below do not depend on it.
    EXPECT_EQ(shown<HomeQuickRow>(home), nullptr);
    EXPECT_NE(shown<UpdatesPanel>(home), nullptr);
    EXPECT_NE(shown<VersionFooter>(home), nullptr);
    EXPECT_EQ(rows(home), QStringList{QStringLiteral("Menü 1")});
}

TEST(HomeGlyphsTest, EveryIconOfTheHomeScreenIsInTheIconFont)
{
    // Without the font there is nothing to look up, so the test is skipped and does not fail.
    if (!MaterialIcons::isAvailable())
        GTEST_SKIP() << "no icon font";
    // Add an icon's name here when the home screen begins to use it; a name without a glyph would
    // show only on the screen.
    for (const char* name : {"local_pharmacy",
                             "search",
                             "refresh",
                             "settings",
                             "vpn_key",
                             "mail_outline",
                             "help_outline",
                             "backup",
                             "power_settings_new",
                             "close",
                             "folder_copy",
                             "description",
                             "star",
                             "history",
                             "chevron_right",
                             "forum",
                             "checklist",
                             "content_copy",
                             "add",
                             "remove",
                             "lock"})
        EXPECT_TRUE(MaterialIcons::hasGlyph(MaterialIcons::resolve(QString::fromLatin1(name)))) << name;
}

TEST_F(HomeScreenTest, AHeaderNarrowedWhileHiddenStillDrawsItsTiles)
{
    putMenu(menu("k", "Kardiyoloji"));
    MenuScreen* home = startHome();
    // The pushed screen covers the home, so the resize below reaches the header while it is
    // hidden.
    shell->push(new MenuScreen(QStringLiteral("k"), QStringLiteral("Kardiyoloji")));
    processEventsFor(10);
    // 520 is below the limit of 600, so the header has to change its layout although nobody sees
    // it.
    window.resize(520, 720);
    processEventsFor(20);
    shell->pop();
    HomeHeader* header = home->homeHeader();
    // The layout mode alone does not prove that the tiles are there, so the view that draws them
    // is waited for as well.
    EXPECT_TRUE(test::waitFor([&] {
        return header->layoutMode() == HomeHeader::Layout::threeLines
               && header->findChild<QGraphicsView*>(QStringLiteral("headerActionsBox"));
    }));
    EXPECT_EQ(header->layoutMode(), HomeHeader::Layout::threeLines);
    auto* tiles = header->findChild<QGraphicsView*>(QStringLiteral("headerActionsBox"));
    ASSERT_NE(tiles, nullptr);
    // The near-white tiles show on the dark band.
    const QImage image = tiles->grab().toImage();
    // Counts pixels with a grey value above 220. A band whose tiles are not drawn would stay dark
    // and give almost none, so 200 is enough to tell the two apart.
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            light += qGray(image.pixel(x, y)) > 220 ? 1 : 0;
    EXPECT_GT(light, 200);
}

TEST_F(HomeScreenTest, TheLifeDayBannerGreetsAMemberLightAndDarkNarrowAndLarge)
{
    // The fixed date is both the member's 40th birthday and the 15th anniversary of the
    // graduation, so the greeting and both sentences have something to say.
    TrClock::setNow(QDateTime(QDate(2026, 10, 6), QTime(12, 0)));
    AppUser u;
    u.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    u.username = QStringLiteral("uye");
    // The salt has to exist before the hash, which is worked out from it.
    u.passwordSalt = generateSalt();
    u.passwordHash = hashPassword(QStringLiteral("parola123"), u.passwordSalt);
    MemberProfile profile;
    profile.firstName = QStringLiteral("Ayşe");
    profile.birthDate = QStringLiteral("1986-10-06");
    profile.graduationDate = QStringLiteral("2011-10-06");
    u.profile = profile;
    BoxStore::box(kUsersBox)->put(u.id, u.toMap());
    // No value means that the login went through. The banner needs this session, as it takes its
    // dates from the member's profile.
    ASSERT_FALSE(AuthController::instance().login(QStringLiteral("uye"), QStringLiteral("parola123")).has_value());

    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        const AppTheme theme = buildAppTheme(brightness);
        // The theme is set before the home screen is built, so that its widgets are made with the
        // right colours.
        AppTheme::setCurrent(theme);
        ThemedLook look(1.0);
        // The first pass ends at 420 wide, so each pass sets the wide window again.
        window.resize(1000, 720);
        MenuScreen* home = startHome();
        LifeDayBanner* banner = shown<LifeDayBanner>(home);
        ASSERT_NE(banner, nullptr);
        EXPECT_FALSE(banner->lifeSentence().isEmpty());
        EXPECT_FALSE(banner->careerSentence().isEmpty());
        EXPECT_FALSE(banner->birthdayGreeting().isEmpty());
        const QString suffix = brightness == Brightness::dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_life_day_banner") + suffix));
        window.resize(420, 760);
        {
            ThemedLook large(1.3);
            processEventsFor(30);
            EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("home_life_day_banner_narrow") + suffix));
            // Nothing of the wrapped sentences is cut: each label is as tall as its text needs.
            for (QLabel* label : banner->findChildren<QLabel*>()) {
                // Only labels that wrap have a height that depends on their width; for the others
                // heightForWidth() gives nothing to compare with.
                if (label->wordWrap()) {
                    EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                        << label->objectName().toStdString();
                }
            }
        }
    }
    // The theme is shared by the whole program, so the light one is put back for the tests that
    // run later.
    AppTheme::setCurrent(buildAppTheme(Brightness::light));
}
