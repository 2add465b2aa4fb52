#include "office/expiry_repository.h"

namespace rudo {

ExpiryCounts ExpiryRepository::counts(const QDateTime& /*now*/) const { return {}; }

} // namespace rudo
