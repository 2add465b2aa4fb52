/*
 * Checks the page that asks for a login before the program can be used, and two account tiles that
 * must stay invisible. The gate is the root page of an AppShell, so it sits at depth 1 and
 * whatever its buttons push appears at depth 2. Whether an account exists when the gate opens
 * decides its text and its buttons, so tests add accounts before calling open(). The tile test
 * uses no shell and measures a plain layout instead.
 */
#include "ui/account_ui_support.h"

#include "accounts/account_backend.h"
#include "accounts/ui/central_account_tiles.h"
#include "accounts/ui/login_screen.h"
#include "accounts/ui/membership_gate_screen.h"
#include "accounts/ui/register_screen.h"
#include "central/central_services.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace rudo;
using rudo::test::AccountFixture;
using rudo::test::processEventsFor;
using rudo::test::runTask;
using rudo::test::waitFor;

namespace {
// Two texts for two states: this one when an account exists, and the next, which also mentions
// registering, when there is none.
const QString kShort = QStringLiteral("Eczacı referans ve klinik araçlar. Devam etmek için giriş yapın.");
const QString kLong = QStringLiteral("Eczacı referans ve klinik araçlar. Devam etmek için giriş yapın ya da üye olun.");

class MembershipGateTest : public AccountFixture {
protected:
    // Closes dialogs and pages and runs their remaining events before the base takes the accounts
    // away.
    void TearDown() override
    {
        test::closeDialogs();
        shell.reset();
        processEventsFor(5);
        AccountFixture::TearDown();
    }
    // The gate is the root itself, so no result is awaited. A second call replaces the shell and
    // with it the earlier gate.
    MembershipGateScreen* open(QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        gate = new MembershipGateScreen;
        shell->setRoot(gate);
        shell->resize(size);
        shell->show();
        processEventsFor(5);
        return gate;
    }

    std::unique_ptr<AppShell> shell;
    MembershipGateScreen* gate = nullptr;
};
} // namespace

TEST_F(MembershipGateTest, WithAnAccountOnlyLoginIsOfferedAndBackingOutLeavesTheGate)
{
    test::applyTheme(1.0);
    addUser(QStringLiteral("ali"), QStringLiteral("parola123"));
    open();
    EXPECT_EQ(gate->introLabel()->text(), kShort);
    EXPECT_TRUE(gate->loginButton()->isVisible());
    EXPECT_FALSE(gate->registerButton()->isVisible());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("gate_account_1000x720")));

    QTest::mouseClick(gate->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 2; }));
    EXPECT_NE(qobject_cast<LoginScreen*>(shell->currentPage()), nullptr);
    shell->pop(); // the back arrow
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 1; }));
    // Leaves the gate time to react to the login page's empty return before checking that it is
    // still the current page.
    processEventsFor(5);
    EXPECT_EQ(shell->currentPage(), gate);
    EXPECT_EQ(gate->introLabel()->text(), kShort);
}

TEST_F(MembershipGateTest, WithoutAccountsRegistrationIsOfferedToo)
{
    test::applyTheme(1.0);
    open();
    EXPECT_EQ(gate->introLabel()->text(), kLong);
    EXPECT_TRUE(gate->registerButton()->isVisible());
    EXPECT_EQ(gate->registerButton()->width(), gate->loginButton()->width());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("gate_empty_1000x720")));
    QTest::mouseClick(gate->registerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 2; }));
    EXPECT_NE(qobject_cast<RegisterScreen*>(shell->currentPage()), nullptr);
    shell->pop();
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 1; }));

    test::applyTheme(1.3);
    open(QSize(360, 560));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("gate_empty_narrow_1_3x")));
    // The label must be at least as tall as its wrapped text needs at the width it got, or lines
    // would be cut off in the narrow window.
    EXPECT_GE(gate->introLabel()->height(), gate->introLabel()->heightForWidth(gate->introLabel()->width()));
    test::applyTheme(1.0);
}

TEST_F(MembershipGateTest, TheCentralTilesTakeNoRoomAndLeaveNoGap)
{
    // The stopped state has to come first, since the second round starts the central services and
    // nothing in the loop stops them.
    for (const bool running : {false, true}) {
        if (running)
            runTask(CentralServices::start());
        ASSERT_EQ(CentralServices::instance() != nullptr, running);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        layout->setSpacing(10);
        auto* above = new QLabel(QStringLiteral("üst"), &page);
        layout->addWidget(above);
        layout->addWidget(new CentralAccountTile(&page));
        layout->addWidget(new PublisherKeyTile(&page));
        auto* below = new QLabel(QStringLiteral("alt"), &page);
        layout->addWidget(below);
        layout->addStretch(1);
        page.resize(300, 200);
        page.show();
        processEventsFor(5);
        // QRect::bottom() is top + height - 1, hence the added 1. With the upper label at 10 and
        // 20 high, bottom is 29 and the lower one belongs at 40: a single spacing of 10, although
        // two tiles lie between them.
        EXPECT_EQ(below->geometry().top(), above->geometry().bottom() + 1 + layout->spacing());
        // The casts give both pointers one type, which the braced list needs.
        for (QWidget* tile : {static_cast<QWidget*>(page.findChild<CentralAccountTile*>()),
                              static_cast<QWidget*>(page.findChild<PublisherKeyTile*>())}) {
            EXPECT_EQ(tile->size(), QSize(0, 0));
            EXPECT_FALSE(tile->isVisible());
        }
        // A login change keeps them empty.
        addUser(QStringLiteral("ali%1").arg(int(running)), QStringLiteral("parola123"));
        // The names come out as "ali0" and "ali1", so the second round does not collide with the
        // account left by the first.
        AuthController::instance().login(QStringLiteral("ali%1").arg(int(running)), QStringLiteral("parola123"));
        processEventsFor(5);
        EXPECT_EQ(below->geometry().top(), above->geometry().bottom() + 1 + layout->spacing());
    }
}
