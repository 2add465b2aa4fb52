#pragma once
// Who is logged in on this device: at most one user at a time. Login turns the
// repository's check into the message the login screen shows, the remembered
// user is logged in at start-up, and every change is announced through
// changed() so the root view, the header and the feature switches follow.
#include "accounts/app_user.h"
#include "accounts/user_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace rudo {

// The outcome of a login check that logs nobody in: the account, or the
// message login would show.
struct CredentialCheck {
    std::optional<AppUser> user;
    std::optional<QString> error;
};

class AuthController : public QObject {
    Q_OBJECT
public:
    // Created on first use and kept for the whole process; registered with the
    // ServiceRegistry, whose reset forgets the logged-in user without touching
    // any record.
    static AuthController& instance();

    const std::optional<AppUser>& currentUser() const { return m_currentUser; }
    std::optional<QString> currentUserId() const;
    std::optional<QString> currentUserName() const;

    // Nothing on success, else the Turkish message for the login screen.
    // Box errors throw StorageError.
    std::optional<QString> login(const QString& name, const QString& password);
    // The same check as login, with the same messages and the same counting of
    // wrong passwords, but nobody is logged in and nothing is announced. Box
    // errors throw StorageError.
    CredentialCheck checkCredentials(const QString& name, const QString& password);
    void logout();
    // Logs in the remembered user and renews the mark for another 30 days;
    // yields whether somebody was logged in. Box errors throw.
    QCoro::Task<bool> tryAutoLogin();
    // Remembers (or forgets) the logged-in user; nothing when nobody is.
    void applyRemember(bool remember);

    // Every logged-in user counts as the owner of the device.
    bool isDeviceOwner() const { return m_currentUser.has_value(); }
    // Whether the account box holds no account at all.
    bool registrationOpen() const;
    // Whether the logged-in user may publish central content: never in the
    // app; only tests grant it.
    bool canPublish() const { return m_publishGrantedForTests; }
    // Test-only: grants or withdraws the publishing right (the reset withdraws it).
    void setPublishRightForTests(bool granted) { m_publishGrantedForTests = granted; }

signals:
    void changed();

private:
    AuthController() = default;
    // Notifies the listeners and records the login of the current user.
    void announceLogin();

    UserRepository m_repository;
    std::optional<AppUser> m_currentUser;
    bool m_publishGrantedForTests = false;
};

} // namespace rudo
