/*
 * Converts a loan with its installments and extra payments to and from one nested map, and derives
 * its payment state. The children are stored inside the loan's own map; childList rebuilds them
 * through their own fromMap, and an exception from one of them ends the reading of the whole loan.
 * The state methods work from the lists on each call and keep no totals, so marking a row paid
 * shows up at once.
 */
#include "finance/loan.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

#include <algorithm>

namespace rudo {
namespace {

Record loanDateOrNull(const std::optional<QDateTime>& time)
{
    return time ? Record(fields::isoText(*time).toStdString()) : Record(nullptr);
}

// The list of maps under the key (missing or null: empty); anything else raises.
template <typename T>
std::vector<T> childList(const Record& map, const char* key)
{
    std::vector<T> out;
    const auto it = map.find(key);
    // A loan stored without this list is still readable and gets an empty one.
    if (it == map.end() || it->is_null())
        return out;
    if (!it->is_array())
        throw RecordTypeError(QStringLiteral("Alan \"%1\" liste değil.").arg(QString::fromUtf8(key)));
    for (const Record& element : *it) {
        // A bad row raises instead of being skipped: a missing installment or extra payment would
        // quietly change paidCount or remainingBalance.
        if (!element.is_object())
            throw RecordTypeError(
                QStringLiteral("Alan \"%1\" içinde kayıt olmayan öğe var.").arg(QString::fromUtf8(key)));
        out.push_back(T::fromMap(element));
    }
    return out;
}

} // namespace

Record LoanInstallment::toMap() const
{
    Record map = Record::object();
    map["index"] = index;
    map["dueDate"] = fields::isoText(dueDate).toStdString();
    map["amount"] = amount;
    map["principalPortion"] = principalPortion;
    map["interestPortion"] = interestPortion;
    map["isPaid"] = isPaid;
    map["paidAt"] = loanDateOrNull(paidAt);
    return map;
}

LoanInstallment LoanInstallment::fromMap(const Record& map)
{
    LoanInstallment i;
    i.index = fields::intOr(map, "index", 0);
    i.dueDate = fields::optDateTime(map, "dueDate").value_or(TrClock::now());
    i.amount = fields::numberOr(map, "amount", 0);
    i.principalPortion = fields::numberOr(map, "principalPortion", 0);
    i.interestPortion = fields::numberOr(map, "interestPortion", 0);
    i.isPaid = fields::boolOr(map, "isPaid", false);
    i.paidAt = fields::optDateTime(map, "paidAt");
    return i;
}

Record ExtraPayment::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["date"] = fields::isoText(date).toStdString();
    map["amount"] = amount;
    map["note"] = fields::textOrNull(note);
    return map;
}

ExtraPayment ExtraPayment::fromMap(const Record& map)
{
    ExtraPayment p;
    // The id has no default, so an extra payment without one makes its loan unreadable.
    p.id = fields::requireText(map, "id");
    p.date = fields::optDateTime(map, "date").value_or(TrClock::now());
    p.amount = fields::numberOr(map, "amount", 0);
    p.note = fields::optText(map, "note");
    return p;
}

Record Loan::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["bankId"] = bankId.toStdString();
    map["bankNameFallback"] = bankNameFallback.toStdString();
    map["principalAmount"] = principalAmount;
    map["installmentCount"] = installmentCount;
    map["monthlyInterestRatePercent"] = monthlyInterestRatePercent;
    map["firstInstallmentDate"] = fields::isoText(firstInstallmentDate).toStdString();
    map["disbursementDate"] = loanDateOrNull(disbursementDate);
    map["downPaymentAmount"] = downPaymentAmount;
    map["isBusiness"] = isBusiness;
    // Created as an array up front, so a loan with no extra payments stores an empty list, not
    // null.
    Record extras = Record::array();
    for (const ExtraPayment& p : extraPayments)
        extras.push_back(p.toMap());
    map["extraPayments"] = std::move(extras);
    Record rows = Record::array();
    for (const LoanInstallment& i : installments)
        rows.push_back(i.toMap());
    map["installments"] = std::move(rows);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

Loan Loan::fromMap(const Record& map)
{
    Loan l;
    l.id = fields::requireText(map, "id");
    l.bankId = fields::optText(map, "bankId").value_or(QString());
    l.bankNameFallback = fields::optText(map, "bankNameFallback").value_or(QString());
    l.principalAmount = fields::numberOr(map, "principalAmount", 0);
    // Read as stored and not compared with the list below; paidCount and isFullyPaid go by the
    // installments themselves.
    l.installmentCount = fields::intOr(map, "installmentCount", 0);
    l.monthlyInterestRatePercent = fields::numberOr(map, "monthlyInterestRatePercent", 0);
    l.firstInstallmentDate = fields::optDateTime(map, "firstInstallmentDate").value_or(TrClock::now());
    l.disbursementDate = fields::optDateTime(map, "disbursementDate");
    l.downPaymentAmount = fields::numberOr(map, "downPaymentAmount", 0);
    l.isBusiness = fields::boolOr(map, "isBusiness", false);
    l.extraPayments = childList<ExtraPayment>(map, "extraPayments");
    l.installments = childList<LoanInstallment>(map, "installments");
    l.createdAt = fields::optDateTime(map, "createdAt").value_or(TrClock::now());
    return l;
}

bool Loan::isFullyPaid() const
{
    // all_of is true for an empty list, so without the first test a loan with no installments
    // would count as paid off.
    return !installments.empty()
           && std::all_of(installments.begin(), installments.end(), [](const LoanInstallment& i) { return i.isPaid; });
}

int Loan::paidCount() const
{
    return static_cast<int>(
        std::count_if(installments.begin(), installments.end(), [](const LoanInstallment& i) { return i.isPaid; }));
}

// Takes the first installment in list order, paid or not; later rows with another amount do not
// change the result.
double Loan::monthlyPayment() const { return installments.empty() ? 0.0 : installments.front().amount; }

const LoanInstallment* Loan::nextUnpaidInstallment() const
{
    // Points into installments, so it is valid just until that vector changes or the loan goes
    // away. Null means nothing is unpaid.
    const LoanInstallment* next = nullptr;
    // The list need not be sorted by date; on equal due dates the strict comparison keeps the row
    // that comes first.
    for (const LoanInstallment& i : installments)
        if (!i.isPaid && (!next || i.dueDate < next->dueDate))
            next = &i;
    return next;
}

double Loan::remainingBalance() const
{
    // Interest does not lower the debt, so just the principal portion of a paid installment is
    // taken off. From 10000, paid portions of 800 and 810 and an extra payment of 1000 leave 7390.
    double rest = principalAmount;
    for (const LoanInstallment& i : installments)
        if (i.isPaid)
            rest -= i.principalPortion;
    for (const ExtraPayment& p : extraPayments)
        rest -= p.amount;
    // Extra payments may exceed the debt: 500 left and 600 paid gives 0, not -100.
    return rest < 0 ? 0.0 : rest;
}

} // namespace rudo
