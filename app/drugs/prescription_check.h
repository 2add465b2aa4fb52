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

enum class CheckState { ok, warn, info };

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

// The items in their fixed order; reads only its arguments.
std::vector<CheckItem> buildPrescriptionChecklist(const PaidDrug& drug, const DrugContext& context,
                                                  const QString& colour);

} // namespace rudo
