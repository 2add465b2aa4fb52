#pragma once
// The validator of a required text field of the record forms.
#include <QString>

#include <optional>

namespace rudo {

// Nothing (valid) for a text that is present and not blank after trimming;
// otherwise "Zorunlu alan".
std::optional<QString> requiredField(const std::optional<QString>& value);

} // namespace rudo
