#pragma once
#include <QCoro/QCoroTask>

namespace rudo {

// The saved passwords of the password vault (box be_saved_passwords).
class SavedPasswordRepository {
public:
    // Into an empty box: four empty entries for the usual pharmacy systems.
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
