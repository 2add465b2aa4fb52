#pragma once
// The short sentences that tell the pharmacist what needs attention in the
// analysed period ("Dikkat isteyenler" on the screen and in the report).
#include <QDateTime>
#include <QStringList>

namespace rudo {

class PharmacyAnalysis;
class PharmacyTrends;

// In a fixed order: the stock reconciliation gap, expiry, purchases above the
// cost of sales, due spikes, dead, over and negative stock, loss-making and
// zero-cost sales. Missing data adds nothing; nothing throws.
QStringList pharmacyFindings(const PharmacyAnalysis& analysis, const PharmacyTrends& trends, const QDateTime& today);

} // namespace rudo
