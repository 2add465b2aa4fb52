#include "accounts/account_backend.h"

namespace rudo {

AccountBackend& AccountBackend::instance()
{
    static AccountBackend* backend = new LocalAccountBackend;
    return *backend;
}

} // namespace rudo
