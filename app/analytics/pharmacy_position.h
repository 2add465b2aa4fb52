#pragma once
// The pharmacy's short-term standing from records kept elsewhere: what is
// owed to it (SGK), what it owes now (unpaid cheques and notes, business card
// statements) and what it pays every month (business loan instalments, rent,
// gross staff pay). Nothing here is stored.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

struct CreditCard;
struct FinancialDocument;
struct LeaseContract;
struct Loan;
struct PeriodReconciliation;
struct StaffMember;

struct PositionLine {
    double amount = 0; // lira
    QString label;
    std::optional<QString> note;
};

struct PharmacyPosition {
    std::vector<PositionLine> receivables;
    std::vector<PositionLine> liabilities;
    std::vector<PositionLine> monthlyFixed;

    double totalReceivables() const;
    double totalLiabilities() const;
    double monthlyFixedTotal() const;
    // Receivables less liabilities; the monthly costs take no part.
    double net() const { return totalReceivables() - totalLiabilities(); }
    // Liabilities as a percentage of receivables; none without receivables.
    std::optional<double> coverageRatio() const;
    bool isEmpty() const { return receivables.empty() && liabilities.empty() && monthlyFixed.empty(); }
};

// The lines, in order: "SGK bekleyen alacak" (the periods' open amounts) and
// "İade bekleyen reçete" only above 0; "Çek / senet", "Kredi kartı
// (işletme)", "Kredi taksiti (işletme)" whenever a record qualifies; "Kira"
// above 0; "Personel (brüt)" whenever a member qualifies.
PharmacyPosition buildPharmacyPosition(const std::vector<CreditCard>& cards,
                                       const std::vector<FinancialDocument>& documents,
                                       const std::vector<LeaseContract>& leases, const std::vector<Loan>& loans,
                                       const std::vector<PeriodReconciliation>& periods,
                                       const std::vector<StaffMember>& staff);
// The boxes whose records buildPharmacyPosition takes (SGK invoices, payments
// and Medula details, cheques and notes, credit cards, loans, leases, staff):
// what a table built on it lacks while one is locked.
const QStringList& pharmacyPositionBoxes();

} // namespace rudo
