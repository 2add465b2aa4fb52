#pragma once
// The SGK import's comparison of what a file gave with what is stored, and the
// conversion of parsed rows into stored records.
#include "sgk/sgk_pdf_parse.h"
#include "sgk/sgk_records.h"

namespace rudo {

enum class SgkImportAction { add, update, skip };

struct SgkInvoiceImportRow {
    ParsedInvoice parsed;
    SgkImportAction action = SgkImportAction::add;
    std::optional<SgkInvoice> existing;

    // The period key the row leaves stored: the parsed one, else the existing
    // invoice's, else the empty text (as toSgkInvoice does).
    QString period() const;
    // The prescription count the row leaves stored: the parsed one, else the
    // existing invoice's; none when neither gives one.
    std::optional<int> prescriptionCount() const;
};

struct SgkPaymentImportRow {
    ParsedPayment parsed;
    SgkImportAction action = SgkImportAction::add; // add or skip
};

struct SgkImportPreview {
    std::vector<SgkInvoiceImportRow> invoices;
    std::vector<SgkPaymentImportRow> payments;

    int invoicesToAdd() const;
    int invoicesToUpdate() const;
    int paymentsToAdd() const;
    int paymentsSkipped() const;
    // Invoices to add or update that will be stored with no known period (its
    // key names no month): they get no due or expected payment date.
    int invoicesWithoutPeriod() const;
    int changeCount() const { return invoicesToAdd() + invoicesToUpdate() + paymentsToAdd(); }
};

// Whether the parsed invoice changes nothing that its source gives: the total
// (and, from an e-invoice page, the service fee and prescription amount) within
// half a kuruş, and the count, file number and period where given.
bool sameInvoice(const ParsedInvoice& parsed, const SgkInvoice& stored);

// A parsed number repeated in the same file is skipped after its first row; a
// payment is skipped when a stored payment has its receipt number, or, without
// one, the same day, amount and description.
SgkImportPreview buildSgkImportPreview(const std::vector<SgkInvoice>& stored, const std::vector<ParsedInvoice>& parsed,
                                       const std::vector<ParsedPayment>& payments = {},
                                       const std::vector<SgkPayment>& storedPayments = {});

// The record to store; what the source did not give keeps the existing invoice's value.
SgkInvoice toSgkInvoice(const ParsedInvoice& parsed, const std::optional<SgkInvoice>& existing);
SgkPayment toSgkPayment(const ParsedPayment& parsed);

// What applySgkImport has saved so far.
struct SgkImportCounts {
    int invoices = 0;
    int payments = 0;
};
// Saves the preview's rows that add or update, counting them in `counts` as it
// goes (a failure throws, and the count says how many were saved). The saved
// rows are forced to disk once, at the end (or at the failure), not row by row.
void applySgkImport(const SgkImportPreview& preview, SgkImportCounts& counts);

} // namespace rudo
