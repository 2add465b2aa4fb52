/*
 * Keeps one never-deleted controller; automatic login completes at once with false.
 */
#include "data/auth_controller.h"

namespace rudo {

AuthController& AuthController::instance()
{
    static AuthController* controller = new AuthController;
    return *controller;
}

QCoro::Task<bool> AuthController::tryAutoLogin() { co_return false; }

} // namespace rudo
