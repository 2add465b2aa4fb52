/*
 * Builds the one LocalAccountBackend lazily and hands it out through its base type, never deleting
 * it.
 */
#include "accounts/account_backend.h"

#include "core/service_registry.h"

namespace rudo {

AccountBackend& AccountBackend::instance()
{
    static AccountBackend* backend = [] {
        ServiceRegistry::add(QStringLiteral("AccountBackend"), {});
        return new LocalAccountBackend;
    }();
    return *backend;
}

} // namespace rudo
