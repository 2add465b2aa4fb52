#pragma once
// Scanned and typed package codes. The GS1 element strings of the drug
// tracking code (with or without a symbology identifier, with the separators a
// reader sends or with bracketed identifiers) are read element by element here,
// once, for both the drug lookup and the stock-expiry form; plain digit strings
// give the digits and their 13/14-digit twins.
#include <QString>
#include <QStringList>

#include <vector>

namespace rudo {

// The group separator that ends a variable-length element.
inline constexpr char16_t kGs1Separator = 0x1D;

// One element of a GS1 element string, as the walk meets it.
struct Gs1Element {
    QString ai;       // application identifier: "01", "17", "10" or "21"
    QString value;    // "01" and "17": the fixed-length value as it stands;
                      // "10" and "21": the value up to the next separator, trimmed
    bool cut = false; // a fixed-length value cut short by the end of the text (value empty)
    friend bool operator==(const Gs1Element&, const Gs1Element&) = default;
};

// The elements of a code in text order. The text is trimmed; a symbology
// identifier ("]", an ASCII letter, an ASCII digit) at its very start is dropped;
// when it holds bracketed identifiers ("(01)"), each becomes a separator and the
// two digits, and one separator at the start is dropped. The walk then takes at
// most 50 steps (a separator is a step of its own) and stops when fewer than two
// characters remain, after a cut element, and at any identifier other than the
// four above.
std::vector<Gs1Element> gs1Elements(const QString& text);

// The GTIN of a code: the value of its last "01" element, nothing when there is
// none or when the last one was cut short.
QString gs1Gtin(const std::vector<Gs1Element>& elements);

// In the order to try; empty for a blank text, a text without digits or fewer
// than eight digits. A code whose GTIN is fourteen digits gives its 13-digit
// form when it begins with "0", then the fourteen digits; other codes give
// their digits (and, for 12 digits, the same with a leading "0"; for 14 digits
// beginning with "0", the last 13).
QStringList barcodeCandidates(const QString& text);

} // namespace rudo
