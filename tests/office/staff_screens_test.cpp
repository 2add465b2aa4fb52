// The staff and leave screens: the leave rows' texts, the leave form's day
// count and rules, the staff dialog's checks, severance preview and failed
// write, the staff rows and pick mode, the staff card's balance and warnings,
// locked boxes and the screenshots.
#include "../personal/locked_box.h"

#include "common/failing_box.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "office/leave_list_rows.h"
#include "office/office_boxes.h"
#include "office/staff_repository.h"
#include "office/ui/leave_record_form_screen.h"
#include "office/ui/leave_record_list_screen.h"
#include "office/ui/staff_card_screen.h"
#include "office/ui/staff_list_screen.h"
#include "office_screen_test.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "staff_test_support.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::waitFor;

namespace {

// A Wednesday; the worked example of the balance is seen on this day.
const QDateTime kNow(QDate(2025, 10, 1), QTime(10, 0));

using test::day;
using test::leave;

// Stores the member through the repository and hands back what add() returned, because the tests
// take the id from that copy to file leaves, open cards and remove the member. Without a hire date
// the member has no service years, so tests about balances or severance must pass or set one.
StaffMember member(const QString& name, std::optional<QDateTime> hire = std::nullopt, int contractDays = 14)
{
    StaffMember m;
    m.fullName = name;
    m.hireDate = hire;
    m.annualLeaveEntitlementDays = contractDays;
    return StaffRepository::add(m);
}

// Every label text under the widget, in creation order.
QStringList labelTexts(QWidget* root)
{
    QStringList texts;
    // The search covers the whole widget tree and does not look at visibility, so a hidden label's
    // text is in the list too. A contains() check on the result shows that a text exists, not that
    // the user sees it.
    for (QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts;
}

// Finds a label by its object name at any depth. A missing label gives "<yok>" instead of a null
// pointer, so a comparison fails with a readable text and the test does not crash. Checks that a
// label must be absent use findChild directly.
QString labelText(QWidget* root, const QString& key)
{
    auto* label = root->findChild<QLabel*>(key);
    return label ? label->text() : QStringLiteral("<yok>");
}

// Fixture for the staff and leave screens, seen at kNow. Besides the staff and leave boxes it
// names the dashboard box, since saving a leave also records whether its reminder is hidden. A
// test pushes a page and reads its widgets; a staff dialog goes through openDialog(), an accept or
// reject, and then finishDialog(), in that order.
class StaffScreensTest : public test::OfficeScreenTest {
protected:
    StaffScreensTest() : OfficeScreenTest(kNow, {kStaffBox, kLeaveRecordsBox, kDashboardHiddenRemindersBox}) {}

    void beforeClose() override
    {
        // A test that stops at a failed ASSERT can leave its dialog open, so whatever is still
        // there is rejected. findChildren returns its own list, so the loop does not walk the
        // window's live children while dialogs close.
        for (StaffDialog* d : window.findChildren<StaffDialog*>())
            d->reject();
    }
    // Closes the top page and drops its pending task without reading a result. Tests that need the
    // page's answer run the task in pushed themselves, then reset it.
    void popTop()
    {
        shell->pop();
        pushed.reset();
    }
    // Opens the staff dialog of the list (a new member, or that member) and waits for it.
    StaffDialog* openDialog(StaffListScreen* list, std::optional<StaffMember> existing = std::nullopt)
    {
        // The task stays suspended as long as the dialog is open, so it is kept in the fixture
        // rather than in this function; finishDialog() runs it to its end. The member is moved
        // from only on the editing branch.
        dialogTask.emplace(existing ? list->openForm(std::move(existing)) : list->add());
        StaffDialog* dialog = nullptr;
        // Only a visible dialog counts: one closed earlier in the same test may still be a child
        // of the window. If none shows up the result is null, which is why callers check it before
        // touching a field.
        waitFor([&] {
            for (StaffDialog* d : window.findChildren<StaffDialog*>())
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        });
        return dialog;
    }
    // Runs the task left by openDialog() to completion. The dialog must have been accepted or
    // rejected before, otherwise the task still waits for it; and openDialog() must have come
    // first, as the optional is read without a check. The reset leaves no moved-from task behind.
    void finishDialog()
    {
        test::runTask(std::move(*dialogTask));
        dialogTask.reset();
    }

    // Filled from openDialog() until finishDialog(), empty in between; there is room for one open
    // dialog at a time.
    std::optional<QCoro::Task<>> dialogTask;
};

} // namespace

// Builds the rows straight from the records first, then checks that the list screen shows the same
// ones. The leaves cover a return today, in 3 days and in 5 days, another kind of leave, a span
// over New Year and a member who no longer exists.
TEST_F(StaffScreensTest, LeaveRowsLookMembersUpAndSumTheYearOnce)
{
    const StaffMember ayse = member(QStringLiteral("Ayşe Demir"));
    const StaffMember gone = member(QStringLiteral("Eski Kalfa"));
    LeaveRecordRepository::add(leave(ayse.id, LeaveType::yillik, day(2025, 9, 29), day(2025, 9, 30))); // back today
    LeaveRecordRepository::add(leave(ayse.id, LeaveType::yillik, day(2025, 10, 2), day(2025, 10, 3))); // back in 3 days
    // 3 October 2025 is a Friday, so the span holds Friday, Saturday and Sunday and counts 2 days.
    // The return on the 6th is 5 days ahead and its line carries no "gün sonra", while the return
    // 3 days ahead does.
    LeaveRecordRepository::add(leave(ayse.id, LeaveType::yillik, day(2025, 10, 3), day(2025, 10, 5))); // back in 5 days
    LeaveRecordRepository::add(leave(ayse.id, LeaveType::rapor, day(2025, 9, 1), day(2025, 9, 2)));
    LeaveRecordRepository::add(leave(ayse.id, LeaveType::yillik, day(2024, 12, 30), day(2025, 1, 3)));
    LeaveRecordRepository::add(leave(gone.id, LeaveType::yillik, day(2025, 8, 4), day(2025, 8, 4)));
    StaffRepository::remove(gone.id);

    const std::vector<LeaveRecord> records = LeaveRecordRepository::all();
    const LeaveListRows rows(records, StaffRepository::all(), kNow);
    ASSERT_EQ(rows.size(), 6);
    struct Expected {
        // An empty yearLine means the row has no such line at all: expected for sick leave and for
        // the leave of the unknown member.
        QString title, dates, returnLine;
        std::optional<QString> yearLine;
    };
    const QString y2025 = QStringLiteral("2025 yılında kullanılan yıllık izin: 6 gün"); // 2 + 2 + 2 (5 Oct a Sunday)
    // The latest start comes first, which is not the order in which the leaves were added, so
    // comparing by index checks the sorting too.
    const Expected expected[] = {
        {QStringLiteral("Ayşe Demir · Yıllık İzin"), QStringLiteral("03.10.2025 – 05.10.2025 (2 gün)"),
         QStringLiteral("Dönüş: 6 Ekim 2025"), y2025},
        {QStringLiteral("Ayşe Demir · Yıllık İzin"), QStringLiteral("02.10.2025 – 03.10.2025 (2 gün)"),
         QStringLiteral("Dönüş: 4 Ekim 2025 · 3 gün sonra"), y2025},
        {QStringLiteral("Ayşe Demir · Yıllık İzin"), QStringLiteral("29.09.2025 – 30.09.2025 (2 gün)"),
         QStringLiteral("Dönüş: 1 Ekim 2025 · Bugün"), y2025},
        {QStringLiteral("Ayşe Demir · Rapor"), QStringLiteral("01.09.2025 – 02.09.2025 (2 gün)"),
         QStringLiteral("Dönüş: 3 Eylül 2025"), std::nullopt},
        {QStringLiteral("Bilinmeyen personel · Yıllık İzin"), QStringLiteral("04.08.2025 – 04.08.2025 (1 gün)"),
         QStringLiteral("Dönüş: 5 Ağustos 2025"), std::nullopt},
        // 30, 31 December, 2 and 3 January (1 January a holiday): all in the start year.
        {QStringLiteral("Ayşe Demir · Yıllık İzin"), QStringLiteral("30.12.2024 – 03.01.2025 (4 gün)"),
         QStringLiteral("Dönüş: 4 Ocak 2025"), QStringLiteral("2024 yılında kullanılan yıllık izin: 4 gün")},
    };
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.at(i).title, expected[i].title);
        EXPECT_EQ(rows.at(i).dates, expected[i].dates);
        EXPECT_EQ(rows.at(i).returnLine, expected[i].returnLine);
        EXPECT_EQ(rows.at(i).yearLine, expected[i].yearLine);
    }
    // The same sums as the repository's own.
    EXPECT_EQ(LeaveRecordRepository::usedDaysInYear(ayse.id, 2025), 6);

    // The list shows them through the scaffold, searchable by member, kind and note.
    auto* list = new LeaveRecordListScreen;
    push(list);
    waitFor([list] { return list->isLoaded(); });
    EXPECT_EQ(list->listModel()->rowCount(), 6);
    EXPECT_EQ(list->listModel()->row(4).title, QStringLiteral("Bilinmeyen personel · Yıllık İzin"));
    // Dates and return line only; a row with a yearly sum would have a third line.
    EXPECT_EQ(list->listModel()->row(4).lines.size(), 2u);
    list->setQuery(QStringLiteral("rapor"));
    // Only the sick leave's title contains the word, and it is written there with a capital, so
    // the search ignores case.
    EXPECT_EQ(list->listModel()->rowCount(), 1);
}

// Walks one leave through the form twice: first as a new record, with the live count, a refused
// save and a good one, then as an edit after its member was deleted.
TEST_F(StaffScreensTest, LeaveFormCountsLiveAndChecksBeforeSaving)
{
    const StaffMember ayse = member(QStringLiteral("Ayşe Demir"));
    auto* form = new LeaveRecordFormScreen(std::nullopt, ayse.id);
    push(form);
    EXPECT_EQ(form->selectedStaffId(), ayse.id); // preselected as from the staff card
    EXPECT_FALSE(form->dayCountLabel()->isVisible());
    form->setStartDate(QDate(2025, 10, 3)); // Friday
    form->setEndDate(QDate(2025, 10, 6));   // Monday
    // Friday to Monday is 4 calendar days; the Sunday in between is left out, which gives 3.
    // Turning the switch off below brings it back to 4.
    EXPECT_EQ(form->dayCountLabel()->text(), QStringLiteral("Kullanılan gün sayısı: 3 gün"));
    QTest::mouseClick(form->excludeSwitch(), Qt::LeftButton);
    EXPECT_EQ(form->dayCountLabel()->text(), QStringLiteral("Kullanılan gün sayısı: 4 gün"));
    form->setExcludeSundaysAndHolidays(true);

    // The start is still 3 October, so the end now lies before it. There is no count to show, and
    // saving must give the notice and write nothing.
    form->setEndDate(QDate(2025, 10, 2));
    EXPECT_FALSE(form->dayCountLabel()->isVisible());
    EXPECT_EQ(clickSaveForNotice(form), QStringLiteral("Bitiş tarihi başlangıçtan önce olamaz."));
    EXPECT_TRUE(LeaveRecordRepository::all().empty());

    // A Sunday alone counts 0 days and still saves; the switch off hides its reminder.
    form->setStartDate(QDate(2025, 10, 5));
    form->setEndDate(QDate(2025, 10, 5));
    EXPECT_EQ(form->dayCountLabel()->text(), QStringLiteral("Kullanılan gün sayısı: 0 gün"));
    form->setLeaveType(LeaveType::mazeret);
    // Blanks only: the stored note must be null, not a string of spaces.
    form->noteField()->setPlainText(QStringLiteral("  "));
    form->dashboardToggle()->setShowOnDashboard(false);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The page's task yields true after a successful save, which tells the opener that something
    // was stored. The moved-from task is reset so that the next push() starts clean.
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    pushed.reset();
    std::vector<LeaveRecord> stored = LeaveRecordRepository::all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].leaveType, LeaveType::mazeret);
    EXPECT_EQ(stored[0].startDate, day(2025, 10, 5));
    EXPECT_FALSE(stored[0].note.has_value());
    // The hidden mark is kept under "izin_" plus the leave's id, apart from the leave record
    // itself. The id exists only once the record is stored, so the key is read from there.
    EXPECT_TRUE(DashboardVisibilityRepository().isHidden(QStringLiteral("izin_") + stored[0].id));

    // Editing the leave of a deleted member: no member selected, refused until one is chosen.
    StaffRepository::remove(ayse.id);
    // Berk is now the only member, yet the form must not select him by itself: that would silently
    // move the deleted member's leave to him.
    const StaffMember berk = member(QStringLiteral("Berk Kaya"));
    auto* edit = new LeaveRecordFormScreen(stored[0]);
    push(edit);
    EXPECT_FALSE(edit->selectedStaffId().has_value());
    EXPECT_TRUE(edit->dashboardToggle()->showOnDashboard() == false);
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    // The message is looked up by the widget around the combo box, not by the box itself. The page
    // staying on top shows that the save was refused.
    EXPECT_EQ(edit->fieldMessage(edit->staffBox()->parentWidget()), QStringLiteral("Personel seçin"));
    EXPECT_EQ(shell->currentPage(), edit);
    edit->staffBox()->setCurrentIndex(0);
    edit->dashboardToggle()->setShowOnDashboard(true);
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    pushed.reset();
    stored = LeaveRecordRepository::all();
    // Still one record: the edit replaced the stored leave under its id instead of adding a second
    // one. Showing it on the dashboard again has removed the hidden mark.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].staffId, berk.id);
    EXPECT_FALSE(DashboardVisibilityRepository().isHidden(QStringLiteral("izin_") + stored[0].id));
}

// Follows the way from the leave form to the staff list in pick mode, on to the staff dialog and
// back. Two tasks are pending at once: the form's addStaff() and, inside it, the dialog opened
// from the picker.
TEST_F(StaffScreensTest, NewStaffFromTheLeaveFormComesBackSelected)
{
    // No member yet: the empty field says where one comes from.
    EXPECT_EQ(LeaveRecordFormScreen().staffBox()->placeholderText(),
              QStringLiteral("Henüz personel eklenmedi; aşağıdaki \"Yeni Personel Ekle\" ile ekleyin"));
    member(QStringLiteral("Ayşe Demir"));
    auto* form = new LeaveRecordFormScreen;
    push(form);
    EXPECT_EQ(form->staffBox()->placeholderText(), QStringLiteral("Personel seçin"));
    EXPECT_FALSE(form->selectedStaffId().has_value()); // opened from the list: none preselected
    // The current page is read right after this call, so addStaff() must have pushed the list
    // before it first suspends. Its task is kept and can end only when the picker is closed.
    auto adding = form->addStaff();
    auto* picker = qobject_cast<StaffListScreen*>(shell->currentPage());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isPickMode());
    waitFor([picker] { return picker->isLoaded(); });
    // In pick mode a row is there to be chosen: it has no menu and shows an arrow, while the
    // ordinary list does offer a menu on its rows.
    EXPECT_FALSE(picker->listModel()->hasMenu(0));
    EXPECT_EQ(picker->listModel()->row(0).trailingGlyph, QStringLiteral("chevron_right"));

    StaffDialog* dialog = openDialog(picker);
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(QStringLiteral("Cem Yıldız"));
    dialog->trySave();
    // No row is tapped afterwards: storing the new member is itself the choice, and once both
    // tasks have run the form is the current page again with that member selected.
    finishDialog();
    test::runTask(std::move(adding));
    EXPECT_EQ(shell->currentPage(), form);
    ASSERT_TRUE(form->selectedStaffId().has_value());
    EXPECT_EQ(StaffRepository::byId(*form->selectedStaffId())->fullName, QStringLiteral("Cem Yıldız"));
    // Ayşe and Cem; the placeholder text is not an entry, so it does not count.
    EXPECT_EQ(form->staffBox()->count(), 2);
}

// Takes one dialog from its defaults through refused input and the severance preview to a save,
// then reopens the stored member. The fields are never reset in between, so values set early, such
// as the 0 leave days, are what gets stored later.
TEST_F(StaffScreensTest, StaffDialogChecksPreviewsSeveranceAndStoresBlanksAsNull)
{
    auto* list = new StaffListScreen;
    push(list);
    waitFor([list] { return list->isLoaded(); });
    EXPECT_EQ(list->shownEmptyText(), QStringLiteral("Henüz personel eklenmedi."));
    StaffDialog* d = openDialog(list);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Yeni Personel"));
    EXPECT_EQ(d->leaveDaysField()->text(), QStringLiteral("14"));
    // isVisibleTo(d) asks whether the field would show with the dialog, so it does not depend on
    // the window being on screen. The exit date stays hidden until the member is marked as having
    // left.
    EXPECT_FALSE(d->terminationField()->isVisibleTo(d));

    struct DaysCase {
        QString text;
        QString message;
    };
    const QString bad = QStringLiteral("Geçerli bir gün sayısı girin");
    // A blank name makes every round of the loop fail. Without it the valid "0" would close the
    // dialog and end the test's way through it.
    d->nameField()->setText(QStringLiteral("   "));
    // Leave days must be a whole number of at least 0: a minus sign, letters and a fraction are
    // refused, while 0 itself gives no message.
    for (const DaysCase& c : {DaysCase{QStringLiteral("-1"), bad}, DaysCase{QStringLiteral("abc"), bad},
                              DaysCase{QStringLiteral("2.5"), bad}, DaysCase{QStringLiteral("0"), QString()}}) {
        SCOPED_TRACE(c.text.toStdString());
        d->leaveDaysField()->setText(c.text);
        d->trySave();
        EXPECT_EQ(d->nameMessage(), QStringLiteral("Zorunlu alan"));
        EXPECT_EQ(d->leaveDaysMessage(), c.message);
        EXPECT_TRUE(hasFieldError(d->nameField()));
        // The error look of the field and its message must go together, also when a corrected
        // value clears both after the earlier refusals.
        EXPECT_EQ(hasFieldError(d->leaveDaysField()), !c.message.isEmpty());
    }
    EXPECT_TRUE(d->isVisible());

    // The severance preview follows the dates, the salary and the one-year rule.
    QTest::mouseClick(d->leftSwitch(), Qt::LeftButton);
    EXPECT_TRUE(d->terminationField()->isVisibleTo(d));
    d->setHireDate(QDate(2020, 1, 1));
    d->setTerminationDate(QDate(2021, 1, 1));
    const QString hint = QStringLiteral(
        "Tazminat hesaplanabilmesi için işe giriş tarihi, çıkış tarihi ve brüt maaş girilmelidir.");
    EXPECT_EQ(d->severanceLabel()->text(), hint);
    // The keys are typed as digits only and the last two become the kuruş: 3650000 turns into
    // 36.500,00. Real key events are used because the field formats while typing.
    QTest::keyClicks(d->salaryField(), QStringLiteral("3650000"));
    EXPECT_EQ(d->salaryField()->text(), QStringLiteral("36.500,00"));
    // 2020 is a leap year, so 1 January 2020 to 1 January 2021 is 366 days. 36.500 / 365 is 100 TL
    // a day, times 366 gives 36.600 TL. Exactly one year is enough.
    EXPECT_EQ(d->severanceLabel()->text(),
              QStringLiteral("Yaklaşık kıdem tazminatı: 36.600,00 TL\n(genel gider hesabına dahil edilir)"));
    // Half a year of service: the preview gives the reason in place of an amount, though all three
    // inputs are filled in.
    d->setTerminationDate(QDate(2020, 7, 1));
    EXPECT_EQ(d->severanceLabel()->text(), QStringLiteral("Kıdem tazminatı için en az bir tam yıl hizmet gerekir."));

    d->nameField()->setText(QStringLiteral(" Ayşe Demir "));
    d->phoneField()->setText(QStringLiteral("  "));
    d->trySave();
    finishDialog();
    // The list reloads after the dialog has closed, so the row is waited for rather than expected
    // at once.
    waitFor([list] { return list->listModel()->rowCount() == 1; });
    const std::vector<StaffMember> staff = StaffRepository::all();
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(staff[0].fullName, QStringLiteral("Ayşe Demir"));
    // The 0 left by the last round of the loop; it is stored as 0 and not replaced by the default
    // of 14.
    EXPECT_EQ(staff[0].annualLeaveEntitlementDays, 0);
    EXPECT_FALSE(staff[0].phone || staff[0].sgkNo || staff[0].note);
    EXPECT_EQ(staff[0].grossSalary, 36500.0);
    EXPECT_EQ(staff[0].terminationDate, day(2020, 7, 1));
    // Under a year: nothing in the row or the total.
    EXPECT_FALSE(list->listModel()->row(0).lines[0].text.contains(QStringLiteral("Tazminat")));
    EXPECT_EQ(StaffRepository::totalSeveranceAmount(), 0.0);

    // Editing: the salary comes back in money form; switching "İşten çıktı" off drops the exit date.
    d = openDialog(list, staff[0]);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Personel Düzenle"));
    EXPECT_EQ(d->salaryField()->text(), QStringLiteral("36.500,00"));
    EXPECT_TRUE(d->leftSwitch()->isChecked());
    // The exit date of 1 July 2020 is still known to the dialog, but the switch decides: saved
    // while off, the member has no exit date.
    d->setLeft(false);
    d->trySave();
    finishDialog();
    EXPECT_FALSE(StaffRepository::all()[0].terminationDate.has_value());
}

TEST_F(StaffScreensTest, AFailingBoxKeepsTheStaffDialogOpenAndFilled)
{
    // Installed before the list and its dialog exist, so the write made by trySave() is the one
    // that fails.
    test::FailingBox::install(kStaffBox);
    auto* list = new StaffListScreen;
    push(list);
    StaffDialog* d = openDialog(list);
    ASSERT_NE(d, nullptr);
    d->nameField()->setText(QStringLiteral("Ayşe Demir"));
    d->trySave();
    waitFor([&] { return shell->snackBars()->isShowingMessage(); });
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    // The input must outlive a failed write, so that the user can try again without typing it
    // anew.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->nameField()->text(), QStringLiteral("Ayşe Demir"));
    // The dialog is still open after the failure, so it has to be rejected before finishDialog(),
    // which would otherwise wait for it.
    d->reject();
    finishDialog();
}

TEST_F(StaffScreensTest, ALockedBoxIsSaidInPlaceOfTheEmptyTextAndNoStaffIsOffered)
{
    // The order matters: the boxes are closed first, then the staff box is opened again as a
    // locked one, and openBoxes() follows for the remaining ones.
    BoxStore::closeAll();
    test::openWithLockedBox(kStaffBox);
    openBoxes();
    auto* list = new StaffListScreen;
    push(list);
    EXPECT_EQ(list->shownEmptyText(),
              QStringLiteral("Bu bölümün kayıtları açılamadı (şifreleme anahtarı okunamadı). Kayıtlar silinmedi; "
                             "nasıl geri alınacağı en üstteki uyarıda yazıyor. Kayıtlar geri gelene kadar buraya "
                             "yeni kayıt eklenemez."));
    EXPECT_FALSE(list->addButton()->isVisibleTo(list));
    // Nor through the list's add step: no dialog opens.
    test::runTask(list->add());
    EXPECT_TRUE(window.findChildren<StaffDialog*>().isEmpty());
}

TEST_F(StaffScreensTest, WhileTheLeaveBoxIsLockedTheCardShowsNoBalanceAndOffersNoLeave)
{
    const StaffMember m = member(QStringLiteral("Ayşe Demir"), day(2018, 3, 15));
    // Written while the box can still be opened: the test needs a leave that exists but cannot be
    // read, not a member without leave.
    LeaveRecordRepository::add(leave(m.id, LeaveType::yillik, day(2025, 3, 10), day(2025, 3, 14), false));
    BoxStore::closeAll();
    test::openWithLockedBox(kLeaveRecordsBox);
    openBoxes();
    auto* card = new StaffCardScreen(m.id);
    push(card);
    // The leave would read as none taken: the whole entitlement would pass for what is left.
    const QString notDeleted = QStringLiteral(" Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.");
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-leaves-locked")),
              QStringLiteral("Personel İzin Takibi kayıtları açılamadığı için kullanılan ve kalan izin bu kartta yok.")
                  + notDeleted);
    // The balance labels must not be built at all, rather than show 0 or a dash. The button below
    // is different: it exists and is hidden, so it can be looked up and asked.
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("staff-card-remaining")), nullptr);
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("staff-card-type-yillik")), nullptr);
    EXPECT_FALSE(card->findChild<QPushButton*>(QStringLiteral("staff-card-add-leave"))->isVisibleTo(card));
    EXPECT_TRUE(labelTexts(card).contains(
        QStringLiteral("Bu bölümün kayıtları açılamadı (şifreleme anahtarı "
                       "okunamadı).")
        + notDeleted + QStringLiteral(" Kayıtlar geri gelene kadar buraya yeni kayıt eklenemez.")));
    // That sentence would claim that there are no leaves, although one is stored and merely
    // unreadable.
    EXPECT_FALSE(labelTexts(card).contains(QStringLiteral("Bu personel için izin kaydı yok.")));
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("staff_card_leaves_locked")));
}

TEST_F(StaffScreensTest, WhileTheStaffBoxIsLockedTheLeaveListSaysWhyItNamesNoOne)
{
    const StaffMember m = member(QStringLiteral("Ayşe Demir"), day(2018, 3, 15));
    LeaveRecordRepository::add(leave(m.id, LeaveType::yillik, day(2025, 3, 10), day(2025, 3, 14), false));
    BoxStore::closeAll();
    test::openWithLockedBox(kStaffBox);
    openBoxes();
    auto* list = new LeaveRecordListScreen;
    push(list);
    waitFor([list] { return list->isLoaded(); });
    // The leave box is readable, so the row stays; only the names are out of reach. That is why
    // the notice speaks of a part of the records and stands beside the list instead of replacing
    // it.
    ASSERT_EQ(list->listModel()->rowCount(), 1);
    EXPECT_EQ(labelText(list, QStringLiteral("liste-kilitli")),
              QStringLiteral("Bu bölümün kayıtlarının bir kısmı açılamadı (şifreleme anahtarı okunamadı). Kayıtlar "
                             "silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor. Kayıtlar geri gelene kadar "
                             "buraya yeni kayıt eklenemez."));
    // No member could be chosen for a new leave.
    EXPECT_FALSE(list->addButton()->isVisibleTo(list));
}

// Checks the row texts one member at a time without a list, then loads the list with a broken
// record among the four good ones.
TEST_F(StaffScreensTest, StaffRowsShowTheStatutoryCheckSeveranceAndSkipBadRecords)
{
    // Six full years on 1 October 2025 give a statutory 20 days. The contract's 14 draw the
    // warning, the next member's 20 only the plain figure, and the one hired in March 2025 has no
    // full year yet, so no statutory part is shown.
    StaffMember low = member(QStringLiteral("Az Haklı"), day(2019, 9, 1), 14); // six years
    StaffMember ok = member(QStringLiteral("Tam Haklı"), day(2019, 9, 1), 20);
    StaffMember fresh = member(QStringLiteral("Yeni Gelen"), day(2025, 3, 1), 14);
    StaffMember left;
    left.fullName = QStringLiteral("Ayrılan");
    left.hireDate = day(2020, 1, 1);
    left.terminationDate = day(2021, 1, 1);
    left.grossSalary = 36500.0;
    left = StaffRepository::add(left);
    // Put into the box directly, past the repository, with a number where the name's text belongs.
    // Loading must skip it, which leaves 4 rows, and count it once as corrupt under the box's
    // name.
    BoxStore::box(kStaffBox)->put(QStringLiteral("bozuk"), Record{{"id", "bozuk"}, {"fullName", 7}});

    const auto line = [](const StaffMember& m) { return StaffListScreen::staffRow(m, false).lines.at(0).text; };
    EXPECT_EQ(line(low), QStringLiteral("Yıllık izin hakkı: 14 gün · YASAL ASGARİ 20 GÜN — girilen hak bunun altında"
                                        " · Giriş: 01.09.2019"));
    EXPECT_EQ(line(ok), QStringLiteral("Yıllık izin hakkı: 20 gün · Yasal asgari: 20 gün · Giriş: 01.09.2019"));
    EXPECT_EQ(line(fresh), QStringLiteral("Yıllık izin hakkı: 14 gün · Giriş: 01.03.2025"));
    EXPECT_EQ(line(left), QStringLiteral("Yıllık izin hakkı: 14 gün · Giriş: 01.01.2020 · Çıkış: 01.01.2021"
                                         " · Tazminat: 36.600,00 TL"));
    // Someone who has left gets a grey avatar; for the others the colour is left invalid, meaning
    // that the row sets none of its own.
    EXPECT_EQ(StaffListScreen::staffRow(left, false).avatarFill, QColor(0xBD, 0xBD, 0xBD));
    EXPECT_FALSE(StaffListScreen::staffRow(ok, false).avatarFill.isValid());

    auto* list = new StaffListScreen;
    push(list);
    waitFor([list] { return list->isLoaded(); });
    EXPECT_EQ(list->listModel()->rowCount(), 4);
    EXPECT_EQ(CorruptRecords::counts().value(kStaffBox), 1);
    EXPECT_TRUE(list->listModel()->hasMenu(0));

    // A tap opens the member's card; closing it reloads the list.
    auto tapping = list->tap(0);
    auto* card = qobject_cast<StaffCardScreen*>(shell->currentPage());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->staffId(), left.id);
    // Removed behind the open card, so that the drop from 4 rows to 3 can come only from the
    // reload after closing.
    StaffRepository::remove(left.id);
    shell->pop();
    test::runTask(std::move(tapping));
    EXPECT_EQ(list->listModel()->rowCount(), 3);
}

// One member with leaves before, in and after the current service year. The figures on the card
// depend on each other, so a changed date here shifts several of the expected texts.
TEST_F(StaffScreensTest, StaffCardShowsTheWorkedExample)
{
    StaffMember m;
    m.fullName = QStringLiteral("Ayşe Demir");
    m.hireDate = day(2018, 3, 15);
    m.birthDate = day(1972, 6, 1);
    m = StaffRepository::add(m);
    LeaveRecordRepository::add(leave(m.id, LeaveType::yillik, day(2024, 7, 1), day(2024, 7, 10), false));
    LeaveRecordRepository::add(leave(m.id, LeaveType::yillik, day(2025, 3, 10), day(2025, 3, 14), false));
    LeaveRecordRepository::add(leave(m.id, LeaveType::yillik, day(2025, 8, 4), day(2025, 8, 9), false));
    // Starts after kNow: its 4 days are announced as planned but not yet taken off the balance.
    LeaveRecordRepository::add(leave(m.id, LeaveType::yillik, day(2025, 12, 22), day(2025, 12, 25), false));
    LeaveRecordRepository::add(leave(m.id, LeaveType::rapor, day(2025, 1, 6), day(2025, 1, 7)));

    auto* card = new StaffCardScreen(m.id);
    push(card);
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-period")),
              QStringLiteral("Yıllık ücretli izin — 7. hizmet yılının hakkı (15.03.2025 tarihinden beri)"));
    // The birth date matters: from the age of 50 the yearly minimum is 20 days. The anniversaries
    // of 2019 to 2022 give 4 × 14 = 56, those of 2023 to 2025 give 3 × 20 = 60, together the 116
    // of the summary.
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-entitled")), QStringLiteral("20 gün"));
    // The earlier years gave 116 - 20 = 96 days. Leave before 15 March 2025 took 10 + 5 = 15 of
    // them, which leaves 81.
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-carried")), QStringLiteral("81 gün"));
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-used")), QStringLiteral("6 gün"));
    // 20 for this year + 81 carried over - 6 taken in August = 95, the same as 116 earned less 21
    // used.
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-remaining")), QStringLiteral("95 gün"));
    EXPECT_EQ(
        labelText(card, QStringLiteral("staff-card-summary-text")),
        QStringLiteral("İşe girişten beri hak edilen 116 gün, kullanılan 21 gün. İleri tarihli 4 gün izin kaydı var "
                       "(bakiyeden henüz düşülmedi). Sonraki hak: 15.03.2026 tarihinde 20 gün. İçinde bulunulan "
                       "hizmet yılında 200 gün geçti."));
    EXPECT_TRUE(labelTexts(card).contains(QStringLiteral("İşe giriş: 15.03.2018 · kıdem: 7 yıl 6 ay")));
    EXPECT_TRUE(labelTexts(card).contains(QStringLiteral("Doğum tarihi: 01.06.1972 · yaş: 53")));
    // The contract's 14 days lie below the 20 of the seventh year.
    EXPECT_EQ(
        labelText(card, QStringLiteral("staff-card-statutory-warning")),
        QStringLiteral("YASAL ASGARİ 20 GÜN — girilen hak (14 gün) bunun altında; hesapta yasal asgari sayıldı."));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("staff-card-advance-warning")), nullptr);
    // By kind: this period from 15 March 2025 (the December leave counts only once it has started).
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-type-yillik")), QStringLiteral("6 gün · 21 gün"));
    // The first figure is for the current service year, the second for the whole service. The sick
    // leave of January 2025 lies before 15 March, so it counts only in the second.
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-type-rapor")), QStringLiteral("0 gün · 2 gün"));
    // All five leaves have a row, the planned one included, whatever they do to the balance.
    EXPECT_EQ(card->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^staff-card-leave-"))).size(), 5);

    // The statutory table opens on a click, with its 20 rows and the source line.
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("staff-card-statutory-body"))->isVisible());
    // Clicking the section itself toggles it; the open state and the visible body are checked
    // separately, as either could change without the other.
    QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("staff-card-statutory")), Qt::LeftButton);
    EXPECT_TRUE(card->isStatutoryOpen());
    EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("staff-card-statutory-body"))->isVisible());
    EXPECT_TRUE(labelText(card, QStringLiteral("staff-card-statutory-source"))
                    .startsWith(QStringLiteral("Kaynak: mevzuat.gov.tr — ")));

    // Deleted while open: the next reload says so.
    StaffRepository::remove(m.id);
    card->reload();
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-missing")), QStringLiteral("Personel kaydı bulunamadı."));
}

// Four members with one special case each. Every card is popped before the next is pushed, so a
// lookup by name cannot hit the labels of an earlier one.
TEST_F(StaffScreensTest, StaffCardWarningsAndMissingDates)
{
    // No hire date: the notice, no balance, equal figures by kind.
    const StaffMember noHire = member(QStringLiteral("Tarihsiz"));
    LeaveRecordRepository::add(leave(noHire.id, LeaveType::mazeret, day(2023, 5, 2), day(2023, 5, 3)));
    auto* card = new StaffCardScreen(noHire.id);
    push(card);
    EXPECT_TRUE(labelText(card, QStringLiteral("staff-card-no-hire-date"))
                    .startsWith(QStringLiteral(
                        "İşe giriş tarihi girilmemiş: hak edilen ve kalan yıllık izin hesaplanamıyor. ")));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("staff-card-remaining")), nullptr);
    // Without a hire date there is no service year to count from, so both figures cover the whole
    // time: 2 days each.
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-type-mazeret")), QStringLiteral("2 gün · 2 gün"));
    popTop();

    // Contract below the statutory days, leave taken in advance, no birth date.
    const StaffMember low = member(QStringLiteral("Az Haklı"), day(2023, 9, 1), 10);
    LeaveRecordRepository::add(leave(low.id, LeaveType::yillik, day(2025, 9, 1), day(2025, 10, 1), false));
    card = new StaffCardScreen(low.id);
    push(card);
    // Two full years at the statutory 14 give 28 days. The leave counts each calendar day from 1
    // September to 1 October, 31 in all, so 28 - 31 = -3. The contract's 10 days would have given
    // -11.
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-remaining")), QStringLiteral("-3 gün"));
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-advance-warning")),
              QStringLiteral("Kullanılan izin hak edilenden fazla: 3 gün avans izin görünüyor."));
    EXPECT_EQ(
        labelText(card, QStringLiteral("staff-card-statutory-warning")),
        QStringLiteral("YASAL ASGARİ 14 GÜN — girilen hak (10 gün) bunun altında; hesapta yasal asgari sayıldı."));
    EXPECT_NE(card->findChild<QLabel*>(QStringLiteral("staff-card-no-birth-date")), nullptr);
    popTop();

    // First anniversary still ahead; a member who has left has no next-year sentences.
    const StaffMember fresh = member(QStringLiteral("Yeni"), day(2025, 3, 1));
    card = new StaffCardScreen(fresh.id);
    push(card);
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-period")),
              QStringLiteral("Yıllık ücretli izin — ilk hak 01.03.2026 tarihinde doğar"));
    popTop();
    StaffMember gone;
    gone.fullName = QStringLiteral("Ayrılan");
    gone.hireDate = day(2020, 3, 15);
    gone.terminationDate = day(2024, 1, 10);
    gone = StaffRepository::add(gone);
    card = new StaffCardScreen(gone.id);
    push(card);
    // The anniversaries of 2021, 2022 and 2023 fall before the exit, so 3 × 14 = 42. Service also
    // stops at the exit: 15 March 2020 to 10 January 2024 is 3 years and 9 full months, whatever
    // today is.
    EXPECT_EQ(labelText(card, QStringLiteral("staff-card-summary-text")),
              QStringLiteral("İşe girişten beri hak edilen 42 gün, kullanılan 0 gün."));
    EXPECT_TRUE(labelTexts(card).contains(QStringLiteral("İşe giriş: 15.03.2020 · kıdem: 3 yıl 9 ay")));
}

// Saves each screen as a picture in two sizes. The test checks that the pictures could be saved,
// not how they look; that is left to the eye.
TEST_F(StaffScreensTest, ScreensAsPictures)
{
    StaffMember a;
    a.fullName = QStringLiteral("Ayşe Demir");
    a.hireDate = day(2019, 9, 1);
    a.phone = QStringLiteral("0532 000 00 00");
    a.note = QStringLiteral("Hafta sonu nöbetlerinde");
    a = StaffRepository::add(a);
    StaffMember b;
    // A very long surname, to show how the rows and fields cope in the narrow window.
    b.fullName = QStringLiteral("Berk Kayaoğlu Uzunsoyadlıoğulları");
    b.hireDate = day(2020, 1, 1);
    b.terminationDate = day(2024, 6, 30);
    // Together with both dates this salary makes the dialog show a severance amount instead of the
    // hint.
    b.grossSalary = 42350.75;
    b = StaffRepository::add(b);
    LeaveRecordRepository::add(leave(a.id, LeaveType::yillik, day(2025, 9, 29), day(2025, 9, 30)));
    LeaveRecordRepository::add(leave(a.id, LeaveType::yillik, day(2025, 8, 4), day(2025, 8, 15)));
    LeaveRecordRepository::add(leave(b.id, LeaveType::rapor, day(2024, 3, 4), day(2024, 3, 6)));
    LeaveRecord noted = leave(a.id, LeaveType::mazeret, day(2025, 6, 2), day(2025, 6, 2));
    noted.note = QStringLiteral("Taşınma");
    LeaveRecordRepository::add(noted);

    for (const double scale : {1.0, 1.3}) {
        // Lives for one round of the loop, so the screens must be created after it and closed
        // before the round ends.
        test::ThemedLook look(scale);
        // A wide window at normal scale, then a narrow one at 1.3; the suffix keeps the second set
        // of pictures from overwriting the first.
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        const QString suffix = scale > 1 ? QStringLiteral("_narrow_1_3") : QString();

        auto* list = new StaffListScreen;
        push(list);
        waitFor([list] { return list->isLoaded(); });
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("staff_list") + suffix));
        StaffDialog* d = openDialog(list, b);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(test::saveScreenshot(d, QStringLiteral("staff_dialog") + suffix));
        // The whole form, down to the severance preview.
        EXPECT_TRUE(
            test::saveScreenshot(d->findChild<QScrollArea*>()->widget(), QStringLiteral("staff_dialog_form") + suffix));
        // Rejected, not saved, so the second round draws the same data.
        d->reject();
        finishDialog();
        popTop();

        auto* card = new StaffCardScreen(a.id);
        // Opened before the push, so the statutory table is already unfolded in the picture.
        card->setStatutoryOpen(true);
        push(card);
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("staff_card") + suffix));
        popTop();

        auto* leaves = new LeaveRecordListScreen;
        push(leaves);
        waitFor([leaves] { return leaves->isLoaded(); });
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("leave_list") + suffix));
        popTop();

        auto* form = new LeaveRecordFormScreen(LeaveRecordRepository::all().at(0));
        push(form);
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("leave_form") + suffix));
        popTop();
    }
}
