#pragma once
#include <QString>
#include <optional>

namespace rudo {

// The address in normal written form when the trimmed text is an http or https
// address with a host; nothing otherwise (script, mail and file addresses,
// addresses without a host, no text). Every link from contents and feeds
// passes through it before it is opened or shown as a link.
std::optional<QString> safeHttpLink(const std::optional<QString>& text);

} // namespace rudo
