/*
 * Keeps one key in a registered singleton and reaches it through static methods. An unset key is
 * reported as nullptr, and locked() is emitted after the key is cleared, so its listeners already
 * find the vault locked.
 */
#include "patients/vault_session.h"

#include "core/service_registry.h"

namespace rudo {

namespace {
RegisteredService<VaultSession>& vaultHolder()
{
    static RegisteredService<VaultSession> service(QStringLiteral("VaultSession"));
    return service;
}
} // namespace

VaultSession& VaultSession::instance()
{
    return vaultHolder().get([] { return new VaultSession; });
}

const VaultKey* VaultSession::key()
{
    const VaultKey& k = instance().m_key;
    return k.isSet() ? &k : nullptr;
}

void VaultSession::setKey(VaultKey key) { instance().m_key = std::move(key); }

void VaultSession::lock()
{
    VaultSession& self = instance();
    // Read before clear(), which would hide whether a key was held; locking twice emits once.
    const bool wasOpen = self.m_key.isSet();
    self.m_key.clear();
    if (wasOpen)
        emit self.locked();
}

const unsigned char* VaultSession::bufferForTests() { return instance().m_key.bufferForTests(); }

} // namespace rudo
