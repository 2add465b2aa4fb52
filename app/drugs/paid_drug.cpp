/*
 * Turns pack records into drug and meta values and decides which drugs a filter lets through. A
 * drug is read in one walk over its record: the field's name is looked up in a static table, the
 * resulting enum value picks a switch case, and a small typed reader checks and converts the
 * value. The meta record is read by asking for its fields by name instead. In both, a value of the
 * wrong type throws RecordTypeError, so a caller gets a complete object or none. The SGK match
 * functions translate between the enum, the text stored in records and the Turkish texts for
 * display.
 */
#include "drugs/paid_drug.h"

#include "core/record_fields.h"

#include <string_view>
#include <unordered_map>

namespace rudo {

namespace {

// Builds the message of the type errors thrown here; key "barcode" with expected "metin" gives:
// Alan "barcode" metin değil. Both texts go into one arg() call, so a percent sign inside the key
// is not taken for a second placeholder.
QString paidWrongType(const char* key, const char* expected)
{
    return QStringLiteral("Alan \"%1\" %2 değil.").arg(QString::fromUtf8(key), QString::fromUtf8(expected));
}

// A list field; missing or null reads as an empty list.
const Record* optList(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw RecordTypeError(paidWrongType(key, "liste"));
    // The pointer refers into the caller's record and owns nothing, so the record must outlive its
    // use.
    return &*it;
}

// An absent or null list gives an empty result, but a null item inside a list is not a text and
// throws.
QStringList textList(const Record& map, const char* key)
{
    QStringList out;
    if (const Record* list = optList(map, key)) {
        for (const Record& item : *list) {
            if (!item.is_string())
                throw RecordTypeError(paidWrongType(key, "metin listesi"));
            out << QString::fromStdString(item.get_ref<const std::string&>());
        }
    }
    return out;
}

// Null is kept apart from zero: a discount tier that is null stays absent, while 0 is a real rate.
// Integers and fractions both pass is_number and come out as double.
std::optional<double> optNumber(const Record& value, const char* key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw RecordTypeError(paidWrongType(key, "sayı"));
    return value.get<double>();
}

} // namespace

// Fails as a whole when a required text is missing, which in turn fails the drug that holds the
// code. A missing "nfc" is tolerated and becomes an empty text.
SgkCode SgkCode::fromMap(const Record& map)
{
    SgkCode c;
    c.code = fields::requireText(map, "code");
    c.name = fields::requireText(map, "name");
    c.nfc = fields::optText(map, "nfc").value_or(QString());
    return c;
}

// These texts are the stored form, so changing one makes records that carry the old text read as
// having no match kind. sgkMatchFromKey compares against this function's results, which keeps the
// two directions in step.
QString sgkMatchKey(SgkMatch match)
{
    switch (match) {
    case SgkMatch::pharmacy:
        return QStringLiteral("botanik"); // the key data packs carry
    case SgkMatch::barcode:
        return QStringLiteral("barcode");
    case SgkMatch::group:
        return QStringLiteral("group");
    case SgkMatch::name:
        return QStringLiteral("name");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new enumerator lacks its case.
    return {};
}

QString sgkMatchLabel(SgkMatch match)
{
    switch (match) {
    case SgkMatch::pharmacy:
        return QStringLiteral("Barkod eşleşmesi (eczane veritabanı)");
    case SgkMatch::barcode:
        return QStringLiteral("Barkod eşleşmesi (2011 listesi)");
    case SgkMatch::group:
        return QStringLiteral("Grup çıkarımı");
    case SgkMatch::name:
        return QStringLiteral("Ad eşleşmesi");
    }
    return {};
}

QString sgkMatchNote(SgkMatch match)
{
    switch (match) {
    case SgkMatch::pharmacy:
        return QStringLiteral("Kesin: barkod, eczane veritabanında kayıtlı güncel SGK etken madde koduyla eşleşti. "
                              "Veri tarihi İlaç Veritabanı künyesinde yazılıdır.");
    case SgkMatch::barcode:
        return QStringLiteral("Barkod SGK EK-2 listesinde (03.01.2011) birebir bulundu. Liste eskidir; kod sonradan "
                              "değişmiş olabilir.");
    case SgkMatch::group:
        return QStringLiteral("Aynı eşdeğer grubundaki bir ilacın barkodu SGK listesinde bulundu; eşdeğer ilaçlar "
                              "aynı etkin maddeyi taşır.");
    case SgkMatch::name:
        return QStringLiteral("TİTCK etkin madde adı SGK etken madde adıyla eşleşti. Aynı etken madde için birden çok "
                              "kod (farklı NFC/form) görünüyorsa ilacın formuna uyanı seçin.");
    }
    return {};
}

// Tries each match kind and compares its stored key, case included: "botanik" yields pharmacy,
// while "pharmacy" or "Barcode" yields nothing. Unknown text is not an error here.
std::optional<SgkMatch> sgkMatchFromKey(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    // A new enumerator must be added to this list too; otherwise its key is written by sgkMatchKey
    // but never recognised here.
    for (SgkMatch m : {SgkMatch::pharmacy, SgkMatch::barcode, SgkMatch::group, SgkMatch::name})
        if (sgkMatchKey(m) == *key)
            return m;
    return std::nullopt;
}

namespace {

// The record fields PaidDrug::fromMap understands. A new field needs an enumerator, a row in
// drugField's table and a case in the switch; without the row the field is skipped silently.
enum class DrugField {
    inEk4a,
    publicNo,
    barcode,
    name,
    oldBarcodes,
    equivalentGroup,
    trGroup,
    category,
    listedOn,
    activationDates,
    deactivationDates,
    paymentActive,
    discounts,
    specialDiscount,
    pharmacistDiscount,
    activeSubstance,
    atc,
    atcName,
    company,
    prescriptionType,
    eRxStatus,
    sgkCodes,
    sgkMatch,
    note
};

// Returns null for an unknown name. Otherwise the pointer leads into the static table, which is
// never changed after its construction, so it stays valid after the call.
const DrugField* drugField(const std::string& key)
{
    // Built once, on the first call. The string_view keys refer to string literals, which live as
    // long as the program, and a lookup needs no copy of the record's key.
    static const std::unordered_map<std::string_view, DrugField> fields = {
        {"inEk4a", DrugField::inEk4a},
        {"publicNo", DrugField::publicNo},
        {"barcode", DrugField::barcode},
        {"name", DrugField::name},
        {"oldBarcodes", DrugField::oldBarcodes},
        {"equivalentGroup", DrugField::equivalentGroup},
        {"trGroup", DrugField::trGroup},
        {"category", DrugField::category},
        {"listedOn", DrugField::listedOn},
        {"activationDates", DrugField::activationDates},
        {"deactivationDates", DrugField::deactivationDates},
        {"paymentActive", DrugField::paymentActive},
        {"discounts", DrugField::discounts},
        {"specialDiscount", DrugField::specialDiscount},
        {"pharmacistDiscount", DrugField::pharmacistDiscount},
        {"activeSubstance", DrugField::activeSubstance},
        {"atc", DrugField::atc},
        {"atcName", DrugField::atcName},
        {"company", DrugField::company},
        {"prescriptionType", DrugField::prescriptionType},
        {"eRxStatus", DrugField::eRxStatus},
        {"sgkCodes", DrugField::sgkCodes},
        {"sgkMatch", DrugField::sgkMatch},
        {"note", DrugField::note},
    };
    const auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
}

// A text field's value; nothing for null.
std::optional<QString> textValue(const Record& value, const char* key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw RecordTypeError(paidWrongType(key, "metin"));
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// Unlike textValue, null is refused here, because the barcode and the name must be present. An
// empty text still passes.
QString requiredText(const Record& value, const char* key)
{
    if (!value.is_string())
        throw RecordTypeError(paidWrongType(key, "metin"));
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// The fallback stands in for null only; numbers or texts such as "true" throw. Callers pass the
// same value as the member's default, so a null field and a missing field read alike.
bool boolValue(const Record& value, const char* key, bool fallback)
{
    if (value.is_null())
        return fallback;
    if (!value.is_boolean())
        throw RecordTypeError(paidWrongType(key, "evet/hayır"));
    return value.get<bool>();
}

// A list field's value; null reads as an empty list.
const Record* listValue(const Record& value, const char* key)
{
    if (value.is_null())
        return nullptr;
    if (!value.is_array())
        throw RecordTypeError(paidWrongType(key, "liste"));
    return &value;
}

// Does for a value already in hand what textList does for a field looked up by name, so the single
// pass needs no second search of the record.
QStringList textListValue(const Record& value, const char* key)
{
    QStringList out;
    if (const Record* list = listValue(value, key)) {
        out.reserve(qsizetype(list->size()));
        for (const Record& item : *list) {
            if (!item.is_string())
                throw RecordTypeError(paidWrongType(key, "metin listesi"));
            out << QString::fromStdString(item.get_ref<const std::string&>());
        }
    }
    return out;
}

} // namespace

// One pass over the record's fields (a list of 20,000 drugs is read at every
// start): each field is looked up once, unknown ones are skipped.
PaidDrug PaidDrug::fromMap(const Record& map)
{
    // Fields the record does not mention keep their defaults from the struct, for example inEk4a
    // and paymentActive stay true.
    PaidDrug d;
    // The flags record that the field was seen. Testing the text for emptiness would not do, since
    // an empty barcode in the record is accepted.
    bool hasBarcode = false;
    bool hasName = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const DrugField* field = drugField(it.key());
        // Skipping instead of throwing lets a pack carry fields this program does not know.
        if (!field)
            continue;
        const Record& v = it.value();
        switch (*field) {
        case DrugField::inEk4a:
            d.inEk4a = boolValue(v, "inEk4a", true);
            break;
        case DrugField::publicNo:
            d.publicNo = textValue(v, "publicNo").value_or(QString());
            break;
        case DrugField::barcode:
            d.barcode = requiredText(v, "barcode");
            hasBarcode = true;
            break;
        case DrugField::name:
            d.name = requiredText(v, "name");
            hasName = true;
            break;
        case DrugField::oldBarcodes:
            d.oldBarcodes = textListValue(v, "oldBarcodes");
            break;
        case DrugField::equivalentGroup:
            d.equivalentGroup = textValue(v, "equivalentGroup");
            break;
        case DrugField::trGroup:
            d.trGroup = textValue(v, "trGroup");
            break;
        case DrugField::category:
            d.category = textValue(v, "category").value_or(QString());
            break;
        case DrugField::listedOn:
            d.listedOn = textValue(v, "listedOn");
            break;
        case DrugField::activationDates:
            d.activationDates = textListValue(v, "activationDates");
            break;
        case DrugField::deactivationDates:
            d.deactivationDates = textListValue(v, "deactivationDates");
            break;
        case DrugField::paymentActive:
            d.paymentActive = boolValue(v, "paymentActive", true);
            break;
        case DrugField::discounts:
            // With [0.11, null] the tiers become 0.11 and three absent values. With five items the
            // fifth is not even type-checked, as the loop stops at the array's size.
            if (const Record* list = listValue(v, "discounts")) {
                // Four tiers; a shorter list leaves the last ones absent, further items are ignored.
                for (size_t i = 0; i < d.discounts.size() && i < list->size(); ++i)
                    d.discounts[i] = optNumber((*list)[i], "discounts");
            }
            break;
        case DrugField::specialDiscount:
            d.specialDiscount = optNumber(v, "specialDiscount");
            break;
        case DrugField::pharmacistDiscount:
            d.pharmacistDiscount = textValue(v, "pharmacistDiscount");
            break;
        case DrugField::activeSubstance:
            d.activeSubstance = textValue(v, "activeSubstance");
            break;
        case DrugField::atc:
            d.atc = textValue(v, "atc");
            break;
        case DrugField::atcName:
            d.atcName = textValue(v, "atcName");
            break;
        case DrugField::company:
            d.company = textValue(v, "company");
            break;
        case DrugField::prescriptionType:
            d.prescriptionType = textValue(v, "prescriptionType");
            break;
        case DrugField::eRxStatus:
            d.eRxStatus = textValue(v, "eRxStatus");
            break;
        case DrugField::sgkCodes:
            // One item that is not a map rejects the whole drug, not just that code.
            if (const Record* list = listValue(v, "sgkCodes")) {
                d.sgkCodes.reserve(list->size());
                for (const Record& item : *list) {
                    if (!item.is_object())
                        throw RecordTypeError(paidWrongType("sgkCodes", "harita listesi"));
                    d.sgkCodes.push_back(SgkCode::fromMap(item));
                }
            }
            break;
        case DrugField::sgkMatch:
            // An unrecognised text leaves the match absent, but a value that is neither text nor
            // null throws in textValue.
            d.sgkMatch = sgkMatchFromKey(textValue(v, "sgkMatch"));
            break;
        case DrugField::note:
            d.note = textValue(v, "note");
            break;
        }
    }
    // Checked after the loop because the fields may come in any order. The message is the same as
    // for a barcode of the wrong type.
    if (!hasBarcode)
        throw RecordTypeError(paidWrongType("barcode", "metin"));
    if (!hasName)
        throw RecordTypeError(paidWrongType("name", "metin"));
    return d;
}

// Only a source's name is required among these fields; the others may be missing, giving empty
// values.
PaidDrugMeta PaidDrugMeta::fromMap(const Record& map)
{
    PaidDrugMeta m;
    m.builtAt = fields::optText(map, "builtAt").value_or(QString());
    m.discountTiers = textList(map, "discountTiers");
    if (const Record* list = optList(map, "sources")) {
        for (const Record& item : *list) {
            if (!item.is_object())
                throw RecordTypeError(paidWrongType("sources", "harita listesi"));
            m.sources.push_back({fields::requireText(item, "name"), fields::optText(item, "info").value_or(QString())});
        }
    }
    // Three outcomes are kept apart: true, false and not stated. Missing and null both leave the
    // optional empty, so a reader can tell "no" from "unknown".
    if (const auto it = map.find("reimbursementData"); it != map.end() && !it->is_null()) {
        if (!it->is_boolean())
            throw RecordTypeError(paidWrongType("reimbursementData", "mantıksal değer"));
        m.reimbursementData = it->get<bool>();
    }
    return m;
}

// The conditions are joined by "and": the first one that fails rejects the drug, and an unset
// condition is passed over.
bool PaidDrugFilter::accepts(const PaidDrug& drug) const
{
    if (category && *category != drug.category)
        return false;
    // Two optionals are compared, so a drug without a prescription type is rejected as soon as the
    // filter names one.
    if (prescriptionType && prescriptionType != drug.prescriptionType)
        return false;
    // Drugs outside EK-4/A are rejected even when paymentActive is false. Combined with
    // Ek4aFilter::outside this therefore accepts nothing.
    if (onlyInactive && (!drug.inEk4a || drug.paymentActive))
        return false;
    if ((ek4a == Ek4aFilter::only && !drug.inEk4a) || (ek4a == Ek4aFilter::outside && drug.inEk4a))
        return false;
    // Whether a drug counts as matched depends on its having codes, not on sgkMatch.
    if ((sgk == SgkFilter::matched && drug.sgkCodes.empty()) || (sgk == SgkFilter::unmatched && !drug.sgkCodes.empty()))
        return false;
    return true;
}

} // namespace rudo
