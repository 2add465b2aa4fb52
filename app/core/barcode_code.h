#pragma once
// The barcode texts to try for a scanned or typed code: GS1 element strings
// (with or without a symbology identifier and parentheses) give their GTIN,
// plain digit strings give the digits and their 13/14-digit twins.
#include <QStringList>

namespace rudo {

// In the order to try; empty for a blank text, a text without digits or fewer
// than eight digits. A GS1 text gives the 13-digit form of a GTIN beginning with
// "0" first, then the fourteen digits.
QStringList barcodeCandidates(const QString& text);

} // namespace rudo
