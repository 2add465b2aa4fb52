#pragma once
// The four elements of a medicine box's tracking code that the stock-expiry
// form uses: the product's barcode (from the GTIN), the serial, the expiry
// month and the lot. A pure function over the shared GS1 element walk.
#include <QString>

#include <optional>

namespace rudo {

struct ItsCode {
    std::optional<QString> gtin;    // the 14 characters after "01"
    std::optional<QString> barcode; // a 14-digit gtin without a leading "0", else the gtin; nothing unless all digits
    std::optional<QString> serial;  // "21", trimmed, nothing when empty
    std::optional<QString> lot;     // "10", trimmed, nothing when empty
    std::optional<int> expiryYear;  // from "17"; set together with the month
    std::optional<int> expiryMonth; // 1..12

    bool hasExpiry() const { return expiryYear && expiryMonth; }
    friend bool operator==(const ItsCode&, const ItsCode&) = default;
};

// Never fails: text without a recognised element gives the empty result.
// Two-digit years from 50 read as 19YY, below 50 as 20YY; the day is not read.
ItsCode parseItsCode(const QString& text);

} // namespace rudo
