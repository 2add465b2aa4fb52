#pragma once
// The password vault's key while the vault is open: in memory only, never in a
// box, a file, a backup, the keychain or a log. A new start begins locked.
#include "core/vault_crypto.h"

#include <QObject>

namespace rudo {

class VaultSession : public QObject {
    Q_OBJECT
public:
    // The process-wide session (registered with the ServiceRegistry, whose
    // reset locks it).
    static VaultSession& instance();

    // The key, or nullptr while the vault is locked.
    static const VaultKey* key();
    static bool isOpen() { return key() != nullptr; }
    static void setKey(VaultKey key);
    // Forgets (wipes) the key; emits locked() when one was held.
    static void lock();

    // The key buffer, for tests that check it was wiped.
    static const unsigned char* bufferForTests();

signals:
    void locked();

private:
    VaultKey m_key;
};

} // namespace rudo
