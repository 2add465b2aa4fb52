// The market's pages as the home grid and the tool search open them, and the
// stale pharmacy-data card on the home notice panel.
#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "central/ui/home_central_panels.h"
#include "core/tr_date.h"
#include "datapacks/data_pack_test_fixture.h"
#include "home/tool_search_table.h"
#include "market/ui/alislarimda_en_ucuz_screen.h"
#include "market/ui/pazar_hub_screen.h"
#include "pharmacy_import/pharmacy_data_reminder.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/pharmacy_import_boxes.h"
#include "pharmacy_import/ui/pharmacy_data_reminder_card.h"
#include "shell/page_registry.h"
#include "widgets/page_builders.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace rudo;

namespace {

// Opens the market's screens through the page registry and the tool search table, and checks when
// the home notice panel carries the reminder of old pharmacy data. The boxes are opened and the
// pages registered before each test, and the boxes are closed after it. The reminder test moves
// TrClock between saving the data and building the panels.
class MarketPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::openDataPackTestBoxes();
        BoxStore::openBox(kUsersBox);
        BoxStore::openBox(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(true));
        BoxStore::openBox(kPharmacyDataBox);
        registerAppPages();
    }
    void TearDown() override { test::closeDataPackTestBoxes(); }
};

// True when the builder makes a page of the type Screen. An empty builder gives false before it is
// called, so a page that is not registered fails the expectation instead of ending the run. The
// page is deleted on return.
template <typename Screen>
bool builds(const PageBuilder& build)
{
    if (!build)
        return false;
    std::unique_ptr<QWidget> page(build());
    return qobject_cast<Screen*>(page.get()) != nullptr;
}

} // namespace

TEST_F(MarketPagesTest, HomeCardAndToolRowsOpenTheMarketScreens)
{
    EXPECT_TRUE(builds<PazarHubScreen>(pageBuilder(QStringLiteral("PazarHubScreen"))));
    EXPECT_TRUE(builds<AlislarimdaEnUcuzScreen>(pageBuilder(QStringLiteral("AlislarimdaEnUcuzScreen"))));
    // Rows are matched by title, so a renamed or removed row would skip its check silently; the
    // count makes that a failure.
    int found = 0;
    for (const ToolSearchEntry& entry : toolSearchTable()) {
        if (entry.title == QStringLiteral("Pazar")) {
            EXPECT_TRUE(builds<PazarHubScreen>(entry.builder));
            ++found;
        } else if (entry.title == QStringLiteral("Alışlarımda En Ucuz")) {
            EXPECT_TRUE(builds<AlislarimdaEnUcuzScreen>(entry.builder));
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
}

TEST_F(MarketPagesTest, TheHomeNoticePanelShowsTheDueStaleReminderTheAgendaNever)
{
    TrClock::setNow(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    ParsedPharmacyFile file;
    file.kind = PharmacyDataKind::expiry;
    file.facts = {{"2025-06", "", "869", 1, 0, 0, 0}};
    PharmacyDataRepository().save(file, QStringLiteral("miad.csv"), std::nullopt, std::nullopt);
    // 75 days after the save on 1 March. The clock moves before the panels are built, so they are
    // built with the reminder due.
    TrClock::setNow(QDateTime(QDate(2025, 5, 15), QTime(10, 0)));

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* home = new HomeNoticePanel(true, 0);
    auto* agenda = new HomeNoticePanel(false, 8);
    // The layout makes the panels children of the window, which deletes them at the end of the
    // test.
    column->addWidget(home);
    column->addWidget(agenda);
    window.resize(900, 600);
    window.show();
    auto* card = home->findChild<PharmacyDataReminderCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(agenda->findChild<PharmacyDataReminderCard*>(), nullptr);

    // Snoozed: the store's change rebuilds the panel without the card.
    PharmacyDataReminder::snoozeThisMonth();
    // The card is looked up again on each try, since a rebuild may have deleted the one found
    // above. A hidden card counts as gone too, because a replaced widget can outlive the rebuild
    // until its deletion is processed.
    EXPECT_TRUE(test::waitFor([&] {
        auto* c = home->findChild<PharmacyDataReminderCard*>();
        return !c || !c->isVisible();
    }));
}
