/*
 * Reads, looks up and saves the SGK records in their boxes. The list methods decode a whole box
 * through RecordBox, while the look-ups walk the raw values and stop at the first match. Saving an
 * invoice or a Medula detail first looks for a stored record with the same number, then writes the
 * new one and last removes the old one if its id differs.
 */
#include "sgk/sgk_repository.h"

#include "core/record_fields.h"
#include "core/record_time.h"
#include "personal/attachment_store.h"
#include "personal/record_box.h"
#include "sgk/sgk_boxes.h"
#include "storage/box.h"

#include <algorithm>

namespace rudo {

namespace {

// The stored values in key order; none for a locked placeholder.
std::vector<Record> valuesOf(const QString& boxName)
{
    // For a locked box the look-ups below find nothing instead of failing.
    if (isLockedRecordBox(boxName))
        return {};
    return BoxStore::box(boxName)->values();
}

} // namespace

std::vector<SgkInvoice> SgkRepository::invoices() const
{
    auto list = RecordBox(kSgkInvoicesBox).decodeAll<SgkInvoice>(&SgkInvoice::fromMap);
    std::stable_sort(list.begin(), list.end(), [](const SgkInvoice& a, const SgkInvoice& b) {
        // Keys compare as text, so "2025-10" comes before "2025-09", but a key without the zero,
        // "2025-9", comes before both. Invoices equal in period and total keep their decoded
        // order.
        if (a.period != b.period)
            return a.period > b.period;
        return a.totalPayable > b.totalPayable;
    });
    return list;
}

std::vector<SgkPayment> SgkRepository::payments() const
{
    auto list = RecordBox(kSgkPaymentsBox).decodeAll<SgkPayment>(&SgkPayment::fromMap);
    std::stable_sort(list.begin(), list.end(),
                     [](const SgkPayment& a, const SgkPayment& b) { return a.date > b.date; });
    return list;
}

std::vector<SgkMedulaDetail> SgkRepository::medulaDetails() const
{
    return RecordBox(kSgkMedulaBox).decodeAll<SgkMedulaDetail>(&SgkMedulaDetail::fromMap);
}

std::optional<SgkMedulaDetail> SgkRepository::medulaByFileNo(const QString& fileNo) const
{
    // A detail stored without a file number decodes to "", so without this guard saveMedula could
    // take an unrelated detail for the replaced one and remove it.
    if (fileNo.isEmpty())
        return std::nullopt;
    for (const Record& value : valuesOf(kSgkMedulaBox)) {
        SgkMedulaDetail d = SgkMedulaDetail::fromMap(value);
        if (d.fileNo == fileNo)
            return d;
    }
    return std::nullopt;
}

// Has no guard for a blank number: "" would match the first invoice stored without one, so
// saveInvoice tests for that before calling.
std::optional<SgkInvoice> SgkRepository::invoiceByNo(const QString& invoiceNo) const
{
    for (const Record& value : valuesOf(kSgkInvoicesBox)) {
        SgkInvoice i = SgkInvoice::fromMap(value);
        if (i.invoiceNo == invoiceNo)
            return i;
    }
    return std::nullopt;
}

std::optional<QString> SgkRepository::countryFor(const std::optional<QString>& fileNo) const
{
    if (!fileNo || fileNo->isEmpty())
        return std::nullopt;
    const RecordBox box(kSgkCountriesBox);
    if (box.isLocked())
        return std::nullopt;
    // The value is a bare text under the file number, not a record map, so it is read from the box
    // directly.
    const std::optional<Record> value = BoxStore::box(kSgkCountriesBox)->get(*fileNo);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw RecordTypeError(QStringLiteral("Ülke kaydı metin değil."));
    return QString::fromStdString(value->get_ref<const std::string&>());
}

SgkInvoice SgkRepository::saveInvoice(SgkInvoice invoice) const
{
    // A blank number never replaces another invoice.
    std::optional<SgkInvoice> replaced;
    if (!invoice.invoiceNo.trimmed().isEmpty())
        replaced = invoiceByNo(invoice.invoiceNo);
    if (replaced) {
        // Only none is filled in; an empty text set by the caller counts as a value and stays. No
        // other field is carried over from the replaced invoice.
        if (!invoice.countryLabel)
            invoice.countryLabel = replaced->countryLabel;
        if (!invoice.note)
            invoice.note = replaced->note;
    }
    // Comes after the replaced invoice, whose label therefore wins over the stored country. A
    // decoding error up to here leaves the box unchanged.
    if (!invoice.countryLabel)
        invoice.countryLabel = countryFor(invoice.fileNo);
    const RecordBox box(kSgkInvoicesBox);
    putReleasingAttachment(box, invoice.id, invoice.toMap());
    // With the same id the write above has already overwritten the old record, and removing it
    // would delete the invoice just saved.
    if (replaced && replaced->id != invoice.id)
        removeReleasingAttachment(box, replaced->id);
    return invoice;
}

SgkMedulaDetail SgkRepository::saveMedula(const SgkMedulaDetail& detail) const
{
    // Looked up before the write; afterwards the search could meet the new detail first and miss
    // the old one.
    const std::optional<SgkMedulaDetail> replaced = medulaByFileNo(detail.fileNo);
    const RecordBox box(kSgkMedulaBox);
    box.put(detail.id, detail.toMap());
    if (replaced && replaced->id != detail.id)
        box.remove(replaced->id);
    return detail;
}

SgkPayment SgkRepository::savePayment(const SgkPayment& payment) const
{
    // Replaces by id alone, so several transfers can name the same invoice.
    RecordBox(kSgkPaymentsBox).put(payment.id, payment.toMap());
    return payment;
}

void SgkRepository::deleteInvoice(const QString& id) const
{
    const RecordBox box(kSgkInvoicesBox);
    if (box.contains(id))
        removeReleasingAttachment(box, id);
}

// The save methods store a record under the id it carries and assign none, so a new record needs
// its id set beforehand.
QString SgkRepository::newId() { return newRecordId(); }

} // namespace rudo
