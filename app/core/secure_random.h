#pragma once
#include <QByteArray>
#include <cstdint>

namespace rudo {

// Bytes from the operating system's cryptographic random source (OpenSSL).
// Throws AppError when the source fails.
QByteArray secureRandomBytes(int count);
// A uniformly drawn integer in [0, bound).
uint32_t secureRandomBelow(uint32_t bound);

} // namespace rudo
