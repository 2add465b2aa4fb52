#pragma once
// The application version ("1.50.0"): the project version of the build, kept in
// one place (the top CMakeLists.txt).
#include <QString>

namespace rudo {

QString appVersion();

} // namespace rudo
