#pragma once
// VaultSession: the password vault's key in memory while that section is open. Only what the
// restore needs so far: locking forgets the key, so the PIN is asked again.
#include <QByteArray>

namespace rudo {

class VaultSession {
public:
    static bool isUnlocked();
    // Keeps the derived key for this process (registered with the
    // ServiceRegistry, whose reset forgets it).
    static void unlock(const QByteArray& key);
    // Forgets the key (wiped from memory).
    static void lock();
};

} // namespace rudo
