#pragma once
// The made-up patients the patient benchmarks store.
#include "patients/patient_records.h"

namespace rudo::bench {

// Patient number i: a code, a name, a phone, two follow-up types, three
// medications and a 200-character note, created and updated at now.
Patient benchPatient(int i, const QDateTime& now);

} // namespace rudo::bench
