/*
 * Verifies nobody, whatever name and password are given, and completes the marker load at once.
 */
#include "data/user_repository.h"

namespace rudo {

QCoro::Task<> UserRepository::loadSetupMarker() { co_return; }

std::optional<QString> UserRepository::verify(const QString&, const QString&) { return std::nullopt; }

} // namespace rudo
