#pragma once
// The only way into the patient section ("Hasta Takip Asistanı"): the set-up
// view while no section PIN is set, else the unlock view with its lockout
// countdown. A set or right PIN puts the patient list in the gate's place. The
// gate never skips the PIN: a key still held when it opens is forgotten.
#include "patients/ui/section_gate_screen.h"

namespace rudo {

class PatientGateScreen : public SectionGateScreen {
    Q_OBJECT
public:
    explicit PatientGateScreen(QWidget* parent = nullptr);

private:
    QWidget* newList() override;
};

} // namespace rudo
