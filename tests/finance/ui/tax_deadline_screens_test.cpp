// The tax-calendar list and form.
#include "common/failing_box.h"
#include "finance/tax_deadline_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "finance/ui/tax_deadline_form_screen.h"
#include "finance/ui/tax_deadline_list_screen.h"
#include "finance_screen_test.h"
#include "widgets/app_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// The tests here rest on the fixture's clock: 17 May 2025 is 68 days off, so today is 10 March
// 2025 and every expected date and cycle key follows from that.
class TaxScreensTest : public test::FinanceScreenTest {};

// Months are numbered from 1, the same numbering that monthChip() and selectedMonths() use.
const std::vector<int> kEveryMonth{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

} // namespace

TEST_F(TaxScreensTest, TheListShowsTheNextDateTheChipAndTheDoneMark)
{
    TaxDeadlineRepository repo;
    // The returned item is kept because markCompletedCurrentCycle() needs it; the second item
    // stays pending for contrast.
    TaxDeadlineItem kdv = repo.add(QStringLiteral("KDV Beyannamesi"), kEveryMonth, 26, QStringLiteral("muhasebeci"));
    repo.add(QStringLiteral("Geçici Vergi Beyannamesi"), {2, 5, 8, 11}, 17, std::nullopt);
    repo.markCompletedCurrentCycle(kdv);

    auto* list = push(new TaxDeadlineListScreen);
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Vergi/SGK Resmi Takvimi"));
    EXPECT_TRUE(list->noticeLabel()->isVisible());
    EXPECT_TRUE(
        list->noticeLabel()->text().startsWith(QStringLiteral("Bu takvimdeki tarihler genel bilgi amaçlıdır.")));
    EXPECT_EQ(titles(list->listView()),
              (QStringList{QStringLiteral("KDV Beyannamesi"), QStringLiteral("Geçici Vergi Beyannamesi")}));
    const RecordRow done = list->listModel()->row(0);
    // Completing the cycle does not move the date on: with today at 10 March, the next 26th is
    // still 26 March.
    EXPECT_EQ(done.lines.at(0).text, QStringLiteral("Sıradaki: 26 Mart 2025 · Bu dönem tamamlandı"));
    // A done row carries the filled avatar in place of the chip with the days left.
    EXPECT_FALSE(done.chip);
    EXPECT_TRUE(done.avatarFill.isValid());
    // The tooltip names what a click would do next, so a done row offers the way back and a
    // pending one the completion.
    EXPECT_EQ(done.toggleTooltip, QStringLiteral("Tamamlanmadı olarak işaretle"));
    const RecordRow pending = list->listModel()->row(1);
    // Of the months 2, 5, 8 and 11, 17 February has already passed, which makes 17 May the next
    // date.
    EXPECT_EQ(pending.lines.at(0).text, QStringLiteral("Sıradaki: 17 Mayıs 2025"));
    ASSERT_TRUE(pending.chip);
    EXPECT_EQ(pending.chip->text, QStringLiteral("68 gün kaldı"));
    EXPECT_EQ(pending.toggleTooltip, QStringLiteral("Bu dönem tamamlandı"));
    // The word stands only in the note, and its capital İ has to match the small i of the stored
    // text.
    list->setQuery(QStringLiteral("MUHASEBECİ"));
    EXPECT_EQ(titles(list->listView()), QStringList{QStringLiteral("KDV Beyannamesi")});
    list->setQuery(QStringLiteral("geçici"));
    EXPECT_EQ(list->listModel()->rowCount(), 1);
    list->setQuery({});
    screenshots(QStringLiteral("tax_calendar"));

    test::FinanceScreenTest::clickRow(list->listView(), 1, &RecordRowDelegate::Parts::toggle);
    EXPECT_TRUE(waitFor([&] { return !list->listModel()->row(1).chip; }));
    // The cycle key is the year and month of the due date, May, and not the month in which the
    // mark was set.
    EXPECT_EQ(repo.all().at(1).lastCompletedCycleKey, QStringLiteral("2025-05"));

    // The real box is held here because the failing one takes over its name in the store; it is
    // registered again before the form opens.
    const auto box = BoxStore::box(kTaxDeadlinesBox);
    test::FailingBox::install(kTaxDeadlinesBox);
    // Row 0 is done, so this toggle tries to take the mark away; after the failed write the row
    // must still look done.
    list->toggle(0);
    EXPECT_EQ(notice(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    EXPECT_TRUE(list->listModel()->row(0).avatarFill.isValid());
    BoxStore::registerBox(kTaxDeadlinesBox, box);

    // A tap opens the form for the item.
    test::FinanceScreenTest::clickRow(list->listView(), 0, &RecordRowDelegate::Parts::text);
    auto* form = topPage<TaxDeadlineFormScreen>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Takvim Maddesini Düzenle"));
}

TEST_F(TaxScreensTest, TheFormsPresetsChipsChecksAndSave)
{
    auto* form = push(new TaxDeadlineFormScreen);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Yeni Takvim Maddesi"));
    EXPECT_EQ(chosenNumber(form->dayBox()), 26);
    EXPECT_TRUE(form->selectedMonths().empty());
    EXPECT_EQ(form->monthChip(1)->text(), QStringLiteral("Ocak"));
    EXPECT_EQ(form->monthChip(12)->text(), QStringLiteral("Aralık"));

    press(form, QStringLiteral("Her Ay"));
    EXPECT_EQ(form->selectedMonths().size(), 12u);
    press(form, QStringLiteral("3 Ayda Bir (Şub/May/Ağu/Kas)"));
    // A preset replaces the selection instead of adding to it: twelve months were chosen before,
    // exactly four remain.
    EXPECT_EQ(form->selectedMonths(), (std::set<int>{2, 5, 8, 11}));
    EXPECT_TRUE(form->monthChip(5)->isChecked());
    EXPECT_FALSE(form->monthChip(6)->isChecked());
    press(form, QStringLiteral("Yılda Bir (Ocak)"));
    EXPECT_EQ(form->selectedMonths(), std::set<int>{1});
    // January is the only month left, so one click on its chip empties the set, which the
    // missing-month check below needs.
    QTest::mouseClick(form->monthChip(1), Qt::LeftButton);
    EXPECT_TRUE(form->selectedMonths().empty());

    // Blank title: its field message; then no month: the snack bar.
    test::runTask(form->save());
    EXPECT_EQ(form->fieldMessage(form->titleField()), QStringLiteral("Zorunlu alan"));
    // The spaces around the title are typed on purpose; the stored title must come out without
    // them.
    QTest::keyClicks(form->titleField(), QStringLiteral("  Damga Vergisi "));
    test::runTask(form->save());
    EXPECT_EQ(notice(), QStringLiteral("Lütfen en az bir ay seçin."));
    // A refused save leaves the form open with its input.
    EXPECT_TRUE(form->isVisible());

    // November is clicked before March, yet the stored months are ascending, 3 then 11.
    QTest::mouseClick(form->monthChip(11), Qt::LeftButton);
    QTest::mouseClick(form->monthChip(3), Qt::LeftButton);
    // The day is chosen by its data value and not by its index. November has only 30 days, but 31
    // is stored as chosen.
    form->dayBox()->setCurrentIndex(form->dayBox()->findData(31));
    // A note of spaces alone counts as no note.
    form->noteField()->setPlainText(QStringLiteral("   "));
    screenshots(QStringLiteral("tax_calendar_form"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The saved form closes with the result true, which the task of the push delivers.
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    TaxDeadlineItem item = TaxDeadlineRepository().all().at(0);
    EXPECT_EQ(item.title, QStringLiteral("Damga Vergisi"));
    EXPECT_EQ(item.monthsDue, (std::vector<int>{3, 11}));
    EXPECT_EQ(item.dayOfMonth, 31);
    EXPECT_FALSE(item.note);

    // Editing keeps the id, the creation time and the completed cycle.
    TaxDeadlineRepository().markCompletedCurrentCycle(item);
    // Read again from the box, so that the form starts from the stored record with its completed
    // cycle.
    item = TaxDeadlineRepository().all().at(0);
    form = push(new TaxDeadlineFormScreen(item));
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Damga Vergisi"));
    EXPECT_EQ(form->selectedMonths(), (std::set<int>{3, 11}));
    form->noteField()->setPlainText(QStringLiteral(" beyan "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    const TaxDeadlineItem edited = TaxDeadlineRepository().all().at(0);
    EXPECT_EQ(edited.id, item.id);
    EXPECT_EQ(edited.createdAt, item.createdAt);
    // For day 31 of March and November, seen from 10 March, the current cycle is March 2025; the
    // edit must not clear it.
    EXPECT_EQ(edited.lastCompletedCycleKey, QStringLiteral("2025-03"));
    EXPECT_EQ(edited.note, QStringLiteral("beyan"));
}
