/*
 * Fills a buffer from the kernel's random source, asking again for the rest whenever one getrandom
 * call delivers only part.
 */
#include "platform/platformRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

bool Platform::fillRandomBytes(void* bytes, std::size_t size)
{
    auto* out = static_cast<std::uint8_t*>(bytes);
    while (size > 0)
    {
        const ssize_t got = getrandom(out, size, 0);
        if (got < 0)
        {
            // A signal came before any byte was delivered, so the same request is simply repeated.
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}
