#pragma once
// The patient section's key while the section is open, with the time of the
// user's last activity that drives the automatic lock. In memory only; a new
// start begins locked. Idle time is measured on the steady clock, so a clock
// moved back cannot keep the section open.
#include "core/vault_crypto.h"

#include <QObject>

namespace rudo {

class PatientSession : public QObject {
    Q_OBJECT
public:
    // The process-wide session (registered with the ServiceRegistry, whose
    // reset locks it).
    static PatientSession& instance();

    // The key, or nullptr while the section is locked.
    static const VaultKey* key();
    static bool isOpen() { return key() != nullptr; }
    static void setKey(VaultKey key);
    // Forgets (wipes) the key; emits locked() when one was held.
    static void lock();

    // The last activity is now.
    static void touch();
    // Milliseconds since the last activity (since first use when none).
    static qint64 idleForMs();

    static const unsigned char* bufferForTests();

signals:
    void locked();

private:
    PatientSession();
    VaultKey m_key;
    qint64 m_lastActivity = 0;
};

} // namespace rudo
