/*
 * Hands out the version text that the build defines as RUDO_VERSION.
 */
#include "core/app_version.h"

#include "core/build_info.h"

namespace rudo {

QString appVersion() { return QStringLiteral(RUDO_VERSION); }

} // namespace rudo
