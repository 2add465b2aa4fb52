#pragma once
// The prices of one product along the chain from the firm to the patient (box
// drug_prices, keyed by barcode), the meta of the price list, and one row of the
// equivalent-price comparison. Keys are the short ones of the stored format.
#include "core/record.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace rudo {

enum class MarketStatus { available, unavailable, unknown };

// "available", "unavailable", "unknown".
QString marketStatusName(MarketStatus status);
// "Piyasada var", "Piyasada yok", "Piyasa durumu bildirilmiyor".
QString marketStatusLabel(MarketStatus status);
// Any other or no name reads as unknown.
MarketStatus marketStatusFromName(const Record& value);

struct DrugPrice {
    QString b;    // barcode
    double f = 0; // firm sale price, without VAT, lira
    double d = 0; // wholesaler (depot) sale price, without VAT
    double e = 0; // pharmacist sale price, without VAT
    double p = 0; // retail sale price, with VAT
    double a = 0; // dosage units in the pack
    double s = 0; // active substance per dosage unit, in su
    QString su;   // unit of s
    QString fm;   // pharmaceutical form as the source list writes it
    MarketStatus m = MarketStatus::unknown;
    bool g = true; // columns of the source list, kept and written back
    QString pc;
    QString rt;
    std::optional<QString> r;
    std::optional<QDate> v; // date of the price

    // Throws RecordTypeError when "b" is not a text, a number column holds a
    // non-number, a text column a non-text, "g" a non-flag or "v" no ISO date.
    static DrugPrice fromMap(const Record& map);
    // "a", "s", "su", "fm", "pc", "rt", "r" and "v" only when set.
    Record toMap() const;

    // The form names a tablet, capsule or dragée.
    bool isSolidOral() const;
    // p / (s × a) for a solid oral form with s and a above 0: the retail price per
    // unit su of active substance.
    std::optional<double> unitPrice() const;
    // (e − d) / d × 100 when d > 0.
    std::optional<double> pharmacyMarginPercent() const;
    // (d − f) / f × 100 when f > 0.
    std::optional<double> depotMarginPercent() const;
    // The bracket of the pricing decree by the firm price: 1 up to 440.65,
    // 2 up to 882.66, else 3 (each limit in the lower bracket).
    int priceBracket() const;
};

struct DrugPriceMeta {
    static constexpr double kDefaultEuroValue = 29.1164;

    QString source;
    QString file;
    std::optional<QDateTime> builtAt;
    double euroValue = kDefaultEuroValue; // kept with the list, used by no computation
    bool computed = false;                // prices computed by the decree's rules, not taken from the list

    // Lenient about builtAt (a text that does not parse reads as none); throws
    // RecordTypeError for texts, numbers or flags of another type.
    static DrugPriceMeta fromMap(const Record& map);
    // Always all five keys; builtAt as ISO text or null.
    Record toMap() const;

    // Calendar days from builtAt to today; none without builtAt.
    std::optional<qint64> ageInDays() const;
    // Older than 21 days; a list without builtAt is never stale.
    bool isStale() const;
};

struct EquivalentPriceRow {
    QString barcode;
    QString name;
    DrugPrice price;
    double boxDiff = 0;                    // retail price minus the lowest retail price of the base
    std::optional<double> unitDiffPercent; // unit price above the base's lowest, in percent
};

} // namespace rudo
