// Precompiled headers of the libraries without widgets: the standard library,
// Qt Core, QCoro tasks and the JSON records.
#pragma once
#ifdef __cplusplus
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QtCore>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#endif
