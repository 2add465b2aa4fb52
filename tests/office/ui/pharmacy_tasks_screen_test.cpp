// The daily checklist screens: the empty day and the suggestions, moving
// between days, ticking with the progress, the full list's subtitles, the task
// form's rules, deleting, locked boxes and the screenshots.
#include "../../personal/locked_box.h"

#include "../office_screen_test.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/pharmacy_task_repository.h"
#include "office/ui/pharmacy_task_form_screen.h"
#include "office/ui/pharmacy_tasks_screen.h"
#include "personal/ui/date_fields.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// A Wednesday.
const QDateTime kTasksNow(QDate(2025, 3, 5), QTime(9, 30));

// Drives the checklist through its model, its buttons and real clicks on the list. Tasks and their
// done marks live in separate boxes, which lets a test lock one of them while the other keeps
// working.
class PharmacyTasksScreenTest : public test::OfficeScreenTest {
protected:
    PharmacyTasksScreenTest() : OfficeScreenTest(kTasksNow, {kPharmacyTasksBox, kPharmacyTaskDoneBox}) {}

    // Stores a task and returns it with the id the repository gave it. The weekday only matters
    // for a weekly task, so the other callers leave it at its default.
    static PharmacyTask stored(const QString& title, TaskRepeat repeat, TaskTime time, int weekday = 1)
    {
        NewPharmacyTask n;
        n.title = title;
        n.repeat = repeat;
        n.time = time;
        n.weekday = weekday;
        return PharmacyTaskRepository().add(n);
    }
    // The visible rows as text, with "# " before each section header. One comparison then checks
    // the sections, the tasks in them and their order.
    static QStringList titles(PharmacyTasksScreen* screen)
    {
        QStringList out;
        PharmacyTaskRowsModel* model = screen->rowsModel();
        for (int row = 0; row < model->rowCount(); ++row)
            out << (model->kind(row) == PharmacyTaskRowsModel::Kind::header ? QStringLiteral("# ") : QString())
                       + model->index(row).data().toString();
        return out;
    }
    // A real click on the middle of a row's card.
    static void clickRow(PharmacyTasksScreen* screen, int row)
    {
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the view. The point lies 24 pixels below the row's top edge.
        const QRect rect = screen->listView()->visualRect(screen->rowsModel()->index(row));
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {},
                          QPoint(rect.center().x(), rect.top() + 24));
    }
    // Answers the deletion question with the given button. The dialog must already have been asked
    // for by a click.
    void confirmDialog(const QString& button)
    {
        QDialog* dialog = shownDialog(QStringLiteral("silme-onayi"));
        ASSERT_NE(dialog, nullptr);
        clickButton(dialog, button);
    }
};

} // namespace

TEST_F(PharmacyTasksScreenTest, AnEmptyDayOffersTheSuggestionsWhichAddSixteenTasksOnce)
{
    auto* screen = push(new PharmacyTasksScreen);
    EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Günlük İş Listesi"));
    EXPECT_EQ(screen->dayTitle()->text(), QStringLiteral("Bugün · 5 Mart 2025 · Çarşamba"));
    EXPECT_EQ(screen->emptyText()->text(), QStringLiteral("Bu güne düşen iş yok."));
    // The suggestions are offered where the day has nothing to show, and there is no progress to
    // draw without tasks.
    EXPECT_TRUE(screen->suggestionsButton()->isVisible());
    EXPECT_FALSE(screen->progressBar()->isVisible());

    QTest::mouseClick(screen->suggestionsButton(), Qt::LeftButton);
    // All 16 are stored although the Wednesday below lists only nine; the others do not fall on
    // this day.
    EXPECT_EQ(notice(), QStringLiteral("16 iş eklendi. İstemediklerinizi silebilirsiniz."));
    // Three opening, four daytime and two closing tasks make the nine counted in the progress
    // text. Within a section they are in alphabetical order.
    EXPECT_EQ(titles(screen),
              (QStringList{QStringLiteral("# Açılış"), QStringLiteral("Kasa açılış sayımı"),
                           QStringLiteral("Nöbet/çalışma saatleri panosu"), QStringLiteral("Soğuk zincir ısı kaydı"),
                           // "İ" lower-cases to "i" and a combining dot: before "r" and "s".
                           QStringLiteral("# Gün içi"), QStringLiteral("İTS bildirimlerini kontrol et"),
                           QStringLiteral("Raf düzeni ve son kullanma tarihi ön yüzü"),
                           QStringLiteral("Sarf ve kırtasiye stok kontrolü"),
                           QStringLiteral("Sipariş ve eksik listesi"), QStringLiteral("# Kapanış"),
                           QStringLiteral("Kasa kapanış ve gün sonu"), QStringLiteral("Narkotik/psikotrop defteri")}));
    EXPECT_EQ(screen->progressText()->text(), QStringLiteral("9 işin 0 tanesi tamam"));

    // A second round finds everything in place: it says so and adds nothing, so the repository
    // still holds 16.
    screen->addSuggested();
    EXPECT_EQ(notice(), QStringLiteral("Önerilen işlerin hepsi zaten listenizde."));
    EXPECT_EQ(PharmacyTaskRepository().all().size(), 16u);

    // A Sunday: only the cold-chain log, with no empty sections.
    screen->changeDay(4);
    // Four days after Wednesday 5 March is Sunday 9 March. Sections without a task get no header.
    EXPECT_EQ(titles(screen), (QStringList{QStringLiteral("# Açılış"), QStringLiteral("Soğuk zincir ısı kaydı")}));
}

TEST_F(PharmacyTasksScreenTest, DaysMoveAcrossMonthsAndKeepTheirOwnMarks)
{
    // Each pair is the present day and the step taken from it: over the end of January, back into
    // a 28-day February, and back into the 29-day one of a leap year.
    const std::pair<QDate, int> moves[] = {{QDate(2025, 1, 31), 1}, {QDate(2025, 3, 1), -1}, {QDate(2024, 3, 1), -1}};
    const QString expected[] = {QStringLiteral("1 Şubat 2025 · Cumartesi"), QStringLiteral("28 Şubat 2025 · Cuma"),
                                QStringLiteral("29 Şubat 2024 · Perşembe")};
    for (int i = 0; i < 3; ++i) {
        // The clock has to be set before the screen is built, because the screen opens on the
        // clock's present day.
        TrClock::setNow(QDateTime(moves[i].first, QTime(10, 0)));
        PharmacyTasksScreen screen;
        EXPECT_TRUE(screen.dayTitle()->text().startsWith(QStringLiteral("Bugün · ")));
        // The "Bugün" prefix belongs to the present day only, so the expected titles go without it
        // once the day has moved.
        screen.changeDay(moves[i].second);
        EXPECT_EQ(screen.dayTitle()->text(), expected[i]);
    }
    // Back to the Wednesday, because the marks and the screen below are meant for that day.
    TrClock::setNow(kTasksNow);

    const PharmacyTask a = stored(QStringLiteral("Kasa sayımı"), TaskRepeat::daily, TaskTime::morning);
    for (int i = 0; i < 4; ++i)
        stored(QStringLiteral("İş %1").arg(i), TaskRepeat::daily, TaskTime::day);
    const PharmacyTaskRepository repository;
    // The repository's own order is used: the morning task comes first, so entries 1 and 2 are two
    // of the daytime tasks and the task clicked later starts unticked.
    const std::vector<PharmacyTask> all = repository.all();
    repository.toggle(all[1].id, kTasksNow);
    repository.toggle(all[2].id, kTasksNow);

    auto* screen = push(new PharmacyTasksScreen);
    EXPECT_EQ(screen->progressText()->text(), QStringLiteral("5 işin 2 tanesi tamam"));
    // The spy is made after the screen has loaded, so only what the tick causes is counted. A tick
    // must update its row in place; a model reset would make the view drop its selection and
    // rebuild.
    QSignalSpy resets(screen->rowsModel(), &QAbstractItemModel::modelReset);
    // Headers take up rows as well, so the row is looked up by the task's id instead of being
    // counted.
    const int row = screen->rowsModel()->rowOf(a.id);
    EXPECT_FALSE(screen->rowsModel()->isDone(row));
    // Rows of the day list carry the prefix "is-" and rows of the full list "tanim-", so the same
    // task has a different key in each view.
    EXPECT_EQ(screen->rowsModel()->index(row).data(PharmacyTaskRowsModel::KeyRole), QStringLiteral("is-") + a.id);
    clickRow(screen, row);
    EXPECT_TRUE(screen->rowsModel()->isDone(row));
    EXPECT_EQ(screen->progressText()->text(), QStringLiteral("5 işin 3 tanesi tamam"));
    EXPECT_EQ(screen->progressBar()->value(), 3);
    EXPECT_EQ(resets.count(), 0);
    // The tick has to reach the stored marks, not just the row on the screen.
    EXPECT_TRUE(repository.doneOn(kTasksNow).contains(a.id));

    // Marks belong to a date: the same five daily tasks are due tomorrow, but none of them is done
    // there.
    QTest::mouseClick(screen->nextDayButton(), Qt::LeftButton);
    EXPECT_EQ(screen->progressText()->text(), QStringLiteral("5 işin 0 tanesi tamam"));
    // Coming back must find the two earlier marks and the new one again.
    QTest::mouseClick(screen->previousDayButton(), Qt::LeftButton);
    EXPECT_EQ(screen->progressText()->text(), QStringLiteral("5 işin 3 tanesi tamam"));
    // The shown day is kept at midnight although the clock stands at 9:30.
    EXPECT_EQ(screen->shownDay(), QDateTime(kTasksNow.date(), QTime(0, 0)));
}

TEST_F(PharmacyTasksScreenTest, TheFullListShowsInactiveTasksThatTheDayNeverShows)
{
    // Weekday 6 is Saturday, counted from Monday as 1. The task is switched off below and saved
    // again, since add() takes no such choice from this helper.
    PharmacyTask fridge = stored(QStringLiteral("Buzdolabı"), TaskRepeat::weekly, TaskTime::evening, 6);
    fridge.active = false;
    PharmacyTaskRepository().save(fridge);
    stored(QStringLiteral("Kasa"), TaskRepeat::daily, TaskTime::morning);
    // On a Saturday the weekly task would be due, so its absence from the day list can only come
    // from being inactive.
    TrClock::setNow(QDateTime(QDate(2025, 3, 8), QTime(9, 0))); // a Saturday

    auto* screen = push(new PharmacyTasksScreen);
    EXPECT_EQ(titles(screen), (QStringList{QStringLiteral("# Açılış"), QStringLiteral("Kasa")}));
    QTest::mouseClick(screen->viewButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->isShowingAll());
    EXPECT_EQ(screen->viewButton()->toolTip(), QStringLiteral("Günün listesine dön"));
    EXPECT_FALSE(screen->dayTitle()->isVisible());
    EXPECT_FALSE(screen->progressBar()->isVisible());
    // The full list has no section headers: two tasks make two rows.
    ASSERT_EQ(screen->rowsModel()->rowCount(), 2);
    // The closing task sorts after the opening one although it was stored first, which puts it at
    // index 1.
    const QModelIndex last = screen->rowsModel()->index(1);
    EXPECT_EQ(last.data().toString(), QStringLiteral("Buzdolabı"));
    // The subtitle carries what the headers would have told: the time of day, then the recurrence,
    // and "kapalı" only for an inactive task.
    EXPECT_EQ(last.data(PharmacyTaskRowsModel::SubtitleRole), QStringLiteral("Kapanış · Her Cumartesi · kapalı"));
    EXPECT_EQ(last.data(PharmacyTaskRowsModel::KeyRole), QStringLiteral("tanim-") + fridge.id);
    EXPECT_EQ(screen->rowsModel()->index(0).data(PharmacyTaskRowsModel::SubtitleRole),
              QStringLiteral("Açılış · Her gün"));

    // A tap opens the form; leaving it with back changes nothing.
    clickRow(screen, 1);
    PharmacyTaskFormScreen* form = nullptr;
    // The form may appear some time after the click. The condition assigns the pointer on every
    // try and ends once the current page really is the form.
    waitFor([&] { return (form = qobject_cast<PharmacyTaskFormScreen*>(shell->currentPage())) != nullptr; });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("İşi Düzenle"));
    EXPECT_FALSE(form->activeSwitch()->isChecked());
    // Typed but never saved, so the change must be gone after going back.
    form->titleField()->setText(QStringLiteral("değişti"));
    shell->pop();
    waitFor([&] { return shell->currentPage() == screen; });
    // The inactive closing task is the last one in the repository's order, hence back().
    EXPECT_EQ(PharmacyTaskRepository().all().back().title, QStringLiteral("Buzdolabı"));
}

TEST_F(PharmacyTasksScreenTest, TheFormChecksTheTitleAndStoresEveryRecurrenceChoice)
{
    auto* form = push(new PharmacyTaskFormScreen);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Yeni İş"));
    // A new task has nothing to delete or switch off, so these two widgets are not created at all;
    // callers must expect a null pointer here.
    EXPECT_EQ(form->deleteButton(), nullptr);
    EXPECT_EQ(form->activeSwitch(), nullptr);
    EXPECT_EQ(form->repeatBox()->currentText(), QStringLiteral("Haftanın 6 günü (Pazar hariç)"));
    EXPECT_EQ(form->timeBox()->currentText(), QStringLiteral("Gün içi"));
    // A bare combo box styled by the shared helper serves as the pattern, so the check follows the
    // helper when its style changes.
    QComboBox filled;
    styleFilledComboBox(&filled);
    for (QComboBox* box : {form->timeBox(), form->repeatBox(), form->weekdayBox(), form->monthDayBox()})
        EXPECT_EQ(box->styleSheet(), filled.styleSheet()) << box->objectName().toStdString(); // as the text fields
    // Blanks alone do not count as a name.
    form->titleField()->setText(QStringLiteral("   "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Gives the event loop a moment to deliver the field's message before it is read.
    processEventsFor(20);
    EXPECT_EQ(form->fieldMessage(form->titleField()), QStringLiteral("İş adı gerekli."));
    EXPECT_TRUE(PharmacyTaskRepository().all().empty());

    // Title and note are both trimmed on saving; the expectations below have no outer blanks.
    form->titleField()->setText(QStringLiteral(" Etiket yazıcısı "));
    form->noteField()->setPlainText(QStringLiteral(" rulo "));
    form->setRepeat(TaskRepeat::weekly);
    // isVisibleTo asks whether the box itself was hidden inside the form, whatever the state of
    // the window.
    EXPECT_TRUE(form->weekdayBox()->isVisibleTo(form));
    EXPECT_FALSE(form->monthDayBox()->isVisibleTo(form));
    // The list starts with Monday at index 0 while the stored weekday starts at 1, so index 4 is
    // saved as 5.
    form->weekdayBox()->setCurrentIndex(4); // Cuma
    form->setRepeat(TaskRepeat::monthly);
    EXPECT_FALSE(form->weekdayBox()->isVisibleTo(form));
    // Day 31 sits at index 30, as the list starts with day 1.
    form->monthDayBox()->setCurrentIndex(30); // 31
    // Going through another recurrence must not reset the weekday chosen before it.
    form->setRepeat(TaskRepeat::weekly);
    EXPECT_EQ(form->weekdayBox()->currentText(), QStringLiteral("Cuma"));
    form->setRepeat(TaskRepeat::once);
    EXPECT_TRUE(form->dateField()->isVisibleTo(form));
    form->timeBox()->setCurrentIndex(2);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The form's result is true after a save. Running the pushed task to its end also makes sure
    // that the form has closed before the repository is read.
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));

    const PharmacyTask t = PharmacyTaskRepository().all().at(0);
    EXPECT_EQ(t.title, QStringLiteral("Etiket yazıcısı"));
    EXPECT_EQ(t.note, QStringLiteral("rulo"));
    EXPECT_EQ(t.repeat, TaskRepeat::once);
    EXPECT_EQ(t.time, TaskTime::evening);
    // The weekday and the day of the month are stored even though the recurrence is now "once", so
    // a later change of the recurrence finds them again.
    EXPECT_EQ(t.weekday, 5);
    EXPECT_EQ(t.monthDay, 31);
    // No date was picked, so the one-off task is saved without one. It is then not due on the
    // present day, as the last check shows.
    EXPECT_FALSE(t.onDate.has_value());
    EXPECT_TRUE(t.active);
    EXPECT_EQ(t.repeatLabel(), QStringLiteral("Tek seferlik"));
    EXPECT_FALSE(taskDueOn(t, kTasksNow));
}

TEST_F(PharmacyTasksScreenTest, DeletingFromTheFormRemovesTheTaskAndItsMarks)
{
    const PharmacyTask a = stored(QStringLiteral("Kasa sayımı"), TaskRepeat::daily, TaskTime::morning);
    const PharmacyTask b = stored(QStringLiteral("Sipariş"), TaskRepeat::daily, TaskTime::day);
    const PharmacyTaskRepository repository;
    // Both tasks are marked for the day before and one also for the present day. The deletion must
    // clear every day of the one task and leave the other's mark alone.
    repository.toggle(a.id, kTasksNow.addDays(-1));
    repository.toggle(b.id, kTasksNow.addDays(-1));
    repository.toggle(a.id, kTasksNow);

    auto* screen = push(new PharmacyTasksScreen);
    const QModelIndex editIndex = screen->rowsModel()->index(screen->rowsModel()->rowOf(a.id));
    // The delegate paints the edit button, so there is no widget to click. Its place is worked out
    // from the row's rectangle and then clicked on the viewport.
    const QRect edit = screen->rowDelegate()->editRect(screen->listView()->visualRect(editIndex), editIndex);
    QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, edit.center());
    PharmacyTaskFormScreen* form = nullptr;
    waitFor([&] { return (form = qobject_cast<PharmacyTaskFormScreen*>(shell->currentPage())) != nullptr; });
    ASSERT_NE(form, nullptr);
    // Unlike the form for a new task, this one has the delete button; the check keeps the clicks
    // below from using a null pointer.
    ASSERT_NE(form->deleteButton(), nullptr);

    // "Vazgeç" keeps it.
    QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
    confirmDialog(QStringLiteral("Vazgeç"));
    processEventsFor(20);
    // Refusing the question leaves the form open, so the button can be tried again straight away.
    EXPECT_EQ(shell->currentPage(), form);
    QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
    confirmDialog(QStringLiteral("Sil"));
    // The opening section loses its only task, so its header has to go too.
    const QStringList left{QStringLiteral("# Gün içi"), QStringLiteral("Sipariş")};
    // Two things must have happened: the form has closed and the list behind it has been read
    // again. Waiting for the page alone could compare the old rows.
    waitFor([&] { return shell->currentPage() == screen && titles(screen) == left; });
    EXPECT_EQ(titles(screen), left);
    // What is left for the day before is just the other task's mark.
    EXPECT_EQ(repository.doneOn(kTasksNow.addDays(-1)), QStringList{b.id});
    EXPECT_TRUE(repository.doneOn(kTasksNow).isEmpty());
}

TEST_F(PharmacyTasksScreenTest, UnreadableMarksAreNeitherDoneNorNotDoneAndCannotBeTicked)
{
    const PharmacyTask a = stored(QStringLiteral("Kasa sayımı"), TaskRepeat::daily, TaskTime::morning);
    // The mark is written while the box still opens, so there really is a done task that could be
    // misread as not done.
    PharmacyTaskRepository().toggle(a.id, kTasksNow);
    // The open boxes are closed first so that the one with the marks can be opened again as
    // locked. The task box stays readable, which is why the day still lists its task.
    BoxStore::closeAll();
    test::openWithLockedBox(kPharmacyTaskDoneBox);
    openBoxes();
    auto* screen = push(new PharmacyTasksScreen);
    // The done task would read as not done: the day says why it tells neither.
    PharmacyTaskRowsModel* model = screen->rowsModel();
    EXPECT_FALSE(model->isDoneReadable());
    // Row 0 is the section header and row 1 the task. An invalid check state makes the view show
    // no box at all, where an unticked one would claim that the work is still to do.
    EXPECT_FALSE(model->index(1).data(Qt::CheckStateRole).isValid());
    // Without this flag the row does not offer itself as something that can be ticked.
    EXPECT_FALSE(model->flags(model->index(1)) & Qt::ItemIsUserCheckable);
    // A bar at zero would be just as misleading, so the explanation stands in the progress text
    // and the bar is hidden.
    EXPECT_FALSE(screen->progressBar()->isVisibleTo(screen));
    EXPECT_EQ(screen->progressText()->text(),
              QStringLiteral("Tamamlanan iş kayıtları açılamadı (şifreleme anahtarı okunamadı). Kayıtlar silinmedi; "
                             "nasıl geri alınacağı en üstteki uyarıda yazıyor. Kayıtlar geri gelene kadar işler "
                             "tamamlandı olarak işaretlenemez."));
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("tasks_day_marks_locked")));
    // A click on the row ticks nothing and writes nothing.
    clickRow(screen, 1);
    processEventsFor(20);
    // The click must not even try to write: a failed attempt would show up here as a notice.
    EXPECT_TRUE(notice().isEmpty()) << notice().toStdString();
    EXPECT_FALSE(model->isDone(1));
    EXPECT_EQ(shell->currentPage(), screen);
    // New tasks are still kept: their box is open.
    EXPECT_TRUE(screen->addButton()->isVisibleTo(screen));
}

TEST_F(PharmacyTasksScreenTest, ATaskBoxThatRefusesWritesKeepsTheFormOpenAndFilled)
{
    // This time the tasks themselves are locked, so the form opens as usual and only the save
    // fails.
    BoxStore::closeAll();
    test::openWithLockedBox(kPharmacyTasksBox);
    openBoxes();
    auto* form = push(new PharmacyTaskFormScreen);
    form->titleField()->setText(QStringLiteral("Yeni iş"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Waits for the notice, as the failure may be reported after the click returns. The check is
    // repeated below because running out of time here does not fail the test by itself.
    waitFor([&] { return notice().startsWith(QStringLiteral("Kaydedilemedi: ")); });
    EXPECT_TRUE(notice().startsWith(QStringLiteral("Kaydedilemedi: ")));
    EXPECT_EQ(shell->currentPage(), form);
    // The typed title must survive, or the user would have to enter everything again after the
    // failure.
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Yeni iş"));
}

TEST_F(PharmacyTasksScreenTest, DayListAndFormsAsPictures)
{
    for (const double scale : {1.0, 1.3}) {
        // The first pass leaves the suggested tasks behind; without clearing them the second
        // picture of an empty day would show a full list.
        BoxStore::openBox(kPharmacyTasksBox)->clear();
        // Made before the screens and kept to the end of the pass, so the list and the forms are
        // drawn in the same look.
        test::ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        const QString suffix = scale > 1 ? QStringLiteral("_narrow_1_3") : QString();
        auto* screen = push(new PharmacyTasksScreen);
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("tasks_day_empty") + suffix));
        screen->addSuggested();
        // Row 0 is the opening header, so rows 1 and 3 are the first and third opening tasks. The
        // picture then shows ticked and unticked rows side by side.
        clickRow(screen, 1);
        clickRow(screen, 3);
        // Adding the suggestions leaves a notice on the screen that would cover part of the
        // picture.
        shell->snackBars()->hideMessage();
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("tasks_day") + suffix));
        screen->setShowAll(true);
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("tasks_all") + suffix));
        shell->pop();
        pushed.reset();

        // Each of these recurrences brings up a field of its own: the weekday, the day of the
        // month or the date.
        for (const TaskRepeat repeat : {TaskRepeat::weekly, TaskRepeat::monthly, TaskRepeat::once}) {
            PharmacyTask t = PharmacyTaskRepository().all().at(0);
            // Changed only in this copy. It is never saved, so the stored task stays the same for
            // the next round.
            t.repeat = repeat;
            auto* form = push(new PharmacyTaskFormScreen(t));
            EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("task_form_") + taskRepeatName(repeat) + suffix));
            shell->pop();
            pushed.reset();
            Q_UNUSED(form);
        }
    }
}
