// "Hatırlatmalar" and "Hatırlatma Listem": groups, routing on a click with a
// reload on return, counts and badges, the login and read-error texts, and
// what they say while a box of the reminders is locked.
#include "hub_screen_fixture.h"

#include "accounts/account_boxes.h"
#include "accounts/user_access.h"
#include "common/themed_look.h"
#include "core/background_tasks.h"
#include "core/storage_error.h"
#include "personal/appointment.h"
#include "personal/locked_box.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/appointment_list_screen.h"
#include "personal/ui/special_day_list_screen.h"
#include "personal_hub/ui/hatirlatma_listem_screen.h"
#include "personal_hub/ui/reminder_list_model.h"
#include "personal_hub/ui/reminders_screen.h"
#include "widgets/app_shell.h"
#include "widgets/list_card.h"

#include <QLabel>
#include <QListView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// The title and message are long on purpose, so that a narrow window has to wrap them. dayOffset
// only moves the date; urgency is passed separately and not worked out from it, so the caller has
// to keep the two in step.
ReminderEntry entry(const QString& id, ReminderUrgency urgency, int dayOffset)
{
    return {
        id,
        u"Sigorta İşlemleri"_s,
        u"shield_outlined"_s,
        QColor(0x00838F),
        u"Eczane Sigortası · Anadolu Sigorta ve Uzun Bir Şirket Adı A.Ş."_s,
        u"Anadolu Sigorta (Eczane Sigortası) vadesine 2 gün kaldı; uzun bir mesaj dar pencerede satır satır sarılmalı."_s,
        test::kReminderNow.addDays(dayOffset),
        urgency,
        true};
}

class ReminderScreensTest : public test::HubScreenFixture {
protected:
    // The source gives these entries and counts its calls.
    void useEntries(std::vector<ReminderEntry> entries)
    {
        // Captures the fixture to count calls, so this source must not be asked once the fixture
        // is gone. The entries are copied into it.
        ReminderService::setSource([this, entries](const QDateTime&) {
            ++calls;
            return entries;
        });
    }
    // The rectangle is in viewport coordinates, which is why the clicks below go to the list's
    // viewport and not to the list. Rows include the headings, so row 0 is a heading and the first
    // card is row 1.
    QRect rowRect(RemindersScreen* screen, int row)
    {
        return screen->list()->visualRect(screen->model()->index(row, 0));
    }

    // Raised once per read of the source. It shows whether a screen read the reminders at all and
    // whether it read them again.
    int calls = 0;
};

} // namespace

TEST_F(ReminderScreensTest, NoRemindersShowOnlyTheAllClearText)
{
    auto* screen = new RemindersScreen;
    shell->setRoot(screen);
    // The notice takes the place of the list, which is hidden rather than shown empty.
    EXPECT_EQ(screen->notice(), u"Aktif hatırlatma yok. Her şey yolunda!"_s);
    EXPECT_FALSE(screen->list()->isVisible());
    EXPECT_EQ(screen->model()->rowCount(), 0);
}

TEST_F(ReminderScreensTest, GroupsHaveCountedHeadingsAndOnlyWhenTheyHaveEntries)
{
    useEntries({entry(u"sigorta_1"_s, ReminderUrgency::overdue, -3),
                entry(u"sigorta_2"_s, ReminderUrgency::overdue, -1), entry(u"doktor_3"_s, ReminderUrgency::today, 0)});
    auto* screen = new RemindersScreen;
    shell->setRoot(screen);
    QStringList rows;
    for (int r = 0; r < screen->model()->rowCount(); ++r) {
        const QModelIndex i = screen->model()->index(r, 0);
        // Headings and reminders are rows of one model, told apart by IsHeading. A heading gives
        // its display text and a reminder its id, so a single list shows both grouping and order.
        rows << (i.data(ReminderListModel::IsHeading).toBool() ? i.data().toString()
                                                               : i.data(ReminderListModel::ReminderId).toString());
    }
    // Three reminders make five rows. There is no heading for the entries due soon, as none has
    // that urgency.
    EXPECT_EQ(rows, (QStringList{u"Geciken (2)"_s, u"sigorta_1"_s, u"sigorta_2"_s, u"Bugün (1)"_s, u"doktor_3"_s}));
    // Rows 0 and 3 are the two headings; each carries the colour of its group.
    EXPECT_EQ(screen->model()->index(0, 0).data(ReminderListModel::Color).value<QColor>(), QColor(0xE53935));
    EXPECT_EQ(screen->model()->index(3, 0).data(ReminderListModel::Color).value<QColor>(), QColor(0xFB8C00));
    EXPECT_TRUE(screen->notice().isEmpty());
    EXPECT_TRUE(test::saveScreenshot(&window, u"reminders_screen"_s));

    // At 1.3x text in a narrow window the cards grow to hold their wrapped lines.
    test::ThemedLook look(1.3);
    window.resize(380, 720);
    processEventsFor(50);
    // Row 1 is the first card under the "Geciken" heading. It has to grow in height and still end
    // within the viewport, so the long text wraps and does not run off to the right.
    const QRect card = rowRect(screen, 1);
    EXPECT_GT(card.height(), 110);
    EXPECT_LE(card.right(), screen->list()->viewport()->width());
    EXPECT_TRUE(test::saveScreenshot(&window, u"reminders_screen_narrow_1_3"_s));
}

TEST_F(ReminderScreensTest, AClickOpensTheOwningModuleAndReloadsOnReturn)
{
    useEntries({entry(u"sigorta_1"_s, ReminderUrgency::overdue, -1), entry(u"doktor_2"_s, ReminderUrgency::today, 0)});
    auto* screen = new RemindersScreen;
    shell->setRoot(screen);
    // The rows need a finished layout before visualRect gives a usable place to click.
    processEventsFor(20);
    // Taken after the screen has loaded, so the later check holds however many reads the opening
    // needed.
    const int loads = calls;

    // Insurance opens nothing.
    QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, rowRect(screen, 1).center());
    // Leaves time for a page to open wrongly; checking the depth at once would pass too early.
    processEventsFor(20);
    EXPECT_EQ(shell->depth(), 1);

    // A doctor visit opens the appointment list; closing it reads the list again.
    QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, rowRect(screen, 3).center());
    // The rows are heading, sigorta_1, heading, doktor_2, so row 3 is the doctor visit.
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 2; }));
    EXPECT_TRUE(qobject_cast<AppointmentListScreen*>(shell->currentPage()));
    shell->pop();
    // The return is the only thing that can raise the counter here, since the test itself calls no
    // reload().
    ASSERT_TRUE(waitFor([&] { return calls > loads; }));
    EXPECT_EQ(shell->depth(), 1);
}

TEST_F(ReminderScreensTest, LoginAndReadFailuresAreShownInPlaceOfTheReminders)
{
    useEntries({entry(u"sigorta_1"_s, ReminderUrgency::overdue, -1)});
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(false));
    auto* screen = new RemindersScreen;
    shell->setRoot(screen);
    EXPECT_EQ(screen->notice(), u"Bu bölüm için giriş yapmanız gerekiyor."_s);
    // Access is checked before anything is read: the source was not asked even once.
    EXPECT_EQ(calls, 0);
    auto* list = new HatirlatmaListemScreen;
    // push gives a task, started here without waiting for it so that the test can go on while the
    // page is open.
    startDetached(shell->push(list));
    EXPECT_EQ(list->notice(), u"Bu bölüm için giriş yapmanız gerekiyor."_s);
    EXPECT_TRUE(list->bellBadge().isEmpty());

    // Access has to come back first; otherwise both screens would stop at the login text and never
    // reach the failing source.
    BoxStore::box(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(true));
    ReminderService::setSource(
        [](const QDateTime&) -> std::vector<ReminderEntry> { throw StorageError(u"Kutu açık değil: be_loans"_s); });
    // This screen lies under the pushed one, yet reload() still updates its notice. The
    // StorageError does not leave the call; its message is shown after a fixed opening.
    screen->reload();
    EXPECT_EQ(screen->notice(), u"Hatırlatmalar okunamadı: Kutu açık değil: be_loans"_s);
    list->reload();
    EXPECT_EQ(list->notice(), u"Hatırlatmalar okunamadı: Kutu açık değil: be_loans"_s);
}

TEST_F(ReminderScreensTest, HatirlatmaListemCountsItsModulesAndBadgesTheBell)
{
    useEntries({entry(u"randevu_1"_s, ReminderUrgency::today, 0), entry(u"randevu_2"_s, ReminderUrgency::soon, 1),
                entry(u"doktor_3"_s, ReminderUrgency::soon, 1), entry(u"dogumgunu_4"_s, ReminderUrgency::soon, 2),
                entry(u"kkart_5"_s, ReminderUrgency::today, 0)});
    auto* screen = new HatirlatmaListemScreen;
    shell->setRoot(screen);
    // One card may gather several prefixes: two randevu_ and one doktor_ entry make 3. The
    // dogumgunu_ entry goes to the other card, and kkart_5 belongs to neither, so the bell shows 3
    // + 1 = 4.
    EXPECT_EQ(screen->count(u"Randevularım"_s), 3);
    EXPECT_EQ(screen->count(u"Özel Günler"_s), 1);
    EXPECT_EQ(screen->bellBadge(), u"4"_s);
    ASSERT_EQ(screen->cards().size(), 2u);
    EXPECT_TRUE(screen->cards()[0]->findChild<QLabel*>(u"sayi-rozet"_s));
    EXPECT_TRUE(test::saveScreenshot(&window, u"hatirlatma_listem"_s));
    {
        test::ThemedLook look(1.3);
        window.resize(380, 720);
        processEventsFor(50);
        EXPECT_TRUE(test::saveScreenshot(&window, u"hatirlatma_listem_narrow_1_3"_s));
    }

    // A card opens its module; on return the counts are read again.
    useEntries({});
    // The source was emptied just before, but the screen still holds the old counts. They fall to
    // 0 only after the opened page is closed, which ties the new read to the return.
    QTest::mouseClick(screen->cards()[1], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 2; }));
    EXPECT_TRUE(qobject_cast<SpecialDayListScreen*>(shell->currentPage()));
    shell->pop();
    ASSERT_TRUE(waitFor([&] { return screen->count(u"Randevularım"_s) == 0; }));
    EXPECT_TRUE(screen->bellBadge().isEmpty());
    // With no entries left every badge has given way to a chevron again.
    for (ListCard* card : screen->cards())
        EXPECT_TRUE(card->findChild<QLabel*>(u"ok"_s)) << card->title().toStdString();

    // The bell opens "Hatırlatmalar".
    QTest::mouseClick(screen->bell(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 2; }));
    EXPECT_TRUE(qobject_cast<RemindersScreen*>(shell->currentPage()));
}

TEST_F(ReminderScreensTest, WhileTheDoctorAppointmentsBoxIsLockedTheListAndTheCountsSayWhatIsMissing)
{
    test::openWithLockedBox(kDoctorAppointmentsBox);
    // Settings and access are opened after the lock is set up, and the feature is allowed again,
    // so that the screens reach the locked state and do not stop at the login text.
    BoxStore::openBox(kSettingsBox);
    BoxStore::openBox(kAccessBox)->put(UserAccess::featureKey(AppFeature::personal), Record(true));
    const QString notDeleted = u" Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor."_s;
    const QString missing = u"Randevularım kayıtları açılamadığı için hatırlatmaları bu listede yok."_s + notDeleted;

    // No reminder at all: the list never says that all is well.
    auto* screen = new RemindersScreen;
    // With nothing to list, the missing-records text fills the notice. "Her şey yolunda!" would be
    // a false claim here, as the doctor appointments could not be read.
    shell->setRoot(screen);
    EXPECT_EQ(screen->notice(), missing);

    // The reminders of the open boxes are listed under the line.
    AppointmentRepository().add(u"Muhasebeci"_s, {}, {}, {}, kNow.addSecs(2 * 3600));
    screen->reload();
    // As soon as one reminder can be listed, the same sentence moves from the notice to the note,
    // so that it no longer stands in place of the list.
    EXPECT_TRUE(screen->notice().isEmpty());
    EXPECT_EQ(screen->missingNote(), missing);
    EXPECT_EQ(screen->model()->rowCount(), 2); // the heading and the appointment
    EXPECT_TRUE(test::saveScreenshot(&window, u"reminders_doctor_locked"_s));

    // The appointments card counts one reminder of two boxes: it shows no count.
    auto* list = new HatirlatmaListemScreen;
    shell->setRoot(list);
    // count() still returns what could be read, here the one appointment two hours ahead. The card
    // must not show it, because doctor appointments may be missing from the number.
    EXPECT_EQ(list->count(u"Randevularım"_s), 1);
    ListCard* appointments = list->cards()[0];
    EXPECT_FALSE(appointments->findChild<QLabel*>(u"sayi-rozet"_s));
    EXPECT_TRUE(appointments->findChild<QLabel*>(u"kilit"_s));
    // The wording says that a part of the records could not be opened, since just one of the
    // card's two boxes is locked.
    EXPECT_EQ(appointments->findChild<QLabel*>(u"kart-alt"_s)->text(),
              u"Bu bölümün kayıtlarının bir kısmı açılamadı (şifreleme anahtarı okunamadı)."_s + notDeleted);
    // Special days do not depend on the locked box, so that card keeps its chevron.
    EXPECT_TRUE(list->cards()[1]->findChild<QLabel*>(u"ok"_s));
    EXPECT_TRUE(list->bellLocked());
    EXPECT_TRUE(list->bellBadge().isEmpty());
    EXPECT_TRUE(test::saveScreenshot(&window, u"hatirlatma_listem_doctor_locked"_s));
}
