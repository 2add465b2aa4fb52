// The SGK invoice form: entry, money fields, replacing by number, delete and a failing save.
#include "sgk_ui_support.h"

#include "common/failing_box.h"
#include "common/themed_look.h"
#include "core/tr_date.h"
#include "personal/attachment_store.h"
#include "personal/ui/date_fields.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_form_parts.h"
#include "sgk/ui/sgk_invoice_form_screen.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Serves both as the pinned clock and as the dates of the stored records. A new form takes its
// defaults from it: the period 2026-02 and this very moment as the invoice date.
const QDateTime kFormNow(QDate(2026, 2, 3), QTime(9, 15));

// Drives the invoice form through its widgets and checks the outcome in repo. Widgets are found by
// object name, save is run as a task, and a result given to open receives its value once the form
// closes.
class SgkInvoiceFormTest : public test::SgkScreenTest {
protected:
    void SetUp() override
    {
        SgkScreenTest::SetUp();
        TrClock::setNow(kFormNow);
    }
    // Finds an input by object name and type, a QLineEdit unless told otherwise. A wrong name or
    // type gives null, while a hidden field is still found, so visibility has to be checked
    // separately.
    template <typename T = QLineEdit>
    static T* field(QWidget* form, const char* key)
    {
        return form->findChild<T*>(QString::fromLatin1(key));
    }
    // The date picker shown over the window, once one is; null when none shows.
    DatePickerDialog* shownDatePicker()
    {
        DatePickerDialog* picker = nullptr;
        // The dialog appears some time after the click, so this polls for it. A closed picker may
        // still be a child of the window, which is why just a visible one counts. If the wait runs
        // out, picker is still null and the caller has to check it.
        waitFor([&] {
            for (auto* d : window.findChildren<DatePickerDialog*>())
                if (d->isVisible())
                    picker = d;
            return picker != nullptr;
        });
        return picker;
    }
    SgkRepository repo;
};

// Builds a record in memory with a number, a period and dates, and leaves the amounts and the
// count at their defaults. It does not save: a test that needs the record in the store calls
// saveInvoice itself.
SgkInvoice stored(const QString& id, const QString& no)
{
    SgkInvoice i;
    i.id = id;
    i.invoiceNo = no;
    i.period = QStringLiteral("2025-12");
    i.invoiceDate = kFormNow;
    i.createdAt = kFormNow;
    return i;
}

} // namespace

TEST_F(SgkInvoiceFormTest, ANewInvoiceWithOnlyItsNumber)
{
    std::optional<QVariant> result;
    auto* form = open(new SgkInvoiceFormScreen, &result);
    test::saveScreenshot(form, QStringLiteral("sgk_invoice_form_new"));
    // Without a number the save ends with a message and a marked field, and nothing reaches the
    // store. The form stays open, and the same one is filled in below.
    test::runTask(form->save());
    EXPECT_TRUE(test::showsText(form, QStringLiteral("Fatura numarası gerekli.")));
    EXPECT_TRUE(hasFieldError(field(form, "fatura-no")));
    EXPECT_TRUE(repo.invoices().empty());

    // The number is saved without the spaces around it. The blank texts in the next three fields
    // must become missing values, not strings of spaces.
    field(form, "fatura-no")->setText(QStringLiteral("  SGK2026000000051 "));
    field(form, "dokum-no")->setText(QStringLiteral("   "));
    field(form, "ettn")->setText(QStringLiteral(" "));
    field<QPlainTextEdit>(form, "not")->setPlainText(QStringLiteral("  "));
    test::runTask(form->save());
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    const auto all = repo.invoices();
    ASSERT_EQ(all.size(), 1u);
    const SgkInvoice& i = all[0];
    EXPECT_EQ(i.invoiceNo, QStringLiteral("SGK2026000000051"));
    // Period, group and date were not entered; these are the form's defaults, with the first and
    // the last taken from the clock.
    EXPECT_EQ(i.period, QStringLiteral("2026-02"));
    EXPECT_EQ(i.group, SgkInvoiceGroup::aGrubu);
    EXPECT_EQ(i.invoiceDate, kFormNow);
    EXPECT_FALSE(i.receivedAt.has_value());
    EXPECT_FALSE(i.fileNo.has_value());
    EXPECT_FALSE(i.ettn.has_value());
    EXPECT_FALSE(i.note.has_value());
    EXPECT_FALSE(i.prescriptionCount.has_value()); // not entered: unknown, not 0
    // An empty amount is saved as 0, unlike the empty count above, which stays unknown.
    EXPECT_EQ(i.totalPayable, 0);
}

// The group drop-down and the date fields look as in the other record forms.
TEST_F(SgkInvoiceFormTest, TheDropDownAndTheDateFieldsHaveTheLookOfTheOtherForms)
{
    auto* form = open(new SgkInvoiceFormScreen);
    // The expected look is read from a combo box styled on the spot instead of being written out,
    // so a change of the shared style does not break this test. The DateField below serves the
    // date rows in the same way.
    QComboBox filled;
    styleFilledComboBox(&filled);
    EXPECT_EQ(field<QComboBox>(form, "fatura-grup")->styleSheet(), filled.styleSheet());
    const DateField dated(QStringLiteral("Tarih"), QDate(2026, 2, 3));
    for (const char* key : {"donem", "fatura-tarihi", "sgk-ulasma"}) {
        auto* row = field<SgkPickerRow>(form, key);
        ASSERT_TRUE(row) << key;
        EXPECT_EQ(row->styleSheet(), dated.styleSheet()) << key;
        EXPECT_EQ(row->focusPolicy(), Qt::StrongFocus) << key;
    }
    EXPECT_EQ(field<SgkPickerRow>(form, "fatura-tarihi")->valueText(), QStringLiteral("03.02.2026"));
    EXPECT_EQ(field<SgkPickerRow>(form, "sgk-ulasma")->valueText(), QStringLiteral("seçilmedi"));
    // Beside the captioned "Reçete sayısı" the date field keeps the height of
    // the other date fields, its foot in line with the text field's.
    ASSERT_TRUE(waitFor([&] { return field<SgkPickerRow>(form, "sgk-ulasma")->isVisible(); }));
    QWidget* received = field<SgkPickerRow>(form, "sgk-ulasma");
    EXPECT_EQ(received->height(), field<SgkPickerRow>(form, "fatura-tarihi")->height());
    QWidget* count = field(form, "recete-sayisi");
    // The two widgets may sit in different parents, so the lower edge of each is mapped to the
    // form before the vertical positions are compared.
    EXPECT_EQ(received->mapTo(form, QPoint(0, received->height())).y(),
              count->mapTo(form, QPoint(0, count->height())).y());
    // Created after the comparisons, so that the themed look is in force just for the screenshot
    // and not for the style sheets checked above.
    const test::ThemedLook look(1.0);
    test::saveScreenshot(form, QStringLiteral("sgk_invoice_form_dates"));
}

TEST_F(SgkInvoiceFormTest, MoneyCountsGroupsAndCountry)
{
    SgkInvoice edit = stored(QStringLiteral("a"), QStringLiteral("SGK1"));
    edit.serviceFee = 1234.5;
    edit.prescriptionCount = 0;
    auto* form = open(new SgkInvoiceFormScreen(edit));
    // A total of 0 opens as an empty field, while a count of 0 is shown as "0", because for the
    // count an empty field means unknown.
    EXPECT_EQ(field(form, "toplam-odenecek")->text(), QString());
    EXPECT_EQ(field(form, "hizmet-bedeli")->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(field(form, "recete-sayisi")->text(), QStringLiteral("0"));

    QLineEdit* total = field(form, "toplam-odenecek");
    // Digits fill the amount from the right and the last two are the decimals, so 12345 becomes
    // 123,45.
    QTest::keyClicks(total, QStringLiteral("12345"));
    EXPECT_EQ(total->text(), QStringLiteral("123,45"));
    QLineEdit* fee = field(form, "hizmet-bedeli");
    fee->selectAll();
    // Clearing the fee leaves the field empty, and the save below turns that into 0 instead of
    // keeping the old 1234.5.
    QTest::keyClick(fee, Qt::Key_Backspace);
    EXPECT_EQ(fee->text(), QString());
    QLineEdit* vat = field(form, "recete-kdvli");
    // Sixteen digits are typed and fifteen are kept: thirteen before the comma and two after. The
    // last 6 is dropped instead of moving the amount on by one place.
    QTest::keyClicks(vat, QStringLiteral("1234567890123456"));
    EXPECT_EQ(vat->text(), QStringLiteral("1.234.567.890.123,45"));
    field(form, "recete-sayisi")->setText(QStringLiteral(" 12 "));

    auto* group = field<QComboBox>(form, "fatura-grup");
    QWidget* country = field(form, "ulke");
    EXPECT_FALSE(country->isVisibleTo(form));
    // The country field shows for the group yurtdisi. A country is typed while it is visible, and
    // then the group changes again, so the save has to drop a text that is still in a hidden
    // field.
    group->setCurrentIndex(group->findData(int(SgkInvoiceGroup::yurtdisi)));
    EXPECT_TRUE(country->isVisibleTo(form));
    field(form, "ulke")->setText(QStringLiteral("Almanya"));
    processEventsFor(20);
    test::saveScreenshot(form, QStringLiteral("sgk_invoice_form_edit"));
    group->setCurrentIndex(group->findData(int(SgkInvoiceGroup::bGrubu)));
    EXPECT_FALSE(country->isVisibleTo(form));

    test::runTask(form->save());
    // The record was never stored before, so this one comes from the save alone. It keeps the id
    // "a" the form was opened with, which is how an edit replaces its record instead of adding
    // another.
    const SgkInvoice saved = repo.invoices().at(0);
    EXPECT_DOUBLE_EQ(saved.totalPayable, 123.45);
    EXPECT_DOUBLE_EQ(saved.serviceFee, 0);
    EXPECT_DOUBLE_EQ(saved.prescriptionTotalWithVat, 1234567890123.45);
    EXPECT_EQ(saved.prescriptionCount, 12);
    EXPECT_EQ(saved.group, SgkInvoiceGroup::bGrubu);
    EXPECT_FALSE(saved.countryLabel.has_value());
    EXPECT_EQ(saved.id, QStringLiteral("a"));
}

TEST_F(SgkInvoiceFormTest, PeriodPickerStart)
{
    // Without a period the picker starts in January of the current year, not in the current month.
    // A key with a readable year but no valid month keeps the year, so 2024-xx gives January 2024,
    // and a full key gives the first day of its month.
    EXPECT_EQ(SgkInvoiceFormScreen::periodPickerStart(QString()), QDate(2026, 1, 1));
    EXPECT_EQ(SgkInvoiceFormScreen::periodPickerStart(QStringLiteral("2024-xx")), QDate(2024, 1, 1));
    EXPECT_EQ(SgkInvoiceFormScreen::periodPickerStart(QStringLiteral("2025-03")), QDate(2025, 3, 1));
}

// An invoice read without its period (a PDF page with no "Dönem Başlangıcı"):
// the form asks for the period and saves nothing until one is picked.
TEST_F(SgkInvoiceFormTest, AnInvoiceWithoutAPeriodIsSavedOnlyWithOne)
{
    SgkInvoice odd = stored(QStringLiteral("a"), QStringLiteral("SGK1"));
    odd.period = QString();
    odd.totalPayable = 10000;
    // The record is stored as it is, so that the check after the refused save can compare the
    // store with odd and notice an unwanted write.
    repo.saveInvoice(odd);
    std::optional<QVariant> result;
    auto* form = open(new SgkInvoiceFormScreen(odd), &result);
    auto* row = form->findChild<SgkPickerRow*>(QStringLiteral("donem"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->valueText(), QStringLiteral("Seçiniz"));
    EXPECT_FALSE(test::showsText(form, QStringLiteral("Faturanın dönemini seçin.")));

    // Saved from the foot of the form: the request for the period is brought into view.
    field<QPlainTextEdit>(form, "not")->setPlainText(QStringLiteral("elle düzeltildi"));
    auto* scroll = form->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    processEventsFor(20);
    // The form must really be scrolled away from the top. If it fitted the window, the check that
    // the period row is in view would pass without any scrolling back.
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    test::runTask(form->save());
    processEventsFor(20);
    test::saveScreenshot(form, QStringLiteral("sgk_invoice_form_no_period"));
    // The row's rectangle is mapped into the viewport and must lie inside it completely; a row
    // partly cut off does not pass.
    EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size())));
    EXPECT_TRUE(test::showsText(form, QStringLiteral("Faturanın dönemini seçin.")));
    EXPECT_TRUE(hasFieldError(row));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(repo.invoices(), std::vector<SgkInvoice>{odd}); // nothing written
    EXPECT_FALSE(form->isSaving());

    // A key that names no month is no period either.
    odd.period = QStringLiteral("2025-13");
    // A second form over the first. An unreadable period is shown as it stands, so the user sees
    // what is stored, yet saving it is refused just like an empty one.
    auto* other = open(new SgkInvoiceFormScreen(odd));
    EXPECT_EQ(other->findChild<SgkPickerRow*>(QStringLiteral("donem"))->valueText(), QStringLiteral("2025-13"));
    test::runTask(other->save());
    EXPECT_TRUE(test::showsText(other, QStringLiteral("Faturanın dönemini seçin.")));
    // Closes the second form so that the first is on top again. The pointer row belongs to that
    // first form, which has stayed open since its refused save.
    shell->pop();
    processEventsFor(20);

    QTest::mouseClick(row, Qt::LeftButton);
    DatePickerDialog* picker = shownDatePicker();
    ASSERT_TRUE(picker);
    // The picker gives a whole day, but the form keeps just its month: 20 January 2025 is shown as
    // Ocak 2025 and saved as 2025-01.
    picker->calendar()->setSelectedDate(QDate(2025, 1, 20));
    picker->okButton()->click();
    ASSERT_TRUE(waitFor([&] { return row->valueText() == QStringLiteral("Ocak 2025"); }));
    // Picking a period clears the message and the mark at once, without waiting for the next save.
    EXPECT_FALSE(test::showsText(form, QStringLiteral("Faturanın dönemini seçin.")));
    EXPECT_FALSE(hasFieldError(row));
    test::runTask(form->save());
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    const auto all = repo.invoices();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].period, QStringLiteral("2025-01"));
    // The note was typed before the refused save, so this shows that the refusal did not lose the
    // other input.
    EXPECT_EQ(all[0].note, QStringLiteral("elle düzeltildi"));
}

// An invoice read without its date (a list row that gives none): the form
// shows no date and saves none until the pharmacist picks a day.
TEST_F(SgkInvoiceFormTest, AnInvoiceWithoutADateKeepsNoneUntilOneIsPicked)
{
    SgkInvoice undated = stored(QStringLiteral("a"), QStringLiteral("SGK1"));
    undated.invoiceDate.reset();
    repo.saveInvoice(undated);
    // First makes sure that a missing date survives being stored and read back. Without that, the
    // comparison after the form's save would say nothing about the form.
    ASSERT_EQ(repo.invoices(), std::vector<SgkInvoice>{undated});
    std::optional<QVariant> result;
    auto* form = open(new SgkInvoiceFormScreen(undated), &result);
    auto* row = field<SgkPickerRow>(form, "fatura-tarihi");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->valueText(), QStringLiteral("Seçiniz"));
    test::saveScreenshot(form, QStringLiteral("sgk_invoice_form_no_date"));
    // The date is not asked for: nothing comes from it.
    test::runTask(form->save());
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(repo.invoices(), std::vector<SgkInvoice>{undated});

    // The result still holds the value from the first form. Unless it is emptied, the later wait
    // would succeed at once, before the second form has saved.
    result.reset();
    form = open(new SgkInvoiceFormScreen(undated), &result);
    row = field<SgkPickerRow>(form, "fatura-tarihi");
    QTest::mouseClick(row, Qt::LeftButton);
    DatePickerDialog* picker = shownDatePicker();
    ASSERT_TRUE(picker);
    // The calendar has to open on some day, and today is just its starting point. The invoice gets
    // a date when a day is confirmed with OK.
    EXPECT_EQ(picker->calendar()->selectedDate(), kFormNow.date()); // opens on today, stores nothing yet
    picker->calendar()->setSelectedDate(QDate(2026, 1, 5));
    picker->okButton()->click();
    ASSERT_TRUE(waitFor([&] { return row->valueText() == QStringLiteral("05.01.2026"); }));
    test::runTask(form->save());
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    // The picked day is stored with the time at the start of the day, unlike the date of a new
    // invoice, which carries the clock's time.
    EXPECT_EQ(repo.invoices().at(0).invoiceDate, QDate(2026, 1, 5).startOfDay());
}

// The prescription count is not required: an invoice without one opens with
// the field empty, an empty field saves none (null), never a guessed 0. A
// typed whole number is saved; any other text is refused and saves nothing.
TEST_F(SgkInvoiceFormTest, AnEmptyPrescriptionCountSavesNoneAndATypoIsRefused)
{
    // The column written has two kinds of nothing: Record(nullptr) means the save succeeds and
    // stores null, while std::nullopt means it is refused. In the same way, a null typed leaves
    // the field alone, and "  " replaces 12 by a blank, which is saved as unknown.
    const struct {
        const char* name;
        std::optional<int> stored;
        const char* shown;
        const char* typed;             // null: left as shown
        std::optional<Record> written; // none: refused
    } cases[] = {
        {"unknown kept", std::nullopt, "", nullptr, Record(nullptr)},
        {"zero kept", 0, "0", nullptr, Record(0)},
        {"count kept", 12, "12", nullptr, Record(12)},
        {"cleared", 12, "12", "  ", Record(nullptr)},
        {"typed", std::nullopt, "", " 40 ", Record(40)},
        {"letters", std::nullopt, "", "12a", std::nullopt},
        {"negative", 12, "12", "-3", std::nullopt},
    };
    for (const auto& c : cases) {
        SgkInvoice invoice = stored(QStringLiteral("a"), QStringLiteral("SGK1"));
        invoice.prescriptionCount = c.stored;
        repo.saveInvoice(invoice);
        // A copy of the raw record before the save. A refused case must leave exactly this in the
        // box, and an accepted one is checked on the raw value, where null and 0 differ.
        const Record before = *box(kSgkInvoicesBox)->get(QStringLiteral("a"));
        std::optional<QVariant> result;
        auto* form = open(new SgkInvoiceFormScreen(invoice), &result);
        QLineEdit* count = field(form, "recete-sayisi");
        ASSERT_TRUE(count) << c.name;
        EXPECT_EQ(count->text(), QString::fromLatin1(c.shown)) << c.name;
        if (c.typed)
            count->setText(QString::fromLatin1(c.typed));
        // Turns null when the form is destroyed, which the plain pointer form cannot tell.
        QPointer<QWidget> shown(form);
        test::runTask(form->save());
        processEventsFor(20);
        if (c.written) {
            ASSERT_TRUE(waitFor([&] { return result.has_value(); })) << c.name;
            EXPECT_EQ((*box(kSgkInvoicesBox)->get(QStringLiteral("a")))["prescriptionCount"], *c.written) << c.name;
            continue;
        }
        EXPECT_EQ(*box(kSgkInvoicesBox)->get(QStringLiteral("a")), before) << c.name; // nothing written
        // The form stays, with the message under the field.
        EXPECT_FALSE(result.has_value()) << c.name;
        // If the form has closed against expectation, form may soon point to a destroyed widget.
        // The loop waits for its end and goes on with the next case instead of looking for the
        // message in it.
        if (result) {
            waitFor([&] { return shown.isNull(); });
            continue;
        }
        auto* error = form->findChild<QLabel*>(QStringLiteral("recete-sayisi-hata"));
        EXPECT_TRUE(error && error->isVisibleTo(form)
                    && error->text() == QStringLiteral("Reçete sayısı bir tam sayı olmalı; bilinmiyorsa boş bırakın."))
            << c.name;
        EXPECT_TRUE(hasFieldError(count)) << c.name;
        test::saveScreenshot(form, QStringLiteral("sgk_invoice_form_bad_count"));
        // Leaves the refused form, so that the next case starts without it on top. Closing it also
        // gives the result a value, which is why the check that result is empty comes earlier.
        shell->pop();
        ASSERT_TRUE(waitFor([&] { return result.has_value(); })) << c.name;
    }
}

// The form stops in the middle of save to ask before it replaces another invoice. Vazgeç must
// leave the stored record alone and the form usable; Sil must leave just the new invoice under
// that number.
TEST_F(SgkInvoiceFormTest, SavingUnderAnotherInvoicesNumberAsksFirst)
{
    SgkInvoice other = stored(QStringLiteral("other"), QStringLiteral("SGK7"));
    AttachmentStore::isOpen(); // the store opens lazily
    repo.saveInvoice(other);
    auto* form = open(new SgkInvoiceFormScreen);
    field(form, "fatura-no")->setText(QStringLiteral("SGK7"));
    // The task is kept and not run to its end yet, because it waits for an answer to the dialog.
    // Running it to completion before a button is pressed would never finish.
    auto first = form->save();
    QDialog* d = test::visibleConfirm(&window);
    ASSERT_TRUE(d);
    EXPECT_TRUE(test::showsText(d, QStringLiteral("Aynı numaralı fatura var")));
    test::pressButton(d, QStringLiteral("Vazgeç"));
    test::runTask(std::move(first));
    EXPECT_EQ(repo.invoices().at(0).id, QStringLiteral("other"));
    EXPECT_FALSE(form->isSaving());

    // The same form is saved again, which works because the cancelled attempt has ended its saving
    // state.
    auto second = form->save();
    d = test::visibleConfirm(&window);
    ASSERT_TRUE(d);
    test::pressButton(d, QStringLiteral("Sil"));
    test::runTask(std::move(second));
    const auto all = repo.invoices();
    ASSERT_EQ(all.size(), 1u);
    // A single record with another id shows that the old invoice was removed and the new one
    // stored, instead of the old one being overwritten under its own id.
    EXPECT_NE(all[0].id, QStringLiteral("other"));
}

TEST_F(SgkInvoiceFormTest, DeleteAsksAndKeepsThePayments)
{
    const SgkInvoice i = stored(QStringLiteral("a"), QStringLiteral("SGK1"));
    repo.saveInvoice(i);
    SgkPayment p;
    p.id = QStringLiteral("p");
    // The payment is tied to the invoice by number. Deleting the invoice must leave this record in
    // the store, as the dialog's text promises.
    p.invoiceNo = QStringLiteral("SGK1");
    p.date = kFormNow;
    p.createdAt = kFormNow;
    repo.savePayment(p);
    std::optional<QVariant> result;
    auto* form = open(new SgkInvoiceFormScreen(i), &result);
    auto task = form->confirmDelete();
    QDialog* d = test::visibleConfirm(&window);
    ASSERT_TRUE(d);
    EXPECT_TRUE(test::showsText(d, QStringLiteral("\"SGK1\" kalıcı olarak silinecek.\n\nBu faturaya bağlanan banka "
                                                  "hareketleri silinmez, yalnız eşleşmesiz kalır.")));
    // While the question is open the form has not closed. Deleting comes after Sil, and then the
    // result turns true.
    EXPECT_FALSE(result.has_value());
    test::pressButton(d, QStringLiteral("Sil"));
    test::runTask(std::move(task));
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool());
    EXPECT_TRUE(repo.invoices().empty());
    EXPECT_EQ(repo.payments().size(), 1u);
}

TEST_F(SgkInvoiceFormTest, AFailingSaveKeepsTheInputAndEndsSaving)
{
    // The box is replaced before the form opens, so the save meets the failure. It is reported in
    // the snack bar, the form stays open with its text, and the save button works again for
    // another try.
    test::FailingBox::install(kSgkInvoicesBox);
    auto* form = open(new SgkInvoiceFormScreen);
    field(form, "fatura-no")->setText(QStringLiteral("SGK1"));
    test::runTask(form->save());
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    EXPECT_EQ(field(form, "fatura-no")->text(), QStringLiteral("SGK1"));
    EXPECT_FALSE(form->isSaving());
    EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("fatura-kaydet"))->isEnabled());
}
