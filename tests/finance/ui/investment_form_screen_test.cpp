// "Varlık Ekle" / "Varlığı Düzenle": the kind drop-down, the location caption,
// the save rules of the current value and its date, and a failing write.
#include "common/failing_box.h"
#include "finance/investment_repository.h"
#include "finance/ui/investment_form_screen.h"
#include "finance_screen_test.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace rudo;

namespace {

// Drives the asset form the way a user would, with typed keys, a kind choice and a click on save,
// and then reads the repository to see what was stored. A test that expects success goes through
// saveWith(), which shows the form, applies the changes and waits for it to close; refused and
// failing saves push the form themselves because it stays open. Editing tests first write a
// finished record with stored(), so that they can tell which fields a save touches and which it
// must leave alone.
class InvestmentFormTest : public test::FinanceScreenTest {
protected:
    // Opens the form, lets the test change it, presses the save button and
    // waits for the form to close; yields whether it did.
    template <typename F>
    bool saveWith(InvestmentFormScreen* form, F change)
    {
        // The form is shown before the changes are made, since focus and key events need a live
        // page. The guarded pointer is there because closing may delete the form: it then turns
        // null, and the wait accepts that as closed as well as a hidden form.
        push(form);
        QPointer<InvestmentFormScreen> alive(form);
        change(form);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        return test::waitFor([&] { return !alive || !alive->isVisible(); });
    }
    static void type(QLineEdit* field, const QString& text)
    {
        // Text goes in key by key so that the field's own input handling runs. In the amount
        // fields the last two digits are kuruş: typing 250000 means 2,500.00.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    static Investment stored(InvestmentKind kind, std::optional<double> current, std::optional<QDateTime> valuedAt)
    {
        Investment i;
        // The fixed id and update() let the test set fields such as the valuation date and the
        // creation date itself. Creation lies two years back, so a save that dated the record anew
        // would be noticed.
        i.id = QStringLiteral("hisse-1");
        i.kind = kind;
        i.title = QStringLiteral("THY");
        i.purchaseAmount = 1000;
        i.currentAmount = current;
        i.valuedAt = valuedAt;
        i.quantity = 10;
        i.symbol = QStringLiteral("THYAO");
        i.createdAt = kNow.addYears(-2);
        InvestmentRepository().update(i);
        return i;
    }
};

} // namespace

TEST_F(InvestmentFormTest, AddsAnAssetWithItsValueDatedNow)
{
    auto* form = new InvestmentFormScreen;
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Ekle"));
    EXPECT_EQ(form->kindBox()->currentText(), QStringLiteral("Taşınmaz"));
    EXPECT_EQ(form->locationCaption()->text(), QStringLiteral("Konum / ada-parsel"));
    const bool closed = saveWith(form, [](InvestmentFormScreen* f) {
        f->kindBox()->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice made by
        // the user, so the test emits it to have the caption follow the new kind.
        emit f->kindBox()->activated(1);
        EXPECT_EQ(f->locationCaption()->text(), QStringLiteral("Banka / hesap"));
        // The spaces around the name and the location are there to show that both are trimmed
        // before storing.
        type(f->titleField(), QStringLiteral("  Vadeli  "));
        type(f->locationField(), QStringLiteral(" Ziraat "));
        type(f->purchaseField(), QStringLiteral("1000000"));
        type(f->currentField(), QStringLiteral("1050000"));
        f->includeSwitch()->click();
    });
    ASSERT_TRUE(closed);
    const auto all = InvestmentRepository().all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].kind, InvestmentKind::mevduat);
    EXPECT_EQ(all[0].title, QStringLiteral("Vadeli"));
    EXPECT_EQ(all[0].location, QStringLiteral("Ziraat"));
    // 1000000 typed as digits ends in two kuruş digits, giving 10,000.00; the current value
    // becomes 10,500.00 in the same way.
    EXPECT_EQ(all[0].purchaseAmount, 10000.0);
    EXPECT_EQ(all[0].currentAmount, 10500.0);
    EXPECT_EQ(all[0].valuedAt, kNow);
    // Fields left blank are stored as no value, not as zero or an empty text.
    EXPECT_FALSE(all[0].monthlyIncome);
    EXPECT_FALSE(all[0].note);
    EXPECT_FALSE(all[0].includeInNetWorth);
}

// saveWith() would sit out its whole timeout here, because a refused save leaves the form open.
// The short event loop instead gives a wrongly started write time to show up in the repository.
TEST_F(InvestmentFormTest, ABlankNameIsRefused)
{
    auto* form = push(new InvestmentFormScreen);
    type(form->titleField(), QStringLiteral("   "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    test::processEventsFor(20);
    EXPECT_EQ(form->fieldMessage(form->titleField()->parentWidget()), QStringLiteral("Ad boş bırakılamaz."));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(InvestmentRepository().all().empty());
}

// The drop-down shows a share as "Diğer" and the amount rounded to 2.505,00, so saving what the
// widgets display would lose both the kind and the 0.004. Only the name is changed, and everything
// else must come back exactly as stored.
TEST_F(InvestmentFormTest, AShareStaysAShareAndAnUntouchedValueKeepsItsDate)
{
    // Fractions of a kuruş, as the price refresh writes them.
    const QDateTime valued = kNow.addDays(-400);
    const Investment share = stored(InvestmentKind::hisse, 2505.004, valued);
    auto* form = new InvestmentFormScreen(share);
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Kaydet"));
    EXPECT_EQ(form->kindBox()->currentText(), QStringLiteral("Diğer"));
    EXPECT_EQ(form->locationCaption()->text(), QStringLiteral("Açıklama"));
    EXPECT_EQ(form->currentField()->text(), QStringLiteral("2.505,00"));
    ASSERT_TRUE(saveWith(form, [](InvestmentFormScreen* f) { type(f->titleField(), QStringLiteral("THY hisse")); }));
    const Investment read = InvestmentRepository().all().at(0);
    EXPECT_EQ(read.kind, InvestmentKind::hisse);
    EXPECT_EQ(read.title, QStringLiteral("THY hisse"));
    EXPECT_EQ(read.currentAmount, 2505.004);
    // The amount was not touched, so the date stays 400 days old; dating it now would make an old
    // value look fresh.
    EXPECT_EQ(read.valuedAt, valued);
    EXPECT_EQ(read.quantity, 10.0);
    EXPECT_EQ(read.symbol, QStringLiteral("THYAO"));
    EXPECT_EQ(read.createdAt, share.createdAt);
}

// The value and its date move together: a new amount is dated kNow, and removing the amount
// removes the date too. The second form starts from the record the first one saved.
TEST_F(InvestmentFormTest, AChangedValueIsDatedNowAndAClearedOneLosesItsDate)
{
    const Investment changed = stored(InvestmentKind::altin, 2000, kNow.addDays(-30));
    ASSERT_TRUE(saveWith(new InvestmentFormScreen(changed),
                         [](InvestmentFormScreen* f) { type(f->currentField(), QStringLiteral("250000")); }));
    Investment read = InvestmentRepository().all().at(0);
    EXPECT_EQ(read.currentAmount, 2500.0);
    EXPECT_EQ(read.valuedAt, kNow);

    ASSERT_TRUE(saveWith(new InvestmentFormScreen(read), [](InvestmentFormScreen* f) {
        f->currentField()->clear();
        f->kindBox()->setCurrentIndex(0);
        // The kind is switched in the same save, which shows that an asset can be moved to another
        // offered kind while its value is cleared.
        emit f->kindBox()->activated(0);
    }));
    read = InvestmentRepository().all().at(0);
    EXPECT_FALSE(read.currentAmount);
    EXPECT_FALSE(read.valuedAt);
    EXPECT_EQ(read.kind, InvestmentKind::tasinmaz);
}

TEST_F(InvestmentFormTest, AFailingWriteKeepsTheFormAndItsInput)
{
    // Installed before saving, so the form meets the failure at the write itself, after its input
    // has passed the checks.
    test::FailingBox::install(kInvestmentsBox);
    auto* form = push(new InvestmentFormScreen);
    type(form->titleField(), QStringLiteral("Daire"));
    type(form->purchaseField(), QStringLiteral("500000"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    EXPECT_TRUE(form->isVisible());
    // The button has to be usable again with its original caption, otherwise the user could not
    // retry with the input that was kept.
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Ekle"));
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Daire"));
    EXPECT_EQ(form->purchaseField()->text(), QStringLiteral("5.000,00"));
    screenshots(QStringLiteral("investment_form"));
}
