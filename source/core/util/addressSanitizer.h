// Whether this build runs under AddressSanitizer. GCC says so with
// __SANITIZE_ADDRESS__; clang answers through __has_feature instead.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUENOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENOR_ADDRESS_SANITIZER 1
#endif
#endif
