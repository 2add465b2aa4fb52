// The credit-card list and form.
#include "common/failing_box.h"
#include "finance/bank_repository.h"
#include "finance/credit_card_repository.h"
#include "finance/ui/credit_card_form_screen.h"
#include "finance/ui/credit_card_list_screen.h"
#include "finance/ui/finance_form_parts.h"
#include "finance_screen_test.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/locked_box.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/payment_reminder_settings_screen.h"
#include "widgets/app_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Checks the credit-card list and form against a clock that reads 10 March 2025, which fixes the
// payment cycle the texts and the stored cycle key refer to. Cards are stored with storeCard() or
// entered through the form, and results are read back from the repository to separate what is
// shown from what is kept. The tests also cover how a card depends on its bank: renamed, deleted,
// or held in a box that cannot be opened. As with the other finance screens, pushed carries the
// result of the screen opened last by push().
class CardScreensTest : public test::FinanceScreenTest {
protected:
    // Keeps the amount and its include flag in step: a card stored with an amount counts in the
    // total, one without does not. The statement day is always 28.
    CreditCard storeCard(const Bank& bank, int dueDay, std::optional<double> amount = std::nullopt)
    {
        NewCreditCard in;
        in.bankId = bank.id;
        in.bankName = bank.name;
        in.dueDay = dueDay;
        in.statementDay = 28;
        in.last4Digits = QStringLiteral("4321");
        in.statementAmount = amount;
        in.includeInTotal = amount.has_value();
        return CreditCardRepository().add(in);
    }
};

} // namespace

TEST_F(CardScreensTest, TheListShowsTheCycleAndItsPaidToggle)
{
    const Bank bank = BankRepository().add(QStringLiteral("İş Bankası"), std::nullopt);
    // Due day 15 lies after the clock's 10 March, so this cycle's payment is still ahead.
    storeCard(bank, 15);
    auto* list = push(new CreditCardListScreen);
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Kredi Kartı Takibim"));
    EXPECT_EQ(list->searchField()->placeholderText(), QStringLiteral("Bankaya veya kart numarasına göre ara"));
    // A copy of the row, so it has to be read again after the toggle to see the change.
    RecordRow row = list->listModel()->row(0);
    EXPECT_EQ(row.title, QStringLiteral("İş Bankası · xxxx xxxx xxxx 4321"));
    // Both days are placed in the current month, so the statement date of the 28th is later than
    // the payment date of the 15th.
    EXPECT_EQ(row.lines.at(0).text, QStringLiteral("Hesap kesimi: 28 Mart 2025"));
    EXPECT_EQ(row.lines.at(1).text, QStringLiteral("Son ödeme: 15 Mart 2025"));
    EXPECT_EQ(row.toggleTooltip, QStringLiteral("Bu ayki ekstreyi kapattım"));
    EXPECT_TRUE(row.stackedButtons);
    // The query matches the card number as well as the bank's name.
    list->setQuery(QStringLiteral("4321"));
    EXPECT_EQ(list->listModel()->rowCount(), 1);
    list->setQuery({});

    test::FinanceScreenTest::clickRow(list->listView(), 0, &RecordRowDelegate::Parts::toggle);
    // An unpaid row has no avatar colour of its own, so a valid one shows that the toggle has been
    // stored and the row rebuilt.
    EXPECT_TRUE(waitFor([&] { return list->listModel()->row(0).avatarFill.isValid(); }));
    row = list->listModel()->row(0);
    EXPECT_EQ(row.lines.at(1).text, QStringLiteral("Son ödeme: 15 Mart 2025 · Bu ay ödendi"));
    EXPECT_EQ(row.toggleTooltip, QStringLiteral("Ödenmedi olarak işaretle"));
    EXPECT_EQ(row.avatarFill, QColor(0x43, 0xA0, 0x47));
    // Payment is remembered as the year and month of the cycle, so the mark belongs to March and
    // not to the card for good.
    EXPECT_EQ(CreditCardRepository().all().at(0).lastPaidCycleKey, QStringLiteral("2025-03"));
    screenshots(QStringLiteral("credit_card_list"));

    // A failing toggle: the message and the stored (paid) state.
    const auto cards = BoxStore::box(kCreditCardsBox);
    test::FailingBox::install(kCreditCardsBox);
    // Called directly, so the notice can be checked without waiting.
    list->toggle(0);
    EXPECT_EQ(notice(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    // The toggle tried to clear the mark; as the write failed, the row still shows the stored paid
    // state.
    EXPECT_TRUE(list->listModel()->row(0).avatarFill.isValid());
    // With the real box back, the same toggle succeeds and clears the cycle key.
    BoxStore::registerBox(kCreditCardsBox, cards);
    list->toggle(0);
    EXPECT_FALSE(CreditCardRepository().all().at(0).lastPaidCycleKey);

    QTest::mouseClick(list->reminderSettingsButton(), Qt::LeftButton);
    auto* settings = topPage<PaymentReminderSettingsScreen>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->findChild<AppBar*>()->title(), QStringLiteral("Ödeme Hatırlatma Ayarları"));
}

TEST_F(CardScreensTest, TheFormChecksTheLastFourDigitsAndStoresTheAmountOnlyWithItsIncludeFlag)
{
    BankRepository().add(QStringLiteral("Akbank"), std::nullopt);
    auto* form = push(new CreditCardFormScreen);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Yeni Kredi Kartı"));
    EXPECT_EQ(form->last4Field()->maxLength(), 4);
    EXPECT_EQ(form->statementDayBox()->count(), 31);
    // The include tile has no meaning without an amount, so it is hidden while that field is
    // empty.
    EXPECT_FALSE(form->includeTile()->isVisible());
    EXPECT_EQ(form->includeTile()->findChild<QLabel*>(QStringLiteral("genel-hesaba-dahil-aciklama"))->text(),
              QStringLiteral("İşaretlenirse Dodoz Odiroze/Hayatım ana ekranındaki toplama eklenir"));
    // A letter among digits, too few digits, a sign that brings three digits up to four
    // characters, and nothing at all.
    for (const char* bad : {"12a4", "123", "-123", ""})
        EXPECT_EQ(CreditCardFormScreen::validateLast4(QString::fromUtf8(bad)),
                  QStringLiteral("4 haneli bir sayı girin"))
            << bad;
    // Spaces around the number are ignored and leading zeros are allowed; an unset result means
    // there is no error.
    EXPECT_FALSE(CreditCardFormScreen::validateLast4(QStringLiteral(" 0042 ")));

    // Saving the untouched form must report the bank and the digits together.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !form->fieldMessage(form->bankField()).isEmpty(); }));
    EXPECT_EQ(form->fieldMessage(form->bankField()), QStringLiteral("Banka seçin"));
    EXPECT_EQ(form->fieldMessage(form->last4Field()), QStringLiteral("4 haneli bir sayı girin"));

    form->bankField()->comboBox()->setCurrentIndex(0);
    // Six digits are typed and the field keeps the first four. It stays text, because as a number
    // 0042 would lose its zeros.
    QTest::keyClicks(form->last4Field(), QStringLiteral("004299"));
    EXPECT_EQ(form->last4Field()->text(), QStringLiteral("0042"));
    form->dueDayBox()->setCurrentIndex(form->dueDayBox()->findData(31));
    // Enters 1.234,50, which brings the include tile into view.
    QTest::keyClicks(form->amountField(), QStringLiteral("123450"));
    EXPECT_TRUE(form->includeTile()->isVisible());
    form->includeTile()->setChecked(true);
    // The tile is hidden while still ticked. The save must not store that leftover tick, as the
    // last checks show.
    form->amountField()->clear();
    EXPECT_FALSE(form->includeTile()->isVisible());
    form->dashboardToggle()->setShowOnDashboard(false);
    screenshots(QStringLiteral("credit_card_form"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    const CreditCard card = CreditCardRepository().all().at(0);
    EXPECT_EQ(card.last4Digits, QStringLiteral("0042"));
    EXPECT_EQ(card.dueDay, 31);
    // The statement day was never chosen, so the first entry of its box is stored.
    EXPECT_EQ(card.statementDay, 1);
    EXPECT_FALSE(card.statementAmount);
    EXPECT_FALSE(card.includeInTotal);
    EXPECT_EQ(card.bankNameFallback, QStringLiteral("Akbank"));
    EXPECT_TRUE(DashboardVisibilityRepository().isHidden(QStringLiteral("kkart_") + card.id));
}

TEST_F(CardScreensTest, EditingTakesTheBanksCurrentNameAndAsksForABankThatWasDeleted)
{
    const Bank bank = BankRepository().add(QStringLiteral("Finansbank"), std::nullopt);
    CreditCard card = storeCard(bank, 5, 1234.5);
    // Marked as paid before the edit, so the save has a cycle key it could lose.
    CreditCardRepository().markPaidCurrentCycle(card);
    Bank renamed = bank;
    renamed.name = QStringLiteral("QNB");
    // Only the bank is renamed; the card still carries "Finansbank" as its fallback name.
    BankRepository().update(renamed);

    auto* form = push(new CreditCardFormScreen(CreditCardRepository().all().at(0)));
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Kredi Kartını Düzenle"));
    EXPECT_EQ(form->amountField()->text(), QStringLiteral("1.234,50"));
    EXPECT_TRUE(form->includeTile()->isChecked());
    // The selection is found through the bank's id, so the box shows the new name.
    EXPECT_EQ(form->bankField()->comboBox()->currentText(), QStringLiteral("QNB"));
    EXPECT_TRUE(form->dashboardToggle()->showOnDashboard());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    CreditCard saved = CreditCardRepository().all().at(0);
    // Saving copies the bank's current name into the card, even though the user changed nothing.
    EXPECT_EQ(saved.bankNameFallback, QStringLiteral("QNB"));
    EXPECT_EQ(saved.statementAmount, 1234.5);
    // The form has no field for the paid cycle or the creation time, so both must be carried over
    // from the card it was opened with.
    EXPECT_EQ(saved.lastPaidCycleKey, card.lastPaidCycleKey);
    EXPECT_EQ(saved.createdAt, card.createdAt);

    BankRepository().remove(bank.id);
    form = push(new CreditCardFormScreen(saved));
    // The card still has its fallback name, but a name alone selects no bank.
    EXPECT_FALSE(form->bankField()->selected());
    // A deleted bank blocks the save until another one is chosen, and the form stays open for
    // that.
    test::runTask(form->save());
    EXPECT_EQ(form->fieldMessage(form->bankField()), QStringLiteral("Banka seçin"));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(CardScreensTest, WhileTheBanksBoxIsLockedTheFormSaysWhyItListsNoBankAndOffersNoNewOne)
{
    // The card is stored before the banks box is locked, so it refers to a bank that can no longer
    // be read.
    storeCard(BankRepository().add(QStringLiteral("Finansbank"), std::nullopt), 5, 100);
    test::openWithLockedBox(kBanksBox);
    BoxStore::openBox(kSettingsBox);
    auto* form = push(new CreditCardFormScreen(CreditCardRepository().all().at(0)));
    // The missing selection looks the same as for a deleted bank; the note below tells the two
    // cases apart.
    EXPECT_FALSE(form->bankField()->selected());
    auto* note = form->findChild<QLabel*>(QStringLiteral("banka-kilitli"));
    // Stops the test here if the label is missing, since the next lines use the pointer.
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisibleTo(form));
    EXPECT_EQ(note->text(), QStringLiteral("Banka Listesi kayıtları açılamadığı için bu listede yok. Kayıtlar "
                                           "silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor."));
    // A new bank could not be stored in a locked box, so the button for it is hidden.
    EXPECT_FALSE(form->bankField()->addButton()->isVisibleTo(form));
    // No bank can be added here: the field does not point to the missing button.
    EXPECT_EQ(form->bankField()->comboBox()->placeholderText(), QStringLiteral("Banka seçin"));
}
