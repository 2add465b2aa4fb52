#pragma once
// The local accounts of this device in the encrypted box app_users: login checks
// with a growing lockout, the one remembered user, the first account of the
// device, member accounts, and password resets by recovery code or hint answer.
// A keychain marker records that an account was once created here, so that an
// emptied account box is recognised instead of being replaced by a new owner.
//
// Stateless: make an instance wherever one is needed. Box errors throw
// StorageError. A record that cannot be decoded is skipped (and counted under
// the box's name), never removed.
#include "accounts/app_user.h"
#include "core/app_errors.h"
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rudo {

enum class LoginStatus { ok, invalid, disabled, locked };

struct LoginResult {
    LoginStatus status = LoginStatus::invalid;
    std::optional<AppUser> user; // present for ok and locked
};

enum class RecoveryStatus { ok, invalid, noCode, locked, weakPassword };

struct RecoveryOutcome {
    RecoveryStatus status = RecoveryStatus::invalid;
    std::optional<QString> newCode; // after a reset by recovery code
    int minutesLeft = 0;            // only for locked
};

// The input of a member registration.
struct MemberRegistration {
    QString firstName;
    QString lastName;
    std::optional<QDate> birthDate;
    QString birthPlace;
    QString email;
    std::optional<QDate> graduationDate;
    QString faculty;
    QString pharmacyName;
    QString gln;
    QString province;
    QString district;
    QString password;
    QString hintQuestion;
    QString hintAnswer;
    QString hint;
    bool consent = false;
};

// Field key and Turkish message, in the order the rules found them.
using FieldErrors = std::vector<std::pair<QString, QString>>;
// Whether the district belongs to the province.
using DistrictCheck = std::function<bool(const QString& province, const QString& district)>;

class MemberRegistrationException : public AppError {
public:
    explicit MemberRegistrationException(FieldErrors errors);
    const FieldErrors& errors() const { return m_errors; }
    // The messages joined by line breaks.
    QString text() const;

private:
    FieldErrors m_errors;
};

// The keychain entry "rudo_setup_done_v1" ("1" once an account was created here).
class SecureSetupMarkerStore {
public:
    static QString entryName();
    // Yes only for the stored text "1". Throws KeychainError (also when the
    // keychain does not answer in time).
    static QCoro::Task<bool> read();
    static QCoro::Task<> write();
};

enum class SetupMarkerState { unknown, yes, no };

class UserRepository {
public:
    static constexpr int kRememberSeconds = 30 * 86400;
    static constexpr int kMaxFailuresBeforeLock = 5;
    static constexpr int kRecoveryLockSeconds = 900;

    std::vector<AppUser> allUsers() const;
    std::optional<AppUser> findByUsername(const QString& name) const;
    std::optional<QDateTime> loginLockedUntil(const QString& name) const;

    std::optional<AppUser> verify(const QString& name, const QString& password);
    LoginResult checkLogin(const QString& name, const QString& password);

    void setRemember(const QString& userId, bool remember);
    std::optional<AppUser> rememberedUser();

    bool hasRecoveryCode(const QString& userId) const;
    // The new code in its display form. Throws StateError ("Kullanıcı
    // bulunamadı.") for an unknown id.
    QString createRecoveryCode(const QString& userId);
    void resetPassword(const QString& userId, const QString& newPassword);
    RecoveryOutcome resetPasswordWithRecoveryCode(const QString& code, const QString& newPassword,
                                                  const QString& username);
    RecoveryOutcome resetPasswordWithAnswer(const QString& answer, const QString& email, const QString& newPassword);
    // (hint, question) of the member with that e-mail, when an answer is stored.
    std::optional<std::pair<QString, QString>> hintFor(const QString& email) const;

    FieldErrors validateRegistration(const MemberRegistration& registration,
                                     const DistrictCheck& districtCheck = {}) const;
    // Throws MemberRegistrationException when the rules find anything.
    AppUser registerMember(const MemberRegistration& registration, const DistrictCheck& districtCheck = {});

    // The first account of the device; nothing on success, else the Turkish
    // reason it was refused.
    QCoro::Task<std::optional<QString>> createFirstOwner(QString username, QString password);

    // Once at start-up, after the personal boxes are open.
    QCoro::Task<> loadSetupMarker();
    // The device was set up before, the account box opened and it is empty.
    bool setupTampered() const;
    // The account box opened, it is empty and the device was never set up.
    bool needsFirstRunSetup() const;

    // Unknown until loaded; registered with the ServiceRegistry once known,
    // whose reset returns it to unknown.
    static SetupMarkerState setupMarkerState();

    // Time stamps as stored: local ISO-8601 with milliseconds and no zone.
    static QString timeStamp(const QDateTime& time);
    // A stored time stamp, or nothing when it does not read as a time.
    static std::optional<QDateTime> parseTimeStamp(const std::optional<QString>& text);

private:
    std::shared_ptr<Box> box() const;
    bool boxLocked() const;
    bool boxEmpty() const;
    void save(const AppUser& user);
    std::optional<AppUser> byId(const QString& id) const;
    std::optional<AppUser> byEmail(const QString& email) const;
};

} // namespace rudo
