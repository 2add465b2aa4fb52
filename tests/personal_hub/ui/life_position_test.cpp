// "Hayat Durumu": the empty table, the pharmacy's negative position as a debt,
// the month's single snapshot (none while a source box is locked) and the
// reload after the investment list closes.
#include "hub_screen_fixture.h"

#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "common/themed_look.h"
#include "finance/finance_boxes.h"
#include "finance/financial_document_repository.h"
#include "finance/investment_repository.h"
#include "finance/net_worth_history_repository.h"
#include "finance/ui/investment_list_screen.h"
#include "personal/locked_box.h"
#include "personal_hub/ui/life_position_screen.h"
#include "widgets/app_shell.h"
#include "widgets/list_card.h"
#include "widgets/page_builders.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Opens the life position screen in the fixture's shell and feeds it through the repositories. The
// screen does not follow changes to the records while it stands open: it reads them when opened,
// on refresh or reload, and on return from a page opened above it. Snapshots reach the history
// through the event loop, so tests wait for them or let events run before asserting that none was
// written.
class LifePositionTest : public test::HubScreenFixture {
protected:
    // Each call makes a new screen and puts it at the root of the shell. A test that opens twice
    // should use only the latest pointer.
    LifePositionScreen* openScreen()
    {
        auto* screen = new LifePositionScreen;
        shell->setRoot(screen);
        return screen;
    }
    // The stored record is returned because revalue needs it later. The value counts entirely as
    // an asset.
    static Investment addHouse(double value)
    {
        NewInvestment house;
        house.kind = InvestmentKind::tasinmaz;
        house.title = u"Ev"_s;
        house.currentAmount = value;
        return InvestmentRepository().add(house);
    }
    // An unpaid document due in 20 days lowers the business position by its amount. With no
    // receivables in these tests, the position is simply minus the sum of the amounts added.
    static void addUnpaidCheque(double amount)
    {
        FinancialDocumentDraft draft;
        draft.amount = amount;
        draft.dueDate = kNow.addDays(20);
        draft.issueDate = kNow;
        draft.supplierName = u"Depo"_s;
        FinancialDocumentRepository().add(FinancialDocumentRepository::newDraft(draft));
    }
    // Reads the row labels by object name, the section's key plus "-satir", at any depth below the
    // section. The section must not be null, so callers assert it first where it may be missing.
    static QStringList lineLabels(QWidget* section, const QString& key)
    {
        QStringList labels;
        for (QLabel* l : section->findChildren<QLabel*>(key + u"-satir"_s))
            labels << l->text();
        return labels;
    }
};

} // namespace

TEST_F(LifePositionTest, WithNoRecordsShowsZeroTheHintNoSectionsAndWritesNoSnapshot)
{
    LifePositionScreen* screen = openScreen();
    ASSERT_TRUE(screen->netLabel());
    EXPECT_EQ(screen->netLabel()->text(), u"0,00 TL"_s);
    ASSERT_TRUE(screen->hintLabel());
    EXPECT_EQ(screen->hintLabel()->text(), u"Taşınmaz, mevduat ve araç değerlerinizi girdikçe bu tablo dolar."_s);
    EXPECT_EQ(screen->assetsSection(), nullptr);
    EXPECT_EQ(screen->debtsSection(), nullptr);
    ASSERT_TRUE(screen->pharmacySubtitle());
    EXPECT_EQ(screen->pharmacySubtitle()->text(), u"İşletmenin alacak ve yükümlülükleri"_s);
    EXPECT_TRUE(test::saveScreenshot(&window, u"life_position_empty"_s));
    // Without running the event loop first, the check below would pass even if a snapshot were
    // still waiting to be written.
    processEventsFor(20);
    EXPECT_TRUE(NetWorthHistoryRepository().all().empty());
}

TEST_F(LifePositionTest, ANegativeBusinessPositionIsADebtLineAndAMinusInTheTile)
{
    addHouse(100000);
    LifePositionScreen* screen = openScreen();
    EXPECT_EQ(screen->debtsSection(), nullptr);

    // Recorded while the screen is open: "Yenile" reads it.
    addUnpaidCheque(25000);
    screen->refreshButton()->click();
    // The business has a debt of 25,000 and nothing to receive, so its position is -25,000.
    // Against the house of 100,000 this leaves 75,000 net and a debt ratio of 25%.
    EXPECT_DOUBLE_EQ(screen->businessPosition(), -25000);
    ASSERT_TRUE(screen->debtsSection());
    EXPECT_EQ(lineLabels(screen->debtsSection(), u"borclar"_s), QStringList{u"Eczane net pozisyonu"_s});
    EXPECT_EQ(screen->pharmacySubtitle()->text(), u"İşletme net pozisyonu: -25.000,00 TL"_s);
    EXPECT_EQ(screen->netLabel()->text(), u"75.000,00 TL"_s);
    EXPECT_EQ(screen->hintLabel()->text(), u"Borçlarınız varlıklarınızın %25'i kadar."_s);
    EXPECT_EQ(lineLabels(screen->assetsSection(), u"varliklar"_s), QStringList{u"Taşınmaz"_s});
    EXPECT_TRUE(test::saveScreenshot(&window, u"life_position_records"_s));
    {
        // The larger look applies inside this block only, and reload builds the content again
        // under it. The window keeps its narrow size afterwards, which does not matter to the text
        // check that follows.
        test::ThemedLook look(1.3);
        window.resize(380, 720);
        screen->reload();
        EXPECT_TRUE(test::saveScreenshot(&window, u"life_position_records_narrow_1_3"_s));
    }
    // The suffix follows the ratio's reading.
    addUnpaidCheque(15000);
    screen->refreshButton()->click();
    EXPECT_EQ(screen->hintLabel()->text(), u"Borçlarınız varlıklarınızın %40'ı kadar."_s);
}

TEST_F(LifePositionTest, OpeningTwiceInAMonthLeavesOneSnapshotWithTheLaterTotals)
{
    Investment house = addHouse(100000);
    openScreen();
    // The first snapshot must be there before the totals change. Otherwise a single late write
    // could satisfy the test without anything being replaced.
    ASSERT_TRUE(waitFor([] { return NetWorthHistoryRepository().all().size() == 1; }));

    InvestmentRepository().revalue(house, kNow, 140000);
    addUnpaidCheque(10000);
    openScreen();
    // The size alone is already 1 from the first opening, so the new asset total is what shows
    // that the second write has happened.
    ASSERT_TRUE(waitFor([] {
        const auto all = NetWorthHistoryRepository().all();
        return all.size() == 1 && all.front().assets == 140000;
    }));
    const NetWorthSnapshot snapshot = NetWorthHistoryRepository().all().front();
    EXPECT_DOUBLE_EQ(snapshot.debts, 10000);
    // A snapshot is dated to the first day of its month, so any day in March 2026 leads to the
    // same entry.
    EXPECT_EQ(snapshot.month.date(), QDate(2026, 3, 1));
}

TEST_F(LifePositionTest, WhileTheLoansBoxIsLockedWritesNoSnapshot)
{
    // The loans would read as none: the debts would enter the history as 0.
    addHouse(100000);
    test::openWithLockedBox(kLoansBox);
    BoxStore::openBox(kSettingsBox);
    // Access is granted again after the boxes are reopened; without it the screen would show only
    // the refusal and the missing snapshot would prove nothing about the lock.
    BoxStore::openBox(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(true));
    LifePositionScreen* screen = openScreen();
    // The investments are still readable, so the screen shows its totals. Only the history is held
    // back, and the hint names the module whose records could not be opened.
    EXPECT_DOUBLE_EQ(screen->netWorth().totalAssets, 100000);
    ASSERT_TRUE(screen->hintLabel());
    EXPECT_TRUE(screen->hintLabel()->text().startsWith(u"Banka Kredi Takibim kayıtları açılamadığı için"_s));
    processEventsFor(20);
    EXPECT_TRUE(NetWorthHistoryRepository().all().empty());
}

TEST_F(LifePositionTest, ComingBackFromAnOpenedScreenShowsTheNewTotals)
{
    Investment house = addHouse(100000);
    LifePositionScreen* screen = openScreen();
    ASSERT_TRUE(screen->assetsSection());

    // "Varlıklar" opens the investment list; the house is revalued there.
    QTest::mouseClick(screen->assetsSection(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<InvestmentListScreen*>(shell->currentPage()) != nullptr; }));
    // The value is changed directly in the repository while the list covers the screen, so the new
    // total can only come from the reload on return.
    InvestmentRepository().revalue(house, kNow, 180000);
    shell->pop();
    ASSERT_TRUE(waitFor([&] { return screen->netWorth().totalAssets == 180000; }));
    // The label is looked up only after the wait, from the section as it stands after the reload.
    auto* total = screen->assetsSection()->findChild<QLabel*>(u"varliklar-toplam"_s);
    ASSERT_TRUE(total);
    EXPECT_EQ(total->text(), u"180.000,00 TL"_s);
    EXPECT_TRUE(waitFor([] {
        const auto all = NetWorthHistoryRepository().all();
        return all.size() == 1 && all.front().assets == 180000;
    }));

    // The pharmacy's tile opens the page registered for its position.
    setPageBuilder(u"PharmacyPositionScreen"_s, [] {
        auto* page = new QWidget;
        page->setObjectName(u"eczane-durumu-sayfasi"_s);
        return page;
    });
    emit screen->pharmacyTile()->tapped();
    ASSERT_TRUE(waitFor([&] { return shell->currentPage()->objectName() == u"eczane-durumu-sayfasi"_s; }));
    // Added while the other page is on top: after the pop the position must read -5,000 without a
    // click on refresh.
    addUnpaidCheque(5000);
    shell->pop();
    EXPECT_TRUE(waitFor([&] { return screen->businessPosition() == -5000; }));
}

TEST_F(LifePositionTest, WithoutAccessShowsOnlyTheRefusalAndWritesNothing)
{
    addHouse(100000);
    // Overrides the access granted by the fixture and has to come before the screen is opened. The
    // house exists, so the empty net worth below is due to the refusal and not to a lack of
    // records.
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(false));
    LifePositionScreen* screen = openScreen();
    EXPECT_EQ(screen->notice(), u"Bu bölüm için giriş yapmanız gerekiyor."_s);
    EXPECT_EQ(screen->netLabel(), nullptr);
    EXPECT_TRUE(screen->netWorth().isEmpty());
    processEventsFor(20);
    EXPECT_TRUE(NetWorthHistoryRepository().all().empty());
}
