#pragma once
#include <QCoro/QCoroTask>

namespace rudo {

// The saved passwords of the password vault (box be_saved_passwords).
class SavedPasswordRepository {
public:
    // Into an empty box: four empty entries for the usual pharmacy systems.
    static QCoro::Task<> seedDefaultsIfEmpty();
    // Whether a record holds a non-empty "username", "value" or "note" text
    // that does not begin with "enc1:" (not yet encrypted with the vault key).
    // The box must be open.
    static bool hasPlaintextSecrets();
};

} // namespace rudo
