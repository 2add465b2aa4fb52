// The bank list and the loan list, form and detail.
#include "common/failing_box.h"
#include "core/background_tasks.h"
#include "finance/bank_repository.h"
#include "finance/loan_repository.h"
#include "finance/ui/bank_list_screen.h"
#include "finance/ui/finance_form_parts.h"
#include "finance/ui/loan_detail_screen.h"
#include "finance/ui/loan_form_screen.h"
#include "finance/ui/loan_list_screen.h"
#include "finance_screen_test.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "widgets/app_bar.h"
#include "widgets/style_helpers.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Drives the bank and loan screens through clicks, typed keys and direct calls, then checks both
// what the screens show and what the repositories hold. A test opens a screen with push(), and the
// fixture's pushed then holds the task that ends with that screen's result, so it is moved out
// once to read it. Where a write has to fail, the real box is kept aside, replaced by a failing
// one and registered again before the next write. Expected dates follow the test clock, which
// reads 10 March 2025 until a test moves it.
class LoanScreensTest : public test::FinanceScreenTest {
protected:
    // A stored loan of 1.200 TL over 12 months at 0 % from 5 February 2025.
    Loan storeLoan(const QString& bank, double downPayment = 0, int months = 12)
    {
        // No rate is set here, so the plan rests on the default of 0 %: 1200 over 12 months gives
        // 100 a month, over 2 months 600.
        NewLoan in;
        // The tests that call this store no bank with this id, so the names they expect on screen
        // come from bankName.
        in.bankId = QStringLiteral("b");
        in.bankName = bank;
        in.downPaymentAmount = downPayment;
        in.firstInstallmentDate = QDate(2025, 2, 5).startOfDay();
        in.installmentCount = months;
        in.principalAmount = 1200;
        // The returned loan carries the id that the detail screen and the removal need.
        return LoanRepository().add(in);
    }
};

} // namespace

TEST_F(LoanScreensTest, TheBankListAddsTrimmedNamesRefusesBlanksAndEditsInItsDialog)
{
    auto* list = push(new BankListScreen);
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Banka Listesi"));
    EXPECT_EQ(list->shownEmptyText(), QStringLiteral("Henüz banka eklenmedi."));
    EXPECT_EQ(list->addButton()->toolTip(), QStringLiteral("Yeni Banka"));

    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    QDialog* d = dialog(QStringLiteral("banka-dialogu"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Yeni Banka"));
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("banka-adi"));
    // Focus arrives only once the event loop has run, so it is waited for instead of being read
    // once.
    EXPECT_TRUE(waitFor([&] { return name->hasFocus(); }));
    // Three blanks are not an empty text; only a check of the trimmed name refuses them.
    QTest::keyClicks(name, QStringLiteral("   "));
    press(d, QStringLiteral("Kaydet"));
    // A refused save leaves the dialog open, and the same dialog is corrected and saved below.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("banka-adi-hatasi"))->text(), QStringLiteral("Zorunlu alan"));
    EXPECT_TRUE(hasFieldError(name));
    // setText replaces the blanks typed before. The two leading spaces and the trailing one must
    // be gone from the stored name.
    name->setText(QStringLiteral("  Ziraat Bankası "));
    d->findChild<QPlainTextEdit*>(QStringLiteral("banka-notu"))->setPlainText(QStringLiteral(" Merkez şube "));
    press(d, QStringLiteral("Kaydet"));
    // The row appears only after the dialog's save has come back to the list, so the count is
    // polled.
    EXPECT_TRUE(waitFor([&] { return list->listModel()->rowCount() == 1; }));
    // Read through a new repository object, so the check is on the stored record and not on what
    // the list shows.
    Bank stored = BankRepository().all().at(0);
    EXPECT_EQ(stored.name, QStringLiteral("Ziraat Bankası"));
    EXPECT_EQ(stored.note, QStringLiteral("Merkez şube"));
    EXPECT_EQ(list->listModel()->row(0).lines.at(0).text, QStringLiteral("Merkez şube"));
    // This bank is added behind the screen's back; the list learns of it through reload().
    BankRepository().add(QStringLiteral("Ziraat Bankası"), std::nullopt);
    list->reload();
    EXPECT_EQ(list->listModel()->rowCount(), 2); // the same name twice is fine

    // A tap opens the edit dialog; a blank note becomes none.
    test::FinanceScreenTest::clickRow(list->listView(), 0, &RecordRowDelegate::Parts::text);
    d = dialog(QStringLiteral("banka-dialogu"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Banka Düzenle"));
    d->findChild<QLineEdit*>(QStringLiteral("banka-adi"))->setText(QStringLiteral("Akbank"));
    d->findChild<QPlainTextEdit*>(QStringLiteral("banka-notu"))->setPlainText(QStringLiteral("  "));
    press(d, QStringLiteral("Kaydet"));
    EXPECT_TRUE(waitFor([&] { return titles(list->listView()).first() == QStringLiteral("Akbank"); }));
    // The note must be unset, which is not the same as an optional holding an empty string.
    EXPECT_FALSE(BankRepository().all().at(0).note);
    screenshots(QStringLiteral("bank_list"));
}

TEST_F(LoanScreensTest, PickModeReturnsANewBankAtOnceAndATappedOneWithoutAWrite)
{
    // Kept whole, because the picker's result is compared with this record below.
    const Bank garanti = BankRepository().add(QStringLiteral("Garanti"), std::nullopt);
    // The argument true turns on pick mode: a tap then ends the screen with a bank instead of
    // opening the edit dialog.
    auto* picker = push(new BankListScreen(true));
    EXPECT_EQ(picker->appBar()->title(), QStringLiteral("Banka Seç"));
    EXPECT_FALSE(picker->listModel()->hasMenu(0));
    EXPECT_EQ(picker->listModel()->row(0).trailingGlyph, QStringLiteral("chevron_right"));
    // Holds the real box, since the failing one takes over its name in the store.
    const auto banks = BoxStore::box(kBanksBox);
    test::FailingBox::install(kBanksBox); // a tap must not write
    test::FinanceScreenTest::clickRow(picker->listView(), 0, &RecordRowDelegate::Parts::text);
    // Moving pushed out uses it up; the next push() has to fill it again before another result can
    // be read.
    EXPECT_EQ(pickedBank(test::runTask(std::move(*pushed))), garanti);

    // The second half adds a bank, which needs a box that can be written.
    BoxStore::registerBox(kBanksBox, banks);
    picker = push(new BankListScreen(true));
    QTest::mouseClick(picker->addButton(), Qt::LeftButton);
    QDialog* d = dialog(QStringLiteral("banka-dialogu"));
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit*>(QStringLiteral("banka-adi"))->setText(QStringLiteral("QNB"));
    press(d, QStringLiteral("Kaydet"));
    // Saving the dialog ends the picker too: the new bank is the result without another tap in the
    // list.
    const std::optional<Bank> added = pickedBank(test::runTask(std::move(*pushed)));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name, QStringLiteral("QNB"));
    // Garanti and QNB: picking the existing bank has not stored a second copy of it.
    EXPECT_EQ(BankRepository().all().size(), 2u);
}

TEST_F(LoanScreensTest, TheFormPreviewsThePlanAndChecksItsFieldsBeforeSaving)
{
    auto* form = push(new LoanFormScreen);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Yeni Banka Kredisi"));
    EXPECT_EQ(form->countBox()->currentText(), QStringLiteral("12 ay"));
    EXPECT_EQ(form->countBox()->count(), 120);
    // The preview needs a principal, a rate and a first date; the steps below supply them one at a
    // time.
    EXPECT_FALSE(form->previewBox()->isVisible());

    // The amount field fills from the right, and the last two digits typed are the decimals. That
    // is why eight digits make 120.000,00.
    QTest::keyClicks(form->principalField(), QStringLiteral("12000000")); // 120.000,00
    EXPECT_EQ(form->principalField()->text(), QStringLiteral("120.000,00"));
    // Zero is a valid rate, not a missing one: the preview below appears with it.
    QTest::keyClicks(form->rateField(), QStringLiteral("0"));
    EXPECT_FALSE(form->previewBox()->isVisible()); // no first date yet
    pickDay(form->firstDateField(), QDate(2025, 4, 15));
    EXPECT_TRUE(form->previewBox()->isVisible());
    // At 0 % the payment is the plain share, 120.000 / 12 = 10.000.
    EXPECT_EQ(form->paymentLabel()->text(), QStringLiteral("Aylık taksit tutarı: 10.000,00 TL"));
    EXPECT_EQ(form->totalLabel()->text(), QStringLiteral("Toplam geri ödeme: 120.000,00 TL"));
    // Items are found by their month count, kept as item data, so the test does not depend on
    // their position. 120.000 / 24 = 5.000.
    form->countBox()->setCurrentIndex(form->countBox()->findData(24));
    EXPECT_EQ(form->paymentLabel()->text(), QStringLiteral("Aylık taksit tutarı: 5.000,00 TL"));
    // Enters 5.000,00. The payment must not move: taking it off the principal would give 115.000 /
    // 24, about 4.791,67.
    QTest::keyClicks(form->downPaymentField(), QStringLiteral("500000"));
    EXPECT_EQ(form->paymentLabel()->text(), QStringLiteral("Aylık taksit tutarı: 5.000,00 TL"));
    form->rateField()->setText(QStringLiteral("1,5"));
    // Kept for two comparisons: with the dotted spelling of the rate just below, and with the
    // payment of the stored loan at the end.
    const double withComma = form->preview()->payment;
    // Comma and dot both have to work as the decimal sign; a dot read as a thousands separator
    // would turn 1.5 into 15.
    form->rateField()->setText(QStringLiteral("1.5"));
    EXPECT_EQ(form->preview()->payment, withComma);
    pickDay(form->firstDateField(), QDate(2025, 5, 31));
    // June has no 31st, so the second installment of a plan that starts on 31 May falls on the
    // month's last day.
    EXPECT_EQ(form->preview()->installments.at(1).dueDate, QDate(2025, 6, 30).startOfDay());

    // The checks: the rate, the bank, then the first date's pre-check.
    for (const char* bad : {"-1", "abc"}) {
        // "-1" is a number below the allowed range, "abc" is no number at all; both get the same
        // message.
        form->rateField()->setText(QString::fromUtf8(bad));
        EXPECT_FALSE(form->previewBox()->isVisible());
        // save() is run to its end here, so the field messages can be read right after it without
        // waiting.
        test::runTask(form->save());
        EXPECT_EQ(form->fieldMessage(form->rateField()), QStringLiteral("Geçerli bir oran girin")) << bad;
    }
    // This message comes from the same save as the rate's: one failed check does not keep the
    // other from being shown.
    EXPECT_EQ(form->fieldMessage(form->bankField()), QStringLiteral("Banka seçin"));
    // Right under the drop-down, as in the other forms, and above "Yeni Banka Ekle".
    QLabel* message = nullptr;
    // Message labels share one object name, so the right one is found by its text and by being
    // shown within the form.
    for (QLabel* l : form->findChildren<QLabel*>(QStringLiteral("alan-mesaji")))
        if (l->isVisibleTo(form) && l->text() == QStringLiteral("Banka seçin"))
            message = l;
    ASSERT_NE(message, nullptr);
    // Positions are mapped to the form, because y values relative to different parents could not
    // be compared.
    const auto top = [form](QWidget* w) { return w->mapTo(form, QPoint(0, 0)).y(); };
    QComboBox* banks = form->bankField()->comboBox();
    // No bank yet: the empty field says where one comes from.
    EXPECT_EQ(banks->count(), 0);
    EXPECT_EQ(banks->placeholderText(),
              QStringLiteral("Henüz banka eklenmedi; aşağıdaki \"Yeni Banka Ekle\" ile ekleyin"));
    // The message starts at or below the lower edge of the drop-down, and the button at or below
    // the lower edge of the message.
    EXPECT_GE(top(message), top(banks) + banks->height());
    EXPECT_GE(top(form->bankField()->addButton()), top(message) + message->height());
    // The loop left "abc" in the field. A valid rate is needed for the save, and 1.5 for the
    // comparison with withComma.
    form->rateField()->setText(QStringLiteral("1.5"));

    // "Yeni Banka Ekle": the picker adds a bank, and the form selects it.
    QTest::mouseClick(form->bankField()->addButton(), Qt::LeftButton);
    auto* picker = topPage<BankListScreen>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isPickMode());
    QTest::mouseClick(picker->addButton(), Qt::LeftButton);
    QDialog* d = dialog(QStringLiteral("banka-dialogu"));
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit*>(QStringLiteral("banka-adi"))->setText(QStringLiteral("Vakıfbank"));
    press(d, QStringLiteral("Kaydet"));
    // One press sets off a chain: the dialog stores the bank, the picker ends with it and the form
    // selects it. Waiting for the selection covers all of it.
    ASSERT_TRUE(waitFor([&] { return form->bankField()->selected().has_value(); }));
    EXPECT_EQ(form->bankField()->comboBox()->currentText(), QStringLiteral("Vakıfbank"));
    // With a bank to choose the empty field asks for a choice again.
    EXPECT_EQ(banks->placeholderText(), QStringLiteral("Banka seçin"));
    // Choosing a bank clears the message at once, with no second save.
    EXPECT_TRUE(form->fieldMessage(form->bankField()).isEmpty());
    // The picker is gone and the same form object is on top again, so the values entered before
    // are still there.
    EXPECT_EQ(topPage<LoanFormScreen>(), form);
    screenshots(QStringLiteral("loan_form"));

    // Switched off so that the save has a hidden mark to write, which is checked at the end.
    form->dashboardToggle()->setShowOnDashboard(false);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The form opened the picker itself, not through push(), so pushed still belongs to the form.
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    const Loan loan = LoanRepository().all().at(0);
    EXPECT_EQ(loan.bankNameFallback, QStringLiteral("Vakıfbank"));
    EXPECT_EQ(loan.installmentCount, 24);
    EXPECT_EQ(loan.monthlyInterestRatePercent, 1.5);
    EXPECT_EQ(loan.downPaymentAmount, 5000.0);
    EXPECT_EQ(loan.principalAmount, 120000.0);
    EXPECT_FALSE(loan.disbursementDate);
    // The stored loan works out its payment itself; it must agree with what the preview promised.
    EXPECT_DOUBLE_EQ(loan.monthlyPayment(), withComma);
    // The mark is kept apart from the loan, under a key made of a prefix and the loan's id.
    EXPECT_TRUE(DashboardVisibilityRepository().isHidden(QStringLiteral("bkredi_") + loan.id));
}

TEST_F(LoanScreensTest, WithoutTheFirstDateTheSnackBarAsksForIt)
{
    // Bank, principal and rate are all filled in, so the first date is the one thing that stops
    // the save.
    BankRepository().add(QStringLiteral("Halkbank"), std::nullopt);
    auto* form = push(new LoanFormScreen);
    form->bankField()->comboBox()->setCurrentIndex(0);
    QTest::keyClicks(form->principalField(), QStringLiteral("100000"));
    QTest::keyClicks(form->rateField(), QStringLiteral("2"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The missing date is reported in the snack bar, not as a message under a field, so the notice
    // is awaited.
    EXPECT_TRUE(waitFor([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("Lütfen ilk taksit ödeme tarihini seçin."));
    EXPECT_TRUE(LoanRepository().all().empty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(LoanScreensTest, ListRowsTellTheStateOfTheNextInstallment)
{
    Loan due = storeLoan(QStringLiteral("Akbank"));            // 5 Feb overdue
    Loan paid = storeLoan(QStringLiteral("Yapı Kredi"), 0, 1); // one installment
    // Installments are numbered from 1 here, while model rows count from 0. The call also updates
    // the loan passed in, which is why statusLine() can be given the same object below.
    LoanRepository().setInstallmentPaid(paid, 1, true);
    storeLoan(QStringLiteral("Denizbank"));
    LoanRepository().setInstallmentPaid(due, 1, true); // next: 5 March, overdue

    EXPECT_EQ(LoanListScreen::statusLine(due), QStringLiteral("Sıradaki taksit gecikti: 5 Mart 2025"));
    // The due date is stored as midnight, already eight hours past at 08:00. The comparison must
    // go by day, or this would read as overdue.
    TrClock::setNow(QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
    EXPECT_EQ(LoanListScreen::statusLine(due), QStringLiteral("Sıradaki taksidin ödeme günü bugün (5 Mart 2025)"));
    // From 1 to 5 March makes the 4 days in the text. The clock stays on this day for the rest of
    // the test.
    TrClock::setNow(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
    EXPECT_EQ(LoanListScreen::statusLine(due), QStringLiteral("Sıradaki taksit: 5 Mart 2025 · 4 gün kaldı"));
    EXPECT_EQ(LoanListScreen::statusLine(paid), QStringLiteral("Kredi tamamen ödendi"));
    // A default loan has no installments, which must not be mistaken for a loan with every
    // installment paid.
    Loan empty;
    EXPECT_EQ(LoanListScreen::statusLine(empty), QStringLiteral("Taksit planı bulunamadı."));

    auto* list = push(new LoanListScreen);
    // The rows do not follow the order of storing: Yapı Kredi was stored before Denizbank.
    EXPECT_EQ(titles(list->listView()),
              (QStringList{QStringLiteral("Akbank"), QStringLiteral("Denizbank"), QStringLiteral("Yapı Kredi")}));
    const RecordRow akbank = list->listModel()->row(0);
    EXPECT_EQ(akbank.lines.at(0).text, QStringLiteral("Aylık taksit: 100,00 TL"));
    // One of twelve payments of 100 is ticked: 1.200 - 100 = 1.100.
    EXPECT_EQ(akbank.lines.at(1).text, QStringLiteral("Kalan borç: 1.100,00 TL (1/12 ödendi)"));
    // Row 2 is the fully paid loan, marked by a check glyph on a green avatar.
    EXPECT_EQ(list->listModel()->row(2).glyph, QStringLiteral("check_circle"));
    EXPECT_EQ(list->listModel()->row(2).avatarFill, QColor(0x43, 0xA0, 0x47));
    // The Turkish capital İ has to match the small i in "Denizbank"; a plain case fold would not
    // pair them.
    list->setQuery(QStringLiteral("DENİZ"));
    EXPECT_EQ(titles(list->listView()), QStringList{QStringLiteral("Denizbank")});
    // Clearing the query brings every row back, so row 0 is Akbank again for the click below.
    list->setQuery({});
    // A loan row offers delete but no edit: the edit action is left empty.
    EXPECT_EQ(list->rowActions(0).onEdit, nullptr);
    EXPECT_TRUE(list->rowActions(0).onDelete);
    screenshots(QStringLiteral("loan_list"));

    test::FinanceScreenTest::clickRow(list->listView(), 0, &RecordRowDelegate::Parts::text);
    auto* detail = topPage<LoanDetailScreen>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->appBar()->title(), QStringLiteral("Akbank"));
}

TEST_F(LoanScreensTest, TheDetailTicksInstallmentsAndKeepsExtraPaymentsAndTheBalance)
{
    const Loan stored = storeLoan(QStringLiteral("Garanti"), 250);
    // The screen gets only the id and loads the loan itself, so it can also find that the loan has
    // gone.
    auto* detail = push(new LoanDetailScreen(stored.id));
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Ana Para")), QStringLiteral("1.200,00 TL"));
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Aylık Faiz Oranı")), QStringLiteral("%0.00"));
    EXPECT_EQ(detail->summaryValue(QStringLiteral("İlk Taksit Tarihi")), QStringLiteral("5 Şubat 2025"));
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Peşin Ödeme")), QStringLiteral("250,00 TL"));
    // storeLoan() sets no disbursement date, and the lookup of that label then gives an empty
    // string.
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Krediyi Kullandırma Tarihi")), QString());
    // The down payment is shown, never subtracted: the balance is the unpaid principal.
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Kalan Borç Bakiyesi")), QStringLiteral("1.200,00 TL"));
    EXPECT_TRUE(detail->extrasEmptyLabel()->isVisible());
    EXPECT_EQ(detail->planModel()->rowCount(), 12);

    // A real click on the first installment's check box.
    test::FinanceScreenTest::clickRow(detail->planView(), 0, &RecordRowDelegate::Parts::avatar);
    // The tick is stored after the click returns; the row is read only once the loan counts one
    // paid installment.
    EXPECT_TRUE(waitFor([&] { return detail->loan()->paidCount() == 1; }));
    RecordRow first = detail->planModel()->row(0);
    EXPECT_EQ(first.leadingCheck, true);
    EXPECT_TRUE(first.struckTitle);
    EXPECT_EQ(first.title, QStringLiteral("1. Taksit · 5 Şubat 2025"));
    ASSERT_EQ(first.lines.size(), 2u);
    // The paid date is the day of the tick on the test clock, not the due date of 5 February.
    EXPECT_EQ(first.lines[1].text, QStringLiteral("Ödendi: 10 Mart 2025"));
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Kalan Borç Bakiyesi")), QStringLiteral("1.100,00 TL"));
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Ödenen Taksit")), QStringLiteral("1 / 12"));
    // A second toggle undoes the first: the line with the paid date goes and the balance returns
    // to 1.200.
    detail->toggleInstallment(0);
    EXPECT_EQ(detail->planModel()->row(0).lines.size(), 1u);
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Kalan Borç Bakiyesi")), QStringLiteral("1.200,00 TL"));

    // An extra payment above the rest: zero lira while installments stay unpaid.
    QTest::mouseClick(detail->addExtraButton(), Qt::LeftButton);
    QDialog* d = dialog(QStringLiteral("ara-odeme-dialogu"));
    ASSERT_NE(d, nullptr);
    auto* amount = d->findChild<QLineEdit*>(QStringLiteral("ara-odeme-tutari"));
    EXPECT_TRUE(waitFor([&] { return amount->hasFocus(); }));
    // Pressed with the amount still empty, which must be refused with the dialog left open.
    press(d, QStringLiteral("Ekle"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("ara-odeme-tutari-hatasi"))->text(),
              QStringLiteral("Geçerli bir tutar girin"));
    EXPECT_TRUE(hasFieldError(amount));
    QTest::keyClicks(amount, QStringLiteral("500000"));
    d->findChild<QLineEdit*>(QStringLiteral("ara-odeme-notu"))->setText(QStringLiteral(" ikramiye "));
    press(d, QStringLiteral("Ekle"));
    ASSERT_TRUE(waitFor([&] { return detail->extrasModel()->rowCount() == 1; }));
    // The dialog was given no date, so the payment takes the current time.
    EXPECT_EQ(detail->loan()->extraPayments.at(0).date, kNow);
    EXPECT_EQ(detail->extrasModel()->row(0).title, QStringLiteral("5.000,00 TL"));
    EXPECT_EQ(detail->extrasModel()->row(0).lines.at(0).text, QStringLiteral("10 Mart 2025 · ikramiye"));
    // 1.200 - 5.000 would be -3.800; the balance stops at zero.
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Kalan Borç Bakiyesi")), QStringLiteral("0,00 TL"));
    // The extra payment ticks no installment, so the plan keeps its 12 rows and the note for a
    // fully paid loan stays away despite the zero balance.
    EXPECT_EQ(detail->planModel()->rowCount(), 12);
    EXPECT_TRUE(detail->summaryNote().isEmpty());
    screenshots(QStringLiteral("loan_detail"));

    // A failing tick: the message, and the stored state.
    const auto loans = BoxStore::box(kLoansBox);
    test::FailingBox::install(kLoansBox);
    test::FinanceScreenTest::clickRow(detail->planView(), 1, &RecordRowDelegate::Parts::avatar);
    EXPECT_TRUE(waitFor([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    // Row 1 was unpaid before the click, and the refused write must not leave it looking ticked.
    EXPECT_EQ(detail->planModel()->row(1).leadingCheck, false);
    // Needed before the next step, since deleting the extra payment writes to this box.
    BoxStore::registerBox(kLoansBox, loans);

    // The delete button removes the payment at once.
    test::FinanceScreenTest::clickRow(detail->extrasView(), 0, &RecordRowDelegate::Parts::toggle);
    EXPECT_TRUE(waitFor([&] { return detail->extrasModel()->rowCount() == 0; }));
    EXPECT_TRUE(detail->extrasEmptyLabel()->isVisible());

    // Deleted elsewhere.
    LoanRepository().remove(stored.id);
    detail->reload();
    EXPECT_EQ(detail->notFoundText(), QStringLiteral("Kayıt bulunamadı (silinmiş olabilir)."));
    // With no loan to take a bank name from, the title falls back to a general one.
    EXPECT_EQ(detail->appBar()->title(), QStringLiteral("Kredi Detayı"));
}

TEST_F(LoanScreensTest, AFullyPaidLoanSaysSoInGreen)
{
    // Two installments of 600 each; the loan counts as paid only when both are ticked.
    Loan loan = storeLoan(QStringLiteral("Garanti"), 0, 2);
    LoanRepository().setInstallmentPaid(loan, 1, true);
    LoanRepository().setInstallmentPaid(loan, 2, true);
    auto* detail = push(new LoanDetailScreen(loan.id));
    EXPECT_EQ(detail->summaryNote(), QStringLiteral("Bu kredi tamamen ödenmiştir."));
    EXPECT_EQ(detail->summaryValue(QStringLiteral("Kalan Borç Bakiyesi")), QStringLiteral("0,00 TL"));
}
