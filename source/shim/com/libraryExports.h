// The export table of a library built into the program in place of a
// Windows one: names and addresses, searched by the library's bind.
#pragma once

#include <cstddef>
#include <cstring>

struct LibraryExport
{
    const char* name;
    void* address;
};

template <class F>
void* exportAddress(F* function)
{
    return reinterpret_cast<void*>(function);
}

/// The address exported under name; null when the table has none.
template <std::size_t N>
void* findExport(const LibraryExport (&table)[N], const char* name)
{
    for (const LibraryExport& entry : table)
        if (std::strcmp(entry.name, name) == 0)
            return entry.address;
    return nullptr;
}
