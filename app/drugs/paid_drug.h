#pragma once
// A drug of the reimbursed-drug list (EK-4/A, plus active e-prescription
// products outside it), the list's meta record and the drug filter. Records
// arrive only through data packs; the application reads them and never writes.
#include "core/record.h"
#include "drugs/paid_drug_search.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace rudo {

// An SGK active-substance code matched to a drug.
struct SgkCode {
    QString code;
    QString name;
    QString nfc;

    // Throws RecordTypeError when "code" or "name" is not a text.
    static SgkCode fromMap(const Record& map);
    friend bool operator==(const SgkCode&, const SgkCode&) = default;
};

// How a drug's SGK codes were matched.
enum class SgkMatch { pharmacy, barcode, group, name };

// The text stored in the record ("botanik", "barcode", "group", "name").
QString sgkMatchKey(SgkMatch match);
QString sgkMatchLabel(SgkMatch match);
QString sgkMatchNote(SgkMatch match);
// The value whose key equals the text exactly; nothing for another or no text.
std::optional<SgkMatch> sgkMatchFromKey(const std::optional<QString>& key);

struct PaidDrug {
    bool inEk4a = true; // false: an active e-prescription product outside EK-4/A
    QString publicNo;
    QString barcode;
    QString name;
    QStringList oldBarcodes;
    std::optional<QString> equivalentGroup;
    std::optional<QString> trGroup;
    QString category;
    std::optional<QString> listedOn; // yyyy-MM-dd
    QStringList activationDates;
    QStringList deactivationDates;
    bool paymentActive = true; // false: listed but not paid ("ÖDENMİYOR")
    // The discount rates of the four tiers as fractions (0.11 = 11 %).
    std::array<std::optional<double>, 4> discounts;
    std::optional<double> specialDiscount;
    std::optional<QString> pharmacistDiscount; // as published; "--- %" means none
    std::optional<QString> activeSubstance;
    std::optional<QString> atc;
    std::optional<QString> atcName;
    std::optional<QString> company;
    std::optional<QString> prescriptionType; // "Normal", "Kırmızı", "Yeşil", "Mor", "Turuncu"
    std::optional<QString> eRxStatus;        // "Aktif" or "Pasif"
    std::vector<SgkCode> sgkCodes;
    std::optional<SgkMatch> sgkMatch;
    std::optional<QString> note;

    // Throws RecordTypeError when "barcode" or "name" is missing or a field has
    // the wrong type; decodeAll skips and counts such records.
    static PaidDrug fromMap(const Record& map);
};

struct PaidDrugSource {
    QString name;
    QString info;
    friend bool operator==(const PaidDrugSource&, const PaidDrugSource&) = default;
};

// The meta record of the list (key "meta" of paid_drug_meta).
struct PaidDrugMeta {
    QString builtAt; // yyyy-MM-dd, empty when absent
    QStringList discountTiers;
    std::vector<PaidDrugSource> sources;
    // Whether the list carries SGK reimbursement (EK-4/A) data ("reimbursementData");
    // none when the pack does not say. A list built from the e-prescription
    // product list alone says false: its inEk4a values are then no fact.
    std::optional<bool> reimbursementData;

    // Throws RecordTypeError when a tier is not a text, a source is not a map
    // with a text "name" or "reimbursementData" is not a boolean.
    static PaidDrugMeta fromMap(const Record& map);
};

// Narrows a drug search. The default-constructed filter accepts every drug.
struct PaidDrugFilter {
    std::optional<QString> category;
    std::optional<QString> prescriptionType;
    bool onlyInactive = false; // on EK-4/A and not paid
    SgkFilter sgk = SgkFilter::any;
    Ek4aFilter ek4a = Ek4aFilter::any;

    bool accepts(const PaidDrug& drug) const;
    friend bool operator==(const PaidDrugFilter&, const PaidDrugFilter&) = default;
};

} // namespace rudo
