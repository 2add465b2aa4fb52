// The personal and pharmacy hubs: tile counts by prefix, the bell badge, this
// month's summary with its included amounts, the load bar, the login refusal
// and what they say while a box they read is locked.
#include "hub_screen_fixture.h"

#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "common/themed_look.h"
#include "finance/credit_card_repository.h"
#include "finance/expense_repository.h"
#include "finance/finance_boxes.h"
#include "finance/financial_document_repository.h"
#include "finance/lease_contract_repository.h"
#include "office/office_boxes.h"
#include "office/vehicle.h"
#include "personal/locked_box.h"
#include "personal_hub/ui/personal_hubs.h"
#include "widgets/app_shell.h"
#include "widgets/list_card.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// The id and urgency vary per entry, as does the dashboard flag; module, texts, colour and time
// are the same for all. The hubs sort entries to tiles by the id's prefix, so "kira_1" and
// "kira_2" count on one tile whatever their module text says.
ReminderEntry entry(const QString& id, ReminderUrgency urgency, bool onDashboard = true)
{
    return {id,      u"Modül"_s, u"shield_outlined"_s, QColor(0x00838F), u"Başlık"_s, u"Mesaj"_s, test::kReminderNow,
            urgency, onDashboard};
}

// Begins with a space because it is appended to a sentence that already ends in a full stop.
const QString kNotDeleted = u" Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor."_s;

class PersonalHubsTest : public test::HubScreenFixture {
protected:
    // The lambda keeps its own copy of the entries, so the source stays usable after this call
    // returns. It ignores the time it is asked for: urgency is whatever the test wrote, not
    // derived from a clock. A later call replaces the source, but a screen already built shows the
    // change only after a reload.
    void useEntries(std::vector<ReminderEntry> entries)
    {
        ReminderService::setSource([entries](const QDateTime&) { return entries; });
    }
    // The box stands locked (no key) and the others open plain, their records kept.
    static void lockBox(const QString& box)
    {
        test::openWithLockedBox(box);
        // The settings and access boxes are opened here as well, and the personal feature is
        // switched on again. With that record false the hubs show the login refusal in place of
        // their tiles, and no locked state could be checked.
        BoxStore::openBox(kSettingsBox);
        BoxStore::openBox(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(true));
    }
    // Gives an empty string for a missing label, a hidden one and one without text, so a test
    // comparing with a full sentence checks presence and visibility at once. isVisibleTo asks
    // whether the label would show if the parent did, so the parent itself need not be on screen.
    static QString labelText(QWidget* parent, const QString& key)
    {
        auto* label = parent->findChild<QLabel*>(key);
        return label && label->isVisibleTo(parent) ? label->text() : QString();
    }
};

} // namespace

TEST_F(PersonalHubsTest, WithNoRecordsTheHubsShowOnlyCardsAndChevrons)
{
    useEntries({});
    auto* hub = new DodozOdirozeHayatimHubScreen;
    shell->setRoot(hub);
    EXPECT_EQ(hub->cards().size(), 3u);
    // With nothing to sum there is no panel at all, not a panel of zeros; summaryPanel() is null
    // and must be checked before use.
    EXPECT_EQ(hub->summaryPanel(), nullptr);
    EXPECT_TRUE(test::saveScreenshot(&window, u"hub_entry_empty"_s));

    auto* office = new DodozOdirozeScreen;
    shell->setRoot(office);
    EXPECT_EQ(office->cards().size(), 15u);
    EXPECT_TRUE(office->bellBadge().isEmpty());
    // The child named "ok" is the chevron a tile carries when its count is zero. A count puts
    // "sayi-rozet" on the tile and a locked box puts "kilit" there, so the three object names tell
    // the tile's state.
    for (ListCard* card : office->cards())
        EXPECT_TRUE(card->findChild<QLabel*>(u"ok"_s)) << card->title().toStdString();

    auto* life = new BenimHayatimScreen;
    shell->setRoot(life);
    EXPECT_EQ(life->cards().size(), 4u);
    EXPECT_EQ(life->loadPanel(), nullptr);
}

TEST_F(PersonalHubsTest, TilesCountTheirPrefixIncludingHiddenAndTheBellSumsThem)
{
    // Seven entries, of which the office hub owns four: three kira_ and one arac_. kira_3 is off
    // the dashboard and still counts. eczane_veri, randevu_5 and kkart_6 match none of its tiles
    // and must not reach its bell.
    useEntries({entry(u"kira_1"_s, ReminderUrgency::overdue), entry(u"kira_2"_s, ReminderUrgency::today),
                entry(u"kira_3"_s, ReminderUrgency::soon, false), entry(u"arac_4"_s, ReminderUrgency::soon),
                entry(u"eczane_veri"_s, ReminderUrgency::soon), entry(u"randevu_5"_s, ReminderUrgency::today),
                entry(u"kkart_6"_s, ReminderUrgency::today)});
    auto* office = new DodozOdirozeScreen;
    shell->setRoot(office);
    EXPECT_EQ(office->count(u"kira_"_s), 3);
    EXPECT_EQ(office->count(u"arac_"_s), 1);
    // A prefix without entries counts 0.
    EXPECT_EQ(office->count(u"analiz_"_s), 0);
    // The bell is the sum of the tiles, 3 + 1 = 4, not the seven entries of the source.
    EXPECT_EQ(office->bellBadge(), u"4"_s);
    // Card 7 is the lease tile, the one fed by kira_. Tests reach tiles by position, so a change
    // in the order of the cards breaks these indexes.
    EXPECT_TRUE(office->cards()[7]->findChild<QLabel*>(u"sayi-rozet"_s));
    EXPECT_TRUE(test::saveScreenshot(&window, u"hub_office"_s));

    auto* life = new BenimHayatimScreen;
    shell->setRoot(life);
    EXPECT_EQ(life->count(u"kkart_"_s), 1);
    // From the same seven entries this hub takes kkart_6 alone, so each hub's bell covers just its
    // own tiles.
    EXPECT_EQ(life->bellBadge(), u"1"_s);
}

TEST_F(PersonalHubsTest, LoadBarWidthsFollowTheAmounts)
{
    struct Case {
        std::vector<double> amounts;
        std::vector<int> widths;
    };
    // Widths are thousandths of the total, rounded: 800 of 1200 is 666.7, so 667, and 400 gives
    // 333. An amount above zero keeps at least 1, so 0.001 beside a million stays visible, and the
    // widths may then add up to 1001. A zero amount gets 0 and takes no room.
    const std::vector<Case> cases = {
        {{800, 400}, {667, 333}},
        {{5000, 20000}, {200, 800}},
        {{0.001, 1000000}, {1, 1000}},
        {{0, 300}, {0, 1000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadBarWidths(c.amounts), c.widths);
}

TEST_F(PersonalHubsTest, OnlyThisMonthsOrRecurringIncludedExpensesCountInTheSummary)
{
    useEntries({});
    ExpenseRepository expenses;
    NewExpense oneOff;
    oneOff.amount = 500;
    // Dated a month back and not recurring: the inclusion flag alone does not bring it into this
    // month, so no panel appears.
    oneOff.date = kNow.addMonths(-1);
    oneOff.description = u"Geçen ayın faturası"_s;
    oneOff.includeInTotal = true;
    expenses.add(oneOff);
    auto* hub = new DodozOdirozeHayatimHubScreen;
    shell->setRoot(hub);
    EXPECT_EQ(hub->summaryPanel(), nullptr);

    // A copy, so it keeps last month's date and the inclusion flag. What lets it count is
    // isRecurring, and the different amount shows which of the two records was summed.
    NewExpense recurring = oneOff;
    recurring.amount = 250;
    recurring.isRecurring = true;
    expenses.add(recurring);
    // The hub does not follow the repository by itself while it is shown here; reload() reads the
    // records again. The panel is fetched after it, since it was null before.
    hub->reload();
    ASSERT_NE(hub->summaryPanel(), nullptr);
    // 250 and not 750: the one-off 500 is still left out. Nothing is paid, so the whole total
    // remains.
    EXPECT_DOUBLE_EQ(hub->summary().total, 250);
    EXPECT_DOUBLE_EQ(hub->summary().remaining, 250);
    EXPECT_DOUBLE_EQ(hub->summary().paid, 0);
    auto* line = hub->summaryPanel()->findChild<QLabel*>(u"ozet-satiri"_s);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->text().endsWith(u"kredi kartı/kira tutarları"_s));
    EXPECT_TRUE(test::saveScreenshot(&window, u"hub_entry_summary"_s));
    {
        // The enlarged look is held by this object and ends with the block.
        test::ThemedLook look(1.3);
        window.resize(380, 720);
        // Lets the resize and the new layout take effect before the picture is taken.
        processEventsFor(50);
        EXPECT_TRUE(test::saveScreenshot(&window, u"hub_entry_summary_narrow_1_3"_s));
    }
}

TEST_F(PersonalHubsTest, WithoutAccessEachHubShowsOnlyTheRefusal)
{
    // A kira_ reminder is waiting on purpose. The office bell would show 1 with access, so its
    // empty badge below comes from the refusal and not from an empty source.
    useEntries({entry(u"kira_1"_s, ReminderUrgency::today)});
    // Nobody is logged in here, so the feature record decides alone; false means that a login is
    // needed.
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(false));
    const QString refusal = u"Bu bölüm için giriş yapmanız gerekiyor."_s;
    auto* hub = new DodozOdirozeHayatimHubScreen;
    shell->setRoot(hub);
    EXPECT_EQ(hub->notice(), refusal);
    auto* office = new DodozOdirozeScreen;
    shell->setRoot(office);
    EXPECT_EQ(office->notice(), refusal);
    EXPECT_TRUE(office->bellBadge().isEmpty());
    auto* life = new BenimHayatimScreen;
    shell->setRoot(life);
    EXPECT_EQ(life->notice(), refusal);
}

TEST_F(PersonalHubsTest, ChequesAndIncludedVehicleAmountsFillTheSummaryColumns)
{
    useEntries({});
    // Stores a cheque due five days after kNow, which has to stay within kNow's month for the
    // summary to count it. A paid one is first added as open and then marked, the way markPaid
    // expects a stored document.
    const auto cheque = [](double amount, bool paid) {
        FinancialDocumentDraft draft;
        draft.amount = amount;
        draft.dueDate = kNow.addDays(5);
        draft.issueDate = kNow.addMonths(-1);
        draft.supplierName = u"Depo"_s;
        FinancialDocument document = FinancialDocumentRepository().add(FinancialDocumentRepository::newDraft(draft));
        if (paid)
            FinancialDocumentRepository().markPaid(document);
    };
    struct Case {
        const char* name;
        std::function<void()> record;
        MonthlyPaymentSummary expected; // total, paid, remaining, included
    };
    // An open cheque of 1200 goes to total and remaining, a paid one of 800 to total and paid. The
    // kasko amount of 9000 appears in total, remaining and included: included names a share of the
    // total and is not added on top, so the total stays 9000.
    const std::vector<Case> cases = {
        {"unpaid cheque due this month", [&] { cheque(1200, false); }, {1200, 0, 1200, 0}},
        {"cheque paid this month", [&] { cheque(800, true); }, {800, 800, 0, 0}},
        {"vehicle kasko flagged for inclusion",
         [] {
             NewVehicle car;
             car.plate = u"34 ABC 123"_s;
             car.inspectionEnd = kNow.addYears(1);
             car.trafficInsuranceEnd = kNow.addYears(1);
             car.kaskoAmount = 9000;
             car.includeKaskoInTotal = true;
             VehicleRepository().add(car);
         },
         {9000, 0, 9000, 9000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both boxes are emptied before each case. Otherwise the 800 case would still see the open
        // 1200 cheque and report a total of 2000.
        BoxStore::box(u"be_financial_documents"_s)->clear();
        BoxStore::box(u"be_vehicles"_s)->clear();
        c.record();
        // A new hub reads the records as it is built, so no reload is needed after record().
        auto* hub = new DodozOdirozeHayatimHubScreen;
        shell->setRoot(hub);
        ASSERT_NE(hub->summaryPanel(), nullptr);
        EXPECT_DOUBLE_EQ(hub->summary().total, c.expected.total);
        EXPECT_DOUBLE_EQ(hub->summary().paid, c.expected.paid);
        EXPECT_DOUBLE_EQ(hub->summary().remaining, c.expected.remaining);
        EXPECT_DOUBLE_EQ(hub->summary().included, c.expected.included);
        auto* line = hub->summaryPanel()->findChild<QLabel*>(u"ozet-satiri"_s);
        ASSERT_TRUE(line);
        // The line mentions included amounts just when there are some: for the kasko case, but for
        // neither cheque.
        EXPECT_EQ(line->text().contains(u"genel hesaba dahil"_s), c.expected.included > 0);
    }
}

TEST_F(PersonalHubsTest, ClosingAModuleScreenAfterAddingARecordUpdatesTheScreenBelow)
{
    useEntries({});
    auto* hub = new DodozOdirozeHayatimHubScreen;
    shell->setRoot(hub);
    EXPECT_EQ(hub->summaryPanel(), nullptr);

    // The office grid opened from the entry screen; a lease reminder and a
    // cheque are recorded in a module screen opened from the grid.
    emit hub->cards()[0]->tapped();
    DodozOdirozeScreen* office = nullptr;
    // Opening a page takes effect through the event loop, so the test waits for it. The condition
    // also stores the cast page, leaving office set once the wait succeeds.
    ASSERT_TRUE(waitFor([&] { return (office = qobject_cast<DodozOdirozeScreen*>(shell->currentPage())) != nullptr; }));
    // Remembered so that the next wait can tell when some other page has come on top, whichever
    // module screen that is.
    QWidget* grid = shell->currentPage();
    emit office->cards()[7]->tapped();
    ASSERT_TRUE(waitFor([&] { return shell->currentPage() != grid; }));
    // The reminder and the cheque are recorded while the module screen covers both hubs, and the
    // test never calls reload(). Any change seen below therefore comes from the return to the page
    // underneath.
    useEntries({entry(u"kira_1"_s, ReminderUrgency::soon)});
    FinancialDocumentDraft draft;
    draft.amount = 700;
    draft.dueDate = kNow.addDays(3);
    draft.issueDate = kNow;
    FinancialDocumentRepository().add(FinancialDocumentRepository::newDraft(draft));
    shell->pop();
    // The first pop uncovers the office grid, which reads the reminders again, but not at once;
    // hence the wait.
    ASSERT_TRUE(waitFor([&] { return office->count(u"kira_"_s) == 1; }));
    EXPECT_EQ(office->bellBadge(), u"1"_s);

    shell->pop();
    // The second pop uncovers the entry screen. Its panel was null and is now built for the 700
    // cheque.
    ASSERT_TRUE(waitFor([&] { return hub->summaryPanel() != nullptr; }));
    EXPECT_DOUBLE_EQ(hub->summary().total, 700);
}

TEST_F(PersonalHubsTest, TheLoadPanelListsTheMonthlyLoadAndEveryHubFitsANarrowWindow)
{
    useEntries({entry(u"kkart_1"_s, ReminderUrgency::today), entry(u"kira_2"_s, ReminderUrgency::soon)});
    NewCreditCard card;
    card.bankName = u"Banka"_s;
    card.last4Digits = u"1234"_s;
    card.statementAmount = 4000;
    CreditCardRepository().add(card);
    NewLeaseContract lease;
    lease.landlordName = u"Ev Sahibi"_s;
    lease.currentRentAmount = 12500;
    lease.startDate = kNow.addYears(-1);
    LeaseContractRepository().add(lease);

    auto* life = new BenimHayatimScreen;
    shell->setRoot(life);
    ASSERT_NE(life->loadPanel(), nullptr);
    QStringList legend;
    // The legend labels share one object name, so they are collected as a list and compared in
    // order.
    for (QLabel* l : life->loadPanel()->findChildren<QLabel*>(u"yuk-satiri"_s))
        legend << l->text();
    // The card line stands before the rent although 4000 is less than 12500, so the lines are not
    // ordered by amount. Amounts are written the Turkish way, with a dot for thousands and a comma
    // for decimals.
    EXPECT_EQ(legend, (QStringList{u"Kredi Kartı: 4.000,00 TL"_s, u"Kira: 12.500,00 TL"_s}));
    EXPECT_TRUE(test::saveScreenshot(&window, u"hub_life_records"_s));

    test::ThemedLook look(1.3);
    window.resize(380, 720);
    // Holds functions that build the screens rather than the screens themselves, so each one is
    // created in the loop, after the larger text and the narrow window are in force.
    const std::vector<std::pair<QString, std::function<QWidget*()>>> screens = {
        {u"hub_entry_narrow_1_3"_s, [] { return new DodozOdirozeHayatimHubScreen; }},
        {u"hub_office_narrow_1_3"_s, [] { return new DodozOdirozeScreen; }},
        {u"hub_life_narrow_1_3"_s, [] { return new BenimHayatimScreen; }},
    };
    for (const auto& [name, build] : screens) {
        shell->setRoot(build());
        processEventsFor(50);
        EXPECT_TRUE(test::saveScreenshot(&window, name));
    }
}

TEST_F(PersonalHubsTest, WhileTheCardsBoxIsLockedThePanelsTheTileAndTheBellSayWhichRecordsAreMissing)
{
    lockBox(kCreditCardsBox);
    // The load panel and the summary panel use the same sentence, so both are compared with this
    // text.
    const QString missing = u"Kredi Kartı Takibim kayıtları açılamadığı için bu tabloda yok."_s + kNotDeleted;

    // Nothing else to carry: the panel still stands, with no total.
    auto* life = new BenimHayatimScreen;
    shell->setRoot(life);
    ASSERT_NE(life->loadPanel(), nullptr);
    EXPECT_EQ(labelText(life->loadPanel(), u"yuk-eksik"_s), missing);
    // A total of 0 would read as "no load" while the card records are simply unreadable, so the
    // label is left out altogether.
    EXPECT_EQ(life->loadPanel()->findChild<QLabel*>(u"yuk-toplami"_s), nullptr);

    NewLeaseContract lease;
    lease.landlordName = u"Ev Sahibi"_s;
    lease.currentRentAmount = 15000;
    lease.startDate = kNow.addYears(-1);
    // Six months from kNow, so the rent increase is not near. The lease should add to the load
    // here without bringing a reminder into the counts.
    lease.rentIncreaseMonth = kNow.date().addMonths(6).month();
    LeaseContractRepository().add(lease);
    life->reload();
    // The tiles' former badges and chevrons were handed to deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The flush just before this matters for the tile checks below: an object handed to
    // deleteLater remains a child until its DeferredDelete event is handled, and findChild would
    // still return it. The null receiver flushes it for all objects.
    ASSERT_NE(life->loadPanel(), nullptr);
    // With something to sum the total returns, but the note stays beside it, as 15.000,00 TL
    // covers the rent alone.
    EXPECT_EQ(labelText(life->loadPanel(), u"yuk-toplami"_s), u"15.000,00 TL"_s);
    EXPECT_EQ(labelText(life->loadPanel(), u"yuk-eksik"_s), missing);

    // The card tile: a lock and why, in place of its count and its subtitle;
    // the loan tile keeps both.
    EXPECT_TRUE(life->isCountLocked(u"kkart_"_s));
    // Card 1 is the credit card tile and card 2 the loan tile; the lock affects the first and
    // leaves the second as it was.
    EXPECT_TRUE(life->cards()[1]->findChild<QLabel*>(u"kilit"_s));
    EXPECT_EQ(labelText(life->cards()[1], u"kart-alt"_s),
              u"Bu bölümün kayıtları açılamadı (şifreleme anahtarı okunamadı)."_s + kNotDeleted);
    EXPECT_FALSE(life->isCountLocked(u"bkredi_"_s));
    EXPECT_TRUE(life->cards()[2]->findChild<QLabel*>(u"ok"_s));
    EXPECT_EQ(labelText(life->cards()[2], u"kart-alt"_s), u"Taksit planı ve kalan borç"_s);
    // One locked box among those the bell sums is enough: a number would be too low, so the bell
    // shows none and its tooltip explains why.
    EXPECT_TRUE(life->bellLocked());
    EXPECT_TRUE(life->bellBadge().isEmpty());
    EXPECT_EQ(life->bell()->toolTip(),
              u"Hatırlatmalar\nKredi Kartı Takibim kayıtları açılamadığı için hatırlatmaları bu listede yok."_s
                  + kNotDeleted);
    EXPECT_TRUE(test::saveScreenshot(&window, u"hub_life_cards_locked"_s));

    auto* hub = new DodozOdirozeHayatimHubScreen;
    shell->setRoot(hub);
    // An unreadable box keeps the panel standing with a total of 0, whereas a hub that could read
    // everything and found nothing has no panel.
    ASSERT_NE(hub->summaryPanel(), nullptr);
    EXPECT_EQ(labelText(hub->summaryPanel(), u"ozet-eksik"_s), missing);
    EXPECT_DOUBLE_EQ(hub->summary().total, 0);
    EXPECT_TRUE(test::saveScreenshot(&window, u"hub_entry_cards_locked"_s));

    // The pharmacy hub counts no card reminders: its tiles and bell stand.
    auto* office = new DodozOdirozeScreen;
    shell->setRoot(office);
    // A lock reaches a hub's bell only if the box feeds reminders that this hub counts.
    EXPECT_FALSE(office->bellLocked());
    for (ListCard* card : office->cards())
        EXPECT_FALSE(card->findChild<QLabel*>(u"kilit"_s)) << card->title().toStdString();
}

TEST_F(PersonalHubsTest, WhileTheLeaseBoxIsLockedThePharmacyTileShowsNoCountOfItsReminders)
{
    // No source is set in this test, so the reminder has to come from the stored lease itself. The
    // increase month is the current one, which makes it due and gives the count of 1 below.
    NewLeaseContract lease;
    lease.landlordName = u"Ev Sahibi"_s;
    lease.currentRentAmount = 12500;
    lease.startDate = kNow.addYears(-1);
    lease.rentIncreaseMonth = kNow.date().month();
    LeaseContractRepository().add(lease);
    auto* office = new DodozOdirozeScreen;
    shell->setRoot(office);
    // Shows that there was a real count before the lock. Without this baseline the missing badge
    // further down would prove nothing.
    ASSERT_EQ(office->count(u"kira_"_s), 1);

    lockBox(kLeaseContractsBox);
    office->reload();
    // Its reminder reads as none: a 0 or a chevron would pass for the truth.
    EXPECT_TRUE(office->isCountLocked(u"kira_"_s));
    ListCard* tile = office->cards()[7];
    // The count's badge was handed to deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Reliable only after the deferred deletions have run; before that the old badge would still
    // be found by its name.
    EXPECT_FALSE(tile->findChild<QLabel*>(u"sayi-rozet"_s));
    EXPECT_FALSE(tile->findChild<QLabel*>(u"ok"_s));
    EXPECT_TRUE(tile->findChild<QLabel*>(u"kilit"_s));
    EXPECT_EQ(labelText(tile, u"kart-alt"_s),
              u"Bu bölümün kayıtları açılamadı (şifreleme anahtarı okunamadı)."_s + kNotDeleted);
    // The office bell sums the kira_ reminders, so it is locked along with the tile.
    EXPECT_TRUE(office->bellLocked());
    EXPECT_TRUE(test::saveScreenshot(&window, u"hub_office_lease_locked"_s));
}

TEST_F(PersonalHubsTest, WhileTheDailyTaskBoxesAreLockedTheirTileShowsTheLockThoughItCountsNoReminders)
{
    // Marks the done box as encrypted as well, because lockBox is given only the tasks box. The
    // assertion on last().locked confirms that the second box really ended up locked.
    BoxStore::openBox(kSecureMetaBox)->put(kPharmacyTaskDoneBox, Record("enc"));
    lockBox(kPharmacyTasksBox);
    ASSERT_TRUE(PersonalBoxes::last().locked.contains(kPharmacyTaskDoneBox));
    auto* office = new DodozOdirozeScreen;
    shell->setRoot(office);
    ListCard* tile = office->cards()[0];
    // Pins the position: were another tile first, the checks below would speak about the wrong
    // one.
    ASSERT_EQ(tile->title(), u"Günlük İş Listesi"_s);
    // A tile can be locked although no reminder carries its prefix; the state follows the boxes
    // behind the module, not the reminder count.
    EXPECT_TRUE(office->isCountLocked(u"gunlukis_"_s));
    EXPECT_TRUE(tile->findChild<QLabel*>(u"kilit"_s));
    EXPECT_FALSE(tile->findChild<QLabel*>(u"ok"_s));
    EXPECT_EQ(labelText(tile, u"kart-alt"_s),
              u"Bu bölümün kayıtları açılamadı (şifreleme anahtarı okunamadı)."_s + kNotDeleted);
    // No reminder comes from these boxes: the bell and the other tiles stand.
    EXPECT_FALSE(office->bellLocked());
    // Starts at 1 to pass over the locked tile. The other tiles must still have their chevrons, so
    // the lock has not spread.
    for (std::size_t i = 1; i < office->cards().size(); ++i)
        EXPECT_TRUE(office->cards()[i]->findChild<QLabel*>(u"ok"_s)) << office->cards()[i]->title().toStdString();
    EXPECT_TRUE(test::saveScreenshot(&window, u"hub_office_tasks_locked"_s));
}
