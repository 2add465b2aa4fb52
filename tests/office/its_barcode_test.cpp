// The tracking-code parser of the stock-expiry form.
#include "office/its_barcode.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

const QString GS = QStringLiteral("\x1d");

struct Expect {
    std::optional<QString> gtin, barcode, serial, lot;
    std::optional<int> year, month;
};

ItsCode code(const Expect& e) { return {e.gtin, e.barcode, e.serial, e.lot, e.year, e.month}; }

QString repeated(const QString& s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

TEST(ItsBarcodeTest, ReadsTheElementsItUses)
{
    const struct {
        QString text;
        Expect expected;
    } cases[] = {
        // A scanner's DataMatrix text: prefix, GTIN, serial up to the separator, date, lot to the end.
        {QStringLiteral("]d20100123456789012") + QStringLiteral("21SN001") + GS + QStringLiteral("17270331")
             + QStringLiteral("10LOT7"),
         {"00123456789012", "0123456789012", "SN001", "LOT7", 2027, 3}},
        // The typed bracketed form; 99 reads as 1999, the day 00 is not looked at.
        {QStringLiteral("(01)12345678901231(17)991200(10)A1"),
         {"12345678901231", "12345678901231", {}, "A1", 1999, 12}},
        // Prefix first, brackets after; upper-case prefix letter; white space around values.
        {QStringLiteral("  ]D2(01)00123456789012(10) L 9 (21)  "),
         {"00123456789012", "0123456789012", {}, "L 9", {}, {}}},
        // Plain barcodes: an unknown identifier ends the walk; 10 and 21 read as lot and serial.
        {QStringLiteral("1234567890128"), {}},
        {QStringLiteral("1023456789012"), {{}, {}, {}, "23456789012", {}, {}}},
        {QStringLiteral("2123456789012"), {{}, {}, "23456789012", {}, {}, {}}},
        // Too short, out of range, not digits.
        {QStringLiteral("0112345"), {}},
        {QStringLiteral("17271399"), {}},
        {QStringLiteral("17ABCDEF10X"), {{}, {}, {}, "X", {}, {}}},
        {QStringLiteral("17490101"), {{}, {}, {}, {}, 2049, 1}},
        {QStringLiteral("17500101"), {{}, {}, {}, {}, 1950, 1}},
        // A GTIN that is not all digits stays without a barcode.
        {QStringLiteral("01ABCDEFGHIJKLMN"), {"ABCDEFGHIJKLMN", {}, {}, {}, {}, {}}},
        // A later element replaces an earlier one; a cut "01" clears the GTIN, a cut "17" keeps the date.
        {QStringLiteral("10A") + GS + QStringLiteral("10B"), {{}, {}, {}, "B", {}, {}}},
        {QStringLiteral("0100123456789012") + QStringLiteral("01123"), {}},
        {QStringLiteral("17270331") + QStringLiteral("1727"), {{}, {}, {}, {}, 2027, 3}},
        // Only a prefix at the very start is dropped.
        {QStringLiteral("x]d21023"), {}},
        // Fifty steps at most, separators included.
        {repeated(GS, 49) + QStringLiteral("10X"), {{}, {}, {}, "X", {}, {}}},
        {repeated(GS, 50) + QStringLiteral("10X"), {}},
        {QStringLiteral("   "), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseItsCode(c.text), code(c.expected)) << c.text.toStdString();
}
