// The insurance hub, list and form, and the lease list, export and form.
#include "core/app_paths.h"
#include "finance/insurance_repository.h"
#include "finance/lease_contract_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "finance/ui/insurance_screens.h"
#include "finance/ui/lease_contract_screens.h"
#include "finance_screen_test.h"
#include "pdf/pdf_text.h"
#include "personal/attachment_store.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "widgets/app_bar.h"
#include "widgets/file_dialogs.h"
#include "widgets/list_card.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::waitFor;

namespace {

// Checks the insurance hub, list and form and the lease list, export and form, from a click to the
// stored record. Records are made through the repositories by small helpers, screens are pushed on
// the fixture's shell, and saved forms are awaited through "pushed". Dates are offsets from the
// fixture's fixed 10 March 2025, so leaseDay(5) is 15 March at midnight. Both record kinds share
// the save dialog override, which has to be cleared after each test.
QDateTime leaseDay(int offset) { return QDateTime(QDate(2025, 3, 10).addDays(offset), QTime(0, 0)); }

class InsuranceLeaseScreensTest : public test::FinanceScreenTest {
protected:
    // The lease export test installs savers that refer to its own locals, so the override is
    // removed before the fixture closes its window and boxes.
    void TearDown() override
    {
        setFileSaverOverride({});
        FinanceScreenTest::TearDown();
    }
    // Leaves the insurance type at its default. The hub test finds these records under
    // InsuranceType::eczane, so it depends on that default.
    static InsuranceRecord insurance(const QString& company, const QDateTime& due, std::optional<double> amount = {},
                                     std::optional<QString> note = {})
    {
        NewInsuranceRecord in;
        in.companyName = company;
        in.dueDate = due;
        in.amount = amount;
        in.note = note;
        return InsuranceRepository().add(in);
    }
    // The contact is the same for each lease, which the search by "0532" relies on. The start lies
    // 400 days back, on 4 February 2024, and the month counts from 1, so 3 is Mart and 9 is Eylül.
    static LeaseContract lease(const QString& name, double rent, int month, std::optional<QDateTime> end = {})
    {
        NewLeaseContract in;
        in.landlordName = name;
        in.landlordContact = QStringLiteral("0532 000 00 00");
        in.currentRentAmount = rent;
        in.startDate = leaseDay(-400);
        in.rentIncreaseMonth = month;
        in.contractEndDate = end;
        return LeaseContractRepository().add(in);
    }
    static QStringList lineTexts(const RecordRow& r)
    {
        QStringList out;
        for (const RecordRowLine& l : r.lines)
            out << l.text;
        return out;
    }
    // Returns the first notice that is not empty, or an empty string if none comes in time. A
    // message still on show from an earlier step would be returned at once, so call it when the
    // snack bar is empty.
    QString clickSaveForNotice(EntityFormScaffold* form)
    {
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QString text;
        waitFor([&] { return !(text = notice()).isEmpty(); });
        return text;
    }
};

} // namespace

// The rows come from records that are never stored, together with a fixed time, so the outcome
// rests on the record's fields alone.
TEST_F(InsuranceLeaseScreensTest, InsuranceCardsShowTheDueStateAndRedWhenOverdue)
{
    // The error colour is read from the current theme, not written out, so the check survives a
    // change of palette.
    const ColorScheme& s = AppTheme::current().scheme;
    struct Case {
        QDateTime due;
        QString state;
        bool red;
    } cases[] = {{leaseDay(-1), "Vadesi geçti", true},
                 {leaseDay(0), "Ödeme günü bugün", false},
                 {leaseDay(5), "Ödemeye 5 gün kaldı", false}};
    for (const Case& c : cases) {
        InsuranceRecord r;
        r.companyName = QStringLiteral("Axa");
        r.dueDate = c.due;
        r.amount = 1500;
        r.note = QStringLiteral("yıllık");
        const RecordRow row = InsuranceListScreen::recordRow(r, kNow);
        EXPECT_EQ(lineTexts(row),
                  QStringList({QStringLiteral("Vade: ") + formatDateLong(c.due) + QStringLiteral(" · 1.500,00 TL"),
                               c.state, "yıllık"}));
        // A due date of today is not yet overdue, even though its midnight lies before 15:30. Red
        // starts the day after.
        EXPECT_EQ(row.lines.at(1).color == s.error, c.red) << c.state.toStdString();
        // The date line turns bold under the same condition that turns the state line red.
        EXPECT_EQ(row.lines.at(0).bold, c.red);
        EXPECT_EQ(row.glyph, QStringLiteral("shield"));
        EXPECT_EQ(row.toggleTooltip, QStringLiteral("Ödedim"));
    }
    // Due yesterday but paid the day before that: the payment line replaces the overdue text. No
    // amount is set, so the date line ends after the date.
    InsuranceRecord paid;
    paid.dueDate = leaseDay(-1);
    paid.isPaid = true;
    paid.paidAt = leaseDay(-2);
    const RecordRow row = InsuranceListScreen::recordRow(paid, kNow);
    EXPECT_EQ(lineTexts(row), QStringList({"Vade: 9 Mart 2025", "Ödendi: 8 Mart 2025"}));
    EXPECT_TRUE(row.avatarFill.isValid());
    EXPECT_EQ(row.toggleTooltip, QStringLiteral("Ödenmedi olarak işaretle"));
}

// The list here is opened by the hub and not by push(), so the test gets hold of it through
// topPage().
TEST_F(InsuranceLeaseScreensTest, TheHubOpensAListWhosePaidToggleMovesRecordsBetweenTabs)
{
    auto* hub = push(new InsuranceHubScreen);
    EXPECT_EQ(hub->appBar()->title(), QStringLiteral("Sigorta İşlemleri"));
    EXPECT_EQ(hub->card(InsuranceType::receteKesinti)->title(), QStringLiteral("Reçete Kesinti Sigortası"));
    screenshots(QStringLiteral("insurance_hub"));
    // Allianz carries a document and Axa does not, so the deletion at the end can check that the
    // file goes with its record.
    const QString doc = AttachmentStore::put(QByteArrayLiteral("%PDF-1.4 police"), QStringLiteral("police.pdf"));
    NewInsuranceRecord withDoc;
    withDoc.companyName = QStringLiteral("Allianz");
    withDoc.dueDate = leaseDay(20);
    withDoc.attachment.pick(doc, QStringLiteral("police.pdf"));
    InsuranceRepository().add(withDoc);
    // Due in 3 days against 20 for Allianz, so Axa is listed first although it was stored second.
    insurance(QStringLiteral("Axa"), leaseDay(3), 1200);

    QTest::mouseClick(hub->card(InsuranceType::eczane), Qt::LeftButton);
    // The click makes the hub push the list. Null means that it never became visible, and
    // everything below needs it.
    auto* list = topPage<InsuranceListScreen>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Eczane Sigortası"));
    EXPECT_EQ(list->addButton()->toolTip(), QStringLiteral("Yeni Eczane Sigortası"));
    EXPECT_FALSE(list->searchField()->isVisible());
    EXPECT_EQ(titles(list->listView()), QStringList({"Axa", "Allianz"}));
    EXPECT_EQ(list->tabBar()->tabText(1), QStringLiteral("Ödenmişler (0)"));
    screenshots(QStringLiteral("insurance_list_pending"));

    // Row 0 is Axa. The list reloads some time after the click, so the tab's count is awaited
    // before anything is read.
    test::FinanceScreenTest::clickRow(list->listView(), 0, &RecordRowDelegate::Parts::toggle);
    ASSERT_TRUE(waitFor([&] { return list->tabBar()->tabText(1) == QStringLiteral("Ödenmişler (1)"); }));
    EXPECT_EQ(list->tabBar()->tabText(0), QStringLiteral("Ödenecekler (1)"));
    QTest::mouseClick(list->tabBar(), Qt::LeftButton, {}, list->tabBar()->tabRect(1).center());
    ASSERT_TRUE(waitFor([&] { return list->tab() == 1; }));
    EXPECT_EQ(titles(list->listView()), QStringList({"Axa"}));
    // The payment date is the fixture's "now", written without the time of day.
    EXPECT_EQ(list->listModel()->row(0).lines.at(1).text, QStringLiteral("Ödendi: 10 Mart 2025"));
    screenshots(QStringLiteral("insurance_list_paid"));
    // Paid was the wrong state after all: a second click on the same button takes the record back,
    // and the tab becomes empty.
    test::FinanceScreenTest::clickRow(list->listView(), 0, &RecordRowDelegate::Parts::toggle);
    ASSERT_TRUE(waitFor([&] { return list->listModel()->rowCount() == 0; }));
    EXPECT_EQ(list->shownEmptyText(), QStringLiteral("Ödenmiş kayıt yok."));
    // Axa is again the soonest due, hence index 0. Its paid date must be cleared along with the
    // flag.
    EXPECT_FALSE(InsuranceRepository().pendingByType(InsuranceType::eczane).at(0).paidAt);

    // Deleting the record with a document releases it.
    list->setTab(0);
    // The action below goes by row number, so the order is asserted first; otherwise a changed
    // sort would delete Axa and leave the document in place.
    ASSERT_EQ(titles(list->listView()).at(1), QStringLiteral("Allianz"));
    list->rowActions(1).onDelete();
    QDialog* confirm = dialog(QStringLiteral("silme-onayi"));
    ASSERT_NE(confirm, nullptr);
    press(confirm, QStringLiteral("Sil"));
    ASSERT_TRUE(waitFor([&] { return list->listModel()->rowCount() == 1; }));
    // The file belonged to the deleted record alone, so its bytes must be gone as well.
    EXPECT_FALSE(AttachmentStore::bytes(doc));
}

// The paid state is not edited in this form. The test marks the record as paid between two saves
// to prove that the second one carries the state over.
TEST_F(InsuranceLeaseScreensTest, TheInsuranceFormChecksSavesAndLeavesThePaidStateAlone)
{
    auto* form = push(new InsuranceFormScreen(InsuranceType::receteKesinti));
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Yeni Reçete Kesinti Sigortası"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return form->fieldMessage(form->companyField()) == QStringLiteral("Zorunlu alan"); }));
    // The spaces are there on purpose: the stored name must come out trimmed.
    form->companyField()->setText(QStringLiteral("  Anadolu Sigorta "));
    // With the company filled in, the save gets as far as the due date. That one is reported in
    // the snack bar, not at the field.
    EXPECT_EQ(clickSaveForNotice(form), QStringLiteral("Lütfen vade tarihini seçin."));
    EXPECT_TRUE(InsuranceRepository().all().empty());
    // The last two digits are decimals, so 500000 reads as 5.000,00 and is stored as 5000.
    QTest::keyClicks(form->amountField(), QStringLiteral("500000"));
    EXPECT_EQ(form->amountField()->text(), QStringLiteral("5.000,00"));
    // A policy number of spaces must be stored as none, not as an empty or blank text.
    form->policyField()->setText(QStringLiteral("  "));
    pickDay(form->dueDateField(), QDate(2025, 6, 1));
    form->dashboardToggle()->setShowOnDashboard(false);
    screenshots(QStringLiteral("insurance_form"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The form closed with true, so the record can be read back now; reading before the task has
    // ended could find nothing.
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    InsuranceRecord saved = InsuranceRepository().all().at(0);
    EXPECT_EQ(saved.type, InsuranceType::receteKesinti);
    EXPECT_EQ(saved.companyName, QStringLiteral("Anadolu Sigorta"));
    EXPECT_EQ(saved.amount, 5000.0);
    EXPECT_FALSE(saved.policyNumber);
    EXPECT_TRUE(DashboardVisibilityRepository().isHidden(saved.reminderId()));

    InsuranceRepository().markPaid(saved);
    form = push(new InsuranceFormScreen(InsuranceType::receteKesinti, saved));
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Reçete Kesinti Sigortası Düzenle"));
    EXPECT_EQ(form->amountField()->text(), QStringLiteral("5.000,00"));
    EXPECT_FALSE(form->dashboardToggle()->showOnDashboard());
    // Emptying the field must remove the stored amount, not keep the old 5000 and not turn it into
    // zero.
    form->amountField()->clear();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    const InsuranceRecord edited = InsuranceRepository().all().at(0);
    EXPECT_TRUE(edited.isPaid);
    // The date set by markPaid() is still there after the edit, next to the amount that was
    // cleared.
    EXPECT_EQ(edited.paidAt, kNow);
    EXPECT_FALSE(edited.amount);
}

TEST_F(InsuranceLeaseScreensTest, LeaseRowsTheIncreaseChipAndTheExport)
{
    // 25000.6 shows the two ways of writing the rent: rounded to 25001 on the card, exact as
    // 25.000,60 in the export. The increase month is March, the month of the fixed "now", which
    // brings up the chip.
    lease(QStringLiteral("Bora Yılmaz"), 25000.6, 3, leaseDay(100));
    lease(QStringLiteral("ahmet Şen"), 18000, 9);
    auto* list = push(new LeaseContractListScreen);
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Kira Sözleşmeleri Takibi"));
    // Names are sorted without regard to case. Plain character order would put the capital "B"
    // before the small "a".
    EXPECT_EQ(titles(list->listView()), QStringList({"ahmet Şen", "Bora Yılmaz"}));
    const RecordRow& bora = list->listModel()->row(1);
    EXPECT_EQ(lineTexts(bora), QStringList({"Kira: 25001 TL", "Artış ayı: Mart", "Sözleşme bitiş: 18.06.2025"}));
    ASSERT_TRUE(bora.chip);
    EXPECT_EQ(bora.chip->text, QStringLiteral("ARTIŞ DÖNEMİ"));
    // September is not the current month, so there is no chip, and without an end date the third
    // line is left out.
    const RecordRow& ahmet = list->listModel()->row(0);
    EXPECT_EQ(lineTexts(ahmet), QStringList({"Kira: 18000 TL", "Artış ayı: Eylül"}));
    EXPECT_FALSE(ahmet.chip);
    // The contact is not on the card, but the search covers it, so both leases stay.
    list->setQuery(QStringLiteral("0532"));
    EXPECT_EQ(list->listModel()->rowCount(), 2);
    screenshots(QStringLiteral("lease_list"));

    const std::vector<QStringList> rows = LeaseContractListScreen::tableRows(LeaseContractRepository().all());
    ASSERT_EQ(rows.size(), 2u);
    // A contract without an end has a dash in that column, so the row keeps its four cells.
    EXPECT_EQ(rows[0], QStringList({"ahmet Şen", "18.000,00 TL", "Eylül", "-"}));
    EXPECT_EQ(rows[1], QStringList({"Bora Yılmaz", "25.000,60 TL", "Mart", "18.06.2025"}));

    list->setQuery(QStringLiteral("bora")); // the export ignores the search
    // Cancelled first: the saver was asked once, and no message follows. The count rules out an
    // export that ended before asking.
    int asked = 0;
    setFileSaverOverride([&](const SaveFileRequest&) {
        ++asked;
        return std::optional<QString>();
    });
    test::runTask(list->exportPdf());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(notice(), QString());
    const QString target = QDir(AppPaths::documentsDir()).filePath(QStringLiteral("kira.pdf"));
    QString suggested;
    // This time a path is returned. The suggested name is kept to show that the screen proposes
    // it, whatever the user chooses.
    setFileSaverOverride([&](const SaveFileRequest& r) {
        suggested = r.suggestedName;
        return std::optional<QString>(target);
    });
    test::runTask(list->exportPdf());
    EXPECT_EQ(suggested, QStringLiteral("kira_sozlesmeleri.pdf"));
    EXPECT_EQ(notice(), QStringLiteral("Kaydedildi: ") + target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = extractPdfPages(file.readAll()).join(QLatin1Char('\n'));
    // "ahmet Şen" does not match the query "bora", so his row in the PDF proves that the export
    // took the whole list.
    for (const char* part : {"Kira Sözleşmeleri Takibi", "Oluşturulma: 10 Mart 2025", "Mülk Sahibi", "Kira Tutarı",
                             "Artış Ayı", "Sözleşme Bitiş", "ahmet Şen", "Bora Yılmaz", "25.000,60 TL", "Eylül"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

// Each failed save gets one step further: first the rent, then the dates, so the order of the
// fills matters.
TEST_F(InsuranceLeaseScreensTest, TheLeaseFormChecksTheRentAndTheDatesAndCoversBothReminders)
{
    auto* form = push(new LeaseContractFormScreen);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Yeni Kira Sözleşmesi"));
    form->nameField()->setText(QStringLiteral(" Bora Yılmaz "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(
        waitFor([&] { return form->fieldMessage(form->rentField()) == QStringLiteral("Geçerli bir tutar girin"); }));
    // An empty rent is refused but a typed zero is accepted, so the next save stops at the missing
    // start date and month.
    QTest::keyClicks(form->rentField(), QStringLiteral("0"));
    EXPECT_EQ(clickSaveForNotice(form), QStringLiteral("Lütfen başlangıç tarihini ve artış ayını seçin."));
    EXPECT_EQ(form->fieldMessage(form->rentField()), QString()); // zero is a valid rent
    pickDay(form->startDateField(), QDate(2024, 9, 1));
    form->monthField()->setValue(9);
    form->dashboardToggle()->setShowOnDashboard(false);
    screenshots(QStringLiteral("lease_form"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    LeaseContract saved = LeaseContractRepository().all().at(0);
    // The spaces typed around the name are gone in the stored record.
    EXPECT_EQ(saved.landlordName, QStringLiteral("Bora Yılmaz"));
    EXPECT_DOUBLE_EQ(saved.currentRentAmount, 0);
    EXPECT_EQ(saved.rentIncreaseMonth, 9);
    EXPECT_FALSE(saved.contractEndDate);
    // Kept for the checks after the second save too, so it has to see changes that the form makes
    // later.
    const DashboardVisibilityRepository visibility;
    // A lease has two reminders, one for the increase and one for the end, and the form's single
    // switch hides both. This holds even here, where no end date is set.
    EXPECT_TRUE(visibility.isHidden(saved.increaseReminderId()));
    EXPECT_TRUE(visibility.isHidden(saved.endReminderId()));

    form = push(new LeaseContractFormScreen(saved));
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Kira Sözleşmesini Düzenle"));
    // A stored zero comes back as 0,00. An empty field would fail the rent check on the next save.
    EXPECT_EQ(form->rentField()->text(), QStringLiteral("0,00"));
    EXPECT_FALSE(form->dashboardToggle()->showOnDashboard());
    form->dashboardToggle()->setShowOnDashboard(true);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    // Turning the switch on again must bring back both reminders, not just one of them.
    EXPECT_FALSE(visibility.isHidden(saved.increaseReminderId()));
    EXPECT_FALSE(visibility.isHidden(saved.endReminderId()));
}
