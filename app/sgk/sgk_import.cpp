/*
 * Compares parsed invoices and payments with the stored records, marks what would be added,
 * updated or skipped, and later saves the marked rows. buildSgkImportPreview makes the decisions
 * and keeps them in the preview; applySgkImport carries them out without comparing again,
 * converting each row through toSgkInvoice or toSgkPayment. An update is built on the invoice copy
 * taken for the preview, so the preview has to be fresh when it is applied. Invoices are matched
 * by number, payments by receipt number or, without one, by day, amount and description.
 */
#include "sgk/sgk_import.h"

#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "sgk/sgk_reconciliation.h"
#include "sgk/sgk_repository.h"
#include "storage/box.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace rudo {

namespace {

// Amounts are doubles, so equality needs a margin. Half a kuruş absorbs rounding noise yet still
// separates neighbouring amounts: 100.00 and 100.01 differ by 0.01 and count as different.
constexpr double kHalfKurus = 0.005;

int countOf(const std::vector<SgkInvoiceImportRow>& rows, SgkImportAction action)
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [action](const auto& r) { return r.action == action; }));
}

} // namespace

int SgkImportPreview::invoicesToAdd() const { return countOf(invoices, SgkImportAction::add); }

int SgkImportPreview::invoicesToUpdate() const { return countOf(invoices, SgkImportAction::update); }

int SgkImportPreview::paymentsToAdd() const
{
    return static_cast<int>(std::count_if(payments.begin(), payments.end(),
                                          [](const auto& r) { return r.action == SgkImportAction::add; }));
}

int SgkImportPreview::paymentsSkipped() const { return static_cast<int>(payments.size()) - paymentsToAdd(); }

QString SgkInvoiceImportRow::period() const
{
    if (parsed.period)
        return *parsed.period;
    return existing ? existing->period : QString();
}

std::optional<int> SgkInvoiceImportRow::prescriptionCount() const
{
    if (parsed.prescriptionCount)
        return parsed.prescriptionCount;
    return existing ? existing->prescriptionCount : std::nullopt;
}

int SgkImportPreview::invoicesWithoutPeriod() const
{
    // Skipped rows store nothing and so do not count. The key goes through sgkPeriodMonth, the
    // same reader that sgkInvoiceDueDate and sgkExpectedPaymentDate depend on, so this count
    // agrees with the invoices for which those return none.
    return static_cast<int>(std::count_if(invoices.begin(), invoices.end(), [](const SgkInvoiceImportRow& r) {
        return r.action != SgkImportAction::skip && !sgkPeriodMonth(r.period());
    }));
}

bool sameInvoice(const ParsedInvoice& parsed, const SgkInvoice& stored)
{
    if (!sgkBelow(parsed.totalPayable - stored.totalPayable, kHalfKurus))
        return false;
    // Table sources leave these amounts at 0, so comparing them without the flag would report a
    // change for an invoice whose details came from an e-invoice page.
    if (parsed.hasAmountDetail
        && (!sgkBelow(parsed.serviceFee - stored.serviceFee, kHalfKurus)
            || !sgkBelow(parsed.prescriptionAmount - stored.prescriptionAmount, kHalfKurus)))
        return false;
    // The stored count is optional: a parsed 40 against an unknown stored count is unequal, so the
    // row becomes an update that fills it in.
    if (parsed.prescriptionCount && *parsed.prescriptionCount != stored.prescriptionCount)
        return false;
    if (parsed.fileNo && *parsed.fileNo != stored.fileNo.value_or(QString()))
        return false;
    if (parsed.period && *parsed.period != stored.period)
        return false;
    return true;
}

SgkImportPreview buildSgkImportPreview(const std::vector<SgkInvoice>& stored, const std::vector<ParsedInvoice>& parsed,
                                       const std::vector<ParsedPayment>& payments,
                                       const std::vector<SgkPayment>& storedPayments)
{
    // The map points into `stored`, which must stay unchanged while the preview is built. If two
    // stored invoices share a number, the later one is the one compared.
    QHash<QString, const SgkInvoice*> byNo;
    for (const SgkInvoice& i : stored)
        byNo.insert(i.invoiceNo, &i);

    SgkImportPreview preview;
    QSet<QString> seen;
    for (const ParsedInvoice& p : parsed) {
        SgkInvoiceImportRow row{p, SgkImportAction::add, std::nullopt};
        if (const SgkInvoice* s = byNo.value(p.invoiceNo, nullptr)) {
            // Copied rather than pointed to, so the preview does not depend on the `stored` list
            // after this function returns.
            row.existing = *s;
            row.action = sameInvoice(p, *s) ? SgkImportAction::skip : SgkImportAction::update;
        }
        // This overrides the add or update chosen above. Without it, a new number listed twice
        // would be added twice, each time under its own new id; the first row wins even if the
        // second has other amounts.
        if (seen.contains(p.invoiceNo))
            row.action = SgkImportAction::skip;
        seen.insert(p.invoiceNo);
        preview.invoices.push_back(std::move(row));
    }

    QSet<QString> receipts;
    // Empty receipt numbers stay out because toSgkPayment stores a missing number as empty text,
    // which identifies no payment.
    for (const SgkPayment& s : storedPayments)
        if (s.receiptNo && !s.receiptNo->isEmpty())
            receipts.insert(*s.receiptNo);
    for (const ParsedPayment& p : payments) {
        bool known = false;
        // A receipt number decides alone: a transfer with the same day and amount as a stored one
        // but a different receipt number is a new payment. The set is not extended in this loop,
        // so rows are compared with stored payments, not with each other.
        if (p.receiptNo && !p.receiptNo->isEmpty()) {
            known = receipts.contains(*p.receiptNo);
        } else {
            known = std::any_of(storedPayments.begin(), storedPayments.end(), [&p](const SgkPayment& s) {
                return s.date.date() == p.date && sgkBelow(s.amount - p.amount, kHalfKurus)
                       && s.description == p.description;
            });
        }
        preview.payments.push_back({p, known ? SgkImportAction::skip : SgkImportAction::add});
    }
    return preview;
}

SgkInvoice toSgkInvoice(const ParsedInvoice& parsed, const std::optional<SgkInvoice>& existing)
{
    const QDateTime now = TrClock::now();
    SgkInvoice i;
    if (existing) {
        // Starting from the stored record keeps its id and createdAt, and each field that the
        // conditions below do not overwrite.
        i = *existing;
    } else {
        i.id = SgkRepository::newId();
        i.group = SgkInvoiceGroup::diger;
        // A file without the invoice date leaves it unknown until it is entered.
        i.createdAt = now;
    }
    i.invoiceNo = parsed.invoiceNo;
    if (parsed.ettn)
        i.ettn = parsed.ettn;
    if (parsed.fileNo)
        i.fileNo = parsed.fileNo;
    // A file without the count keeps the stored one, or leaves it unknown.
    if (parsed.prescriptionCount)
        i.prescriptionCount = parsed.prescriptionCount;
    if (parsed.period)
        i.period = *parsed.period;
    if (!parsed.groupText.isEmpty())
        i.group = sgkGroupFromDescription(parsed.groupText);
    if (parsed.invoiceDate)
        i.invoiceDate = parsed.invoiceDate->startOfDay();
    // Guards stored details against the zeros of a table source: with a stored service fee of 120
    // and a CSV row for the same invoice, the fee stays 120 and only the total is replaced. A new
    // record has nothing to protect and takes the parsed values as they are.
    if (parsed.hasAmountDetail || !existing) {
        i.prescriptionAmount = parsed.prescriptionAmount;
        i.serviceFee = parsed.serviceFee;
        i.publicPriceTotal = parsed.publicPriceTotal;
        i.discount = parsed.discount;
        i.patientShare = parsed.patientShare;
        i.prescriptionTotalWithVat = parsed.prescriptionTotalWithVat;
        i.examinationShareTotal = parsed.examinationShareTotal;
        i.prescriptionShareTotal = parsed.prescriptionShareTotal;
    }
    i.totalPayable = parsed.totalPayable;
    return i;
}

SgkPayment toSgkPayment(const ParsedPayment& parsed)
{
    SgkPayment p;
    p.id = SgkRepository::newId();
    p.date = parsed.date.startOfDay();
    p.amount = parsed.amount;
    p.description = parsed.description;
    p.invoiceNo = parsed.invoiceNo;
    p.receiptNo = parsed.receiptNo.value_or(QString());
    p.createdAt = TrClock::now();
    const QString folded = foldSearch(parsed.description);
    // The order matters. This text wins even when the record also carries an invoice number, and
    // the "katki" and "katilim" words are looked at only when there is no invoice number. The
    // words are written without Turkish letters because they are searched in folded text.
    if (folded.contains(QLatin1String("asb eczane odeme")))
        p.kind = SgkPaymentKind::iadeRecete;
    else if (parsed.invoiceNo)
        p.kind = SgkPaymentKind::receteBedeli;
    else if (folded.contains(QLatin1String("katki")) || folded.contains(QLatin1String("katilim")))
        p.kind = SgkPaymentKind::aySonuKatilimPayi;
    else
        p.kind = SgkPaymentKind::diger;
    return p;
}

void applySgkImport(const SgkImportPreview& preview, SgkImportCounts& counts)
{
    const SgkRepository repo;
    // Created before the first save so that all the saves below fall within it. An exception
    // leaves the function without reaching commit().
    DeferredBoxSync bulk;
    for (const SgkInvoiceImportRow& row : preview.invoices) {
        if (row.action == SgkImportAction::skip)
            continue;
        repo.saveInvoice(toSgkInvoice(row.parsed, row.existing));
        // Counted after the save returns, so a save that throws is not included: if the fourth
        // invoice fails, the count has grown by 3 and no payment has been tried. The counts are
        // added to what the caller passed in, not reset.
        ++counts.invoices;
    }
    for (const SgkPaymentImportRow& row : preview.payments) {
        if (row.action == SgkImportAction::skip)
            continue;
        repo.savePayment(toSgkPayment(row.parsed));
        ++counts.payments;
    }
    bulk.commit();
}

} // namespace rudo
