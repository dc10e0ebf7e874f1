// Test access to the engine interface as a host sees it: exported functions
// found by their symbol names, and the UTF-16 texts they return.
#pragma once

#include <dlfcn.h>

#include <string>

#include "core/strings/unicode.h"

namespace test
{
/// The exported function of that symbol name in this process, or null.
template <class F>
F exportedFunction(const char* symbolName)
{
    void* library = dlopen(nullptr, RTLD_NOW);
    void* symbol = library ? dlsym(library, symbolName) : nullptr;
    if (library)
        dlclose(library);
    return reinterpret_cast<F>(symbol);
}

/// A UTF-16 text as UTF-8; null gives the empty text.
inline std::string fromUtf16(const char16_t* text)
{
    char* converted = utf16ToNewUtf8(text);
    std::string result = converted ? converted : "";
    delete[] converted;
    return result;
}
} // namespace test
