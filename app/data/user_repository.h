#pragma once
// The local accounts of the device (box app_users). Until the account store is
// built this holds no account: nobody can be verified and nothing is marked.
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace rudo {

class UserRepository {
public:
    // Reads the account-setup marker from the keychain at start-up.
    QCoro::Task<> loadSetupMarker();
    // The id of the user whose password this is, or nothing.
    std::optional<QString> verify(const QString& username, const QString& password);
};

} // namespace rudo
