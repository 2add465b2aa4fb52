// The list and form screens of the scale, extinguisher and official document
// registers: the form rules, saving with the dashboard switch and the
// attachment, the rows and their chips, a failing box and the screenshots.
#include "../../personal/locked_box.h"

#include "../office_screen_test.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/ui/fire_extinguisher_screens.h"
#include "office/ui/official_document_screens.h"
#include "office/ui/scale_calibration_screens.h"
#include "personal/attachment_store.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/deadline_status.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_bar.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Every day offset in these tests counts from 10 April 2025, the date handed to the fixture as the
// present.
const QDateTime kRegisterNow(QDate(2025, 4, 10), QTime(9, 0));

// Midnight of the day that many days away; the 9:00 of kRegisterNow is dropped. inDays(0) is
// therefore 10 April 00:00, nine hours before the fixture's present, and inDays(-1) is 9 April
// 00:00.
QDateTime inDays(int days) { return QDateTime(kRegisterNow.date().addDays(days), QTime(0, 0)); }

// Shared ground for the three registers. Besides the record boxes it names the attachment box and
// the hidden-reminder box, because saving a form also writes the picked file and the dashboard
// switch there.
class OfficeScreensTest : public test::OfficeScreenTest {
protected:
    OfficeScreensTest()
        : OfficeScreenTest(kRegisterNow, {kScaleCalibrationsBox, kFireExtinguishersBox, kOfficialDocumentsBox,
                                          kAttachmentsBox, kDashboardHiddenRemindersBox})
    {}

    // The picker override is set through a free function and does not belong to a fixture object,
    // so one left by pickPdf would still answer in the next test. An empty function takes it out
    // again.
    void beforeClose() override { setFilePickerOverride({}); }
    // A PDF picked through the attachment field.
    void pickPdf(AttachmentPickerField* field)
    {
        // The file name matters: the attachment takes it over, and a test later compares it with
        // "ruhsat.pdf".
        const QString path = AppPaths::tempDir() + QStringLiteral("/ruhsat.pdf");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4 ruhsat");
        // Closing flushes the buffered bytes, so the file is complete on disk before the picker
        // hands out its path.
        f.close();
        // The path is captured by value because the override is still installed after this method
        // and its locals are gone.
        setFilePickerOverride([path](const PickFileRequest&) { return std::optional<QString>(path); });
        // Picking is a task, so it has to be run before the caller saves the form.
        test::runTask(field->pick());
    }
    // Deletes row 0 through the real confirmation. The list must have finished loading and hold at
    // least one record before this is called.
    void confirmDeleteFirst(EntityListScaffold* list)
    {
        // The task is held in a variable because it waits on the dialog: it is started here, the
        // dialog is answered while it is pending, and only then is it run to its end.
        auto deleting = list->confirmDelete(0);
        QDialog* dialog = shownDialog(QStringLiteral("silme-onayi"));
        ASSERT_NE(dialog, nullptr);
        clickButton(dialog, QStringLiteral("Sil"));
        test::runTask(std::move(deleting));
    }
};

} // namespace

TEST_F(OfficeScreensTest, ScaleFormShowsTheDeadlineAndKeepsValuesAcrossUnitSwitches)
{
    auto* form = new ScaleCalibrationFormScreen;
    push(form);
    // Without a calibration date there is nothing to count from, so the deadline stays hidden.
    EXPECT_FALSE(form->deadlineLabel()->isVisible());
    // Brand and serial number are filled first so that the missing date is the only thing the form
    // can object to.
    form->brandModelField()->setText(QStringLiteral("Densi"));
    form->serialNoField()->setText(QStringLiteral("42"));
    EXPECT_EQ(clickSaveForNotice(form), QStringLiteral("Lütfen son kalibrasyon tarihini seçin."));
    EXPECT_TRUE(ScaleCalibrationRepository().all().empty());

    // 31 January plus one month has no matching day, so the deadline is clamped to the end of the
    // month, 28 February 2025. The value is still the initial 1 here.
    form->setLastCalibrationDate(QDate(2025, 1, 31));
    form->setUnit(CalibrationValidityUnit::ay);
    // In months the list offers 1 to 60.
    EXPECT_EQ(form->valueBox()->count(), 60);
    EXPECT_TRUE(form->deadlineLabel()->isVisible());
    EXPECT_EQ(form->deadlineLabel()->text(), QStringLiteral("Sonraki yasal kalibrasyon süresi: 28 Şubat 2025"));

    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand. The list starts at 1, which makes index 23 the value 24.
    form->valueBox()->setCurrentIndex(23);
    emit form->valueBox()->activated(23); // 24 months
    // 24 has no place among the ten year values, so the switch falls back to 1.
    form->setUnit(CalibrationValidityUnit::yil);
    EXPECT_EQ(form->validityValue(), 1);
    EXPECT_EQ(form->valueBox()->count(), 10);
    form->valueBox()->setCurrentIndex(4);
    emit form->valueBox()->activated(4); // 5 years
    // 5 exists in both lists, so it survives this switch. The deadline is then 31 January plus
    // five months, clamped to 30 June because June has 30 days.
    form->setUnit(CalibrationValidityUnit::ay);
    EXPECT_EQ(form->validityValue(), 5);
    EXPECT_EQ(form->valueBox()->currentText(), QStringLiteral("5"));
    EXPECT_EQ(form->deadlineLabel()->text(), QStringLiteral("Sonraki yasal kalibrasyon süresi: 30 Haziran 2025"));

    form->dashboardToggle()->setShowOnDashboard(false);
    saveAndClose(form);
    const std::vector<ScaleCalibration> stored = ScaleCalibrationRepository().all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].validityValue, 5);
    EXPECT_EQ(stored[0].validityUnit, CalibrationValidityUnit::ay);
    // The hidden entry is the register's prefix plus the record's id. The test never sets an id,
    // so the one the form stored is read back to build the key.
    EXPECT_TRUE(DashboardVisibilityRepository().isHidden(QStringLiteral("terazi_") + stored[0].id));
}

TEST_F(OfficeScreensTest, ScaleFormKeepsAStoredValueOutsideTheListAndItsMidnightDeadline)
{
    ScaleCalibration s;
    s.id = QStringLiteral("t1");
    s.brandModel = QStringLiteral("Eski Terazi");
    s.serialNo = QStringLiteral("9");
    // The time of day is there on purpose: the deadline must come out at midnight, not at 14:30.
    s.lastCalibrationDate = QDateTime(QDate(2024, 5, 10), QTime(14, 30));
    // 70 months lies beyond the 60 the list offers, so the form has to add it or it would lose the
    // stored value.
    s.validityValue = 70;
    s.validityUnit = CalibrationValidityUnit::ay;
    s.createdAt = kRegisterNow;
    // No record with this id exists yet; update() stores it all the same, which the tests use to
    // place records with ids of their own.
    ScaleCalibrationRepository().update(s);

    auto* form = new ScaleCalibrationFormScreen(s);
    push(form);
    EXPECT_EQ(form->valueBox()->currentText(), QStringLiteral("70"));
    // The 60 regular entries plus the extra 70.
    EXPECT_EQ(comboTexts(form->valueBox()).size(), 61);
    // 70 months are five years and ten months: 10 May 2024 leads to 10 May 2029 and then to 10
    // March 2030.
    EXPECT_EQ(form->deadlineLabel()->text(), QStringLiteral("Sonraki yasal kalibrasyon süresi: 10 Mart 2030"));
    // Nothing was edited, so opening and saving must leave the value at 70.
    saveAndClose(form);
    EXPECT_EQ(ScaleCalibrationRepository().all()[0].validityValue, 70);
    EXPECT_EQ(ScaleCalibrationRepository().all()[0].nextDeadline(), QDateTime(QDate(2030, 3, 10), QTime(0, 0)));
}

TEST_F(OfficeScreensTest, ExtinguisherFormProposesTheExpiryOnlyWhileThereIsNone)
{
    auto* form = new FireExtinguisherFormScreen;
    push(form);
    form->locationField()->setText(QStringLiteral("Depo"));
    form->contactField()->setText(QStringLiteral("Alev Söndürme"));
    // The expiry is set before the fill date, so the form is refused for the missing fill date and
    // the later proposal meets a field that is already taken.
    form->setExpiryDate(QDate(2025, 6, 1));
    EXPECT_EQ(clickSaveForNotice(form), QStringLiteral("Lütfen her iki tarihi de seçin."));
    EXPECT_TRUE(FireExtinguisherRepository().all().empty());

    form->setLastFillDate(QDate(2025, 3, 12));
    EXPECT_EQ(form->expiryField()->value(), QDate(2025, 6, 1)); // already set: stays

    auto* fresh = new FireExtinguisherFormScreen;
    // The first form is left and its pending result dropped before the next screen is pushed,
    // since the fixture keeps one such result at a time.
    shell->pop();
    pushed.reset();
    push(fresh);
    // The blanks around the name are trimmed on saving; the stored location is checked without
    // them.
    fresh->locationField()->setText(QStringLiteral(" Laboratuvar "));
    fresh->contactField()->setText(QStringLiteral("Alev Söndürme"));
    // With the expiry still empty, the form proposes the fill date plus one year: 12 March 2025
    // gives 12 March 2026.
    fresh->setLastFillDate(QDate(2025, 3, 12));
    EXPECT_EQ(fresh->expiryField()->value(), QDate(2026, 3, 12));
    // The earlier proposal now counts as a set expiry, so a second fill date does not move it to
    // 20 March 2026.
    fresh->setLastFillDate(QDate(2025, 3, 20));
    EXPECT_EQ(fresh->expiryField()->value(), QDate(2026, 3, 12));
    fresh->dashboardToggle()->setShowOnDashboard(false);
    saveAndClose(fresh);
    const std::vector<FireExtinguisher> stored = FireExtinguisherRepository().all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].location, QStringLiteral("Laboratuvar"));
    EXPECT_EQ(stored[0].expiryDate, QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
    EXPECT_TRUE(DashboardVisibilityRepository().isHidden(QStringLiteral("yangin_") + stored[0].id));
}

TEST_F(OfficeScreensTest, ChipsFollowEachRegistersLimits)
{
    // Days left and the chip colour expected for each pair of limits. A limit itself belongs to
    // the more urgent colour: an extinguisher is orange at 15 days and red at 5.
    struct Case {
        int days;
        QColor extinguisher; // 15 / 5
        QColor document;     // 30 / 7
    };
    // The 16-day case tells the registers apart: still green for an extinguisher, already orange
    // for a document. At 31 days both are green, and a date that has passed stays red.
    const Case cases[] = {
        {16, kDeadlineGreen, kDeadlineOrange}, {15, kDeadlineOrange, kDeadlineOrange}, {5, kDeadlineRed, kDeadlineRed},
        {31, kDeadlineGreen, kDeadlineGreen},  {8, kDeadlineOrange, kDeadlineOrange},  {-1, kDeadlineRed, kDeadlineRed},
    };
    for (const Case& c : cases) {
        // Names the number of days in a failure message, as all cases share the same expectations.
        SCOPED_TRACE(c.days);
        FireExtinguisher f;
        f.expiryDate = inDays(c.days);
        // The rows come from static functions, so the colours can be checked without opening a
        // list or storing a record.
        EXPECT_EQ(FireExtinguisherListScreen::extinguisherRow(f).chip->color, c.extinguisher);
        OfficialDocument d;
        d.validUntil = inDays(c.days);
        EXPECT_EQ(OfficialDocumentListScreen::documentRow(d).chip->color, c.document);
        ScaleCalibration s;
        // No validity is set, so this relies on a new record's default of one year. For 16 days
        // the calibration falls on 26 April 2024 and the deadline on 26 April 2025. The scale
        // register is held to the document colours.
        s.lastCalibrationDate = inDays(c.days).addYears(-1);
        EXPECT_EQ(ScaleCalibrationListScreen::calibrationRow(s).chip->color, c.document);
    }
    // A document without a date gets no chip at all rather than a green one, and its last line
    // says that no date was entered.
    OfficialDocument undated;
    EXPECT_FALSE(OfficialDocumentListScreen::documentRow(undated).chip.has_value());
    EXPECT_EQ(OfficialDocumentListScreen::documentRow(undated).lines.back().text,
              QStringLiteral("Süresiz / tarih girilmedi"));
}

TEST_F(OfficeScreensTest, DocumentFormChecksTheDateSwitchAndStoresBlanksAsNull)
{
    auto* form = new OfficialDocumentFormScreen;
    push(form);
    // The typed text is there to show that a name chip replaces the field's content instead of
    // adding to it.
    form->nameField()->setText(QStringLiteral("elle yazılan"));
    form->nameChips().front()->click();
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Ruhsatname"));
    // Only blanks: this must be stored as no authority, not as an empty text.
    form->authorityField()->setText(QStringLiteral("   "));

    QTest::mouseClick(form->hasDateSwitch(), Qt::LeftButton);
    EXPECT_TRUE(form->dateField()->isVisible());
    // The change signal is sent by the test itself, so the check does not depend on whether
    // setValue announces the new date.
    form->dateField()->setValue(QDate(2025, 6, 1));
    emit form->dateField()->changed(QDate(2025, 6, 1));
    // Switching off must forget the date. Otherwise switching on again would bring back 1 June
    // unseen, and the save below would go through.
    form->setHasDate(false);
    form->setHasDate(true);
    EXPECT_FALSE(form->dateField()->value().has_value());
    EXPECT_EQ(clickSaveForNotice(form), QStringLiteral("Lütfen geçerlilik tarihini seçin."));
    EXPECT_TRUE(OfficialDocumentRepository().all().empty());

    // With the switch off no date is required, so the same form can now be saved.
    form->setHasDate(false);
    form->dashboardToggle()->setShowOnDashboard(false);
    saveAndClose(form);
    const std::vector<OfficialDocument> stored = OfficialDocumentRepository().all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].documentName, QStringLiteral("Ruhsatname"));
    EXPECT_FALSE(stored[0].issuingAuthority.has_value());
    EXPECT_FALSE(stored[0].validUntil.has_value());
    EXPECT_TRUE(DashboardVisibilityRepository().isHidden(QStringLiteral("belge_") + stored[0].id));
    const RecordRow row = OfficialDocumentListScreen::documentRow(stored[0]);
    // The one line left is the note about the missing date; an absent authority adds no empty line
    // of its own.
    ASSERT_EQ(row.lines.size(), 1u);
}

TEST_F(OfficeScreensTest, AttachmentsAreStoredAndDroppedWhenRemovedOrTheRecordIsDeleted)
{
    // Picked in a new form: the record keeps its id and name.
    auto* form = new OfficialDocumentFormScreen;
    push(form);
    form->nameField()->setText(QStringLiteral("Ruhsatname"));
    pickPdf(form->attachmentField());
    saveAndClose(form);
    OfficialDocument doc = OfficialDocumentRepository().all().at(0);
    ASSERT_TRUE(doc.attachment.fileId.has_value());
    EXPECT_EQ(doc.attachment.name, QStringLiteral("ruhsat.pdf"));
    // Kept aside so that the bytes can still be looked up after the record has let go of them.
    const QString firstId = *doc.attachment.fileId;
    EXPECT_TRUE(AttachmentStore::bytes(firstId).has_value());

    // Removed and saved: the bytes go.
    auto* edit = new OfficialDocumentFormScreen(doc);
    push(edit);
    edit->attachmentField()->removeButton()->click();
    saveAndClose(edit);
    EXPECT_FALSE(AttachmentStore::bytes(firstId).has_value());
    EXPECT_FALSE(OfficialDocumentRepository().all().at(0).attachment.isSet());

    // A record holding an old-style path outside the files folder: "Kaldır" clears it.
    doc = OfficialDocumentRepository().all().at(0);
    // Such a record has a path but no stored file. It is shown with the plain document glyph, and
    // removing it clears the path in the record.
    doc.attachment.path = QStringLiteral("/etc/passwd");
    OfficialDocumentRepository().update(doc);
    auto* legacy = new OfficialDocumentFormScreen(doc);
    push(legacy);
    EXPECT_EQ(legacy->attachmentField()->thumbnailGlyph(), QStringLiteral("description"));
    legacy->attachmentField()->removeButton()->click();
    saveAndClose(legacy);
    EXPECT_FALSE(OfficialDocumentRepository().all().at(0).attachment.path.has_value());

    // Deleting a record from each list drops its attachment.
    const QString scaleFile = AttachmentStore::put(QByteArray("%PDF s"), QStringLiteral("s.pdf"));
    ScaleCalibration s;
    s.id = QStringLiteral("s1");
    s.lastCalibrationDate = kRegisterNow;
    s.attachment.pick(scaleFile, QStringLiteral("s.pdf"));
    ScaleCalibrationRepository().update(s);
    const QString extFile = AttachmentStore::put(QByteArray("%PDF e"), QStringLiteral("e.pdf"));
    FireExtinguisher f;
    f.id = QStringLiteral("f1");
    f.expiryDate = kRegisterNow;
    f.attachment.pick(extFile, QStringLiteral("e.pdf"));
    FireExtinguisherRepository().update(f);
    // doc still carries the id of the stored document, so this update overwrites that record and
    // the list keeps a single row to delete.
    doc.attachment.pick(AttachmentStore::put(QByteArray("%PDF d"), QStringLiteral("d.pdf")), QStringLiteral("d.pdf"));
    OfficialDocumentRepository().update(doc);

    // Each list holds exactly one record at this point, so deleting row 0 empties it.
    for (EntityListScaffold* list : std::initializer_list<EntityListScaffold*>{
             new ScaleCalibrationListScreen, new FireExtinguisherListScreen, new OfficialDocumentListScreen}) {
        push(list);
        // Lists load asynchronously; row 0 must be there before its deletion is asked for.
        waitFor([list] { return list->isLoaded(); });
        confirmDeleteFirst(list);
        shell->pop();
        pushed.reset();
    }
    EXPECT_TRUE(ScaleCalibrationRepository().all().empty());
    EXPECT_TRUE(FireExtinguisherRepository().all().empty());
    EXPECT_TRUE(OfficialDocumentRepository().all().empty());
    // A count of zero covers all the files put above, so no list may leave its bytes behind.
    EXPECT_EQ(AttachmentStore::stats().count, 0);
}

TEST_F(OfficeScreensTest, AFailingBoxKeepsTheFormOpenAndFilled)
{
    // The fixture's boxes are open by now and must be closed first, so that this one can be opened
    // again as locked.
    BoxStore::closeAll();
    test::openWithLockedBox(kFireExtinguishersBox);
    openBoxes();
    auto* form = new FireExtinguisherFormScreen;
    push(form);
    form->locationField()->setText(QStringLiteral("Depo"));
    form->contactField()->setText(QStringLiteral("Alev"));
    // This also proposes the expiry, so both dates are set and the save gets past the form's rules
    // to the box that fails.
    form->setLastFillDate(QDate(2025, 3, 12));
    // Only the beginning is compared, as the rest of the notice depends on the error.
    EXPECT_TRUE(clickSaveForNotice(form).startsWith(QStringLiteral("Kaydedilemedi: ")));
    EXPECT_EQ(shell->currentPage(), form);
    EXPECT_EQ(form->locationField()->text(), QStringLiteral("Depo"));
}

TEST_F(OfficeScreensTest, ListsAndFormsAsPictures)
{
    const QString file = AttachmentStore::put(QByteArray("%PDF x"), QStringLiteral("damga_beyannamesi_2025.pdf"));
    // Two dates around the present day, a near one, a middle one and a far one. 10 days is orange
    // in every register and 40 is green.
    const int offsets[] = {-5, 0, 3, 10, 40};
    for (const int days : offsets) {
        ScaleCalibration s;
        // The offset makes the ids distinct, "s-5" to "s40". With equal ids each update would
        // overwrite the record before it and the list would show one row.
        s.id = QStringLiteral("s%1").arg(days);
        s.brandModel = QStringLiteral("Densi DS-30 Hassas Terazi");
        s.serialNo = QStringLiteral("TR-0612-%1").arg(days);
        // One year back, because the default validity of one year brings the deadline to the
        // wanted day.
        s.lastCalibrationDate = inDays(days).addYears(-1);
        s.attachment.pick(file, QStringLiteral("damga_beyannamesi_2025.pdf"));
        ScaleCalibrationRepository().update(s);
        FireExtinguisher f;
        f.id = QStringLiteral("f%1").arg(days);
        f.location = QStringLiteral("Laboratuvar girişi");
        f.companyContact = QStringLiteral("Alev Söndürme Ltd. 0312 000 00 00");
        f.lastFillDate = inDays(days).addYears(-1);
        f.expiryDate = inDays(days);
        // All the records share the one stored file, which is enough for the pictures.
        f.attachment = s.attachment;
        FireExtinguisherRepository().update(f);
        OfficialDocument d;
        d.id = QStringLiteral("d%1").arg(days);
        d.documentName = QStringLiteral("İşyeri Açma ve Çalışma Ruhsatı");
        d.issuingAuthority = QStringLiteral("Belediye");
        d.validUntil = inDays(days);
        d.attachment = s.attachment;
        OfficialDocumentRepository().update(d);
    }
    // The first pass is a wide window at normal size, the second a narrow one with everything 1.3
    // times as large, where long names and contacts are most likely to run out of room.
    for (const double scale : {1.0, 1.3}) {
        // Declared before the screens are made and alive until the end of the pass, so the look
        // holds for every picture in it.
        test::ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        // Keeps the second pass from writing over the pictures of the first.
        const QString suffix = scale > 1 ? QStringLiteral("_narrow_1_3") : QString();
        const std::pair<QString, EntityListScaffold*> lists[] = {
            {QStringLiteral("scale_list"), new ScaleCalibrationListScreen},
            {QStringLiteral("extinguisher_list"), new FireExtinguisherListScreen},
            {QStringLiteral("document_list"), new OfficialDocumentListScreen},
        };
        for (const auto& [name, list] : lists) {
            push(list);
            // The explicit list = list is needed because a structured binding cannot be captured
            // by name in C++17.
            waitFor([list = list] { return list->isLoaded(); });
            // One row for each offset; fewer would mean that ids collided or the load was not
            // finished.
            EXPECT_EQ(list->listModel()->rowCount(), 5);
            EXPECT_TRUE(test::saveScreenshot(&window, name + suffix));
            shell->pop();
            pushed.reset();
        }
        // The forms are opened on stored records, so the pictures show filled fields and an
        // attachment.
        const std::pair<QString, EntityFormScaffold*> forms[] = {
            {QStringLiteral("scale_form"), new ScaleCalibrationFormScreen(ScaleCalibrationRepository().all().at(0))},
            {QStringLiteral("extinguisher_form"),
             new FireExtinguisherFormScreen(FireExtinguisherRepository().all().at(0))},
            {QStringLiteral("document_form"), new OfficialDocumentFormScreen(OfficialDocumentRepository().all().at(0))},
        };
        for (const auto& [name, form] : forms) {
            push(form);
            EXPECT_TRUE(test::saveScreenshot(&window, name + suffix));
            shell->pop();
            pushed.reset();
        }
    }
}
