#pragma once
// A local account of this device, stored in the encrypted box app_users under
// its id.
#include "accounts/member_profile.h"
#include "storage/box.h"

#include <QString>
#include <optional>

namespace rudo {

// Every account made here gets `user`; a stored record may carry `admin`.
enum class UserRole { admin, user };

// "admin" or "user".
QString userRoleName(UserRole role);
// A missing or unknown name reads as `user`.
UserRole userRoleFromName(const std::optional<QString>& name);

struct AppUser {
    QString id;       // UUID v4, also the record's key
    QString username; // members: the normalised e-mail address
    QString passwordHash;
    QString passwordSalt;
    UserRole role = UserRole::user;
    std::optional<QString> rememberUntil; // local ISO time stamp
    std::optional<QString> recoveryHash;
    std::optional<QString> recoverySalt;
    int recoveryFailed = 0;
    std::optional<QString> recoveryLockUntil;
    std::optional<MemberProfile> profile;
    bool disabled = false;
    std::optional<QString> answerHash;
    std::optional<QString> answerSalt;
    int answerFailed = 0;
    std::optional<QString> answerLockUntil;
    int loginFailed = 0;
    std::optional<QString> loginLockUntil;

    // The profile's full name when there is one, else the user name.
    QString displayName() const;

    // Absent values are null, except "loginLockUntil", written only when set.
    Record toMap() const;
    // Throws FormatError when "id", "username", "passwordHash" or
    // "passwordSalt" is not a text.
    static AppUser fromMap(const Record& map);

    friend bool operator==(const AppUser&, const AppUser&) = default;
};

} // namespace rudo
