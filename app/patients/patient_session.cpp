#include "patients/patient_session.h"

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

bool PatientSession::isUnlocked() { return !key().isEmpty(); }

void PatientSession::unlock(const QByteArray& k)
{
    ServiceRegistry::add(QStringLiteral("PatientSession"), [] { PatientSession::lock(); });
    lock();
    key() = k;
}

void PatientSession::lock()
{
    if (!key().isEmpty()) {
        key().detach();
        OPENSSL_cleanse(key().data(), static_cast<size_t>(key().size()));
    }
    key().clear();
}

} // namespace rudo
