/*
 * Converts the SGK invoice, payment and Medula detail records to stored maps and back, and names,
 * labels and recognises their groups, kinds and periods. Each toMap writes the keys that the
 * matching fromMap reads, so the two must change together. Reading goes through a few small
 * readers that treat a missing key and a null alike, fall back to an empty text, 0, none or the
 * present time, and throw RecordTypeError for a value of another kind. Groups and payment kinds
 * are stored by name, and the reverse look-up searches those same names.
 */
#include "sgk/sgk_records.h"

#include "core/record_fields.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"

#include <cmath>

namespace rudo {

namespace {

// Names the key in the message, so that a decoding error tells which field of the record was bad.
QString wrongKind(const char* key)
{
    return QStringLiteral("Alan \"%1\" beklenen türde değil.").arg(QString::fromUtf8(key));
}

// A missing key and a stored null both give nullptr, which lets the readers below treat them
// alike. The pointer refers into the map, so it must not outlive it.
const Record* field(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString textOr(const Record& map, const char* key)
{
    const Record* v = field(map, key);
    if (!v)
        return {};
    if (!v->is_string())
        throw RecordTypeError(wrongKind(key));
    return QString::fromStdString(v->get_ref<const std::string&>());
}

// Absence reads as 0, so a caller cannot tell it from a stored 0; optAmount keeps the two apart.
// Whole numbers are accepted as well as fractions.
double amountOr(const Record& map, const char* key)
{
    const Record* v = field(map, key);
    if (!v)
        return 0;
    if (!v->is_number())
        throw RecordTypeError(wrongKind(key));
    return v->get<double>();
}

std::optional<double> optAmount(const Record& map, const char* key)
{
    const Record* v = field(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        throw RecordTypeError(wrongKind(key));
    return v->get<double>();
}

// Any stored number, truncated toward zero; none when missing or null.
std::optional<int> optCount(const Record& map, const char* key)
{
    const Record* v = field(map, key);
    if (!v)
        return std::nullopt;
    // Whole numbers are taken directly; a value stored as floating goes through the truncation
    // below, where 12.9 becomes 12 and -12.9 becomes -12.
    if (v->is_number_integer())
        return v->get<int>();
    if (!v->is_number())
        throw RecordTypeError(wrongKind(key));
    return static_cast<int>(std::trunc(v->get<double>()));
}

// For counts where absence means 0. Where an unknown count must stay unknown, optCount is used
// instead.
int countOr(const Record& map, const char* key) { return optCount(map, key).value_or(0); }

// None is written as null, which optCount reads back as none, while a known 0 is written as 0 and
// stays known.
Record optCountValue(const std::optional<int>& count) { return count ? Record(*count) : Record(nullptr); }

// A date-time text; none when missing or unreadable. A value that is not a text fails.
std::optional<QDateTime> optTime(const Record& map, const char* key)
{
    const Record* v = field(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw RecordTypeError(wrongKind(key));
    const QDateTime t = fields::parseIso(QString::fromStdString(v->get_ref<const std::string&>()));
    // Text that is no date counts as absent and does not fail the record, unlike a value of the
    // wrong kind above.
    if (!t.isValid())
        return std::nullopt;
    return t.toLocalTime();
}

// A record without a readable time gets the moment of decoding, so two decodings of the same map
// can differ in this field and compare unequal.
QDateTime timeOrNow(const Record& map, const char* key) { return optTime(map, key).value_or(TrClock::now()); }

Record timeValue(const QDateTime& t) { return fields::text(fields::isoText(t)); }

Record optTimeValue(const std::optional<QDateTime>& t) { return t ? timeValue(*t) : Record(nullptr); }

// Nullptr stands for no list, and the callers then leave their vector empty. The elements are not
// checked here; each caller checks its own.
const Record* listField(const Record& map, const char* key)
{
    const Record* v = field(map, key);
    if (v && !v->is_array())
        throw RecordTypeError(wrongKind(key));
    return v;
}

} // namespace

// There is no default case, so a compiler can warn when a new group is left out. diger leaves the
// switch and shares the final return.
QString label(SgkInvoiceGroup group)
{
    switch (group) {
    case SgkInvoiceGroup::aGrubu:
        return QStringLiteral("A Grubu");
    case SgkInvoiceGroup::bGrubu:
        return QStringLiteral("B Grubu");
    case SgkInvoiceGroup::cSiraliDagitim:
        return QStringLiteral("C Grubu Sıralı Dağıtım");
    case SgkInvoiceGroup::cKanUrunu:
        return QStringLiteral("C Grubu Kan Ürünü");
    case SgkInvoiceGroup::yurtdisi:
        return QStringLiteral("Yurt Dışı Sigortalı");
    case SgkInvoiceGroup::geciciKoruma:
        return QStringLiteral("Geçici Koruma");
    case SgkInvoiceGroup::diger:
        break;
    }
    return QStringLiteral("Diğer");
}

// These texts are what the records hold. Changing one makes records stored under the old name read
// as diger, whereas the texts of label() are for display and are not parsed here.
QString sgkName(SgkInvoiceGroup group)
{
    switch (group) {
    case SgkInvoiceGroup::aGrubu:
        return QStringLiteral("aGrubu");
    case SgkInvoiceGroup::bGrubu:
        return QStringLiteral("bGrubu");
    case SgkInvoiceGroup::cSiraliDagitim:
        return QStringLiteral("cSiraliDagitim");
    case SgkInvoiceGroup::cKanUrunu:
        return QStringLiteral("cKanUrunu");
    case SgkInvoiceGroup::yurtdisi:
        return QStringLiteral("yurtdisi");
    case SgkInvoiceGroup::geciciKoruma:
        return QStringLiteral("geciciKoruma");
    case SgkInvoiceGroup::diger:
        break;
    }
    return QStringLiteral("diger");
}

// The same rule holds as for the group names: a changed text no longer matches payments already
// stored.
QString sgkName(SgkPaymentKind kind)
{
    switch (kind) {
    case SgkPaymentKind::hizmetBedeli:
        return QStringLiteral("hizmetBedeli");
    case SgkPaymentKind::receteBedeli:
        return QStringLiteral("receteBedeli");
    case SgkPaymentKind::aySonuKatilimPayi:
        return QStringLiteral("aySonuKatilimPayi");
    case SgkPaymentKind::iadeRecete:
        return QStringLiteral("iadeRecete");
    case SgkPaymentKind::kesinOdeme:
        return QStringLiteral("kesinOdeme");
    case SgkPaymentKind::diger:
        break;
    }
    return QStringLiteral("diger");
}

// Searches the group array and compares the stored names exactly, so "agrubu" does not match
// "aGrubu" and gives diger. A new group must be added to kSgkInvoiceGroups as well as to sgkName,
// or its own name would read back as diger.
SgkInvoiceGroup sgkGroupFromString(const std::optional<QString>& name)
{
    if (name)
        for (SgkInvoiceGroup g : kSgkInvoiceGroups)
            if (sgkName(g) == *name)
                return g;
    return SgkInvoiceGroup::diger;
}

// Works like the group look-up, over kSgkPaymentKinds, with the same need to keep array and names
// in step.
SgkPaymentKind sgkPaymentKindFromString(const std::optional<QString>& name)
{
    if (name)
        for (SgkPaymentKind k : kSgkPaymentKinds)
            if (sgkName(k) == *name)
                return k;
    return SgkPaymentKind::diger;
}

// The tests run from the specific to the general and the first hit wins, so their order is part of
// the result.
SgkInvoiceGroup sgkGroupFromDescription(const QString& text)
{
    // Compared in the search form, so that "YURTDIŞI" and "GEÇİCİ KORUMA" in
    // capitals match as well as the lower-case and ASCII spellings.
    const QString t = foldSearch(text);
    const auto has = [&t](const char* word) { return t.contains(QLatin1String(word)); };
    // The letter must open the text or follow a space. Otherwise "firma grubu" would count as
    // group A, because it contains "a grubu".
    const auto group = [&t](const char* word) {
        return t.startsWith(QLatin1String(word)) || t.contains(QLatin1Char(' ') + QLatin1String(word));
    };
    // The named kinds come before the bare letters because a text can hold both: "C Grubu Kan
    // Ürünü" also contains "c grubu" and would end as cSiraliDagitim if the letter were tested
    // first.
    if (has("sirali dagitim"))
        return SgkInvoiceGroup::cSiraliDagitim;
    // The word is cut short so that endings such as "urunu" and "urunleri" both match.
    if (has("kan urun"))
        return SgkInvoiceGroup::cKanUrunu;
    if (has("gecici koruma"))
        return SgkInvoiceGroup::geciciKoruma;
    if (has("yurtdisi") || has("yurt disi"))
        return SgkInvoiceGroup::yurtdisi;
    if (group("a grubu"))
        return SgkInvoiceGroup::aGrubu;
    if (group("b grubu"))
        return SgkInvoiceGroup::bGrubu;
    // Reached when neither C kind was named in the text; a bare group C is then taken as
    // sequential distribution.
    if (group("c grubu"))
        return SgkInvoiceGroup::cSiraliDagitim;
    return SgkInvoiceGroup::diger;
}

// Splits at the hyphen and needs exactly two numeric parts, so "2025" (one part) and "2025-03-01"
// (three) give none.
std::optional<QDate> sgkPeriodMonth(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return std::nullopt;
    bool yearOk = false;
    bool monthOk = false;
    const int year = parts[0].toInt(&yearOk);
    const int month = parts[1].toInt(&monthOk);
    // The year has no lower limit but 1, so "25-03" yields March of the year 25. With the month
    // held to 1 to 12, the first day exists and the QDate built below is valid.
    if (!yearOk || !monthOk || year < 1 || month < 1 || month > 12)
        return std::nullopt;
    return QDate(year, month, 1);
}

QString sgkPeriodLabel(const QString& key)
{
    // Tested first, because a blank key also names no month and would otherwise come back as a
    // blank label.
    if (key.trimmed().isEmpty())
        return QStringLiteral("Dönem bilinmiyor");
    if (!sgkPeriodMonth(key))
        return key;
    // The check above leaves exactly one hyphen, so section 1 is the month and section 0 the year.
    // For "2025-03" the month part becomes 3, which drops the leading zero, and the year is copied
    // as written: "Mart 2025".
    return trMonthName(key.section(QLatin1Char('-'), 1).toInt()) + QLatin1Char(' ')
           + key.section(QLatin1Char('-'), 0, 0);
}

QString sgkPrescriptionCountText(const std::optional<int>& count)
{
    return count ? QString::number(*count) + QStringLiteral(" reçete") : QStringLiteral("reçete sayısı bilinmiyor");
}

QString SgkInvoice::groupLabel() const
{
    // An empty country is treated like none, so the label does not end in a bare separator.
    if (countryLabel && !countryLabel->isEmpty())
        return label(group) + QStringLiteral(" · ") + *countryLabel;
    return label(group);
}

// Absent dates and counts are written as null, so their keys are present in each stored invoice. A
// key spelled differently here and in fromMap would raise no error: an amount would read back as 0
// and a text as empty.
Record SgkInvoice::toMap() const
{
    Record m = Record::object();
    m["id"] = fields::text(id);
    m["invoiceNo"] = fields::text(invoiceNo);
    m["ettn"] = fields::textOrNull(ettn);
    m["fileNo"] = fields::textOrNull(fileNo);
    m["period"] = fields::text(period);
    m["group"] = fields::text(sgkName(group));
    m["countryLabel"] = fields::textOrNull(countryLabel);
    m["invoiceDate"] = optTimeValue(invoiceDate);
    m["receivedAt"] = optTimeValue(receivedAt);
    m["prescriptionCount"] = optCountValue(prescriptionCount);
    m["prescriptionAmount"] = prescriptionAmount;
    m["serviceFee"] = serviceFee;
    m["publicPriceTotal"] = publicPriceTotal;
    m["discount"] = discount;
    m["patientShare"] = patientShare;
    m["prescriptionTotalWithVat"] = prescriptionTotalWithVat;
    m["totalPayable"] = totalPayable;
    m["examinationShareTotal"] = examinationShareTotal;
    m["prescriptionShareTotal"] = prescriptionShareTotal;
    m["note"] = fields::textOrNull(note);
    m["attachmentFileId"] = fields::textOrNull(attachmentFileId);
    m["attachmentName"] = fields::textOrNull(attachmentName);
    m["createdAt"] = timeValue(createdAt);
    return m;
}

// Apart from the id, a missing field does not fail the invoice: it takes the fallback of its
// reader. A field of the wrong kind throws, and no partly filled invoice is returned.
SgkInvoice SgkInvoice::fromMap(const Record& map)
{
    SgkInvoice i;
    i.id = fields::requireText(map, "id");
    i.invoiceNo = textOr(map, "invoiceNo");
    i.ettn = fields::optText(map, "ettn");
    i.fileNo = fields::optText(map, "fileNo");
    i.period = textOr(map, "period");
    // An unknown group name becomes diger, and saving the invoice again writes "diger" in place of
    // the original name.
    i.group = sgkGroupFromString(fields::optText(map, "group"));
    i.countryLabel = fields::optText(map, "countryLabel");
    // These two dates stay none when missing or unreadable, whereas createdAt below falls back to
    // the present time.
    i.invoiceDate = optTime(map, "invoiceDate");
    i.receivedAt = optTime(map, "receivedAt");
    i.prescriptionCount = optCount(map, "prescriptionCount");
    i.prescriptionAmount = amountOr(map, "prescriptionAmount");
    i.serviceFee = amountOr(map, "serviceFee");
    i.publicPriceTotal = amountOr(map, "publicPriceTotal");
    i.discount = amountOr(map, "discount");
    i.patientShare = amountOr(map, "patientShare");
    i.prescriptionTotalWithVat = amountOr(map, "prescriptionTotalWithVat");
    i.totalPayable = amountOr(map, "totalPayable");
    i.examinationShareTotal = amountOr(map, "examinationShareTotal");
    i.prescriptionShareTotal = amountOr(map, "prescriptionShareTotal");
    i.note = fields::optText(map, "note");
    i.attachmentFileId = fields::optText(map, "attachmentFileId");
    i.attachmentName = fields::optText(map, "attachmentName");
    i.createdAt = timeOrNow(map, "createdAt");
    return i;
}

Record SgkPayment::toMap() const
{
    Record m = Record::object();
    m["id"] = fields::text(id);
    m["date"] = timeValue(date);
    m["amount"] = amount;
    m["description"] = fields::text(description);
    m["kind"] = fields::text(sgkName(kind));
    m["invoiceNo"] = fields::textOrNull(invoiceNo);
    m["period"] = fields::textOrNull(period);
    m["receiptNo"] = fields::textOrNull(receiptNo);
    // The array is written even when there are no allocations, and an empty one reads back as an
    // empty vector.
    Record list = Record::array();
    for (const SgkPaymentAllocation& a : allocations) {
        Record e = Record::object();
        e["fileNo"] = fields::text(a.fileNo);
        e["amount"] = a.amount;
        list.push_back(std::move(e));
    }
    m["allocations"] = std::move(list);
    m["createdAt"] = timeValue(createdAt);
    return m;
}

SgkPayment SgkPayment::fromMap(const Record& map)
{
    SgkPayment p;
    p.id = fields::requireText(map, "id");
    // A payment without a readable date is dated at the moment of decoding, which puts it near the
    // front of a newest-first list.
    p.date = timeOrNow(map, "date");
    p.amount = amountOr(map, "amount");
    p.description = textOr(map, "description");
    p.kind = sgkPaymentKindFromString(fields::optText(map, "kind"));
    p.invoiceNo = fields::optText(map, "invoiceNo");
    p.period = fields::optText(map, "period");
    p.receiptNo = fields::optText(map, "receiptNo");
    if (const Record* list = listField(map, "allocations")) {
        for (const Record& e : *list) {
            // One element that is not an object fails the whole payment, so allocations are not
            // dropped silently. Fields missing inside an element are tolerated and give "" and 0.
            if (!e.is_object())
                throw RecordTypeError(wrongKind("allocations"));
            p.allocations.push_back({textOr(e, "fileNo"), amountOr(e, "amount")});
        }
    }
    p.createdAt = timeOrNow(map, "createdAt");
    return p;
}

// Sums the list alone: entries of 100 with interest 5 and 50 with interest 2 give 150. The
// prescription, proportional and sampling deductions are separate fields and must be added by the
// caller. An empty list gives 0.
double SgkMedulaDetail::deductionTotal() const
{
    double sum = 0;
    for (const SgkDeduction& d : deductions)
        sum += d.amount;
    return sum;
}

Record SgkMedulaDetail::toMap() const
{
    Record m = Record::object();
    m["id"] = fields::text(id);
    m["fileNo"] = fields::text(fileNo);
    m["examinationShareCash"] = examinationShareCash;
    m["examinationShareSalary"] = examinationShareSalary;
    m["prescriptionShareCash"] = prescriptionShareCash;
    m["prescriptionShareSalary"] = prescriptionShareSalary;
    // Written as a plain 0 when not entered; a missing key also reads as 0, so both mean the same
    // after reading.
    m["finalPayable"] = finalPayable;
    Record list = Record::array();
    for (const SgkDeduction& d : deductions) {
        Record e = Record::object();
        e["date"] = optTimeValue(d.date);
        e["description"] = fields::text(d.description);
        e["amount"] = d.amount;
        e["interest"] = d.interest;
        list.push_back(std::move(e));
    }
    m["deductions"] = std::move(list);
    m["prescriptionDeduction"] = prescriptionDeduction;
    m["returnAmount"] = returnAmount;
    m["proportionalDeduction"] = proportionalDeduction;
    m["samplingDeduction"] = samplingDeduction;
    m["invoiceStatus"] = fields::textOrNull(invoiceStatus);
    // Of the three counts this one can be unknown and is then stored as null; the next two are
    // plain numbers.
    m["paidPrescriptionCount"] = optCountValue(paidPrescriptionCount);
    m["unpaidPrescriptionCount"] = unpaidPrescriptionCount;
    m["returnedPrescriptionCount"] = returnedPrescriptionCount;
    m["samplingStatus"] = fields::textOrNull(samplingStatus);
    m["samplingErrorRate"] = samplingErrorRate ? Record(*samplingErrorRate) : Record(nullptr);
    m["paymentStage"] = fields::textOrNull(paymentStage);
    m["createdAt"] = timeValue(createdAt);
    return m;
}

// Follows the same rules as the other two records: the id is required, other missing fields take
// their fallback, and a wrong kind throws.
SgkMedulaDetail SgkMedulaDetail::fromMap(const Record& map)
{
    SgkMedulaDetail d;
    d.id = fields::requireText(map, "id");
    d.fileNo = textOr(map, "fileNo");
    d.examinationShareCash = amountOr(map, "examinationShareCash");
    d.examinationShareSalary = amountOr(map, "examinationShareSalary");
    d.prescriptionShareCash = amountOr(map, "prescriptionShareCash");
    d.prescriptionShareSalary = amountOr(map, "prescriptionShareSalary");
    d.finalPayable = amountOr(map, "finalPayable");
    if (const Record* list = listField(map, "deductions")) {
        for (const Record& e : *list) {
            if (!e.is_object())
                throw RecordTypeError(wrongKind("deductions"));
            // The values fill SgkDeduction in the order of its members. Amount and interest are
            // both doubles, so swapping them, here or in the struct, would compile without
            // complaint and change deductionTotal.
            d.deductions.push_back(
                {optTime(e, "date"), textOr(e, "description"), amountOr(e, "amount"), amountOr(e, "interest")});
        }
    }
    d.prescriptionDeduction = amountOr(map, "prescriptionDeduction");
    d.returnAmount = amountOr(map, "returnAmount");
    d.proportionalDeduction = amountOr(map, "proportionalDeduction");
    d.samplingDeduction = amountOr(map, "samplingDeduction");
    d.invoiceStatus = fields::optText(map, "invoiceStatus");
    d.paidPrescriptionCount = optCount(map, "paidPrescriptionCount");
    d.unpaidPrescriptionCount = countOr(map, "unpaidPrescriptionCount");
    d.returnedPrescriptionCount = countOr(map, "returnedPrescriptionCount");
    d.samplingStatus = fields::optText(map, "samplingStatus");
    // Kept optional so that a stored rate of 0 stays distinct from no rate.
    d.samplingErrorRate = optAmount(map, "samplingErrorRate");
    d.paymentStage = fields::optText(map, "paymentStage");
    d.createdAt = timeOrNow(map, "createdAt");
    return d;
}

} // namespace rudo
