/*
 * Holds the logged-in user in memory and moves it through login, start-up login and logout, while
 * the repository does the checks and keeps the remember mark. Both ways in set m_currentUser first
 * and then call announceLogin, which tells the listeners and records the login. checkCredentials
 * stops before that step, so it can confirm a password without changing who is logged in.
 */
#include "accounts/auth_controller.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "system/badge_service.h"
#include "system/usage_service.h"

#include <QDebug>

#include <algorithm>

namespace rudo {

AuthController& AuthController::instance()
{
    static AuthController* controller = [] {
        auto* created = new AuthController;
        // The callback keeps a bare pointer, which stays valid because the controller is never
        // deleted. It does not emit changed().
        ServiceRegistry::add(QStringLiteral("AuthController"), [created] {
            created->m_currentUser.reset();
            created->m_publishGrantedForTests = false;
        });
        return created;
    }();
    return *controller;
}

std::optional<QString> AuthController::currentUserId() const
{
    return m_currentUser ? std::optional<QString>(m_currentUser->id) : std::nullopt;
}

std::optional<QString> AuthController::currentUserName() const
{
    return m_currentUser ? std::optional<QString>(m_currentUser->username) : std::nullopt;
}

void AuthController::announceLogin()
{
    // Needs a logged-in user. The id is copied before the signal, since a directly connected
    // listener runs inside the emit and could change m_currentUser.
    const QString id = m_currentUser->id;
    emit changed();
    // A failure to record the badge is reported and goes no further, so the login stands and the
    // usage is still recorded.
    try {
        BadgeService::instance().record(id, BadgeAction::login);
    } catch (...) {
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("BadgeService.record"));
    }
    UsageService::instance().recordLogin(id);
}

std::optional<QString> AuthController::login(const QString& name, const QString& password)
{
    CredentialCheck check = checkCredentials(name, password);
    // Returning here leaves m_currentUser as it was, so a failed attempt does not log out a user
    // who is already in.
    if (check.error)
        return check.error;
    m_currentUser = std::move(check.user);
    announceLogin();
    return std::nullopt;
}

CredentialCheck AuthController::checkCredentials(const QString& name, const QString& password)
{
    LoginResult result = m_repository.checkLogin(name, password);
    switch (result.status) {
    case LoginStatus::invalid:
        return {std::nullopt, QStringLiteral("E-posta/kullanıcı adı veya şifre hatalı.")};
    case LoginStatus::disabled:
        return {std::nullopt,
                QStringLiteral("Hesabınız yönetici tarafından pasife alındı. Yönetici ile iletişime geçin.")};
    case LoginStatus::locked: {
        qint64 minutes = 1;
        if (const auto until = m_repository.loginLockedUntil(name)) {
            const qint64 seconds = TrClock::now().secsTo(*until);
            // Rounds up to whole minutes: 61 seconds give 120 / 60 = 2, and 60 seconds give 119 /
            // 60 = 1. The lower bound of 1 covers a lock that runs out between the check and this
            // line.
            minutes = std::max<qint64>(1, (seconds + 59) / 60);
        }
        return {std::nullopt, QStringLiteral("Çok fazla hatalı deneme. %1 dakika sonra yeniden deneyin.").arg(minutes)};
    }
    case LoginStatus::ok:
        break;
    }
    return {std::move(result.user), std::nullopt};
}

void AuthController::logout()
{
    // Moving from an optional leaves it holding a moved-from user, so the reset below is what
    // makes currentUser() empty. The user is forgotten before the box is touched, so a storage
    // error cannot keep anybody logged in.
    const std::optional<AppUser> previous = std::move(m_currentUser);
    m_currentUser.reset();
    if (previous) {
        try {
            m_repository.setRemember(previous->id, false);
        } catch (...) {
            qDebug().noquote() << QStringLiteral("Oturum işareti silinemedi: ")
                                      + maskHomeDir(exceptionText(std::current_exception()));
        }
    }
    emit changed();
}

QCoro::Task<bool> AuthController::tryAutoLogin()
{
    std::optional<AppUser> user = m_repository.rememberedUser();
    if (!user)
        co_return false;
    m_currentUser = std::move(user);
    m_repository.setRemember(m_currentUser->id, true);
    announceLogin();
    co_return true;
}

void AuthController::applyRemember(bool remember)
{
    if (m_currentUser)
        m_repository.setRemember(m_currentUser->id, remember);
}

bool AuthController::registrationOpen() const { return m_repository.allUsers().empty(); }

} // namespace rudo
