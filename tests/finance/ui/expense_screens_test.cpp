// The expense overview, category list, category detail, form and table export.
#include "common/failing_box.h"
#include "finance/expense_category_repository.h"
#include "finance/expense_repository.h"
#include "finance/ui/expense_category_detail_screen.h"
#include "finance/ui/expense_category_list_screen.h"
#include "finance/ui/expense_form_screen.h"
#include "finance/ui/expense_list_screen.h"
#include "finance/ui/finance_form_parts.h"
#include "finance_screen_test.h"
#include "pdf/pdf_text.h"
#include "personal/attachment_store.h"
#include "personal/ui/attachment_picker_field.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/file_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Covers expenses from the overview through category and detail to the form and the PDF export.
// Tests put records in with store() or through the form and compare the screens with the
// repository. Deleting a category leaves its expenses in place, so several checks follow such
// records into the overview's extra card and into the export. Dates are offsets from a clock that
// reads 10 March 2025, which decides what falls into the current month.
class ExpenseScreensTest : public test::FinanceScreenTest {
protected:
    void TearDown() override
    {
        // The override set by the export test captures that test's local variables by reference,
        // so it must not outlive the test. Clearing it here also covers a test that ends early on
        // a failed ASSERT.
        setFileSaverOverride({});
        FinanceScreenTest::TearDown();
    }
    // Writes through the repository without the form, so the form's checks and defaults do not
    // apply. The result carries the stored id.
    Expense store(const ExpenseCategory& c, double amount, const QDateTime& date, bool included,
                  const QString& description = QStringLiteral("fatura"), RecordAttachment attachment = {})
    {
        NewExpense in;
        in.categoryId = c.id;
        in.categoryName = c.name;
        in.amount = amount;
        in.date = date;
        in.description = description;
        in.includeInTotal = included;
        in.attachment = std::move(attachment);
        return ExpenseRepository().add(in);
    }
    // The card must contain a label named "tutar"; its pointer is used without a check.
    static QString cardAmount(QWidget* card) { return card->findChild<QLabel*>(QStringLiteral("tutar"))->text(); }
};

} // namespace

TEST_F(ExpenseScreensTest, TheOverviewShowsTheIncludedBannerMonthTotalsAndDeletedCategories)
{
    ExpenseCategoryRepository categories;
    const ExpenseCategory rent = categories.add(QStringLiteral("Kira"));
    const ExpenseCategory water = categories.add(QStringLiteral("Su Gideri"));
    // Two days back is 8 March, in the current month; the water bill two months back falls in
    // January.
    store(rent, 300, kNow.addDays(-2), false);
    store(water, 80, kNow.addMonths(-2), false);

    auto* list = push(new ExpenseListScreen);
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Masraf İşlemleri"));
    // Neither expense is included in the total, so there is nothing for the banner to show.
    EXPECT_FALSE(list->banner()->isVisible());
    ASSERT_EQ(list->cards().size(), 2);
    EXPECT_EQ(cardAmount(list->cards()[0]), QStringLiteral("300,00 TL"));
    // The January bill does not count for March: the category keeps its card but shows zero, in
    // the muted outline colour.
    QLabel* zero = list->cards()[1]->findChild<QLabel*>(QStringLiteral("tutar"));
    EXPECT_EQ(zero->text(), QStringLiteral("0,00 TL"));
    EXPECT_EQ(zero->palette().color(QPalette::WindowText), AppTheme::current().scheme.outline);

    // One included expense of last year is enough for the banner; a deleted
    // category's expenses get their own card and still count.
    const ExpenseCategory gone = categories.add(QStringLiteral("Eski Tür"));
    // Dated 10 March 2024: the banner adds up included expenses of any date, while the category
    // cards above count the current month.
    store(gone, 1000, kNow.addYears(-1), true, QStringLiteral("eski"));
    // The expense is stored first and its category removed after, which leaves a record that
    // points to no category.
    categories.remove(gone.id);
    list->reload();
    EXPECT_TRUE(list->banner()->isVisible());
    EXPECT_TRUE(list->banner()->text().contains(QStringLiteral("1.000,00 TL")));
    ASSERT_EQ(list->cards().size(), 3);
    EXPECT_EQ(list->cards()[2]->objectName(), QStringLiteral("turu-silinmis"));
    screenshots(QStringLiteral("expense_list"));

    QTest::mouseClick(list->cards()[2], Qt::LeftButton);
    auto* detail = topPage<ExpenseCategoryDetailScreen>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->appBar()->title(), QStringLiteral("Türü silinmiş masraflar"));
    EXPECT_EQ(titles(detail->listView()), QStringList{QStringLiteral("1.000,00 TL")});
    // A new expense could not be filed under a category that no longer exists, so this page offers
    // no add button.
    EXPECT_FALSE(detail->addButton()->isVisible());
}

TEST_F(ExpenseScreensTest, TheDetailSearchesFromTheSixthExpenseAndMarksAttachments)
{
    const ExpenseCategory c = ExpenseCategoryRepository().add(QStringLiteral("Elektrik Gideri"));
    // Amounts run from 10 to 14 and dates from 10 back to 6 March. Only the first expense is
    // included in the total.
    for (int i = 0; i < 5; ++i)
        store(c, 10 + i, kNow.addDays(-i), i == 0, QStringLiteral("sayaç %1").arg(i));
    // An attachment known only by path and name, with no file id from the attachment store.
    RecordAttachment legacy;
    legacy.path = QStringLiteral("/yok/fis.jpg");
    legacy.name = QStringLiteral("fis.jpg");

    auto* detail = push(new ExpenseCategoryDetailScreen(c));
    EXPECT_FALSE(detail->searchField()->isVisible());
    // 10 + 11 + 12 + 13 + 14 = 60: this banner counts every expense of the category, included or
    // not.
    EXPECT_EQ(detail->banner()->text(), QStringLiteral("Toplam gider: <b>60,00 TL</b>"));
    // The sixth expense brings up the search field. Nine days back is 1 March, the oldest date, so
    // it lands in the last row.
    store(c, 5, kNow.addDays(-9), false, QStringLiteral("kaçak elektrik"), legacy);
    detail->reload();
    EXPECT_TRUE(detail->searchField()->isVisible());
    const RecordRow last = detail->listModel()->row(5);
    EXPECT_EQ(last.trailingGlyph, QStringLiteral("attach_file"));
    EXPECT_EQ(last.lines.at(1).text, QStringLiteral("01.03.2025"));
    EXPECT_EQ(detail->listModel()->row(0).lines.at(1).text, QStringLiteral("10.03.2025 · genel hesaba dahil"));
    // The search ignores case for Turkish letters too: Ç has to match ç.
    detail->setQuery(QStringLiteral("KAÇAK"));
    EXPECT_EQ(titles(detail->listView()), QStringList{QStringLiteral("5,00 TL")});
    detail->setQuery(QStringLiteral("yok böyle"));
    EXPECT_EQ(detail->shownEmptyText(), QStringLiteral("Sonuç bulunamadı."));
    // No row matches the query, yet the banner keeps the total of the whole category, 60 + 5 = 65.
    EXPECT_TRUE(detail->banner()->text().contains(QStringLiteral("65,00 TL")));
    detail->setQuery({});
    screenshots(QStringLiteral("expense_category_detail"));

    // Removing the attachment of an expense with only a path leaves none.
    auto* form = new ExpenseFormScreen(ExpenseRepository().byCategory(c.id).back());
    // Pushed on the shell directly, as the test runs save() itself and has no use for the form's
    // result.
    shell->push(form);
    ASSERT_TRUE(waitFor([&] { return form->isVisible(); }));
    // A path alone is enough for the attachment to count as set.
    EXPECT_TRUE(form->attachmentField()->value().isSet());
    form->attachmentField()->remove();
    test::runTask(form->save());
    const Expense saved = ExpenseRepository().byCategory(c.id).back();
    EXPECT_FALSE(saved.attachment.isSet());
    // The name must go with the path, or the record would keep the name of a file it no longer
    // has.
    EXPECT_FALSE(saved.attachment.name);
}

TEST_F(ExpenseScreensTest, TheFormChecksAmountAndCategoryStoresTheNameForABlankDescriptionAndKeepsInputOnFailure)
{
    // Empty, zero in two spellings and no number at all: an amount has to be above zero.
    for (const char* bad : {"", "0", "0,00", "abc"})
        EXPECT_EQ(ExpenseFormScreen::validateAmount(QString::fromUtf8(bad)), QStringLiteral("Geçerli bir tutar girin"))
            << bad;
    EXPECT_FALSE(ExpenseFormScreen::validateAmount(QStringLiteral("1.250,00")));

    // No category yet: the empty field says where one comes from.
    EXPECT_EQ(ExpenseFormScreen().categoryBox()->placeholderText(),
              QStringLiteral("Henüz masraf türü eklenmedi; aşağıdaki \"Yeni Masraf Türü Ekle\" ile ekleyin"));
    const ExpenseCategory c = ExpenseCategoryRepository().add(QStringLiteral("Kırtasiye Giderleri"));
    // Opened after the category was added, so its drop-down has an entry and asks for a choice.
    auto* form = push(new ExpenseFormScreen);
    EXPECT_EQ(form->categoryBox()->placeholderText(), QStringLiteral("Masraf türü seçin"));
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Yeni Masraf"));
    // Even a single category is not selected in advance; the user has to choose it.
    EXPECT_FALSE(form->selectedCategory());
    QTest::keyClicks(form->amountField(), QStringLiteral("125000"));
    EXPECT_EQ(form->amountField()->text(), QStringLiteral("1.250,00"));
    // The amount is already valid here, so the category alone stops this save.
    test::runTask(form->save());
    // The message is looked up under the widget around the drop-down, not under the drop-down
    // itself.
    EXPECT_EQ(form->fieldMessage(form->categoryBox()->parentWidget()), QStringLiteral("Masraf türü seçin"));
    EXPECT_TRUE(ExpenseRepository().all().empty());

    form->categoryBox()->setCurrentIndex(0);
    form->recurringTile()->setChecked(true);
    screenshots(QStringLiteral("expense_form"));
    // A failing write keeps the form open with its input.
    const auto box = BoxStore::box(kExpensesBox);
    test::FailingBox::install(kExpensesBox);
    test::runTask(form->save());
    EXPECT_EQ(notice(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->amountField()->text(), QStringLiteral("1.250,00"));
    // The next save uses the same form, which shows that a failed write can simply be repeated.
    BoxStore::registerBox(kExpensesBox, box);

    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    const Expense saved = ExpenseRepository().all().at(0);
    // The description was left blank, so the category's name is stored in its place.
    EXPECT_EQ(saved.description, QStringLiteral("Kırtasiye Giderleri"));
    EXPECT_EQ(saved.categoryId, c.id);
    EXPECT_DOUBLE_EQ(saved.amount, 1250);
    EXPECT_TRUE(saved.isRecurring);
    EXPECT_FALSE(saved.includeInTotal);
    // No date was picked, so the form's default of the current time is stored.
    EXPECT_EQ(saved.date, kNow);
}

TEST_F(ExpenseScreensTest, AReplacedReceiptIsReleasedAfterTheSave)
{
    const ExpenseCategory c = ExpenseCategoryRepository().add(QStringLiteral("Su Gideri"));
    // Both files are in the store before the form opens, so the save alone decides which one
    // stays.
    const QString oldId = AttachmentStore::put(QByteArrayLiteral("%PDF-1.4 eski"), QStringLiteral("eski.pdf"));
    RecordAttachment old;
    old.pick(oldId, QStringLiteral("eski.pdf"));
    const Expense e = store(c, 40, kNow, false, QStringLiteral("su"), old);
    const QString newId = AttachmentStore::put(QByteArrayLiteral("%PDF-1.4 yeni"), QStringLiteral("yeni.pdf"));

    auto* form = push(new ExpenseFormScreen(e));
    RecordAttachment replaced;
    replaced.pick(newId, QStringLiteral("yeni.pdf"));
    // Sets the new file on the field directly, in place of a choice in a file dialog.
    form->attachmentField()->setValue(replaced);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    // The old file is gone once the expense refers to the new one, and the new file must still be
    // readable.
    EXPECT_FALSE(AttachmentStore::bytes(oldId));
    EXPECT_TRUE(AttachmentStore::bytes(newId));
    EXPECT_EQ(ExpenseRepository().all().at(0).attachment.fileId, newId);
}

TEST_F(ExpenseScreensTest, TheCategoryDeleteNamesItsExpensesAndTheExportListsEveryExpense)
{
    const ExpenseCategory c = ExpenseCategoryRepository().add(QStringLiteral("Stopaj"));
    store(c, 1500, QDateTime(QDate(2025, 2, 1), QTime(9, 0)), true, QStringLiteral("şubat stopajı"));
    store(c, 20, QDateTime(QDate(2025, 3, 1), QTime(9, 0)), false, QStringLiteral("ığüşöç"));
    // The count of 2 comes from the stored expenses, so the note is read while the category still
    // exists.
    EXPECT_EQ(ExpenseCategoryListScreen::deleteNote(c),
              QStringLiteral("2 masraf kaydı bu türde; kayıtlar silinmez, \"Türü silinmiş masraflar\" altında kalır."));
    auto* categories = push(new ExpenseCategoryListScreen);
    EXPECT_EQ(categories->appBar()->title(), QStringLiteral("Masraf Türü Listesi"));
    screenshots(QStringLiteral("expense_categories"));
    // Removed before the export, which must still list both expenses.
    ExpenseCategoryRepository().remove(c.id);

    const QString target = QDir(AppPaths::documentsDir()).filePath(QStringLiteral("masraf.pdf"));
    QString suggested;
    // Stands in for the save dialog: it records the suggested name and answers with a fixed path,
    // so no window waits for the user.
    setFileSaverOverride([&](const SaveFileRequest& r) {
        suggested = r.suggestedName;
        return std::optional<QString>(target);
    });
    auto* list = push(new ExpenseListScreen);
    test::runTask(list->exportPdf());
    EXPECT_EQ(suggested, QStringLiteral("masraf_islemleri.pdf"));
    EXPECT_EQ(notice(), QStringLiteral("Kaydedildi: ") + target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The written file is read back as text, with its pages joined so that a search covers the
    // whole document.
    const QString text = extractPdfPages(file.readAll()).join(QLatin1Char('\n'));
    // Title, creation date, column headings, both values of the included column, Turkish letters
    // that the font must carry, and a formatted amount.
    for (const char* part : {"Masraf İşlemleri", "Oluşturulma: 10 Mart 2025", "Tarih", "Tür", "Açıklama", "Tutar",
                             "Dahil mi", "Evet", "Hayır", "ığüşöç", "1.500,00 TL"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // The newest expense comes first, so 1 March stands before 1 February although it was stored
    // later.
    EXPECT_LT(text.indexOf(QStringLiteral("01.03.2025")), text.indexOf(QStringLiteral("01.02.2025")));
}
