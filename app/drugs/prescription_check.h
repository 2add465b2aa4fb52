#pragma once
// The short checklist of one reimbursed drug for the pharmacist filling a
// prescription: payment, e-prescription state, prescription colour, SGK code,
// the reference's list, off-label, SUT and pregnancy notes, and interactions.
#include "drugs/drug_context.h"
#include "drugs/paid_drug.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace rudo {

// manual: the data cannot answer the point; the pharmacist checks it by hand
// and ticks it (counted with the hand checks, never as a warning or as in order).
enum class CheckState { ok, warn, info, manual };

struct CheckItem {
    QString id; // "ek4a", "erx", "color", "sgk", "rx-lists", "offlabel", "sut", "interaction", "pregnancy"
    QString title;
    QString detail;
    CheckState state = CheckState::info;
    std::vector<DrugHit> links;
};

// "Normal", "Kırmızı", "Yeşil", "Mor", "Turuncu".
const QStringList& prescriptionColors();
// The four colours other than "Normal".
bool isColouredPrescription(const QString& colour);

// What the installed data can answer at all.
struct ChecklistData {
    bool reimbursement = true;    // the drug list holds SGK reimbursement (EK-4/A) data
    bool interactionRules = true; // at least one interaction rule is loaded
};

// The items in their fixed order; reads only its arguments. A point the data
// cannot answer ("ek4a" without reimbursement data, "interaction" without any
// rule) is a manual item that says so.
std::vector<CheckItem> buildPrescriptionChecklist(const PaidDrug& drug, const DrugContext& context,
                                                  const QString& colour, const ChecklistData& data = {});

} // namespace rudo
