#pragma once
// The only way into the password vault ("Şifrelerim"): the set-up view while no
// vault PIN is set, else the unlock view with the lockout countdown and the
// wipe after the tenth wrong PIN. A set or right PIN opens the vault, encrypts
// any plain saved password and puts the saved-password list in the gate's place.
#include "patients/ui/section_gate_screen.h"

namespace rudo {

class PasswordGateScreen : public SectionGateScreen {
    Q_OBJECT
public:
    explicit PasswordGateScreen(QWidget* parent = nullptr);

private:
    QWidget* newList() override;
};

} // namespace rudo
