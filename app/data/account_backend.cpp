/*
 * Creates the single backend on first use and never deletes it.
 */
#include "data/account_backend.h"

namespace rudo {

AccountBackend& AccountBackend::instance()
{
    static AccountBackend* backend = new AccountBackend;
    return *backend;
}

} // namespace rudo
