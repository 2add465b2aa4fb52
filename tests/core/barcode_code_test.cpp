/*
 * Checks which product codes are looked up for a scanned or typed text, from GS1 element strings
 * to plain digits, with text that yields none giving an empty list.
 */
#include "core/barcode_code.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(BarcodeCodeTest, GivesTheCandidatesOfGs1TextsAndDigitStrings)
{
    // ASCII 29, the separator that GS1 scanners send between elements; it is no part of the
    // digits.
    const QString gs = QStringLiteral("\x1d");
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        // GS1 element strings: the 13 digits of a GTIN beginning with "0" first.
        {QStringLiteral("(01)08699504090011(17)270101(10)AB12"), {"8699504090011", "08699504090011"}},
        {QStringLiteral("]C10108699504090011172701") + gs + QStringLiteral("10AB12"),
         {"8699504090011", "08699504090011"}},
        {QStringLiteral("]d20108699504090011") + gs + QStringLiteral("21XYZ"), {"8699504090011", "08699504090011"}},
        {QStringLiteral("  0118699504090011  "), {"18699504090011"}},
        // The GTIN after another element.
        {QStringLiteral("(21)XYZ(01)08699504090011"), {"8699504090011", "08699504090011"}},
        // Plain digit strings.
        {QStringLiteral("08699504090011"), {"08699504090011", "8699504090011"}},
        {QStringLiteral("869950409001"), {"869950409001", "0869950409001"}},
        {QStringLiteral("869 9504 090011"), {"8699504090011"}},
        {QStringLiteral("12345678"), {"12345678"}},
        {QStringLiteral("1234567"), {}},
        {QStringLiteral("   "), {}},
        {QString(), {}},
        {QStringLiteral("PAROL"), {}},
    };
    // Comparing lists also fixes the order: a GS1 text puts the 13-digit form first, while typed
    // digits come first as written. Twelve digits gain a form with a leading 0.
    for (const auto& c : cases)
        EXPECT_EQ(barcodeCandidates(c.text), c.expected) << c.text.toStdString();
}
