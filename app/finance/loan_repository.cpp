/*
 * Keeps bank loans in one record box, each loan written as a single map under its id. A new loan
 * gets its payment plan computed once, in add; later changes edit the Loan the caller holds and
 * hand it to update, which writes the whole map again. The monthly summary is worked out from the
 * stored loans on each call, so no running totals need to be kept in step.
 */
#include "finance/loan_repository.h"

#include "core/record_time.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"
#include "finance/loan_schedule.h"
#include "finance/record_order.h"

#include <algorithm>

namespace rudo {
namespace {

// The year is compared too, so March 2024 does not match March 2025. The moment is brought to
// local time first, because near midnight its month can differ between time zones.
bool sameMonth(const QDateTime& a, const QDate& b)
{
    const QDate d = a.toLocalTime().date();
    return d.year() == b.year() && d.month() == b.month();
}

} // namespace

LoanRepository::LoanRepository() : m_box(kLoansBox) {}

std::vector<Loan> LoanRepository::all() const
{
    auto list = m_box.decodeAll<Loan>(Loan::fromMap);
    sortByLowerText(list, [](const Loan& l) { return l.bankNameFallback; });
    return list;
}

Loan LoanRepository::add(const NewLoan& input) const
{
    Loan loan;
    loan.id = newRecordId();
    loan.bankId = input.bankId;
    loan.bankNameFallback = input.bankName;
    loan.principalAmount = input.principalAmount;
    loan.installmentCount = input.installmentCount;
    loan.monthlyInterestRatePercent = input.monthlyInterestRatePercent;
    loan.firstInstallmentDate = input.firstInstallmentDate;
    loan.disbursementDate = input.disbursementDate;
    loan.downPaymentAmount = input.downPaymentAmount;
    loan.isBusiness = input.isBusiness;
    const LoanSchedule schedule = buildLoanSchedule(input.firstInstallmentDate.date(), input.installmentCount,
                                                    input.monthlyInterestRatePercent, input.principalAmount);
    // The values fill LoanInstallment by position, so their order must follow its member order;
    // the last two mark the row as unpaid.
    for (const LoanInstallmentPreview& row : schedule.installments)
        loan.installments.push_back(
            {row.index, row.dueDate, row.amount, row.principalPortion, row.interestPortion, false, std::nullopt});
    loan.createdAt = TrClock::now();
    m_box.put(loan.id, loan.toMap());
    return loan;
}

void LoanRepository::update(const Loan& loan) const { m_box.put(loan.id, loan.toMap()); }

void LoanRepository::remove(const QString& id) const { m_box.remove(id); }

void LoanRepository::setInstallmentPaid(Loan& loan, int index, bool paid) const
{
    const QDateTime now = TrClock::now();
    // The loop goes on after a match, so installments sharing an index change together and get the
    // same paidAt.
    for (LoanInstallment& i : loan.installments) {
        if (i.index != index)
            continue;
        i.isPaid = paid;
        i.paidAt = paid ? std::optional<QDateTime>(now) : std::nullopt;
    }
    update(loan);
}

void LoanRepository::addExtraPayment(Loan& loan, const QDateTime& date, const std::optional<QString>& note,
                                     double amount) const
{
    loan.extraPayments.push_back({newRecordId(), date, amount, note});
    update(loan);
}

void LoanRepository::deleteExtraPayment(Loan& loan, const QString& extraPaymentId) const
{
    std::erase_if(loan.extraPayments, [&](const ExtraPayment& p) { return p.id == extraPaymentId; });
    update(loan);
}

LoanMonthlySummary LoanRepository::monthlySummary() const
{
    const QDate today = TrClock::now().date();
    LoanMonthlySummary s;
    for (const Loan& loan : all()) {
        for (const LoanInstallment& i : loan.installments) {
            if (i.isPaid) {
                // An installment of 500 ticked this month adds 500 to both paid and total; an
                // unpaid one of 300 due this month adds 300 to total alone, which leaves remaining
                // at 300.
                if (i.paidAt && sameMonth(*i.paidAt, today)) {
                    s.paid += i.amount;
                    s.total += i.amount;
                }
            } else if (sameMonth(i.dueDate, today)) {
                s.total += i.amount;
            }
        }
    }
    s.remaining = s.total - s.paid;
    return s;
}

} // namespace rudo
