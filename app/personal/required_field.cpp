/*
 * Checks that a form text is filled in, trimming only a copy.
 */
#include "personal/required_field.h"

namespace rudo {

std::optional<QString> requiredField(const std::optional<QString>& value)
{
    if (value && !value->trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("Zorunlu alan");
}

} // namespace rudo
