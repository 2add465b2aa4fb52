#pragma once
// The per-device feature switches (box be_access).
#include <QCoro/QCoroTask>

namespace rudo {

class UserAccess {
public:
    // Moves the "access_" keys of an older version out of be_settings into
    // be_access; a value already in be_access wins.
    static QCoro::Task<> migrateFromSettings();
};

} // namespace rudo
