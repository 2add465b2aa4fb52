#include "drugs/paid_drug.h"

#include "core/record_fields.h"

namespace rudo {

namespace {

QString wrongType(const char* key, const char* expected)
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
        throw RecordTypeError(wrongType(key, "liste"));
    return &*it;
}

QStringList textList(const Record& map, const char* key)
{
    QStringList out;
    if (const Record* list = optList(map, key)) {
        for (const Record& item : *list) {
            if (!item.is_string())
                throw RecordTypeError(wrongType(key, "metin listesi"));
            out << QString::fromStdString(item.get_ref<const std::string&>());
        }
    }
    return out;
}

std::optional<double> optNumber(const Record& value, const char* key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw RecordTypeError(wrongType(key, "sayı"));
    return value.get<double>();
}

std::optional<double> optNumberField(const Record& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return optNumber(*it, key);
}

} // namespace

SgkCode SgkCode::fromMap(const Record& map)
{
    SgkCode c;
    c.code = fields::requireText(map, "code");
    c.name = fields::requireText(map, "name");
    c.nfc = fields::optText(map, "nfc").value_or(QString());
    return c;
}

QString sgkMatchKey(SgkMatch match)
{
    switch (match) {
    case SgkMatch::pharmacy: return QStringLiteral("botanik"); // the key data packs carry
    case SgkMatch::barcode: return QStringLiteral("barcode");
    case SgkMatch::group: return QStringLiteral("group");
    case SgkMatch::name: return QStringLiteral("name");
    }
    return {};
}

QString sgkMatchLabel(SgkMatch match)
{
    switch (match) {
    case SgkMatch::pharmacy: return QStringLiteral("Barkod eşleşmesi (eczane veritabanı)");
    case SgkMatch::barcode: return QStringLiteral("Barkod eşleşmesi (2011 listesi)");
    case SgkMatch::group: return QStringLiteral("Grup çıkarımı");
    case SgkMatch::name: return QStringLiteral("Ad eşleşmesi");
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

std::optional<SgkMatch> sgkMatchFromKey(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    for (SgkMatch m : {SgkMatch::pharmacy, SgkMatch::barcode, SgkMatch::group, SgkMatch::name})
        if (sgkMatchKey(m) == *key)
            return m;
    return std::nullopt;
}

PaidDrug PaidDrug::fromMap(const Record& map)
{
    PaidDrug d;
    d.inEk4a = fields::boolOr(map, "inEk4a", true);
    d.publicNo = fields::optText(map, "publicNo").value_or(QString());
    d.barcode = fields::requireText(map, "barcode");
    d.name = fields::requireText(map, "name");
    d.oldBarcodes = textList(map, "oldBarcodes");
    d.equivalentGroup = fields::optText(map, "equivalentGroup");
    d.trGroup = fields::optText(map, "trGroup");
    d.category = fields::optText(map, "category").value_or(QString());
    d.listedOn = fields::optText(map, "listedOn");
    d.activationDates = textList(map, "activationDates");
    d.deactivationDates = textList(map, "deactivationDates");
    d.paymentActive = fields::boolOr(map, "paymentActive", true);
    if (const Record* list = optList(map, "discounts")) {
        // Four tiers; a shorter list leaves the last ones absent, further items are ignored.
        for (size_t i = 0; i < d.discounts.size() && i < list->size(); ++i)
            d.discounts[i] = optNumber((*list)[i], "discounts");
    }
    d.specialDiscount = optNumberField(map, "specialDiscount");
    d.pharmacistDiscount = fields::optText(map, "pharmacistDiscount");
    d.activeSubstance = fields::optText(map, "activeSubstance");
    d.atc = fields::optText(map, "atc");
    d.atcName = fields::optText(map, "atcName");
    d.company = fields::optText(map, "company");
    d.prescriptionType = fields::optText(map, "prescriptionType");
    d.eRxStatus = fields::optText(map, "eRxStatus");
    if (const Record* list = optList(map, "sgkCodes")) {
        d.sgkCodes.reserve(list->size());
        for (const Record& item : *list) {
            if (!item.is_object())
                throw RecordTypeError(wrongType("sgkCodes", "harita listesi"));
            d.sgkCodes.push_back(SgkCode::fromMap(item));
        }
    }
    d.sgkMatch = sgkMatchFromKey(fields::optText(map, "sgkMatch"));
    d.note = fields::optText(map, "note");
    return d;
}

PaidDrugMeta PaidDrugMeta::fromMap(const Record& map)
{
    PaidDrugMeta m;
    m.builtAt = fields::optText(map, "builtAt").value_or(QString());
    m.discountTiers = textList(map, "discountTiers");
    if (const Record* list = optList(map, "sources")) {
        for (const Record& item : *list) {
            if (!item.is_object())
                throw RecordTypeError(wrongType("sources", "harita listesi"));
            m.sources.push_back(
                {fields::requireText(item, "name"), fields::optText(item, "info").value_or(QString())});
        }
    }
    if (const auto it = map.find("reimbursementData"); it != map.end() && !it->is_null()) {
        if (!it->is_boolean())
            throw RecordTypeError(wrongType("reimbursementData", "mantıksal değer"));
        m.reimbursementData = it->get<bool>();
    }
    return m;
}

bool PaidDrugFilter::accepts(const PaidDrug& drug) const
{
    if (category && *category != drug.category)
        return false;
    if (prescriptionType && prescriptionType != drug.prescriptionType)
        return false;
    if (onlyInactive && (!drug.inEk4a || drug.paymentActive))
        return false;
    if ((ek4a == Ek4aFilter::only && !drug.inEk4a) || (ek4a == Ek4aFilter::outside && drug.inEk4a))
        return false;
    if ((sgk == SgkFilter::matched && drug.sgkCodes.empty()) || (sgk == SgkFilter::unmatched && !drug.sgkCodes.empty()))
        return false;
    return true;
}

} // namespace rudo
