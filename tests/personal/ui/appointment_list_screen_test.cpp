// "Randevularım" and the two appointment forms.
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "personal/appointment.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/appointment_form_screen.h"
#include "personal/ui/appointment_list_screen.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "personal/ui/record_choices.h"
#include "storage/box.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Runs the appointment list and its two forms in a real shell window, over real boxes and a clock
// frozen at 10 March 2026, 15:30. The tests write records through the repositories, open the list,
// then read its model rows, empty texts and dialogs, or drive the forms by clicks and read the
// stored record back. Expected times are offsets from this one constant, so exact equality can be
// checked. The boxes must be open and the clock set before a screen is built. Dialogs and writes
// finish through the event loop, which is why most steps after a click wait.
const QDateTime kListNow(QDate(2026, 3, 10), QTime(15, 30));

class AppointmentListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The repositories in the tests are built without arguments, so the boxes they work on
        // have to be open by now. The third box holds which reminders are hidden from the
        // dashboard, which the form test reads back.
        BoxStore::init(AppPaths::documentsDir());
        BoxStore::openBox(kAppointmentsBox);
        BoxStore::openBox(kDoctorAppointmentsBox);
        BoxStore::openBox(kDashboardHiddenRemindersBox);
        TrClock::setNow(kListNow);
        shell = window.addShell();
        window.show();
    }
    void TearDown() override
    {
        // The shell closes while the boxes are still open, so no live page is left over closed
        // storage.
        window.closeShell();
        BoxStore::closeAll();
        // The clock is set through a static call and would stay at kListNow for later tests
        // without this reset.
        TrClock::setNow({});
    }

    // Makes a fresh list the shell's root and returns once it has loaded and is on screen, plus 10
    // ms for queued events. Records written before this call need no reload(); records written
    // after it do, unless another step refreshes the list.
    AppointmentListScreen* open()
    {
        auto* list = new AppointmentListScreen;
        shell->setRoot(list);
        waitFor([list] { return list->isLoaded() && list->isVisible(); });
        processEventsFor(10);
        return list;
    }
    // Row keys in display order. A record's key is "kayit-" followed by its reminderId(), which
    // lets a test find a row without knowing its position.
    static QStringList keys(AppointmentListScreen* list)
    {
        QStringList out;
        for (int i = 0; i < list->listModel()->rowCount(); ++i)
            out << list->listModel()->index(i).data(EntityListModel::KeyRole).toString();
        return out;
    }
    // Gives -1 when the key is not among the rows, for instance for a past record while past rows
    // are hidden.
    static int rowOf(AppointmentListScreen* list, const QString& key) { return int(keys(list).indexOf(key)); }
    // Waits for a dialog of this name to become visible and returns null if none does. Dialogs
    // that were closed earlier may still exist as hidden children of the window, so a match by
    // name alone is not enough.
    QDialog* visibleDialog(const QString& name)
    {
        QDialog* found = nullptr;
        waitFor([&] {
            for (QDialog* d : window.findChildren<QDialog*>(name))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // Picks out the choice buttons by their two name prefixes, so other buttons of the dialog do
    // not count as entries.
    static QStringList entries(QDialog* d)
    {
        QStringList out;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->objectName().startsWith(u"ekle-"_s) || b->objectName().startsWith(u"ertele-"_s))
                out << b->objectName();
        return out;
    }
    // An empty string stands for "no message on screen", so text from a message that has gone is
    // not mistaken for a new one.
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
};

} // namespace

TEST_F(AppointmentListTest, EmptyTextsChipsAndThePastCard)
{
    AppointmentListScreen* list = open();
    EXPECT_FALSE(list->header()->isVisible());
    EXPECT_EQ(list->shownEmptyText(), u"Henüz randevu eklenmedi."_s);

    // The returned record is kept because its reminderId() is needed to find the row below; the
    // second record matters just for the count.
    const Appointment past = AppointmentRepository().add(u"Vergi dairesi"_s, {}, {}, {}, kListNow.addDays(-2));
    AppointmentRepository().add(u"Banka"_s, {}, {}, {}, kListNow.addDays(-1));
    // The checks that follow do not wait, so the new records must be on the list when reload()
    // returns.
    list->reload();
    EXPECT_TRUE(list->header()->isVisible());
    EXPECT_TRUE(list->findChild<QToolButton*>(u"tur-hepsi"_s)->isChecked());
    // Both records lie in the past, so the text differs from the one for a list with no records at
    // all.
    EXPECT_EQ(list->shownEmptyText(), u"Yaklaşan randevu yok."_s);
    ASSERT_TRUE(list->pastCard()->isVisible());
    EXPECT_EQ(list->pastCard()->text(), u"Geçmiş Randevular (2)"_s);

    QTest::mouseClick(list->pastCard(), Qt::LeftButton);
    ASSERT_EQ(keys(list).size(), 2);
    // Looked up by key, so the test does not depend on how past rows are sorted.
    const RecordRow row = list->listModel()->row(rowOf(list, u"kayit-"_s + past.reminderId()));
    EXPECT_DOUBLE_EQ(row.opacity, 0.6);
    // With no person and no snooze a row has two lines: the kind, then the date.
    ASSERT_EQ(row.lines.size(), 2u);
    EXPECT_EQ(row.lines[1].text, formatDateTimeLong(past.appointmentDateTime)); // no relative day label

    // The doctor kind: none at all, then only a past one.
    QTest::mouseClick(list->findChild<QToolButton*>(u"tur-doktor"_s), Qt::LeftButton);
    EXPECT_EQ(list->selectedKind(), RandevuTuru::doktor);
    EXPECT_EQ(list->shownEmptyText(), u"Bu türde randevu yok."_s);
    // Two past general appointments exist, yet the card is hidden: it follows the selected kind.
    EXPECT_FALSE(list->pastCard()->isVisible());
    DoctorAppointmentRepository().add(u"Şehir Hastanesi"_s, {}, {}, {}, kListNow.addDays(-5), {});
    // Past rows have been showing since the click on the card. There is no reload() after the
    // write above, so the new record has to be picked up by the time this call returns.
    list->setShowPast(false);
    EXPECT_EQ(list->shownEmptyText(), u"Yaklaşan randevu yok."_s);
    // One, not three: the two general records are outside the selected kind.
    EXPECT_EQ(list->pastCard()->text(), u"Geçmiş Randevular (1)"_s);
}

TEST_F(AppointmentListTest, UrgencyByWholeHoursAndTheSnoozeLine)
{
    // The minutes count from kListNow to the appointment.
    struct Case {
        bool doctor;
        int minutes;
        bool urgent;
    };
    // The remaining time is cut to whole hours. A doctor visit in 239 minutes is 3 whole hours
    // away and urgent, while 240 minutes makes 4 and is not. A general one is urgent at 59 minutes
    // (0 hours) and not at 120 (2 hours); the table leaves 60 to 119 minutes open. An appointment
    // starting right now still counts as urgent.
    for (const Case& c : {Case{false, 59, true}, Case{false, 120, false}, Case{true, 239, true}, Case{true, 240, false},
                          Case{false, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.doctor << " " << c.minutes);
        RandevuKaydi r;
        // Just one side of the record is filled, and no kind is set anywhere: the glyph checked
        // below has to follow from which side is present. The initialisers are positional, so a
        // field added in the middle of either struct shifts the values here.
        if (c.doctor)
            r.doctorAppointment = DoctorAppointment{u"d"_s, u"H"_s,  {}, {}, {}, kListNow.addSecs(c.minutes * 60),
                                                    {},     kListNow};
        else
            r.appointment = Appointment{u"a"_s, u"T"_s, {}, {}, {}, kListNow.addSecs(c.minutes * 60), {}, kListNow};
        EXPECT_EQ(AppointmentListScreen::isUrgent(r, kListNow), c.urgent);
        const RecordRow row = AppointmentListScreen::rowFor(r, false, kListNow);
        // The urgency mark of a row is its avatar fill; an invalid colour means the row has none.
        EXPECT_EQ(row.avatarFill.isValid(), c.urgent);
        EXPECT_EQ(row.glyph, c.doctor ? u"medical_services"_s : u"event_note"_s);
    }

    RandevuKaydi snoozed;
    // The appointment is on 11 March at 15:30 and the snooze ends today at 16:30, so at 15:30 the
    // snooze is still running.
    snoozed.appointment = Appointment{u"a"_s, u"Toplantı"_s,       u"Ahmet Bey"_s,         {},
                                      {},     kListNow.addDays(1), kListNow.addSecs(3600), kListNow};
    RecordRow row = AppointmentListScreen::rowFor(snoozed, false, kListNow);
    EXPECT_EQ(row.glyph, u"snooze"_s);
    ASSERT_EQ(row.lines.size(), 3u);
    EXPECT_EQ(row.lines[0].text, u"Randevu · Ahmet Bey"_s);
    // The date line keeps the appointment's own time, with the relative day added because 11 March
    // is the day after the given now. The snooze gets a line of its own.
    EXPECT_EQ(row.lines[1].text, formatDateTimeLong(kListNow.addDays(1)) + u" · Yarın"_s);
    EXPECT_EQ(row.lines[2].text, u"Ertelendi: "_s + formatDateTimeLong(kListNow.addSecs(3600)));
    // Once the snooze has passed the row no longer shows it.
    row = AppointmentListScreen::rowFor(snoozed, false, kListNow.addSecs(7200));
    // Two hours on it is 17:30, past the 16:30 end. The snooze line and glyph go, and the kind and
    // date lines remain.
    EXPECT_EQ(row.glyph, u"event_note"_s);
    EXPECT_EQ(row.lines.size(), 2u);
}

TEST_F(AppointmentListTest, SnoozeIsOfferedForComingGeneralAppointmentsOnly)
{
    const Appointment coming = AppointmentRepository().add(u"Toplantı"_s, {}, {}, {}, kListNow.addDays(2));
    const Appointment past = AppointmentRepository().add(u"Eski"_s, {}, {}, {}, kListNow.addDays(-2));
    const DoctorAppointment doctor = DoctorAppointmentRepository().add(u"Hastane"_s, {}, {}, {}, kListNow.addDays(1),
                                                                       {});
    AppointmentListScreen* list = open();
    // Without this the past record has no row, and rowOf() would hand -1 to rowActions().
    list->setShowPast(true);
    auto extras = [&](const QString& reminderId) {
        QStringList labels;
        for (const EntityRowAction& a : list->rowActions(rowOf(list, u"kayit-"_s + reminderId)).extra)
            labels << a.label;
        return labels;
    };
    EXPECT_EQ(extras(coming.reminderId()), QStringList{u"Ertele"_s});
    EXPECT_TRUE(extras(past.reminderId()).isEmpty());
    EXPECT_TRUE(extras(doctor.reminderId()).isEmpty());

    // Reads the repository afresh at each call, so it sees what the dialog wrote rather than the
    // copy in coming. The last return names its type because both returns of the lambda must
    // deduce the same one.
    const auto stored = [&] {
        for (const Appointment& a : AppointmentRepository().all())
            if (a.id == coming.id)
                return a.snoozedUntil;
        return std::optional<QDateTime>();
    };
    // Chooses the entry and waits for its write.
    auto snooze = [&](const QString& entry) -> QStringList {
        const std::optional<QDateTime> before = stored();
        // The row is looked up again each time, since the list may have been rebuilt by the
        // previous write. Index 0 is "Ertele", the single extra action checked above.
        list->rowActions(rowOf(list, u"kayit-"_s + coming.reminderId())).extra[0].onTap();
        QDialog* d = visibleDialog(u"secimDialogu"_s);
        if (!d)
            return {};
        // Read before the click, while the dialog is still open.
        const QStringList offered = entries(d);
        d->findChild<QPushButton*>(entry)->click();
        // A change of the stored value is the signal that the write is done. Picking an entry that
        // leaves the value as it was would use up the whole wait.
        waitFor([&] { return stored() != before; });
        processEventsFor(10);
        return offered;
    };
    EXPECT_EQ(snooze(u"ertele-1-saat"_s), (QStringList{u"ertele-1-saat"_s, u"ertele-yarin"_s, u"ertele-1-hafta"_s}));
    EXPECT_EQ(snooze(u"ertele-yarin"_s).size(), 4);   // "Ertelemeyi kaldır" once a snooze is stored
    // The frozen clock makes "tomorrow" exactly 24 hours on: 11 March, 15:30.
    EXPECT_EQ(stored(), kListNow.addSecs(24 * 3600)); // the second snooze replaced the first
    EXPECT_EQ(list->listModel()->row(rowOf(list, u"kayit-"_s + coming.reminderId())).glyph, u"snooze"_s);

    // Past its end the snooze is still stored, and can still be cleared.
    TrClock::setNow(kListNow.addDays(1).addSecs(60));
    list->reload();
    EXPECT_EQ(list->listModel()->row(rowOf(list, u"kayit-"_s + coming.reminderId())).glyph, u"event_note"_s);
    EXPECT_TRUE(snooze(u"ertele-kaldir"_s).contains(u"ertele-kaldir"_s));
    EXPECT_FALSE(stored().has_value());
}

TEST_F(AppointmentListTest, AddOpensTheChosenFormAndTheKindsFormDirectly)
{
    AppointmentRepository().add(u"Banka"_s, {}, {}, {}, kListNow.addDays(3));
    AppointmentListScreen* list = open();
    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    QDialog* d = visibleDialog(u"secimDialogu"_s);
    ASSERT_TRUE(d);
    // With the chip for all kinds selected the list cannot know which form is wanted, so it asks
    // first.
    EXPECT_EQ(entries(d), (QStringList{u"ekle-randevu"_s, u"ekle-doktor"_s}));
    d->findChild<QPushButton*>(u"ekle-doktor"_s)->click();
    ASSERT_TRUE(waitFor([&] { return qobject_cast<DoctorAppointmentFormScreen*>(shell->currentPage()); }));
    // Back to the list, which stayed alive under the form and is used again below.
    shell->pop();
    processEventsFor(10);

    QTest::mouseClick(list->findChild<QToolButton*>(u"tur-randevu"_s), Qt::LeftButton);
    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<AppointmentFormScreen*>(shell->currentPage()); }));
    // The dialog from the first half may still exist as a hidden child, so an empty result is not
    // required. The isEmpty() test comes first because last() needs a non-empty list.
    EXPECT_TRUE(window.findChildren<QDialog*>(u"secimDialogu"_s).isEmpty()
                || !window.findChildren<QDialog*>(u"secimDialogu"_s).last()->isVisible());
}

TEST_F(AppointmentListTest, FormsCheckStoreNullsKeepTheSnoozeAndApplyTheSwitch)
{
    // A blank page serves as root, so the forms have something to be pushed onto and return to.
    shell->setRoot(new QWidget);
    auto* form = new AppointmentFormScreen;
    // The result becomes ready once the form has closed, which the test uses as the sign of a
    // finished save.
    auto pushed = shell->push(form);
    waitFor([form] { return form->isVisible(); });
    EXPECT_EQ(form->appBar()->title(), u"Yeni Randevu"_s);

    // Three blanks count as an empty title.
    form->titleField()->setText(u"   "_s);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    processEventsFor(20);
    EXPECT_EQ(form->fieldMessage(form->titleField()), u"Zorunlu alan"_s);

    form->titleField()->setText(u"Depo toplantısı"_s);
    form->personField()->setText(u"  "_s);
    form->noteField()->setPlainText(u" \n "_s);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The title passes now, so the check reaches the missing date. That one is reported in the
    // snack bar instead of beside a field, and nothing is written.
    ASSERT_TRUE(waitFor([&] { return notice() == u"Lütfen randevu tarih ve saatini seçin."_s; }));
    EXPECT_TRUE(AppointmentRepository().all().empty());

    form->dateTimeField()->setValue(kListNow.addDays(1));
    form->dashboardToggle()->setShowOnDashboard(false);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pushed.isReady(); }));
    ASSERT_EQ(AppointmentRepository().all().size(), 1u);
    Appointment saved = AppointmentRepository().all().front();
    // The person and note held nothing but white space, which is stored as no value rather than as
    // an empty text.
    EXPECT_FALSE(saved.personOrInstitution.has_value());
    EXPECT_FALSE(saved.note.has_value());
    // The switch is not part of the appointment: its state sits in a separate repository under the
    // reminder id.
    EXPECT_TRUE(DashboardVisibilityRepository().isHidden(saved.reminderId()));

    // Editing a snoozed appointment keeps the snooze.
    saved = AppointmentRepository().snoozeUntil(saved, kListNow.addSecs(3600));
    auto* edit = new AppointmentFormScreen(saved);
    auto editing = shell->push(edit);
    waitFor([edit] { return edit->isVisible(); });
    // A reopened form has to read the hidden state back, or saving it could put the reminder on
    // the dashboard again.
    EXPECT_FALSE(edit->dashboardToggle()->showOnDashboard());
    edit->titleField()->setText(u"Depo toplantısı (ertelendi)"_s);
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editing.isReady(); }));
    const Appointment edited = AppointmentRepository().all().front();
    EXPECT_EQ(edited.title, u"Depo toplantısı (ertelendi)"_s);
    // The test touches just the title in the form, so the snooze has to come from the record
    // passed to the constructor.
    EXPECT_EQ(edited.snoozedUntil, kListNow.addSecs(3600));
    EXPECT_EQ(edited.createdAt, saved.createdAt);

    // A doctor appointment with empty doctor and department stores "" for both.
    auto* doctor = new DoctorAppointmentFormScreen;
    auto doctorPushed = shell->push(doctor);
    waitFor([doctor] { return doctor->isVisible(); });
    doctor->hospitalField()->setText(u"Şehir Hastanesi"_s);
    doctor->dateTimeField()->setValue(kListNow.addDays(2));
    QTest::mouseClick(doctor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return doctorPushed.isReady(); }));
    // The raw box record is read instead of the repository's type, because the difference between
    // "" and null is the point here. An empty person is null, unlike the doctor and the
    // department.
    const Record stored = *BoxStore::box(kDoctorAppointmentsBox)->get(doctor->record()->id);
    EXPECT_EQ(stored["doctorName"], "");
    EXPECT_EQ(stored["department"], "");
    EXPECT_TRUE(stored["personName"].is_null());
}

TEST_F(AppointmentListTest, LooksRightWideAndNarrowWithLargeText)
{
    // Forty minutes ahead is 16:10, which makes this row urgent and also the earliest of the
    // coming ones.
    const Appointment urgent = AppointmentRepository().add(u"Depo temsilcisi ile görüşme"_s, u"Bölge Ecza Deposu"_s, {},
                                                           {}, kListNow.addSecs(40 * 60));
    const Appointment snoozed = AppointmentRepository().add(u"Oda toplantısı"_s, {}, {}, {}, kListNow.addDays(2));
    // The snooze runs until 20:30 today, so the row shows its snooze line in both rounds.
    AppointmentRepository().snoozeUntil(snoozed, kListNow.addSecs(5 * 3600));
    DoctorAppointmentRepository().add(u"Çok uzun adlı bir eğitim ve araştırma hastanesi"_s, u"Çocuğum"_s,
                                      u"Prof. Dr. Ayşe Yılmaz"_s, u"Çocuk Sağlığı ve Hastalıkları"_s,
                                      kListNow.addDays(4), {});
    AppointmentRepository().add(u"Vergi dairesi"_s, u"Mali müşavir"_s, {}, {}, kListNow.addDays(-3));
    // Normal text goes with a 1000 pixel window and 1.3 times larger text with one of 420, the
    // case where long names have the least room.
    for (const double scale : {1.0, 1.3}) {
        test::applyTheme(scale);
        window.resize(scale > 1 ? QSize(420, 720) : QSize(1000, 720));
        AppointmentListScreen* list = open();
        // Brings in the past record, the fourth of the rows counted below.
        list->setShowPast(true);
        const QString suffix = scale > 1 ? u"_narrow"_s : QString();
        EXPECT_TRUE(test::saveScreenshot(shell, u"appointment_list"_s + suffix));
        EXPECT_EQ(keys(list).size(), 4);
        EXPECT_EQ(keys(list).first(), u"kayit-"_s + urgent.reminderId());

        list->rowActions(rowOf(list, u"kayit-"_s + snoozed.reminderId())).extra[0].onTap();
        QDialog* d = visibleDialog(u"secimDialogu"_s);
        ASSERT_TRUE(d);
        EXPECT_TRUE(test::saveScreenshot(d, u"appointment_snooze_dialog"_s + suffix));
        // Leaves without choosing, so the second round finds the same data. The add dialog has the
        // same object name, so this one must be off screen before visibleDialog() looks again.
        d->reject();
        processEventsFor(10);
        QTest::mouseClick(list->addButton(), Qt::LeftButton);
        d = visibleDialog(u"secimDialogu"_s);
        ASSERT_TRUE(d);
        EXPECT_TRUE(test::saveScreenshot(d, u"appointment_add_dialog"_s + suffix));
        d->findChild<QPushButton*>(u"ekle-doktor"_s)->click();
        ASSERT_TRUE(waitFor([&] { return qobject_cast<DoctorAppointmentFormScreen*>(shell->currentPage()); }));
        EXPECT_TRUE(test::saveScreenshot(shell, u"doctor_appointment_form"_s + suffix));
        shell->pop();
        processEventsFor(10);
        auto* form = new AppointmentFormScreen(AppointmentRepository().all().front());
        auto pushed = shell->push(form);
        waitFor([form] { return form->isVisible(); });
        EXPECT_TRUE(test::saveScreenshot(shell, u"appointment_form"_s + suffix));
        shell->pop();
        processEventsFor(10);
    }
    // The theme is applied to the whole application, so the normal size is put back for tests that
    // run later.
    test::applyTheme(1.0);
}
