#include "patients/patient_repository.h"

#include "core/record_fields.h"
#include "core/tr_date.h"
#include "patients/patient_boxes.h"
#include "storage/box.h"

namespace rudo {

void PatientRepository::clearCache() {}

int PatientRepository::dueFollowUpCount() { return dueFollowUpCount(TrClock::now().date()); }

int PatientRepository::dueFollowUpCount(const QDate& today)
{
    if (!BoxStore::isBoxOpen(kPatientsBox))
        return 0;
    int due = 0;
    for (const Record& patient : BoxStore::box(kPatientsBox)->values()) {
        if (!patient.is_object())
            continue;
        const auto found = patient.find("nf");
        if (found == patient.end())
            continue;
        const std::optional<QString> text = fields::asText(*found);
        if (!text)
            continue;
        const QDateTime when = fields::parseIso(*text);
        if (when.isValid() && when.toLocalTime().date() <= today)
            ++due;
    }
    return due;
}

} // namespace rudo
