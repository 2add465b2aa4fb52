#pragma once
// The user's assets (box be_investments): what each cost and what it is worth
// today. Holdings with a quantity and a symbol can be revalued from market
// quotes (price_refresh.h); the forms never set quantity and symbol, and every
// update writes them back unchanged.
#include "core/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace rudo {

// Stored by name; this declaration order is the order of every listing of kinds.
enum class InvestmentKind { tasinmaz, hisse, fon, doviz, altin, mevduat, arac, diger };

inline constexpr InvestmentKind kInvestmentKinds[] = {
    InvestmentKind::tasinmaz, InvestmentKind::hisse,   InvestmentKind::fon,  InvestmentKind::doviz,
    InvestmentKind::altin,    InvestmentKind::mevduat, InvestmentKind::arac, InvestmentKind::diger};

// "tasinmaz", "hisse", …
QString investmentKindName(InvestmentKind kind);
// "Taşınmaz", "Hisse Senedi", "Yatırım Fonu", "Döviz", "Altın", "Mevduat", "Araç", "Diğer".
QString investmentKindLabel(InvestmentKind kind);
// The kind of exactly that name; diger for a missing or unknown name.
InvestmentKind investmentKindFromString(const std::optional<QString>& name);

struct Investment {
    QString id;
    InvestmentKind kind = InvestmentKind::diger;
    QString title;
    std::optional<QString> location;
    std::optional<QDateTime> purchaseDate;
    std::optional<double> purchaseAmount;
    std::optional<double> currentAmount;
    std::optional<QDateTime> valuedAt;   // when currentAmount was last set
    std::optional<double> monthlyIncome; // shown on the tile, never part of the value
    std::optional<double> quantity;      // units held; only the price refresh uses it
    std::optional<QString> symbol;       // quote symbol or currency code
    bool includeInNetWorth = true;
    std::optional<QString> note;
    QDateTime createdAt;

    // The fourteen keys in this order, missing values as null.
    Record toMap() const;
    // "id" must be a text. Missing values: kind diger (also for an unknown
    // name), title "", includeInNetWorth true, createdAt now, the rest null;
    // dates that do not parse read as null. A wrong kind raises RecordTypeError.
    static Investment fromMap(const Record& map);

    // currentAmount, else purchaseAmount, else 0: what the asset is worth.
    double value() const;
    // (currentAmount or purchaseAmount) − purchaseAmount; none without a purchase amount.
    std::optional<double> gain() const;
    // gain / purchaseAmount × 100; none without a purchase amount or with 0.
    std::optional<double> gainPercent() const;
    // A valuation more than 365 calendar days before now, or a current amount
    // without a valuation date.
    bool valuationIsStale(const QDateTime& now) const;
};

} // namespace rudo
