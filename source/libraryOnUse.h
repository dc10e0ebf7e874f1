// Binding the functions of a library the program loads the first time the
// engine calls one of them (source/oggOnUse.cpp, source/pngOnUse.cpp): the
// program does not link such a library, and each of its functions the
// engine calls is a function of the program's own that hands the call to
// the library's.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platformLibrary.h"

namespace OnUse
{
/// The named function of the library file, which is loaded if it is not yet.
/// Without it the call cannot go on: the program ends with a line naming
/// what was missing, as the loader refused when the program linked the
/// library.
inline void* librarySymbol(const char* file, const char* name)
{
    DLibrary* library = Platform::systemLibrary(file);
    void* symbol = library ? library->bind(name) : nullptr;
    if (!symbol)
    {
        const char* why = library ? name : dlerror();
        std::fprintf(stderr, "vorlith - cannot load %s: %s\n", file, why ? why : "not found");
        std::_Exit(1);
    }
    return symbol;
}
} // namespace OnUse

// The function of the same name in the library, bound on its first call.
#define QUENOR_ON_USE_BIND(library, name)                                                                    \
    (                                                                                                        \
        []                                                                                                   \
        {                                                                                                    \
            static const auto bound =                                                                        \
                reinterpret_cast<decltype(&name)>(OnUse::librarySymbol(library, #name));                     \
            return bound;                                                                                    \
        }())
