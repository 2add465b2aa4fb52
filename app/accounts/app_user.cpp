/*
 * Converts an account to and from its stored record, and picks the name to show for it. toMap and
 * fromMap share their keys as plain literals, so a key renamed in only one of them would lose that
 * value on the next read. fromMap insists on the id, the user name and the password hash and salt;
 * the profile, the locks and the recovery data may be absent.
 */
#include "accounts/app_user.h"

#include "core/app_errors.h"
#include "core/record_text.h"

namespace rudo {

QString userRoleName(UserRole role)
{
    return role == UserRole::admin ? QStringLiteral("admin") : QStringLiteral("user");
}

UserRole userRoleFromName(const std::optional<QString>& name)
{
    // The comparison is exact, so "Admin" or a damaged name gives a plain user and cannot raise an
    // account's rights.
    return name && *name == QLatin1String("admin") ? UserRole::admin : UserRole::user;
}

QString AppUser::displayName() const
{
    if (profile) {
        const QString name = profile->fullName();
        // A profile whose names are both blank gives an empty text, so the user name still shows.
        if (!name.isEmpty())
            return name;
    }
    return username;
}

Record AppUser::toMap() const
{
    Record m = Record::object();
    m["id"] = toRecordText(id);
    m["username"] = toRecordText(username);
    m["passwordHash"] = toRecordText(passwordHash);
    m["passwordSalt"] = toRecordText(passwordSalt);
    m["role"] = toRecordText(userRoleName(role));
    m["rememberUntil"] = toRecordText(rememberUntil);
    m["recoveryHash"] = toRecordText(recoveryHash);
    m["recoverySalt"] = toRecordText(recoverySalt);
    m["recoveryFailed"] = recoveryFailed;
    m["recoveryLockUntil"] = toRecordText(recoveryLockUntil);
    // An account without a profile stores null here, which fromMap skips because it is not an
    // object.
    m["profile"] = profile ? profile->toMap() : Record();
    m["disabled"] = disabled;
    m["answerHash"] = toRecordText(answerHash);
    m["answerSalt"] = toRecordText(answerSalt);
    m["answerFailed"] = answerFailed;
    m["loginFailed"] = loginFailed;
    if (loginLockUntil)
        m["loginLockUntil"] = toRecordText(loginLockUntil);
    m["answerLockUntil"] = toRecordText(answerLockUntil);
    return m;
}

AppUser AppUser::fromMap(const Record& map)
{
    // Ends the read at the first missing text, so no half-filled account is returned; the message
    // names the key.
    const auto required = [&map](const char* key) {
        auto value = recordText(map, key);
        if (!value)
            throw FormatError(QStringLiteral("Hesap kaydında \"%1\" eksik.").arg(QLatin1String(key)));
        return *value;
    };
    AppUser u;
    u.id = required("id");
    u.username = required("username");
    u.passwordHash = required("passwordHash");
    u.passwordSalt = required("passwordSalt");
    u.role = userRoleFromName(recordText(map, "role"));
    u.rememberUntil = recordText(map, "rememberUntil");
    u.recoveryHash = recordText(map, "recoveryHash");
    u.recoverySalt = recordText(map, "recoverySalt");
    u.recoveryFailed = recordInt(map, "recoveryFailed");
    u.recoveryLockUntil = recordText(map, "recoveryLockUntil");
    if (const auto it = map.find("profile"); it != map.end() && it->is_object())
        u.profile = MemberProfile::fromMap(*it);
    // A missing key, a null or the text "true" is not a boolean and leaves the default, false.
    if (const auto it = map.find("disabled"); it != map.end() && it->is_boolean())
        u.disabled = it->get<bool>();
    u.answerHash = recordText(map, "answerHash");
    u.answerSalt = recordText(map, "answerSalt");
    u.answerFailed = recordInt(map, "answerFailed");
    u.answerLockUntil = recordText(map, "answerLockUntil");
    u.loginFailed = recordInt(map, "loginFailed");
    u.loginLockUntil = recordText(map, "loginLockUntil");
    return u;
}

} // namespace rudo
