// The generic record form and its fields: validation, pre-check, the one save
// at a time, the save failure; the date, date-time and month fields; the
// dashboard switch.
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/completer.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/personal_record_boxes.h"
#include "personal/required_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "personal/ui/deadline_chip.h"
#include "personal/ui/entity_form_scaffold.h"
#include "storage/box.h"
#include "widgets/app_shell.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/toggle_switch.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Everything relative in these tests is counted from this moment: the day a picker opens on, its
// year bounds and the days left on the chip.
const QDateTime kFormNow(QDate(2026, 3, 10), QTime(15, 30));

// A save that has already succeeded by the time the form awaits it.
QCoro::Task<> formNothing() { co_return; }

// Puts one form at a time on a real shell inside a window, over freshly initialised storage and a
// fixed clock. Tests act through clicks and keys, then read the form, the snack bar or the result
// held in `pushed`.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        // Set before a form is built, since fields may take today's date from the clock as early
        // as their construction.
        TrClock::setNow(kFormNow);
        shell = window.addShell();
        window.showBlank();
    }
    void TearDown() override
    {
        // The shell goes first, so its pages are closed while the boxes are still open.
        window.closeShell();
        BoxStore::closeAll();
    }

    // Pushes the form; `pushed` completes with its result when it pops.
    void push(EntityFormScaffold* form)
    {
        pushed.emplace(shell->push(form));
        // Clicks sent before the form is on screen would not reach it like a user's.
        waitFor([form] { return form->isVisible(); });
    }
    // An empty string means that no message is up, so comparing with QString() asserts silence.
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }
    // Waits for a visible dialog of this type and object name. Visibility matters because a closed
    // dialog can remain a child of the window for a while, and some tests open the same picker
    // twice. Gives null if none appears in time, which is why callers assert before using it.
    template <typename D>
    D* openDialog(const QString& name)
    {
        D* found = nullptr;
        waitFor([&] {
            for (D* d : window.findChildren<D*>(name))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    // Declared before `pushed`, so it is destroyed after it: the waiting task goes while the
    // window still exists.
    test::ShellWindow window;
    AppShell* shell = nullptr;
    std::optional<QCoro::Task<QVariant>> pushed;
};

} // namespace

// Follows one form through the three gates in their order: field messages first, then the
// pre-check, then the save callback. Each click gets one gate further, and the counter shows that
// the callback ran for the last one only.
TEST_F(FormTest, FieldMessagesAndThePrecheckStopTheSaveAndASuccessPopsWithTrue)
{
    auto* form = new EntityFormScaffold(QStringLiteral("Depo Ekle"));
    QLineEdit* name = form->addTextField(QStringLiteral("Depo Adı"), QStringLiteral("depo-adi"),
                                         [](const QString& t) { return requiredField(t); });
    QPlainTextEdit* note = form->addMultilineField(QStringLiteral("Not"), QStringLiteral("not"));
    // A text stops the save and nullopt lets it through. The pre-check reads this variable by
    // reference, so the test can change the answer while the form is open.
    std::optional<QString> precheck = QStringLiteral("Bitiş tarihi başlangıçtan önce olamaz.");
    form->setPrecheck([&] { return precheck; });
    int saves = 0;
    form->setOnSave([&] {
        ++saves;
        return formNothing();
    });
    push(form);

    // Blanks alone count as missing, so a field that is not empty can still fail as required.
    name->setText(QStringLiteral("   "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Nothing is expected to happen, so there is no condition to wait for; the events are just run
    // for a moment before the checks.
    processEventsFor(20);
    EXPECT_EQ(form->fieldMessage(name), QStringLiteral("Zorunlu alan"));
    EXPECT_EQ(notice(), QString()); // the pre-check is not reached
    EXPECT_EQ(saves, 0);
    // The message goes as soon as the field is typed into, before any save.
    QTest::keyClicks(name, QStringLiteral("B"));
    EXPECT_EQ(form->fieldMessage(name), QString());

    name->setText(QStringLiteral("Bölge Ecza"));
    note->setPlainText(QStringLiteral("Salı teslimat"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    processEventsFor(20);
    EXPECT_EQ(form->fieldMessage(name), QString());
    EXPECT_EQ(notice(), *precheck);
    EXPECT_EQ(saves, 0);

    precheck.reset();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Waits for the pop as well as checking the result. The task is moved out because it can be
    // consumed only once.
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    EXPECT_EQ(saves, 1);
}

TEST_F(FormTest, TwoQuickClicksSaveOnceAndAFailureKeepsTheInput)
{
    auto* form = new EntityFormScaffold(QStringLiteral("Depo Düzenle"));
    QLineEdit* name = form->addTextField(QStringLiteral("Depo Adı"), QStringLiteral("depo-adi"));
    int saves = 0;
    // Holds the save open until the test ends it, so the second click and the direct call below
    // both arrive while the first save is still running.
    Completer<> done;
    form->setOnSave([&] {
        ++saves;
        return done.future();
    });
    push(form);
    // The input holds a path too, and must come back letter for letter after the failure, even
    // though the message shortens its own path.
    name->setText(QStringLiteral("/home/eczaci/veri"));

    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Calls save() past the disabled button, which shows that the guard against a second save lies
    // in save() itself and not just in the button.
    startDetached(form->save(), QStringLiteral("test"));
    processEventsFor(20);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(form->isSaving());
    EXPECT_FALSE(form->saveButton()->isEnabled());

    // The error starts with the real home folder and the notice shows ~ in its place, so
    // /home/x/.rudo becomes ~/.rudo.
    done.fail(std::make_exception_ptr(StorageError(QDir::homePath() + QStringLiteral("/.rudo: Disk dolu."))));
    EXPECT_TRUE(waitFor([&] { return !form->isSaving(); }));
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_EQ(notice(), QStringLiteral("Kaydedilemedi: ~/.rudo: Disk dolu."));
    EXPECT_EQ(name->text(), QStringLiteral("/home/eczaci/veri"));
    // A failed save does not pop the form; the user can correct the input and try again, which is
    // also why the button is enabled once more.
    EXPECT_EQ(shell->currentPage(), form);
}

TEST_F(FormTest, DateFieldOpensOnTodayWithinItsDefaultBoundsAndShowsThePick)
{
    auto* form = new EntityFormScaffold(QStringLiteral("Kayıt"));
    // Without a starting value the field shows the prompt, and its picker falls back to today.
    auto* date = new DateField(QStringLiteral("Son Geçerlilik"));
    std::optional<QDate> changed;
    QObject::connect(date, &DateField::changed, [&](const QDate& d) { changed = d; });
    form->addField(date);
    push(form);
    EXPECT_EQ(date->shownText(), QStringLiteral("Seçiniz"));

    QTest::mouseClick(date, Qt::LeftButton);
    auto* picker = openDialog<DatePickerDialog>(QStringLiteral("datePickerDialog"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedDate(), kFormNow.date());
    // The default bounds are 1 January fifteen years back and twenty years ahead of the clock's
    // year: 2026 gives 2011 and 2046.
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2011, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2046, 1, 1));
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Son Geçerlilik"));
    EXPECT_EQ(picker->cancelButton()->text(), QStringLiteral("Vazgeç"));
    EXPECT_EQ(picker->okButton()->text(), QStringLiteral("Seç"));
    // Selecting in the calendar alters the dialog alone; the field takes the date when the OK
    // button is clicked.
    picker->calendar()->setSelectedDate(QDate(2026, 3, 5));
    picker->okButton()->click();
    EXPECT_TRUE(waitFor([&] { return changed.has_value(); }));
    EXPECT_EQ(*changed, QDate(2026, 3, 5));
    EXPECT_EQ(date->shownText(), QStringLiteral("5 Mart 2026"));

    // Cancelled: nothing changes.
    changed.reset();
    // Space opens the picker just as a click does. This time it starts on the stored 5 March, not
    // on today's 10 March.
    QTest::keyClick(date, Qt::Key_Space);
    picker = openDialog<DatePickerDialog>(QStringLiteral("datePickerDialog"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedDate(), QDate(2026, 3, 5));
    picker->cancelButton()->click();
    processEventsFor(20);
    EXPECT_FALSE(changed.has_value());
    EXPECT_EQ(date->value(), QDate(2026, 3, 5));
}

// Picking runs through two dialogs, date then time, and the field keeps its old value until both
// have been confirmed. The first round stops at the time dialog, the second goes through.
TEST_F(FormTest, DateTimeFieldChangesOnlyWhenTheDateAndTheTimeArePicked)
{
    auto* form = new EntityFormScaffold(QStringLiteral("Randevu"));
    const QDateTime start(QDate(2026, 4, 2), QTime(9, 15));
    auto* field = new DateTimeField(QStringLiteral("Randevu Tarihi ve Saati"), start);
    int changes = 0;
    QObject::connect(field, &DateTimeField::changed, [&] { ++changes; });
    form->addField(field);
    push(form);
    EXPECT_EQ(field->shownText(), QStringLiteral("2 Nisan 2026 · 09:15"));

    // The time picker cancelled after a date: unchanged.
    QTest::mouseClick(field, Qt::LeftButton);
    auto* picker = openDialog<DatePickerDialog>(QStringLiteral("datePickerDialog"));
    ASSERT_NE(picker, nullptr);
    // The button says "next" here, where the plain date field says "choose", because the time
    // dialog follows.
    EXPECT_EQ(picker->okButton()->text(), QStringLiteral("İleri"));
    // Narrower than the plain date field: five years back and ten ahead of 2026.
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2021, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2036, 1, 1));
    picker->calendar()->setSelectedDate(QDate(2026, 4, 9));
    picker->okButton()->click();
    auto* time = openDialog<TimePickerDialog>(QStringLiteral("timePickerDialog"));
    ASSERT_NE(time, nullptr);
    // The time dialog starts from the field's current time, even though another day has just been
    // picked.
    EXPECT_EQ(time->selectedTime(), QTime(9, 15));
    time->cancelButton()->click();
    processEventsFor(20);
    // The confirmed 9 April is dropped together with the cancelled time; no half-changed value is
    // stored or announced.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(field->value(), start);

    QTest::mouseClick(field, Qt::LeftButton);
    picker = openDialog<DatePickerDialog>(QStringLiteral("datePickerDialog"));
    ASSERT_NE(picker, nullptr);
    picker->calendar()->setSelectedDate(QDate(2026, 4, 9));
    picker->okButton()->click();
    time = openDialog<TimePickerDialog>(QStringLiteral("timePickerDialog"));
    ASSERT_NE(time, nullptr);
    // The seconds are there to be dropped: 14:45:30 is stored as 14:45:00.
    time->timeEdit()->setTime(QTime(14, 45, 30));
    time->okButton()->click();
    EXPECT_TRUE(waitFor([&] { return changes == 1; }));
    EXPECT_EQ(field->value(), QDateTime(QDate(2026, 4, 9), QTime(14, 45)));
}

TEST_F(FormTest, MonthFieldOffersTheTwelveMonthsAndRequiresOne)
{
    // Stands alone, without a form: the field validates itself, and a form merely gets its
    // validate() passed in.
    MonthField month(QStringLiteral("Ay"));
    QStringList items;
    for (int i = 0; i < month.comboBox()->count(); ++i)
        items << month.comboBox()->itemText(i);
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items.front(), QStringLiteral("Ocak"));
    EXPECT_EQ(items.back(), QStringLiteral("Aralık"));
    // validate() gives the message to show, or nullopt when the choice is valid.
    EXPECT_EQ(month.validate(), QStringLiteral("Ay seçiniz"));
    std::optional<int> chosen;
    QObject::connect(&month, &MonthField::changed, [&](int m) { chosen = m; });
    month.show();
    month.comboBox()->setFocus();
    // With nothing chosen, Down moves to the first entry. The signal carries the month number
    // counted from 1, not the list index, so Ocak gives 1 and Mayıs, at index 4, is 5.
    QTest::keyClick(month.comboBox(), Qt::Key_Down);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(month.validate(), std::nullopt);
    month.setValue(5);
    EXPECT_EQ(month.value(), 5);
    EXPECT_EQ(month.comboBox()->currentText(), QStringLiteral("Mayıs"));
    // Setting nullopt takes the choice back, so the field is unset again and not left on its last
    // month.
    month.setValue(std::nullopt);
    EXPECT_FALSE(month.value().has_value());
}

TEST_F(FormTest, DashboardToggleStartsOffWhenAnyIdIsHiddenAndSavingOnUnhidesAll)
{
    auto box = BoxStore::openBox(kDashboardHiddenRemindersBox);
    const QStringList ids{QStringLiteral("sigorta_1"), QStringLiteral("kira_1"), QStringLiteral("kira_1_bitis")};
    // A key in this box means hidden. One of the three ids is enough to start the switch off,
    // although the other two are not stored.
    box->put(QStringLiteral("kira_1"), Record(true));
    DashboardVisibilityToggle toggle(ids);
    EXPECT_FALSE(toggle.showOnDashboard());
    std::optional<bool> changed;
    QObject::connect(&toggle, &DashboardVisibilityToggle::changed, [&](bool on) { changed = on; });
    toggle.resize(500, 80);
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(20, 20)); // on the text: the switch flips
    EXPECT_EQ(changed, true);
    EXPECT_TRUE(box->containsKey(QStringLiteral("kira_1"))); // the switch writes nothing itself
    // This call is what writes. Turned on, it removes the ids from the box, and ids that were
    // never stored do no harm.
    applyDashboardVisibility(ids, toggle.showOnDashboard());
    EXPECT_TRUE(box->isEmpty());
    // With no ids there is nothing hidden, so the switch starts on.
    EXPECT_TRUE(DashboardVisibilityToggle({}).showOnDashboard());
}

// Puts one field of every kind on a form and lays it out twice: 1000 by 720 at normal text, then
// 420 by 640 at text 1.3 times as large.
TEST_F(FormTest, AFormWithEveryFieldLooksRightWideAndNarrowAtLargerText)
{
    auto* form = new EntityFormScaffold(QStringLiteral("Sigorta Poliçesi Düzenle"));
    form->addTextField(QStringLiteral("Poliçe Adı"), QStringLiteral("ad"),
                       [](const QString& t) { return requiredField(t); });
    form->addField(new DateField(QStringLiteral("Bitiş Tarihi"), QDate(2026, 3, 5)));
    form->addField(new DateTimeField(QStringLiteral("Randevu Tarihi ve Saati")));
    auto* month = new MonthField(QStringLiteral("Yenileme Ayı"));
    form->addField(month, [month] { return month->validate(); });
    auto* chip = new DeadlineChip(kFormNow.addDays(12), 30, 7);
    form->addField(chip);
    form->addField(new DashboardVisibilityToggle({}));
    form->addMultilineField(QStringLiteral("Not"), QStringLiteral("not"));
    push(form);
    // Brings up the messages of the empty name and the unchosen month, so that the layout is
    // checked with them in place.
    form->validate();
    EXPECT_EQ(chip->status().text, QStringLiteral("12 gün kaldı"));
    for (const double scale : {1.0, 1.3}) {
        // Lives for one round of the loop, so the first look is taken down before the next scale
        // is applied.
        test::ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        processEventsFor(30);
        // The fields keep their own height: nothing is squeezed.
        for (QWidget* w : form->findChildren<PickerFieldFrame*>())
            EXPECT_GE(w->height(), w->sizeHint().height());
        // The chip must get its full width, or its text would be cut in the narrow window.
        EXPECT_GE(chip->width(), chip->sizeHint().width());
        EXPECT_TRUE(test::saveScreenshot(&window, scale > 1 ? QStringLiteral("entity_form_narrow_1_3")
                                                            : QStringLiteral("entity_form")));
    }
}
