/*
 * Drives the net cost screen as a user would: text is typed into fields found by object name, the
 * calculation is started, and the result cards, warning or error are read back as shown. The keys
 * end in the row's index from 0, while the texts on screen count from 1, so net-price-0 belongs to
 * "Koşul 1". The small helpers at the top let pending events run before they look, because cards
 * and rows come and go with each calculation. The expected amounts follow the same formula as the
 * net cost tests, rounded to two decimals.
 */
#include "calculators/ui/screen_test_support.h"
#include "market/ui/net_maliyet_screen.h"

#include <QAbstractButton>

namespace rudo {
namespace {

using test::ScreenTest;
using test::type;

// Gives an empty string for a label that is missing or hidden, so comparing with a text checks
// presence and visibility too. Visibility is asked relative to root, which also works when root
// itself is not on display.
QString textOf(QWidget* root, const QString& key)
{
    test::settle();
    auto* l = root->findChild<QLabel*>(key);
    return l && l->isVisibleTo(root) ? l->text() : QString();
}

// The label and value rows of result card i, as "label=value".
QStringList rowsOf(QWidget* root, int i)
{
    // An absent card gives an empty list, so a comparison fails instead of the test crashing.
    // Unlike textOf this does not settle first; the tests call textOf before it after a
    // calculation.
    QStringList out;
    auto* card = root->findChild<CalcResultCard*>(QStringLiteral("net-result-") + QString::number(i));
    if (!card)
        return out;
    const QStringList texts = test::visibleTexts(card);
    // The name (and badge), the cost and the line under it, then the pairs.
    auto* diff = card->findChild<QLabel*>(QStringLiteral("net-diff-") + QString::number(i));
    // Starts right after the net-diff label, since the texts before it are not pairs. Without that
    // label it starts at 0, and a text left over without a partner is dropped.
    for (int k = diff ? int(texts.indexOf(diff->text())) + 1 : 0; k + 1 < texts.size(); k += 2)
        out << texts[k] + QLatin1Char('=') + texts[k + 1];
    return out;
}

// False for a missing widget as well as a hidden one, so a check for false does not tell the two
// apart.
bool visible(QWidget* root, const QString& key)
{
    test::settle();
    auto* w = root->findChild<QWidget*>(key);
    return w && w->isVisibleTo(root);
}

void calculate(NetMaliyetScreen& screen)
{
    // A real click on the button, so the connection to the calculation is covered as well. It does
    // not settle afterwards; textOf and visible do that.
    QTest::mouseClick(screen.findChild<QAbstractButton*>(QStringLiteral("net-calc")), Qt::LeftButton);
}

TEST_F(ScreenTest, NetCostOfTheWorkedExampleWithAndWithoutARate)
{
    NetMaliyetScreen screen;
    screen.resize(1000, 720);
    screen.show();
    type(&screen, QStringLiteral("net-price-0"), QStringLiteral("412,50"));
    type(&screen, QStringLiteral("net-mf-0"), QStringLiteral("10+3"));
    type(&screen, QStringLiteral("net-discount-0"), QStringLiteral("7,5"));
    type(&screen, QStringLiteral("net-term-0"), QStringLiteral("90"));
    // The spaces around the name must be gone in the card's title. Row 0 gets no name and falls
    // back to its number, "Koşul 1".
    type(&screen, QStringLiteral("net-name-1"), QStringLiteral("  Depo B "));
    type(&screen, QStringLiteral("net-price-1"), QStringLiteral("398"));
    type(&screen, QStringLiteral("net-rate"), QStringLiteral("3,5"));
    // Enter in the rate field must calculate without the button being used.
    test::pressEnter(&screen, QStringLiteral("net-rate"));

    ASSERT_TRUE(screen.hasResult());
    // 412.50 less 7.5 % is 381.56, times 10 / 13 is 293.51. Ninety days at 3.5 % a month divide by
    // 1.105 and give 265.62, so the term takes off 27.89.
    EXPECT_EQ(textOf(&screen, QStringLiteral("net-cost-0")), QStringLiteral("265,62 TL"));
    EXPECT_EQ(textOf(&screen, QStringLiteral("net-diff-0")), QStringLiteral("Net birim maliyet"));
    auto* badge = screen.findChild<QLabel*>(QStringLiteral("net-cheapest"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("EN UCUZ"));
    EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("net-result-0"))->isAncestorOf(badge));
    EXPECT_EQ(rowsOf(&screen, 0), (QStringList{QStringLiteral("İskontolu fiyat=381,56 TL"),
                                               QStringLiteral("Mal fazlası 10+3 sonrası=293,51 TL"),
                                               QStringLiteral("90 gün vadenin katkısı=−27,89 TL")}));
    EXPECT_TRUE(test::visibleTexts(screen.findChild<QWidget*>(QStringLiteral("net-result-0")))
                    .contains(QStringLiteral("Koşul 1")));
    EXPECT_TRUE(test::visibleTexts(screen.findChild<QWidget*>(QStringLiteral("net-result-1")))
                    .contains(QStringLiteral("Depo B")));
    EXPECT_EQ(textOf(&screen, QStringLiteral("net-cost-1")), QStringLiteral("398,00 TL"));
    // 398 - 265.62 = 132.38, which is 49.8 % of the cheapest cost and not of the dearer one.
    EXPECT_EQ(textOf(&screen, QStringLiteral("net-diff-1")),
              QStringLiteral("Net birim maliyet · en ucuzdan 132,38 TL (%49,8) pahalı"));
    // Nothing alters this row's price, so one summary row replaces the separate steps.
    EXPECT_EQ(rowsOf(&screen, 1), QStringList{QStringLiteral("İskonto, mal fazlası, vade etkisi=yok")});
    EXPECT_FALSE(visible(&screen, QStringLiteral("net-warning")));
    auto* cheapest = screen.findChild<CalcResultCard*>(QStringLiteral("net-result-0"));
    auto* other = screen.findChild<CalcResultCard*>(QStringLiteral("net-result-1"));
    // The wider border marks the cheapest card in addition to the badge.
    EXPECT_EQ(cheapest->borderWidth(), 2);
    EXPECT_EQ(other->borderWidth(), 1);

    // The rate left empty, then 0: no term row, and the warning.
    for (const QString& rate : {QString(), QStringLiteral("0")}) {
        SCOPED_TRACE(rate.toStdString());
        // The same screen is calculated again, so the term row from the first result must
        // disappear and the warning must appear. Row 0 still has its 90 days; they have no effect
        // without a rate, and the cost stays at 293.51.
        type(&screen, QStringLiteral("net-rate"), rate);
        calculate(screen);
        EXPECT_EQ(textOf(&screen, QStringLiteral("net-cost-0")), QStringLiteral("293,51 TL"));
        EXPECT_EQ(rowsOf(&screen, 0), (QStringList{QStringLiteral("İskontolu fiyat=381,56 TL"),
                                                   QStringLiteral("Mal fazlası 10+3 sonrası=293,51 TL")}));
        EXPECT_TRUE(visible(&screen, QStringLiteral("net-warning")));
    }
}

// The same numbers as in the net cost tests, now through the fields: 180, then 150, then 150 /
// 1.04 = 144.23, so the term contributes 5.77.
TEST_F(ScreenTest, NetCostOfTheHandComputedCase)
{
    NetMaliyetScreen screen;
    screen.show();
    type(&screen, QStringLiteral("net-price-0"), QStringLiteral("200"));
    type(&screen, QStringLiteral("net-mf-0"), QStringLiteral("5+1"));
    type(&screen, QStringLiteral("net-discount-0"), QStringLiteral("10"));
    type(&screen, QStringLiteral("net-term-0"), QStringLiteral("60"));
    type(&screen, QStringLiteral("net-price-1"), QStringLiteral("200"));
    type(&screen, QStringLiteral("net-rate"), QStringLiteral("2"));
    calculate(screen);
    EXPECT_EQ(textOf(&screen, QStringLiteral("net-cost-0")), QStringLiteral("144,23 TL"));
    EXPECT_EQ(rowsOf(&screen, 0), (QStringList{QStringLiteral("İskontolu fiyat=180,00 TL"),
                                               QStringLiteral("Mal fazlası 5+1 sonrası=150,00 TL"),
                                               QStringLiteral("60 gün vadenin katkısı=−5,77 TL")}));
    type(&screen, QStringLiteral("net-rate"), QString());
    calculate(screen);
    EXPECT_EQ(textOf(&screen, QStringLiteral("net-cost-0")), QStringLiteral("150,00 TL"));
    EXPECT_TRUE(visible(&screen, QStringLiteral("net-warning")));
    // value(0) gives an empty string if the warning shows no text, so the comparison fails without
    // reading past the end.
    EXPECT_EQ(test::visibleTexts(screen.findChild<QWidget*>(QStringLiteral("net-warning"))).value(0),
              QStringLiteral("Finansman maliyeti girilmediği için vade farkı hesaba katılmadı."));
}

// A comma marks the decimals, and dots before it group thousands, so "1.234,56" is 1234.56. A dot
// without a comma is itself the decimal point: "1.234" is 1.234 and shows as 1,23 TL, not as 1234.
// Spaces are dropped, also between digits.
TEST_F(ScreenTest, NetCostReadsPricesInBothForms)
{
    const struct {
        QString typed;
        QString shown;
    } cases[] = {
        {QStringLiteral("412,50"), QStringLiteral("412,50 TL")},
        {QStringLiteral("412.50"), QStringLiteral("412,50 TL")},
        {QStringLiteral(" 4 12,5 "), QStringLiteral("412,50 TL")},
        {QStringLiteral("1.234,56"), QStringLiteral("1.234,56 TL")},
        {QStringLiteral("1.234"), QStringLiteral("1,23 TL")},
    };
    NetMaliyetScreen screen;
    screen.show();
    // Every row needs a valid price, so the second one is filled once and left alone while the
    // first changes.
    type(&screen, QStringLiteral("net-price-1"), QStringLiteral("5000"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        type(&screen, QStringLiteral("net-price-0"), c.typed);
        calculate(screen);
        // Checked first, so that a refused input shows its own message and not just a missing
        // cost.
        EXPECT_EQ(screen.error(), QString());
        EXPECT_EQ(textOf(&screen, QStringLiteral("net-cost-0")), c.shown);
    }
}

// Two kinds of refusal meet here. Text that cannot be read ("abc", "10-3", "30,5") gets a hint on
// how to type it, while readable values that break a rule ("0", "0+3", "-30") get the validator's
// message. Both carry the row's number in front. The rate is the screen's own matter: -1 is
// refused here, although netUnitCost itself would just ignore it.
TEST_F(ScreenTest, NetCostReportsTheFirstProblemWithTheRowsNumber)
{
    struct Input {
        QString key;
        QString text;
    };
    const struct {
        // A null text empties the field, as for the missing price of row 2.
        std::vector<Input> inputs; // on top of two valid rows
        QString error;             // empty: calculates
    } cases[] = {
        {{{QStringLiteral("net-price-0"), QStringLiteral("0")}},
         QStringLiteral("Koşul 1: Birim fiyat 0'dan büyük olmalı.")},
        {{{QStringLiteral("net-price-1"), QString()}}, QStringLiteral("Koşul 2: birim fiyatı girin (örn. 412,50).")},
        {{{QStringLiteral("net-price-0"), QStringLiteral("abc")}},
         QStringLiteral("Koşul 1: birim fiyatı girin (örn. 412,50).")},
        {{{QStringLiteral("net-mf-0"), QStringLiteral("0+3")}},
         QStringLiteral("Koşul 1: Mal fazlasında bedelli adet (a+b'nin a'sı) en az 1 olmalı.")},
        {{{QStringLiteral("net-mf-1"), QStringLiteral("10-3")}},
         QStringLiteral("Koşul 2: mal fazlasını a+b biçiminde girin (örn. 10+3) ya da boş bırakın.")},
        {{{QStringLiteral("net-mf-0"), QStringLiteral("10 + 0")}}, QString()},
        {{{QStringLiteral("net-discount-0"), QStringLiteral("100")}},
         QStringLiteral("Koşul 1: İskonto 0 ile 100 arasında olmalı.")},
        {{{QStringLiteral("net-discount-0"), QStringLiteral("%5")}},
         QStringLiteral("Koşul 1: iskontoyu yüzde olarak girin (örn. 7,5) ya da boş bırakın.")},
        {{{QStringLiteral("net-discount-0"), QStringLiteral("99,99")}}, QString()},
        {{{QStringLiteral("net-term-0"), QStringLiteral("30,5")}},
         QStringLiteral("Koşul 1: vadeyi gün olarak, tam sayı girin (örn. 90) ya da boş bırakın.")},
        {{{QStringLiteral("net-term-1"), QStringLiteral("-30")}}, QStringLiteral("Koşul 2: Vade eksi olamaz.")},
        {{{QStringLiteral("net-rate"), QStringLiteral("-1")}},
         QStringLiteral("Aylık finansman maliyetini sayı olarak girin (örn. 3,5) ya da boş bırakın.")},
        // The rate comes first; a named row is still called by its number.
        {{{QStringLiteral("net-rate"), QStringLiteral("x")}, {QStringLiteral("net-price-0"), QStringLiteral("0")}},
         QStringLiteral("Aylık finansman maliyetini sayı olarak girin (örn. 3,5) ya da boş bırakın.")},
        {{{QStringLiteral("net-name-1"), QStringLiteral("Depo B")},
          {QStringLiteral("net-price-1"), QStringLiteral("0")}},
         QStringLiteral("Koşul 2: Birim fiyat 0'dan büyük olmalı.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        // A new screen for each case, so no input or error carries over from the one before.
        NetMaliyetScreen screen;
        screen.show();
        type(&screen, QStringLiteral("net-price-0"), QStringLiteral("100"));
        type(&screen, QStringLiteral("net-price-1"), QStringLiteral("120"));
        calculate(screen);
        // A valid result has to be there first. Only then does the check after the second
        // calculation show that an error removes the old result instead of leaving it beside the
        // message.
        ASSERT_TRUE(screen.hasResult());
        for (const Input& in : c.inputs)
            type(&screen, in.key, in.text);
        calculate(screen);
        // The stored error and the one on display are compared separately, since either could be
        // out of date without the other.
        EXPECT_EQ(screen.error(), c.error);
        EXPECT_EQ(test::shownError(&screen), c.error);
        // An empty expected error means the input is valid, so a result must exist in exactly
        // those cases.
        EXPECT_EQ(screen.hasResult(), c.error.isEmpty());
        // What was typed stays.
        for (const Input& in : c.inputs)
            EXPECT_EQ(test::field(&screen, in.key)->text(), in.text);
    }
}

// In a tie the lower row wins. The other row still gets its comparison, with a difference of zero,
// and there is only one badge.
TEST_F(ScreenTest, EqualConditionsMarkTheFirstAsCheapest)
{
    NetMaliyetScreen screen;
    screen.show();
    type(&screen, QStringLiteral("net-price-0"), QStringLiteral("100"));
    type(&screen, QStringLiteral("net-price-1"), QStringLiteral("100"));
    calculate(screen);
    EXPECT_EQ(textOf(&screen, QStringLiteral("net-diff-0")), QStringLiteral("Net birim maliyet"));
    EXPECT_EQ(textOf(&screen, QStringLiteral("net-diff-1")),
              QStringLiteral("Net birim maliyet · en ucuzdan 0,00 TL (%0,0) pahalı"));
    EXPECT_EQ(screen.findChildren<QLabel*>(QStringLiteral("net-cheapest")).size(), 1);
}

// Follows one screen through its row limits: two rows cannot be removed, and at four the add
// button goes away. Each step builds on the fields and the error left by the one before, so the
// order of the steps matters.
TEST_F(ScreenTest, ConditionRowsComeAndGoBetweenTwoAndFour)
{
    NetMaliyetScreen screen;
    screen.show();
    auto* add = screen.findChild<QAbstractButton*>(QStringLiteral("net-add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(screen.rowCount(), 2);
    EXPECT_FALSE(visible(&screen, QStringLiteral("net-remove-0")));
    EXPECT_FALSE(visible(&screen, QStringLiteral("net-remove-1")));

    // Adding drops the result but keeps an error.
    type(&screen, QStringLiteral("net-price-0"), QStringLiteral("100"));
    type(&screen, QStringLiteral("net-price-1"), QStringLiteral("90"));
    calculate(screen);
    ASSERT_TRUE(screen.hasResult());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_FALSE(screen.hasResult());
    // The new third row has no price, so the calculation fails and leaves the error that the next
    // click on add must not clear.
    calculate(screen);
    EXPECT_EQ(screen.error(), QStringLiteral("Koşul 3: birim fiyatı girin (örn. 412,50)."));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(screen.error(), QStringLiteral("Koşul 3: birim fiyatı girin (örn. 412,50)."));
    EXPECT_EQ(screen.rowCount(), 4);
    EXPECT_FALSE(visible(&screen, QStringLiteral("net-add")));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(visible(&screen, QStringLiteral("net-remove-") + QString::number(i)));

    // Removing the first: the rows below move up and take its number.
    type(&screen, QStringLiteral("net-price-2"), QStringLiteral("80"));
    // With all four prices filled the calculation succeeds, so the removal below has a result to
    // drop.
    type(&screen, QStringLiteral("net-price-3"), QStringLiteral("70"));
    calculate(screen);
    ASSERT_TRUE(screen.hasResult());
    QTest::mouseClick(screen.findChild<QAbstractButton*>(QStringLiteral("net-remove-0")), Qt::LeftButton);
    EXPECT_FALSE(screen.hasResult());
    EXPECT_EQ(screen.rowCount(), 3);
    EXPECT_TRUE(visible(&screen, QStringLiteral("net-add")));
    // The prices were 100, 90, 80 and 70. Without the first, 90 moves to index 0 and 70 to index
    // 2.
    EXPECT_EQ(test::field(&screen, QStringLiteral("net-price-0"))->text(), QStringLiteral("90"));
    // Object names are renumbered along with the titles: the card found as net-cond-2 must read
    // "Koşul 3".
    auto* card = screen.findChild<QWidget*>(QStringLiteral("net-cond-2"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(test::visibleTexts(card).contains(QStringLiteral("Koşul 3")));
    calculate(screen);
    // The calculation must read the rows under their new numbers, so the former fourth row gives
    // the cost at index 2.
    EXPECT_EQ(textOf(&screen, QStringLiteral("net-cost-2")), QStringLiteral("70,00 TL"));
}

// Makes pictures of the filled screen at normal and enlarged text. The appearance is set before
// the screen is built, and the screen's methods are called directly, because the clicks are
// covered by other tests.
TEST_F(ScreenTest, NetCostScreenLooksRightAtBothTextScales)
{
    for (const double scale : {1.0, 1.3}) {
        test::applyAppearance(Brightness::light, scale);
        NetMaliyetScreen screen;
        type(&screen, QStringLiteral("net-price-0"), QStringLiteral("412,50"));
        type(&screen, QStringLiteral("net-mf-0"), QStringLiteral("10+3"));
        type(&screen, QStringLiteral("net-discount-0"), QStringLiteral("7,5"));
        type(&screen, QStringLiteral("net-term-0"), QStringLiteral("90"));
        type(&screen, QStringLiteral("net-price-1"), QStringLiteral("398"));
        type(&screen, QStringLiteral("net-rate"), QStringLiteral("3,5"));
        screen.addRow();
        // A long amount shows whether the cards still have room for it, above all at scale 1.3.
        // Its term of 120 days is four months, so it is divided by 1.14 and stays above a million.
        type(&screen, QStringLiteral("net-price-2"), QStringLiteral("1.234.567,89"));
        type(&screen, QStringLiteral("net-term-2"), QStringLiteral("120"));
        screen.calculate();
        ASSERT_TRUE(screen.hasResult());
        test::lookAt(&screen, QSize(1000, 720),
                     scale > 1 ? QStringLiteral("net_maliyet_13") : QStringLiteral("net_maliyet_10"));
    }
}

} // namespace
} // namespace rudo
