#pragma once
// The stored records of the SGK receivables: the monthly invoice to SGK, the
// bank transfer that pays it and the Medula detail of an invoice file. Amounts
// are floating lira; period keys are "yyyy-MM" texts compared as plain text.
#include "core/record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

enum class SgkInvoiceGroup { aGrubu, bGrubu, cSiraliDagitim, cKanUrunu, yurtdisi, geciciKoruma, diger };
enum class SgkPaymentKind { hizmetBedeli, receteBedeli, aySonuKatilimPayi, iadeRecete, kesinOdeme, diger };

inline constexpr SgkInvoiceGroup kSgkInvoiceGroups[] = {SgkInvoiceGroup::aGrubu,         SgkInvoiceGroup::bGrubu,
                                                        SgkInvoiceGroup::cSiraliDagitim, SgkInvoiceGroup::cKanUrunu,
                                                        SgkInvoiceGroup::yurtdisi,       SgkInvoiceGroup::geciciKoruma,
                                                        SgkInvoiceGroup::diger};
inline constexpr SgkPaymentKind kSgkPaymentKinds[] = {SgkPaymentKind::hizmetBedeli,      SgkPaymentKind::receteBedeli,
                                                      SgkPaymentKind::aySonuKatilimPayi, SgkPaymentKind::iadeRecete,
                                                      SgkPaymentKind::kesinOdeme,        SgkPaymentKind::diger};

// "A Grubu", "B Grubu", "C Grubu Sıralı Dağıtım", …
QString label(SgkInvoiceGroup group);
// The stored value names ("aGrubu", "hizmetBedeli", …).
QString sgkName(SgkInvoiceGroup group);
QString sgkName(SgkPaymentKind kind);
// The value of that name; diger for an unknown name or none.
SgkInvoiceGroup sgkGroupFromString(const std::optional<QString>& name);
SgkPaymentKind sgkPaymentKindFromString(const std::optional<QString>& name);
// The group named by an e-invoice description ("… C Grubu Kan Ürünü …").
SgkInvoiceGroup sgkGroupFromDescription(const QString& text);

// The first day of the month a period key names ("2025-03", "2025-3"); none
// for a key that names no month ("", "2025", "2025-13", "2025-03-01"). The SGK
// date rules hold only for such a month: an invoice without one has no dates.
std::optional<QDate> sgkPeriodMonth(const QString& key);

// "2025-03" and "2025-3" -> "Mart 2025"; a blank key -> "Dönem bilinmiyor";
// any other key unchanged.
QString sgkPeriodLabel(const QString& key);

// "12 reçete" ("0 reçete" included); "reçete sayısı bilinmiyor" for none.
QString sgkPrescriptionCountText(const std::optional<int>& count);

struct SgkInvoice {
    QString id;
    QString invoiceNo;
    std::optional<QString> ettn;
    std::optional<QString> fileNo; // Medula "Döküm No": joins the invoice to its Medula detail
    QString period;
    SgkInvoiceGroup group = SgkInvoiceGroup::diger;
    std::optional<QString> countryLabel;
    // None when the invoice's source did not give it: never a guessed day.
    std::optional<QDateTime> invoiceDate;
    std::optional<QDateTime> receivedAt;
    // None when the invoice's source did not give it: never a guessed 0.
    std::optional<int> prescriptionCount;
    double prescriptionAmount = 0;
    double serviceFee = 0;
    double publicPriceTotal = 0;
    double discount = 0;
    double patientShare = 0;
    double prescriptionTotalWithVat = 0;
    double totalPayable = 0; // "Toplam Ödenecek": what SGK owes for the invoice
    double examinationShareTotal = 0;
    double prescriptionShareTotal = 0;
    std::optional<QString> note;
    std::optional<QString> attachmentFileId;
    std::optional<QString> attachmentName;
    QDateTime createdAt;

    QString periodLabel() const { return sgkPeriodLabel(period); }
    // The group's label, with " · " and the country when one is set.
    QString groupLabel() const;

    Record toMap() const;
    // Throws RecordTypeError for a missing id or a value of the wrong kind.
    static SgkInvoice fromMap(const Record& map);

    friend bool operator==(const SgkInvoice&, const SgkInvoice&) = default;
};

struct SgkPaymentAllocation {
    QString fileNo;
    double amount = 0;
    friend bool operator==(const SgkPaymentAllocation&, const SgkPaymentAllocation&) = default;
};

struct SgkPayment {
    QString id;
    QDateTime date;
    double amount = 0;
    QString description;
    SgkPaymentKind kind = SgkPaymentKind::diger;
    std::optional<QString> invoiceNo;
    std::optional<QString> period; // the pool of a transfer that names no invoice
    std::optional<QString> receiptNo;
    std::vector<SgkPaymentAllocation> allocations; // stored and read only
    QDateTime createdAt;

    Record toMap() const;
    static SgkPayment fromMap(const Record& map);

    friend bool operator==(const SgkPayment&, const SgkPayment&) = default;
};

struct SgkDeduction {
    std::optional<QDateTime> date;
    QString description;
    double amount = 0;
    double interest = 0;
    friend bool operator==(const SgkDeduction&, const SgkDeduction&) = default;
};

struct SgkMedulaDetail {
    QString id;
    QString fileNo;
    double examinationShareCash = 0;   // "Elden"
    double examinationShareSalary = 0; // "Aylıktan"
    double prescriptionShareCash = 0;
    double prescriptionShareSalary = 0;
    double finalPayable = 0; // "Son Ödenecek Tutar"; 0 = not entered
    std::vector<SgkDeduction> deductions;
    double prescriptionDeduction = 0;
    double returnAmount = 0;
    double proportionalDeduction = 0;
    double samplingDeduction = 0;
    std::optional<QString> invoiceStatus;
    // Taken from the invoice when the detail is made: none while its count is unknown.
    std::optional<int> paidPrescriptionCount;
    int unpaidPrescriptionCount = 0;
    int returnedPrescriptionCount = 0;
    std::optional<QString> samplingStatus;
    std::optional<double> samplingErrorRate;
    std::optional<QString> paymentStage;
    QDateTime createdAt;

    // The listed deductions' amounts (interest not counted).
    double deductionTotal() const;

    Record toMap() const;
    static SgkMedulaDetail fromMap(const Record& map);

    friend bool operator==(const SgkMedulaDetail&, const SgkMedulaDetail&) = default;
};

} // namespace rudo
