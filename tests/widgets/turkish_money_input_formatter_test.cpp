/*
 * Drives a real line edit through simulated keys and the clipboard and checks how the attached
 * formatter rewrites it. User input is reduced to its digits, and the last two are read as kuruş.
 * Text set by code must stay as it is until the next key press.
 */
#include "core/money_format.h"
#include "widgets/turkish_money_input_formatter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;

namespace {
QString q(const char* s) { return QString::fromUtf8(s); }

struct MoneyField {
    QLineEdit edit;
    MoneyField()
    {
        new TurkishMoneyInputFormatter(&edit);
        edit.show();
        edit.setFocus();
    }
};
} // namespace

TEST(TurkishMoneyInputFormatterTest, TypedDigitsReadAsKurus)
{
    MoneyField f;
    // Each new digit pushes the others one place left: after "12" the field shows 0,12, and the
    // sixth key brings in the thousands point.
    const char* expected[] = {"0,01", "0,12", "1,23", "12,34", "123,45", "1.234,56"};
    const char* keys = "123456";
    for (int i = 0; i < 6; ++i) {
        QTest::keyClicks(&f.edit, QString(QLatin1Char(keys[i])));
        EXPECT_EQ(f.edit.text(), q(expected[i]));
        EXPECT_EQ(f.edit.cursorPosition(), f.edit.text().size());
        EXPECT_FALSE(f.edit.hasSelectedText());
    }
    EXPECT_EQ(parseTurkishMoney(f.edit.text()), 1234.56);
}

TEST(TurkishMoneyInputFormatterTest, BackspaceDropsTheLastDigitAndEmptyingClears)
{
    MoneyField f;
    QTest::keyClicks(&f.edit, QStringLiteral("123"));
    ASSERT_EQ(f.edit.text(), q("1,23"));
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit.text(), q("0,12"));
    // Letters and punctuation are ignored.
    QTest::keyClicks(&f.edit, QStringLiteral("a,.-"));
    EXPECT_EQ(f.edit.text(), q("0,12"));
    f.edit.selectAll();
    // Deleting everything must leave an empty field, not 0,00.
    QTest::keyClick(&f.edit, Qt::Key_Delete);
    EXPECT_EQ(f.edit.text(), QString());
    EXPECT_FALSE(f.edit.hasSelectedText());
}

TEST(TurkishMoneyInputFormatterTest, PastedTextKeepsItsFirstFifteenDigits)
{
    MoneyField f;
    // Only the digits 12345 survive, and they are read anew as kuruş: the pasted separators carry
    // no meaning, so the result is 123,45 and not 1.234,50.
    QApplication::clipboard()->setText(q("Tutar: 1.234,5 TL"));
    f.edit.paste();
    EXPECT_EQ(f.edit.text(), q("123,45"));

    f.edit.selectAll();
    // Of twenty digits the first fifteen stay, 123456789012345, which leaves thirteen before the
    // comma.
    QApplication::clipboard()->setText(q("12345678901234567890"));
    f.edit.paste();
    EXPECT_EQ(f.edit.text(), q("1.234.567.890.123,45"));
    EXPECT_EQ(f.edit.cursorPosition(), f.edit.text().size());

    // A full field takes no more digits; the largest amount fits.
    f.edit.selectAll();
    QApplication::clipboard()->setText(q("999999999999999"));
    f.edit.paste();
    QTest::keyClicks(&f.edit, QStringLiteral("7"));
    EXPECT_EQ(f.edit.text(), q("9.999.999.999.999,99"));
}

TEST(TurkishMoneyInputFormatterTest, ProgrammaticTextIsLeftAlone)
{
    // A form filling in a stored amount sets the text itself.
    MoneyField f;
    f.edit.setText(formatMoneyDisplay(42.5, QString()));
    EXPECT_EQ(f.edit.text(), q("42,50"));
    // The key joins the digits already shown: 4250 becomes 42501, read as 425,01.
    QTest::keyClicks(&f.edit, QStringLiteral("1"));
    EXPECT_EQ(f.edit.text(), q("425,01"));
}
