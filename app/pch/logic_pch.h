// Precompiled header of the libraries without widgets: the standard library
// headers nearly every file uses and Qt's global definitions. It stays small on
// purpose: every compile maps the whole file, and one Qt class header such as
// <QString> alone would make it about 90 MB under C++20.
#pragma once
#ifdef __cplusplus
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QtGlobal>
#endif
