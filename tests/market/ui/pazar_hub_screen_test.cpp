// The market hub: which tools it lists and what a tap does.
#include "accounts/user_access.h"
#include "common/account_test_support.h"
#include "common/print_qstring.h"
#include "common/themed_look.h"
#include "market/ui/alislarimda_en_ucuz_screen.h"
#include "market/ui/net_maliyet_screen.h"
#include "market/ui/pazar_hub_screen.h"
#include "market/ui/pazaryeri_screen.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "widgets/app_shell.h"

#include <QAbstractButton>
#include <QTest>

#include <ostream>

namespace rudo {
namespace {

// Adds to the account fixture what the hub needs: the opened pharmacy data box and a usage service
// that can tell who is logged in.
class PazarHubTest : public test::AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        BoxStore::openBox(kPharmacyDataBox);
        // The provider asks for the id on each call, so a login or logout in the middle of a test
        // changes who is counted without registering it again.
        UsageService::instance().setCurrentUserProvider([] { return AuthController::instance().currentUserId(); });
    }
    void TearDown() override
    {
        // Queued events run first, while the boxes and accounts of the base fixture still exist.
        test::processEventsFor(10);
        AccountFixture::TearDown();
    }

    // Adds the module's count over the stored day records: 1 on one day and 2 on another give 3.
    // Records without an "m" object are skipped, and a module missing from a day adds 0.
    int openings(const QString& module) const
    {
        int n = 0;
        for (const Record& day : usage->values())
            if (day.is_object() && day.contains("m"))
                n += day["m"].value(module.toStdString(), 0);
        return n;
    }
    void setPersonalSwitch(bool on) { access->put(UserAccess::featureKey(AppFeature::personal), Record(on)); }
};

const QString kTwo[] = {QStringLiteral("Pazaryeri"), QStringLiteral("Net Maliyet Hesaplayıcı")};

TEST_F(PazarHubTest, TheOwnPurchasesCardNeedsThePersonalRecords)
{
    const QStringList two{kTwo[0], kTwo[1]};
    const QStringList three = two + QStringList{QStringLiteral("Alışlarımda En Ucuz")};
    EXPECT_EQ(PazarHubScreen().shownTitles(), two);
    setPersonalSwitch(true);
    EXPECT_EQ(PazarHubScreen().shownTitles(), three);
    // With the switch off again, the third title can come only from the login that follows.
    setPersonalSwitch(false);
    addUser(QStringLiteral("ayse"), QStringLiteral("Parola.123"));
    ASSERT_EQ(AuthController::instance().login(QStringLiteral("ayse"), QStringLiteral("Parola.123")), std::nullopt);
    EXPECT_EQ(PazarHubScreen().shownTitles(), three);

    // The hub shown again after a logout lists the cards afresh.
    AppShell shell;
    auto* hub = new PazarHubScreen;
    shell.setRoot(hub);
    shell.resize(900, 700);
    shell.show();
    EXPECT_EQ(hub->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^pazar-card-"))).size(), 3);
    {
        test::ThemedLook look(1.0);
        test::saveScreenshot(&shell, QStringLiteral("pazar_hub"));
    }
    AuthController::instance().logout();
    // Covering the hub with a page and popping it gives the hub a new show event, now without a
    // user.
    shell.push(new QWidget);
    shell.pop();
    ASSERT_TRUE(test::waitFor([&] { return hub->shownTitles() == two; }));
    // Counting the child buttons as well as the titles catches an old card that is still alive
    // after the refresh.
    EXPECT_EQ(hub->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^pazar-card-"))).size(), 2);
}

TEST_F(PazarHubTest, ATapRecordsTheOpeningWhenLoggedInAndOpensTheTool)
{
    setPersonalSwitch(true);
    AppShell shell;
    auto* hub = new PazarHubScreen;
    shell.setRoot(hub);
    shell.resize(900, 700);
    shell.show();
    const QString own = QStringLiteral("arac:pazar/Alışlarımda En Ucuz");
    // Cards are named by their position in the title list, so 0 is Pazaryeri, 1 Net Maliyet
    // Hesaplayıcı and 2 the own purchases. The card is looked up on each tap because a hub shown
    // again may have replaced its buttons.
    const auto tap = [&](int index) {
        auto* card = hub->findChild<QAbstractButton*>(QStringLiteral("pazar-card-") + QString::number(index));
        QTest::mouseClick(card, Qt::LeftButton);
        test::processEventsFor(10);
    };

    // Nobody logged in: the screen opens, nothing is counted.
    tap(2);
    EXPECT_TRUE(qobject_cast<AlislarimdaEnUcuzScreen*>(shell.currentPage()));
    EXPECT_EQ(openings(own), 0);
    shell.pop();

    addUser(QStringLiteral("ayse"), QStringLiteral("Parola.123"));
    ASSERT_EQ(AuthController::instance().login(QStringLiteral("ayse"), QStringLiteral("Parola.123")), std::nullopt);
    tap(2);
    EXPECT_TRUE(qobject_cast<AlislarimdaEnUcuzScreen*>(shell.currentPage()));
    EXPECT_EQ(openings(own), 1);
    shell.pop();
    // Lets the hub settle as the current page before its next card is looked up and clicked.
    test::processEventsFor(10);
    tap(0);
    EXPECT_TRUE(qobject_cast<PazaryeriScreen*>(shell.currentPage()));
    EXPECT_EQ(openings(QStringLiteral("arac:pazar/Pazaryeri")), 1);
    shell.pop();
    test::processEventsFor(10);
    tap(1);
    EXPECT_TRUE(qobject_cast<NetMaliyetScreen*>(shell.currentPage()));
    EXPECT_EQ(openings(QStringLiteral("arac:pazar/Net Maliyet Hesaplayıcı")), 1);
}

} // namespace
} // namespace rudo
