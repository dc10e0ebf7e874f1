// Unpredictable bytes from the operating system, for keys a peer must not
// guess. Any thread.
#pragma once

#include <cstddef>

namespace Platform
{
/// Fills size bytes from the system's random source; false (bytes
/// unspecified) when the source is unavailable.
[[nodiscard]] bool fillRandomBytes(void* bytes, std::size_t size);
} // namespace Platform
