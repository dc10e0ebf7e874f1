// The Windows libraries the Direct3D 9 device opens by name, built into the
// program as symbol tables: "d3d9.dll", "d3dx9_43.dll" and the shader
// compiler "D3DCompiler_43.dll" (which exports nothing the engine binds).
#include <cstring>

#include "platform/platformLibrary.h"
#include "shim/d3dx9/d3dx9.h"

namespace
{
// One export: the name is matched exactly, including case, so it must be spelled as callers ask
// for it.
struct LibrarySymbol
{
    const char* name;
    void* address;
};

// Turns functions of differing signatures into one pointer type so they can share a table. A
// caller must cast the address back to the exact signature before calling it.
template <class F>
void* symbolAddress(F* function)
{
    return reinterpret_cast<void*>(function);
}

const LibrarySymbol kD3D9Symbols[] = {
    {"Direct3DCreate9", symbolAddress(&Direct3DCreate9)},
    {"D3DPERF_BeginEvent", symbolAddress(&D3DPERF_BeginEvent)},
    {"D3DPERF_EndEvent", symbolAddress(&D3DPERF_EndEvent)},
    {"D3DPERF_SetMarker", symbolAddress(&D3DPERF_SetMarker)},
};

// A name without a row here binds as null, so a new D3DX entry point needs a row as well as its
// definition.
const LibrarySymbol kD3DXSymbols[] = {
    {"D3DXCreateBuffer", symbolAddress(&D3DXCreateBuffer)},
    {"D3DXSaveSurfaceToFileA", symbolAddress(&D3DXSaveSurfaceToFileA)},
    {"D3DXSaveSurfaceToFileW", symbolAddress(&D3DXSaveSurfaceToFileW)},
    {"D3DXCompileShader", symbolAddress(&D3DXCompileShader)},
    {"D3DXGetShaderConstantTable", symbolAddress(&D3DXGetShaderConstantTable)},
    {"D3DXLoadSurfaceFromSurface", symbolAddress(&D3DXLoadSurfaceFromSurface)},
    {"D3DXCreateVolumeTexture", symbolAddress(&D3DXCreateVolumeTexture)},
    {"D3DXCreateTexture", symbolAddress(&D3DXCreateTexture)},
    {"D3DXLoadVolumeFromMemory", symbolAddress(&D3DXLoadVolumeFromMemory)},
    {"D3DXSaveTextureToFileInMemory", symbolAddress(&D3DXSaveTextureToFileInMemory)},
    {"D3DXGetImageInfoFromFileInMemory", symbolAddress(&D3DXGetImageInfoFromFileInMemory)},
    {"D3DXLoadSurfaceFromFileInMemory", symbolAddress(&D3DXLoadSurfaceFromFileInMemory)},
    {"D3DXSaveSurfaceToFileInMemory", symbolAddress(&D3DXSaveSurfaceToFileInMemory)},
    {"D3DXLoadSurfaceFromMemory", symbolAddress(&D3DXLoadSurfaceFromMemory)},
};

// N is deduced from the array, so tables can grow without a count to maintain. An unknown name
// gives null.
template <std::size_t N>
void* find(const LibrarySymbol (&table)[N], const char* name)
{
    for (const LibrarySymbol& symbol : table)
        if (std::strcmp(symbol.name, name) == 0)
            return symbol.address;
    return nullptr;
}

void* bindD3D9(const char* name)
{
    return find(kD3D9Symbols, name);
}

void* bindD3DX(const char* name)
{
    return find(kD3DXSymbols, name);
}

// The library name gets a binder like the others, but every symbol lookup in it answers null.
void* bindCompiler(const char*)
{
    return nullptr;
}

// The lambda runs while the program's static objects are initialised; the bool exists only to
// trigger it. The language does not fix its order against initialisers in other source files, so
// these libraries should not be looked up from one.
const bool gD3DLibrariesRegistered = []
{
    Platform::registerBuiltInLibrary("d3d9.dll", &bindD3D9);
    Platform::registerBuiltInLibrary("d3dx9_43.dll", &bindD3DX);
    Platform::registerBuiltInLibrary("D3DCompiler_43.dll", &bindCompiler);
    return true;
}();
} // namespace
