// The stale-data reminder card.
#include "ui/pharmacy_ui_support.h"

#include "accounts/user_access.h"
#include "common/account_test_support.h"
#include "common/failing_box.h"
#include "common/themed_look.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/ui/pharmacy_data_import_screen.h"
#include "pharmacy_import/ui/pharmacy_data_reminder_card.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace rudo;
using namespace rudo::test;

namespace {

// A load action for the card to await. The co_return makes it a coroutine, and the counter is a
// pointer, so the caller's variable must outlive the task.
QCoro::Task<> countImport(int* calls)
{
    ++*calls;
    co_return;
}

class PharmacyDataReminderCardTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        pharmacy = BoxStore::openBox(kPharmacyDataBox);
        access->put(UserAccess::featureKey(AppFeature::personal), Record(true));
        // Imported on 1 March, judged on 15 May: 75 days old.
        TrClock::setNow(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
        ParsedPharmacyFile file;
        file.kind = PharmacyDataKind::expiry;
        file.facts = {{"2025-06", "", "869", 1, 0, 0, 0}};
        PharmacyDataRepository().save(file, QStringLiteral("miad.csv"), std::nullopt, std::nullopt);
        // Only now does the clock move on: save() ran on 1 March, so the card built below finds an
        // import that is already old.
        TrClock::setNow(QDateTime(QDate(2025, 5, 15), QTime(10, 0)));

        shell = std::make_unique<AppShell>();
        shell->resize(1000, 720);
        auto* home = new QWidget;
        auto* column = new QVBoxLayout(home);
        // The empty action leaves the card to open the import screen by itself.
        card = new PharmacyDataReminderCard({}, home);
        column->addWidget(card);
        column->addStretch(1);
        shell->setRoot(home);
        shell->show();
        processEventsFor(10);
    }
    void TearDown() override
    {
        // The shell goes first, and pending events get their turn before the base fixture is torn
        // down.
        shell.reset();
        processEventsFor(10);
        AccountFixture::TearDown();
    }

    std::shared_ptr<Box> pharmacy;
    std::unique_ptr<AppShell> shell;
    // Owned by its Qt parent, the home widget, so no test deletes it.
    PharmacyDataReminderCard* card = nullptr;
};

} // namespace

TEST_F(PharmacyDataReminderCardTest, ShownWhileDueAndHiddenBySnoozing)
{
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->message(),
              QStringLiteral("Eczane verisi 75 gün önce yüklendi — eczane programının yeni yedeğiyle güncelleyin."));
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("pharmacy-data-reminder")));

    clickWhenShown(card->snoozeButton());
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(PharmacyDataRepository().reminderSnoozedUntil(), QDate(2025, 6, 1).startOfDay());

    // Any change of the store asks again: with the threshold off it stays hidden.
    PharmacyDataRepository().remove(PharmacyDataRepository::kReminderKey);
    // No call reaches the card between the removal and this check: it follows the store and shows
    // itself at once.
    EXPECT_TRUE(card->isVisible());
    PharmacySettings off;
    off.dataReminderDays = 0;
    PharmacyDataRepository().saveSettings(off);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(PharmacyDataReminderCardTest, AFailedSnoozeKeepsTheCard)
{
    // Installed after SetUp() has saved the import, so the write that fails is the snooze's.
    FailingBox::install(kPharmacyDataBox);
    clickWhenShown(card->snoozeButton());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Erteleme kaydedilemedi: Disk dolu."));
}

TEST_F(PharmacyDataReminderCardTest, LoadOpensTheImportScreenOrTheGivenAction)
{
    clickWhenShown(card->loadButton());
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 2; }));
    auto* screen = qobject_cast<PharmacyDataImportScreen*>(shell->currentPage());
    ASSERT_TRUE(screen);

    // Index 8 is miad.csv, the name SetUp() imported under. The answer must be in place before
    // pick() asks for a file.
    answerFileDialog({backupFiles().at(8)});
    runTask(screen->pick());
    runTask(screen->apply());
    EXPECT_FALSE(card->isDue()); // the fresh import rebuilt it
    shell->pop();
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 1; }));
    // Visibility is asked only with the home page back on top, because isVisible() also depends on
    // the ancestors being shown.
    EXPECT_FALSE(card->isVisible());

    // With an action of its own the card awaits it instead.
    TrClock::setNow(QDateTime(QDate(2025, 9, 1), QTime(10, 0)));
    int calls = 0;
    PharmacyDataReminderCard own([&calls] { return countImport(&calls); });
    // The import of 15 May is 109 days old on 1 September, so a new card is due again.
    ASSERT_TRUE(own.isDue());
    runTask(own.load());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shell->depth(), 1);
}

TEST_F(PharmacyDataReminderCardTest, LooksRight)
{
    applyTheme(1.0);
    {
        ThemedLook look(1.0);
        lookAt(card->window(), QSize(1000, 720), QStringLiteral("pharmacy_data_reminder_card"));
    }
    ThemedLook look(1.3);
    // lookAt() fails on labels and buttons that are cut or stick out, and the narrow window with
    // the larger factor leaves them the least room.
    lookAt(card->window(), QSize(420, 720), QStringLiteral("pharmacy_data_reminder_card_narrow"));
}
