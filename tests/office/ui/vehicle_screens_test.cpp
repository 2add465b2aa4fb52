// The vehicle list, form and type picker: the form's shown-or-stored rules,
// the preselected and newly added type, the dashboard switch, the cards'
// deadline boxes, a failing box and the screenshots.
#include "../../personal/locked_box.h"

#include "../office_screen_test.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/ui/vehicle_form_screen.h"
#include "office/ui/vehicle_list_screen.h"
#include "office/ui/vehicle_type_list_screen.h"
#include "office/vehicle_type_repository.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/deadline_status.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "personal/ui/record_row_delegate.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"
#include "widgets/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Fixed clock of the whole suite. The expected day counts and chip colours are worked out from
// this date, so moving it changes which fixed calendar dates, such as 1 June 2025, still lie
// ahead.
const QDateTime kVehicleScreenNow(QDate(2025, 4, 10), QTime(9, 0));

// Midnight of the day that many days from the fixed date, the same time of day the form stores. A
// negative count gives a past day: -2 is 8 April 2025, 00:00.
QDateTime vehicleInDays(int days) { return QDateTime(kVehicleScreenNow.date().addDays(days), QTime(0, 0)); }

// Shared setup for the vehicle tests: the fixed time and the three boxes go to the base fixture,
// the default types are seeded, and results are mostly checked by reading the repositories back
// after the screens have acted.
class VehicleScreensTest : public test::OfficeScreenTest {
protected:
    // The hidden reminders box is listed too because saving the form also writes the dashboard
    // switch's choice there.
    VehicleScreensTest()
        : OfficeScreenTest(kVehicleScreenNow, {kVehiclesBox, kVehicleTypesBox, kDashboardHiddenRemindersBox})
    {}

    // The tests count on two seeded types, with "Kurye Aracı" listed first and "Şahsi Araç" at
    // index 1.
    void prepare() override { test::runTask(VehicleTypeRepository::seedDefaultsIfEmpty()); }
    // The notice of this click, not one still showing from before.
    QString clickSaveForNotice(EntityFormScaffold* form)
    {
        shell->snackBars()->hideMessage();
        return OfficeScreenTest::clickSaveForNotice(form);
    }
    // Adds a type through the open pick list's add dialog.
    void addTypeInPicker(const QString& name)
    {
        VehicleTypeListScreen* picker = nullptr;
        waitFor([&] {
            picker = qobject_cast<VehicleTypeListScreen*>(shell->currentPage());
            return picker && picker->isVisible();
        });
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on to its
        // own wait and checks.
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->appBar()->title(), QStringLiteral("Araç Türü Seç"));
        QTest::mouseClick(picker->addButton(), Qt::LeftButton);
        QDialog* dialog = shownDialog(QStringLiteral("tur-dialogu"));
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("tur-adi"))->setText(name);
        // Returns without waiting for the dialog or the picker to close. The caller has to wait
        // until the form is current again before reading its type list.
        clickButton(dialog, QStringLiteral("Kaydet"));
    }
    // Writes a vehicle straight to the box, past the form. Its type id matches no seeded type,
    // inspection is due in 3 days and traffic insurance in 20; a null kasko means the vehicle has
    // none.
    static Vehicle storedVehicle(const QString& id, const QString& plate, std::optional<QDateTime> kasko)
    {
        Vehicle v;
        v.id = id;
        v.plate = plate;
        v.vehicleTypeId = QStringLiteral("gone");
        v.vehicleType = QStringLiteral("Kurye Aracı");
        v.inspectionEnd = vehicleInDays(3);
        v.trafficInsuranceEnd = vehicleInDays(20);
        v.kaskoEnd = kasko;
        v.createdAt = kVehicleScreenNow;
        // Used as an insert here: the id is not in the box yet, and this way the test can choose
        // it.
        VehicleRepository().update(v);
        return v;
    }
};

} // namespace

// One form is taken through two refused saves and then a good one, so each step builds on the
// fields left by the step before.
TEST_F(VehicleScreensTest, ANewVehicleStoresOnlyWhatTheFormShows)
{
    auto* form = new VehicleFormScreen;
    push(form);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Yeni Araç Kaydı"));
    EXPECT_EQ(form->typeBox()->currentText(), QStringLiteral("Kurye Aracı"));
    // Real key presses run the field's own upper-casing. The outer blanks stay while typing and
    // are gone only in the stored plate, "34 ABC 12".
    QTest::keyClicks(form->plateField(), QStringLiteral(" 34 abc 12 "));
    EXPECT_EQ(form->plateField()->text(), QStringLiteral(" 34 ABC 12 "));
    // Asks whether the field would show if the form did, so the answer does not depend on the form
    // being on screen.
    EXPECT_FALSE(form->kaskoField()->isVisibleTo(form));
    EXPECT_EQ(clickSaveForNotice(form), QStringLiteral("Lütfen muayene ve trafik sigortası bitiş tarihlerini seçin."));

    form->setInspectionEnd(QDate(2025, 6, 1));
    form->setTrafficInsuranceEnd(QDate(2025, 9, 1));
    // Switching kasko on makes its end date required: with the two other dates now set, the next
    // save is refused for this one alone.
    QTest::mouseClick(form->kaskoSwitch(), Qt::LeftButton);
    EXPECT_TRUE(form->kaskoField()->isVisibleTo(form));
    EXPECT_EQ(clickSaveForNotice(form), QStringLiteral("Lütfen kasko bitiş tarihini seçin."));
    // Neither refused save may leave a record behind.
    EXPECT_TRUE(VehicleRepository().all().empty());

    // A typed fee shows its check box; clearing it hides the box again.
    EXPECT_FALSE(form->includeInspectionBox()->isVisibleTo(form));
    // The last two digits typed are the decimals, so 100000 reads 1.000,00 and not 100.000,00.
    QTest::keyClicks(form->inspectionAmountField(), QStringLiteral("100000"));
    EXPECT_EQ(form->inspectionAmountField()->text(), QStringLiteral("1.000,00"));
    EXPECT_TRUE(form->includeInspectionBox()->isVisibleTo(form));
    form->includeInspectionBox()->setChecked(true);
    // The box was ticked before the amount went away, so the stored flag checked below shows that
    // a tick without an amount is not kept.
    form->inspectionAmountField()->clear();
    EXPECT_FALSE(form->includeInspectionBox()->isVisibleTo(form));

    // Kasko filled in, then switched off: nothing of it is stored.
    form->setKaskoEnd(QDate(2025, 12, 1));
    // Date, amount and tick are all filled before the switch goes off, so each of the three has
    // something to lose on save.
    QTest::keyClicks(form->kaskoAmountField(), QStringLiteral("400000"));
    form->includeKaskoBox()->setChecked(true);
    EXPECT_TRUE(form->includeKaskoBox()->isVisibleTo(form));
    QTest::mouseClick(form->kaskoSwitch(), Qt::LeftButton);
    EXPECT_FALSE(form->kaskoAmountField()->isVisibleTo(form));
    EXPECT_FALSE(form->includeKaskoBox()->isVisibleTo(form));

    // Reads as 123.456,78 in the field and is stored as 123456.78.
    QTest::keyClicks(form->currentValueField(), QStringLiteral("12345678"));
    // Blanks alone count as no entry and are stored as no value, not as an empty text.
    form->hgsOgsField()->setText(QStringLiteral("   "));
    form->dashboardToggle()->setShowOnDashboard(false);
    saveAndClose(form);

    const std::vector<Vehicle> stored = VehicleRepository().all();
    ASSERT_EQ(stored.size(), 1u);
    const Vehicle& v = stored[0];
    EXPECT_EQ(v.plate, QStringLiteral("34 ABC 12"));
    EXPECT_EQ(v.vehicleType, QStringLiteral("Kurye Aracı"));
    // The type was never touched, so the preselected first one must be stored with its id as well
    // as its name.
    EXPECT_EQ(v.vehicleTypeId, VehicleTypeRepository().all().at(0).id);
    EXPECT_EQ(v.inspectionEnd, QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    EXPECT_FALSE(v.inspectionAmount.has_value());
    EXPECT_FALSE(v.includeInspectionInTotal);
    EXPECT_FALSE(v.kaskoEnd.has_value());
    EXPECT_FALSE(v.kaskoAmount.has_value());
    EXPECT_FALSE(v.includeKaskoInTotal);
    EXPECT_EQ(v.currentValue, 123456.78);
    EXPECT_FALSE(v.hgsOgsInfo.has_value());
    for (const QString& id : v.reminderIds())
        EXPECT_TRUE(DashboardVisibilityRepository().isHidden(id)) << id.toStdString();
}

// Round trip of a stored vehicle: what the form shows when opened, then what is written after a
// few fields change and the rest are left alone.
TEST_F(VehicleScreensTest, EditingShowsTheStoredAmountsAndTheSwitchBringsTheRemindersBack)
{
    Vehicle v = storedVehicle(QStringLiteral("v1"), QStringLiteral("06 AB 1"), vehicleInDays(90));
    v.inspectionAmount = 1234.5;
    v.includeInspectionInTotal = true;
    // 0.125 is exact in binary, so this is a true tie and not a value slightly below it.
    v.kaskoAmount = 0.125; // rounds half away from zero
    v.includeKaskoInTotal = true;
    v.hgsOgsInfo = QStringLiteral("bakiye 50");
    VehicleRepository().update(v);
    // Hidden before the form is built, so that its switch starts in the off position.
    DashboardVisibilityRepository().setHiddenForIds(v.reminderIds(), true);

    auto* form = new VehicleFormScreen(v);
    push(form);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Aracı Düzenle"));
    EXPECT_EQ(form->inspectionAmountField()->text(), QStringLiteral("1.234,50"));
    EXPECT_TRUE(form->includeInspectionBox()->isVisibleTo(form));
    EXPECT_TRUE(form->includeInspectionBox()->isChecked());
    EXPECT_TRUE(form->kaskoSwitch()->isChecked());
    EXPECT_EQ(form->kaskoAmountField()->text(), QStringLiteral("0,13"));
    EXPECT_EQ(form->kaskoField()->value(), vehicleInDays(90).date());
    // The stored type is gone: the first listed type is selected.
    EXPECT_EQ(form->typeBox()->currentText(), QStringLiteral("Kurye Aracı"));
    EXPECT_FALSE(form->dashboardToggle()->showOnDashboard());

    // Upper-casing also applies to text set from code, and the small i becomes a plain I, not the
    // dotted Turkish İ.
    form->plateField()->setText(QStringLiteral(" 06 ab 1i "));
    form->typeBox()->setCurrentIndex(1);
    form->dashboardToggle()->setShowOnDashboard(true);
    saveAndClose(form);
    const Vehicle saved = VehicleRepository().all().at(0);
    // The same id and creation time show that the edit replaced the record and did not add a new
    // one.
    EXPECT_EQ(saved.id, v.id);
    EXPECT_EQ(saved.plate, QStringLiteral("06 AB 1I"));
    EXPECT_EQ(saved.vehicleType, QStringLiteral("Şahsi Araç"));
    EXPECT_EQ(saved.inspectionAmount, 1234.5);
    EXPECT_TRUE(saved.includeInspectionInTotal);
    // The amount is saved as the field showed it, 0,13, so the third decimal is lost even though
    // nobody edited it.
    EXPECT_EQ(saved.kaskoAmount, 0.13);
    EXPECT_EQ(saved.hgsOgsInfo, QStringLiteral("bakiye 50"));
    EXPECT_EQ(saved.createdAt, kVehicleScreenNow);
    for (const QString& id : v.reminderIds())
        EXPECT_FALSE(DashboardVisibilityRepository().isHidden(id)) << id.toStdString();
}

TEST_F(VehicleScreensTest, ATypeAddedFromTheFormComesBackSelectedAndBackKeepsTheChoice)
{
    auto* form = new VehicleFormScreen;
    push(form);
    // A type other than the preselected one, so a selection that fell back to the default would be
    // noticed.
    form->typeBox()->setCurrentIndex(1);

    // Left with the back button: the list and the selection stay.
    QTest::mouseClick(form->addTypeButton(), Qt::LeftButton);
    waitFor([&] { return qobject_cast<VehicleTypeListScreen*>(shell->currentPage()) != nullptr; });
    shell->pop();
    waitFor([&] { return shell->currentPage() == form; });
    // Gives work queued by the return a chance to run, so a late reload that changed the selection
    // would be caught.
    processEventsFor(20);
    EXPECT_EQ(form->typeBox()->currentText(), QStringLiteral("Şahsi Araç"));

    QTest::mouseClick(form->addTypeButton(), Qt::LeftButton);
    addTypeInPicker(QStringLiteral("Motosiklet"));
    // Both conditions are needed: the form can be current again before its list is reloaded. Two
    // seeded types and the new one make three.
    waitFor([&] { return shell->currentPage() == form && form->typeBox()->count() == 3; });
    // The new type is sorted in between the seeded ones, not added at the end.
    EXPECT_EQ(comboTexts(form->typeBox()),
              (QStringList{QStringLiteral("Kurye Aracı"), QStringLiteral("Motosiklet"), QStringLiteral("Şahsi Araç")}));
    EXPECT_EQ(form->typeBox()->currentText(), QStringLiteral("Motosiklet"));
    EXPECT_EQ(form->selectedType()->name, QStringLiteral("Motosiklet"));

    // With no type at all the field asks for one.
    BoxStore::openBox(kVehicleTypesBox)->clear();
    // The form is told to reload after the box is emptied. The plate and both dates are then
    // filled in, leaving the type as the only thing missing.
    form->loadVehicleTypes();
    form->plateField()->setText(QStringLiteral("34 A 1"));
    form->setInspectionEnd(QDate(2025, 6, 1));
    form->setTrafficInsuranceEnd(QDate(2025, 9, 1));
    EXPECT_FALSE(form->validate());
    // The message is looked up on the combo box's parent widget, not on the combo box itself.
    EXPECT_EQ(form->fieldMessage(form->typeBox()->parentWidget()), QStringLiteral("Araç türü seçin"));
}

TEST_F(VehicleScreensTest, CardsShowOneDeadlineBoxPerObligationAndBadRecordsAreSkipped)
{
    storedVehicle(QStringLiteral("a"), QStringLiteral("34 ZZ 9"), std::nullopt);
    storedVehicle(QStringLiteral("b"), QStringLiteral("06 AB 1"), vehicleInDays(-2));
    // The plate is a number where a text is expected, so this record cannot be decoded. It must
    // cost only itself: two rows remain and the box counts one corrupt record.
    BoxStore::openBox(kVehiclesBox)->put(QStringLiteral("bad"), Record{{"id", "bad"}, {"plate", 34}});

    auto* list = new VehicleListScreen;
    push(list);
    waitFor([list] { return list->isLoaded(); });
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Araç Muayene ve Sigorta Takibi"));
    ASSERT_EQ(list->listModel()->rowCount(), 2);
    EXPECT_EQ(CorruptRecords::counts().value(kVehiclesBox), 1);

    const RecordRow& withKasko = list->listModel()->row(0);
    EXPECT_EQ(withKasko.title, QStringLiteral("06 AB 1"));
    EXPECT_EQ(withKasko.lines.at(0).text, QStringLiteral("Kurye Aracı"));
    // The boxes keep a fixed order, inspection, traffic insurance, kasko, whatever is most urgent:
    // kasko has already expired here and still comes last.
    ASSERT_EQ(withKasko.deadlines.size(), 3u);
    EXPECT_EQ(withKasko.deadlines[0].label, QStringLiteral("Muayene"));
    // Days are counted by calendar date. From 10 April 09:00 to 13 April 00:00 is less than three
    // full days, yet the chip says 3.
    EXPECT_EQ(withKasko.deadlines[0].chip.text, QStringLiteral("3 gün kaldı"));
    EXPECT_EQ(withKasko.deadlines[0].chip.color, kDeadlineRed);
    EXPECT_EQ(withKasko.deadlines[1].label, QStringLiteral("Trafik Sigortası"));
    EXPECT_EQ(withKasko.deadlines[1].chip.color, kDeadlineOrange);
    EXPECT_EQ(withKasko.deadlines[2].label, QStringLiteral("Kasko"));
    EXPECT_EQ(withKasko.deadlines[2].chip.text, QStringLiteral("Süresi geçti (2 gün önce)"));
    // The vehicle without kasko gets two boxes, not an empty third one.
    EXPECT_EQ(list->listModel()->row(1).deadlines.size(), 2u);

    // The boxes lie inside the card under the header line, clear of the menu.
    const QRect rowRect = list->listView()->visualRect(list->listModel()->index(0));
    const RecordRowDelegate::Parts parts = list->rowDelegate()->parts(rowRect, list->listModel()->index(0));
    ASSERT_EQ(parts.deadlines.size(), 3u);
    for (const QRect& box : parts.deadlines) {
        EXPECT_TRUE(parts.card.contains(box));
        // The bottom of a QRect is its last row inside, so strictly greater means the two do not
        // share a single pixel row.
        EXPECT_GT(box.top(), parts.menu.bottom());
        EXPECT_GT(box.top(), parts.avatar.bottom());
    }

    // Filtered by type and plate; edited and deleted through the menu only.
    list->setQuery(QStringLiteral("kurye"));
    // Both vehicles carry the type "Kurye Aracı", and the lower-case query still finds them.
    EXPECT_EQ(list->listModel()->rowCount(), 2);
    list->setQuery(QStringLiteral("34 zz"));
    EXPECT_EQ(list->listModel()->rowCount(), 1);
    // Clearing the query brings both rows back, so row 0 is "06 AB 1" again for the deletion
    // below.
    list->setQuery({});
    EXPECT_FALSE(list->listModel()->row(0).key.isEmpty());
    const EntityRowActions actions = list->rowActions(0);
    EXPECT_TRUE(actions.onEdit && actions.onDelete);
    // The task is held while the dialog is answered and run to its end afterwards, so the box is
    // read only once the deletion is done.
    auto deleting = list->confirmDelete(0);
    QDialog* dialog = nullptr;
    waitFor([&] {
        // Only a visible dialog counts, as a closed one may still be among the window's children.
        for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("silme-onayi")))
            if (d->isVisible())
                dialog = d;
        return dialog != nullptr;
    });
    ASSERT_NE(dialog, nullptr);
    bool named = false;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        named = named || l->text().contains(QStringLiteral("\"06 AB 1 plakalı araç\""));
    EXPECT_TRUE(named);
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Sil"))
            b->click();
    test::runTask(std::move(deleting));
    // Only the other vehicle is left; the undecodable record is not returned by the repository
    // either.
    ASSERT_EQ(VehicleRepository().all().size(), 1u);
    EXPECT_EQ(VehicleRepository().all()[0].plate, QStringLiteral("34 ZZ 9"));
}

TEST_F(VehicleScreensTest, AFailingBoxKeepsTheFormOpenAndFilled)
{
    // Everything is closed first so that the vehicles box can be opened in its locked form before
    // the fixture opens its boxes again.
    BoxStore::closeAll();
    test::openWithLockedBox(kVehiclesBox);
    openBoxes();
    // Seeded again after reopening: without a type the form would be refused by validation and
    // never reach the failing write.
    test::runTask(VehicleTypeRepository::seedDefaultsIfEmpty());
    auto* form = new VehicleFormScreen;
    push(form);
    form->plateField()->setText(QStringLiteral("34 A 1"));
    form->setInspectionEnd(QDate(2025, 6, 1));
    form->setTrafficInsuranceEnd(QDate(2025, 9, 1));
    // Only the start is compared, since the rest of the notice is the error's own text.
    EXPECT_TRUE(clickSaveForNotice(form).startsWith(QStringLiteral("Kaydedilemedi: ")));
    EXPECT_EQ(shell->currentPage(), form);
    EXPECT_EQ(form->plateField()->text(), QStringLiteral("34 A 1"));
    // The button must be usable again after the failure, so the user can retry without retyping.
    EXPECT_TRUE(form->saveButton()->isEnabled());
}

TEST_F(VehicleScreensTest, ListFormAndPickerAsPictures)
{
    const char* plates[] = {"34 ABC 1234", "06 XY 1", "35 KLM 77", "16 PR 305"};
    for (int i = 0; i < 4; ++i) {
        Vehicle v = storedVehicle(QStringLiteral("v%1").arg(i), QString::fromLatin1(plates[i]),
                                  i % 2 ? std::optional<QDateTime>(vehicleInDays(i * 20 - 10)) : std::nullopt);
        // Inspections fall at -5, 10, 25 and 40 days, so the pictures show both expired and coming
        // deadlines. Kasko exists only for odd i, at 10 and 50 days.
        v.inspectionEnd = vehicleInDays(i * 15 - 5);
        // One long type name puts the card layout under strain, above all in the narrow window.
        v.vehicleType = i == 2 ? QStringLiteral("Eczane Kurye Aracı (Motosiklet, 125 cc)")
                               : QStringLiteral("Şahsi Araç");
        VehicleRepository().update(v);
    }
    // Two passes: normal text in a wide window, then text at 1.3 in a narrow one. The suffix keeps
    // the second set of pictures from replacing the first.
    for (const double scale : {1.0, 1.3}) {
        test::ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        const QString suffix = scale > 1 ? QStringLiteral("_narrow_1_3") : QString();

        auto* list = new VehicleListScreen;
        push(list);
        waitFor([list] { return list->isLoaded(); });
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("vehicle_list") + suffix));
        // Checks every card, not just the first, because the rows differ in type name length and
        // number of boxes.
        for (int row = 0; row < list->listModel()->rowCount(); ++row) {
            const QModelIndex index = list->listModel()->index(row);
            const RecordRowDelegate::Parts parts = list->rowDelegate()->parts(list->listView()->visualRect(index),
                                                                              index);
            for (const QRect& box : parts.deadlines)
                EXPECT_TRUE(parts.card.contains(box)) << row;
        }
        shell->pop();
        // Each screen is popped and the fixture's handle cleared before the next push, so no
        // screen is left under the following one.
        pushed.reset();

        auto* form = new VehicleFormScreen(VehicleRepository().all().at(1));
        push(form);
        // The typed digits read as 850,00, then 12.500,00 and 950.000,00 in the next two fields.
        QTest::keyClicks(form->inspectionAmountField(), QStringLiteral("85000"));
        QTest::keyClicks(form->kaskoAmountField(), QStringLiteral("1250000"));
        QTest::keyClicks(form->currentValueField(), QStringLiteral("95000000"));
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("vehicle_form") + suffix));
        // Nothing wider than the window: the column never scrolls sideways.
        auto* area = form->findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        // The form is taller than the window can be relied on to show, so a second picture is
        // taken from the bottom.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("vehicle_form_end") + suffix));
        shell->pop();
        pushed.reset();

        // Opened directly here, not through the form's add button, so no choice is handed back.
        auto* picker = new VehicleTypeListScreen(true);
        push(picker);
        waitFor([picker] { return picker->isLoaded(); });
        EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("vehicle_type_picker") + suffix));
        shell->pop();
        pushed.reset();
    }
}
