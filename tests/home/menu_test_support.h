/*
 * Lets a test drive the menu screens in a shown window: it prepares stores and shell, builds
 * records, sends taps and reads back what the user would see. SetUp opens the boxes and puts
 * recording lists in place of the desktop openers. A test then stores its records and calls
 * startHome or startMenu, which release the stores before building a screen. The boxes, the login
 * and the navigation history are reached through static calls, while the window and the recorded
 * urls belong to the fixture object.
 */
#pragma once
// The fixture of the menu screen tests: the reference boxes released into their
// caches, the account, access, settings and usage boxes, a window holding the
// navigation stack, and the desktop openers pointed at lists.
#include "reference/tree_test_support.h"

#include "accounts/account_boxes.h"
#include "accounts/auth_controller.h"
#include "accounts/password_hash.h"
#include "accounts/user_repository.h"
#include "common/shell_window.h"
#include "core/document_launcher.h"
#include "core/url_launcher.h"
#include "home/home_menu_grid.h"
#include "home/menu_screen.h"
#include "reference/ui/menu_list_view.h"
#include "system/nav_history.h"
#include "system/usage_service.h"
#include "widgets/app_shell.h"
#include "widgets/list_card_delegate.h"
#include "widgets/snack_bar.h"

#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

namespace rudo::test {

class MenuScreenFixture : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        open(kUsersBox);
        open(kAccessBox);
        open(kUsageStatsBox);
        open(kUserActivityBox);
        // The lambda asks for the user when it is called, not now, so a login made later in the
        // test is picked up.
        UsageService::instance().setCurrentUserProvider([] { return AuthController::instance().currentUserId(); });
        UrlLauncher::setOpenerForTests([this](const QUrl& url) { urls << url; });
        DocumentLauncher::setOpenerForTests([this](const QUrl& url) {
            files << url;
            return true;
        });
        shell = window.addShell();
    }
    void TearDown() override
    {
        // The lambda from SetUp holds a pointer to this fixture, so it is replaced before the
        // object and its list go away.
        DocumentLauncher::setOpenerForTests({});
        window.closeShell();
        TreeTest::TearDown();
    }

    // Releases the stores and shows the home screen as the root of the stack.
    MenuScreen* startHome()
    {
        releaseAll();
        auto* home = new MenuScreen;
        shell->setRoot(home);
        window.show();
        processEventsFor(10);
        return home;
    }
    // The home screen, then the screen of a menu pushed on it.
    MenuScreen* startMenu(const QString& id, const QString& title)
    {
        startHome();
        auto* screen = new MenuScreen(id, title);
        shell->push(screen);
        processEventsFor(10);
        return screen;
    }

    // Stores the user directly, then logs in through the real password check with the same
    // password and salt. Login hands back an error, so an empty result means success. A failed
    // ASSERT leaves this helper but not the calling test.
    static void logIn(const QString& name = QStringLiteral("eczaci"))
    {
        AppUser u;
        u.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        u.username = name;
        u.passwordSalt = generateSalt();
        u.passwordHash = hashPassword(QStringLiteral("parola123"), u.passwordSalt);
        BoxStore::box(kUsersBox)->put(u.id, u.toMap());
        ASSERT_FALSE(AuthController::instance().login(name, QStringLiteral("parola123")).has_value());
    }

    static ContentItem link(const char* id, const char* menuId, const char* url)
    {
        ContentItem c = note(id, menuId);
        c.type = ContentType::link;
        c.noteText.reset();
        c.linkUrl = QString::fromUtf8(url);
        return c;
    }
    static ContentItem document(const char* id, const char* menuId)
    {
        ContentItem c = note(id, menuId);
        c.type = ContentType::document;
        c.noteText.reset();
        return c;
    }
    static MenuNode hidden(MenuNode node)
    {
        node.isPublished = false;
        return node;
    }

    QWidget* top() const { return shell->currentPage(); }
    QString snack() const
    {
        // An empty string means no message is on show, so text left in a hidden bar does not
        // count.
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }
    static QString firstRecent()
    {
        const QStringList recents = appNavHistory().recents();
        return recents.isEmpty() ? QString() : recents.first();
    }
    // The whole badge activity as text, to tell whether an action was recorded.
    static std::string badgeState()
    {
        std::string out;
        for (const Record& value : BoxStore::box(kUserActivityBox)->values())
            out += value.dump();
        // The records are joined without a separator, so the result is good for comparing before
        // and after, not for parsing.
        return out;
    }

    // The shown rows of a screen's list: headings as "# TITLE", cards by title;
    // on the home screen the titles of its root-menu cards.
    static QStringList rows(MenuScreen* screen)
    {
        QStringList out;
        if (screen->isHome()) {
            // findChildren also returns hidden cards, hence the check. isVisibleTo asks about the
            // card relative to the screen, so it holds even while another page covers the screen.
            for (HomeMenuCard* card : screen->findChildren<HomeMenuCard*>())
                if (card->isVisibleTo(screen))
                    out << card->node().title;
            return out;
        }
        const MenuListModel* model = screen->listView()->menuModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex i = model->index(r);
            const bool header = i.data(ListCardRole::Kind).toInt() == int(ListRowKind::header);
            out << (header ? QStringLiteral("# ") + i.data(Qt::DisplayRole).toString()
                           : i.data(Qt::DisplayRole).toString());
        }
        return out;
    }
    // Taps the card of a row as the user would.
    static void tapRow(MenuScreen* screen, int row)
    {
        MenuListView* list = screen->listView();
        // Scrolling comes first because the card's rectangle is then taken in the viewport's
        // coordinates; a click on a row outside the visible part would miss it.
        list->scrollTo(list->model()->index(row, 0));
        const QPoint at = list->cardRectOf(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        processEventsFor(5);
    }
    static void tapItem(MenuScreen* screen, const QString& id)
    {
        const int row = screen->listView()->menuModel()->rowOfItem(id);
        // An unknown id stops here with the id in the message, before a tap on a row that does not
        // exist.
        ASSERT_GE(row, 0) << id.toStdString();
        tapRow(screen, row);
    }
    static void tapMenu(MenuScreen* screen, const QString& id)
    {
        if (screen->isHome()) {
            HomeMenuCard* card = nullptr;
            for (HomeMenuCard* c : screen->findChildren<HomeMenuCard*>())
                if (c->isVisibleTo(screen) && c->node().id == id)
                    card = c;
            ASSERT_NE(card, nullptr) << id.toStdString();
            QTest::mouseClick(card, Qt::LeftButton);
            processEventsFor(5);
            return;
        }
        const int row = screen->listView()->menuModel()->rowOfMenu(id);
        ASSERT_GE(row, 0) << id.toStdString();
        tapRow(screen, row);
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    QList<QUrl> urls;
    QList<QUrl> files;
};

} // namespace rudo::test
