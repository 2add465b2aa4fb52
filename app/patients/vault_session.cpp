#include "patients/vault_session.h"

#include "core/service_registry.h"

#include <openssl/crypto.h>

namespace rudo {

namespace {
QByteArray& key()
{
    static QByteArray k;
    return k;
}
} // namespace

bool VaultSession::isUnlocked() { return !key().isEmpty(); }

void VaultSession::unlock(const QByteArray& k)
{
    ServiceRegistry::add(QStringLiteral("VaultSession"), [] { VaultSession::lock(); });
    lock();
    key() = k;
}

void VaultSession::lock()
{
    if (!key().isEmpty()) {
        key().detach();
        OPENSSL_cleanse(key().data(), static_cast<size_t>(key().size()));
    }
    key().clear();
}

} // namespace rudo
