/*
 * Holds one process-wide key and the time of the last activity; a set key means the section is
 * open, and callers compare the idle time and call the lock themselves.
 */
#include "patients/patient_session.h"

#include "core/service_registry.h"
#include "core/steady_clock.h"

namespace rudo {

namespace {
RegisteredService<PatientSession>& holder()
{
    static RegisteredService<PatientSession> service(QStringLiteral("PatientSession"));
    return service;
}
} // namespace

PatientSession::PatientSession() : m_lastActivity(SteadyClock::nowMs()) {}

PatientSession& PatientSession::instance()
{
    return holder().get([] { return new PatientSession; });
}

const VaultKey* PatientSession::key()
{
    const VaultKey& k = instance().m_key;
    return k.isSet() ? &k : nullptr;
}

void PatientSession::setKey(VaultKey key) { instance().m_key = std::move(key); }

// The key is cleared before the signal, so a slot that asks isOpen() already gets false. Locking
// twice emits once.
void PatientSession::lock()
{
    PatientSession& self = instance();
    const bool wasOpen = self.m_key.isSet();
    self.m_key.clear();
    if (wasOpen)
        emit self.locked();
}

void PatientSession::touch() { instance().m_lastActivity = SteadyClock::nowMs(); }

qint64 PatientSession::idleForMs() { return SteadyClock::nowMs() - instance().m_lastActivity; }

const unsigned char* PatientSession::bufferForTests() { return instance().m_key.bufferForTests(); }

} // namespace rudo
