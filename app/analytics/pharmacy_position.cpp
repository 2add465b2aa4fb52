/*
 * Condenses the pharmacy's records into three lists of labelled amounts: what it is owed, what it
 * owes, and what it pays every month. Each block of the builder filters one kind of record, adds
 * up amount and count, and appends at most one line, so a kind with nothing to show leaves no
 * empty row. The totals and the coverage ratio are worked out from those lists on every call, so
 * they follow any later change to the lines.
 */
#include "analytics/pharmacy_position.h"

#include "finance/credit_card.h"
#include "finance/finance_boxes.h"
#include "finance/financial_document.h"
#include "finance/lease_contract.h"
#include "finance/loan.h"
#include "office/office_boxes.h"
#include "office/staff_records.h"
#include "sgk/sgk_boxes.h"
#include "sgk/sgk_reconciliation.h"

namespace rudo {
namespace {

double sum(const std::vector<PositionLine>& lines)
{
    double total = 0;
    for (const PositionLine& l : lines)
        total += l.amount;
    return total;
}

// "<n><text>", the text beginning with a space.
QString counted(int n, const char* text) { return QString::number(n) + QString::fromUtf8(text); }

} // namespace

// An empty list adds up to 0, so the totals need no check for missing records.
double PharmacyPosition::totalReceivables() const { return sum(receivables); }
double PharmacyPosition::totalLiabilities() const { return sum(liabilities); }
double PharmacyPosition::monthlyFixedTotal() const { return sum(monthlyFixed); }

// Liabilities as a percentage of receivables: 50,000 owed against 200,000 receivable gives 25, and
// a figure above 100 means the receivables do not cover the debts. Without receivables there is no
// value, which keeps the division from running on zero.
std::optional<double> PharmacyPosition::coverageRatio() const
{
    const double receivable = totalReceivables();
    if (receivable == 0)
        return std::nullopt;
    return totalLiabilities() / receivable * 100;
}

PharmacyPosition buildPharmacyPosition(const std::vector<CreditCard>& cards,
                                       const std::vector<FinancialDocument>& documents,
                                       const std::vector<LeaseContract>& leases, const std::vector<Loan>& loans,
                                       const std::vector<PeriodReconciliation>& periods,
                                       const std::vector<StaffMember>& staff)
{
    PharmacyPosition p;

    // What SGK still owes: the periods' open amounts (settled periods owe
    // nothing, cash shares and deductions are never paid by SGK); returns
    // have their own line.
    double open = 0;
    int openPeriods = 0;
    double returns = 0;
    for (const PeriodReconciliation& period : periods) {
        const double amount = period.openAmount();
        // Only positive amounts count, so a negative period neither reduces what the others have
        // open nor raises the number shown. Pending returns are added for every period, whether or
        // not it has an open amount.
        if (amount > 0) {
            open += amount;
            ++openPeriods;
        }
        returns += period.pendingReturn();
    }
    if (open > 0)
        p.receivables.push_back({open, QStringLiteral("SGK bekleyen alacak"), counted(openPeriods, " dönem")});
    if (returns > 0)
        p.receivables.push_back(
            {returns, QStringLiteral("İade bekleyen reçete"), QStringLiteral("iade tamamlanınca ödenir")});

    double unpaid = 0;
    int unpaidCount = 0;
    for (const FinancialDocument& d : documents)
        if (!d.isPaid && d.amount) {
            unpaid += *d.amount;
            ++unpaidCount;
        }
    // The count decides here, not the sum, so documents that are unpaid with an amount of zero
    // still produce a line.
    if (unpaidCount > 0)
        p.liabilities.push_back({unpaid, QStringLiteral("Çek / senet"), counted(unpaidCount, " adet ödenmemiş")});

    double statements = 0;
    int cardCount = 0;
    for (const CreditCard& c : cards)
        if (c.isBusiness && c.statementAmount) {
            statements += *c.statementAmount;
            ++cardCount;
        }
    if (cardCount > 0)
        p.liabilities.push_back(
            {statements, QStringLiteral("Kredi kartı (işletme)"), counted(cardCount, " kart ekstresi")});

    // Business loan instalments are a monthly cost, not a liability.
    double instalments = 0;
    int loanCount = 0;
    for (const Loan& l : loans)
        if (l.isBusiness && !l.isFullyPaid()) { // no instalments counts as not fully paid
            instalments += l.monthlyPayment();
            ++loanCount;
        }
    if (loanCount > 0)
        p.monthlyFixed.push_back(
            {instalments, QStringLiteral("Kredi taksiti (işletme)"), counted(loanCount, " kredi")});

    double rent = 0;
    // No contract is filtered out, which is why the line can use the size of the list as its
    // count.
    for (const LeaseContract& c : leases)
        rent += c.currentRentAmount;
    if (rent > 0)
        p.monthlyFixed.push_back({rent, QStringLiteral("Kira"), counted(int(leases.size()), " sözleşme")});

    double pay = 0;
    int people = 0;
    // Anyone with a termination date is left out, whatever the date, and so is anyone whose gross
    // salary is missing or zero.
    for (const StaffMember& s : staff)
        if (!s.terminationDate && s.grossSalary && *s.grossSalary > 0) {
            pay += *s.grossSalary;
            ++people;
        }
    if (people > 0)
        p.monthlyFixed.push_back({pay, QStringLiteral("Personel (brüt)"), counted(people, " kişi")});
    return p;
}

const QStringList& pharmacyPositionBoxes()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A record kind newly read by the builder needs its box added here too.
    static const QStringList boxes{kSgkInvoicesBox, kSgkPaymentsBox, kSgkMedulaBox,      kFinancialDocumentsBox,
                                   kCreditCardsBox, kLoansBox,       kLeaseContractsBox, kStaffBox};
    return boxes;
}

} // namespace rudo
