#pragma once
// The SGK receivables' stored records over the boxes be_sgk_invoices,
// be_sgk_payments, be_sgk_medula and be_sgk_countries. Holds nothing: make one
// wherever needed. Writes are synchronous and throw StorageError (a locked
// placeholder box refuses them, RecordBox).
#include "sgk/sgk_records.h"

#include <optional>
#include <vector>

namespace rudo {

class SgkRepository {
public:
    // Every invoice that decodes, period key descending (plain text), ties by total payable descending.
    std::vector<SgkInvoice> invoices() const;
    // Every payment that decodes, newest date first.
    std::vector<SgkPayment> payments() const;
    // Every Medula detail that decodes, in the box's key order.
    std::vector<SgkMedulaDetail> medulaDetails() const;

    // The first detail in key order with that file number; none for "". These
    // look-ups decode one record after the other and throw the decoding error
    // of a bad record met before the match.
    std::optional<SgkMedulaDetail> medulaByFileNo(const QString& fileNo) const;
    std::optional<SgkInvoice> invoiceByNo(const QString& invoiceNo) const;
    // The country label stored for the file number; none for none or "".
    // RecordTypeError when the stored value is not a text.
    std::optional<QString> countryFor(const std::optional<QString>& fileNo) const;

    // Stores the invoice. A stored invoice of the same (non-blank) number is
    // replaced: the new one takes its country label and note where it has
    // none; a still missing country label comes from countryFor. The new record
    // is written before the replaced one is removed. An attachment no invoice
    // names any more is released (putReleasingAttachment). Yields the saved invoice.
    SgkInvoice saveInvoice(SgkInvoice invoice) const;
    // Stores the detail; the stored detail of the same non-empty file number
    // with another id is removed.
    SgkMedulaDetail saveMedula(const SgkMedulaDetail& detail) const;
    SgkPayment savePayment(const SgkPayment& payment) const;
    // Removes the invoice and releases its attachment; its payments and Medula
    // detail stay. An absent id changes nothing.
    void deleteInvoice(const QString& id) const;

    static QString newId();
};

} // namespace rudo
