/*
 * Opens the D3DX library by name at run time and looks up each function the renderer needs, so the
 * program itself has no link-time dependency on the DLL. loadD3DX must run before any of the
 * pointers is called; until then, and again after unloadD3DX, they are null. The pointers lead
 * into the loaded library, so the reference kept by d3dxLibrary() has to live as long as they are
 * in use. The library references and the loaded flag are process-wide state with no locking.
 */
#include "gfx/D3D9/gfxD3DXLoader.h"

#include <cstdio>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformAssert.h"
#include "platform/platformLibrary.h"

namespace D3DXLoader
{
bool d3dxLoaded = false;
decltype(&D3DXCreateBuffer) createBuffer = nullptr;
decltype(&D3DXSaveSurfaceToFileA) saveSurfaceToFileA = nullptr;
decltype(&D3DXSaveSurfaceToFileW) saveSurfaceToFileW = nullptr;
decltype(&D3DXCompileShader) compileShader = nullptr;
decltype(&D3DXGetShaderConstantTable) getShaderConstantTable = nullptr;
decltype(&D3DXLoadSurfaceFromSurface) loadSurfaceFromSurface = nullptr;
decltype(&D3DXCreateVolumeTexture) createVolumeTexture = nullptr;
decltype(&D3DXCreateTexture) createTexture = nullptr;
decltype(&D3DXLoadVolumeFromMemory) loadVolumeFromMemory = nullptr;
decltype(&D3DXSaveTextureToFileInMemory) saveTextureToFileInMemory = nullptr;
decltype(&D3DXGetImageInfoFromFileInMemory) getImageInfoFromFileInMemory = nullptr;
decltype(&D3DXLoadSurfaceFromFileInMemory) loadSurfaceFromFileInMemory = nullptr;
decltype(&D3DXSaveSurfaceToFileInMemory) saveSurfaceToFileInMemory = nullptr;

namespace
{
constexpr int kD3DXVersion = 43;

// A function-local static is built on the first call, so the reference is usable whatever order
// the program's other statics are built in.
StrongRef<DLibrary>& d3dxLibrary()
{
    static StrongRef<DLibrary> library;
    return library;
}

StrongRef<DLibrary>& compilerLibrary()
{
    static StrongRef<DLibrary> library;
    return library;
}

// F is deduced from the pointer passed in, so the cast takes its signature from the D3DX
// declaration. Nothing checks that name belongs to that signature: the two must be kept in step by
// hand at each call.
template <class F>
bool bindFunction(F& pointer, const char* name)
{
    pointer = reinterpret_cast<F>(d3dxLibrary()->bind(name));
    if (!pointer)
        Con::warnLine("D3DX Loader: DLL bind failed for %s", name);
    return pointer != nullptr;
}
} // namespace

void loadD3DX()
{
    if (d3dxLoaded)
        return;
    char name[64];
    std::snprintf(name, sizeof(name), "d3dx9_%d.dll", kD3DXVersion);
    d3dxLibrary() = Platform::loadLibrary(name);
    if (d3dxLibrary().isNull())
    {
        Con::errorLine("Unsupported DirectX version!");
        const char* appName = Con::getVariableText("$appName");
        Platform::messageBox(appName ? appName : "",
                             "DirectX could not be started!\r\nPlease be sure you have the latest version of "
                             "DirectX installed.",
                             MBOk, MIStop);
        Platform::exitProcess(-1);
    }
    // Every name is tried, so that one run reports all that are missing.
    bool all = true;
    // The call stands to the left of && on purpose: with all first, one failure would
    // short-circuit the later lookups and their pointers would stay unbound.
    all = bindFunction(createBuffer, "D3DXCreateBuffer") && all;
    all = bindFunction(saveSurfaceToFileA, "D3DXSaveSurfaceToFileA") && all;
    all = bindFunction(saveSurfaceToFileW, "D3DXSaveSurfaceToFileW") && all;
    all = bindFunction(compileShader, "D3DXCompileShader") && all;
    all = bindFunction(getShaderConstantTable, "D3DXGetShaderConstantTable") && all;
    all = bindFunction(loadSurfaceFromSurface, "D3DXLoadSurfaceFromSurface") && all;
    all = bindFunction(createVolumeTexture, "D3DXCreateVolumeTexture") && all;
    all = bindFunction(createTexture, "D3DXCreateTexture") && all;
    all = bindFunction(loadVolumeFromMemory, "D3DXLoadVolumeFromMemory") && all;
    all = bindFunction(saveTextureToFileInMemory, "D3DXSaveTextureToFileInMemory") && all;
    all = bindFunction(getImageInfoFromFileInMemory, "D3DXGetImageInfoFromFileInMemory") && all;
    all = bindFunction(loadSurfaceFromFileInMemory, "D3DXLoadSurfaceFromFileInMemory") && all;
    all = bindFunction(saveSurfaceToFileInMemory, "D3DXSaveSurfaceToFileInMemory") && all;
    // The flag is set only when the whole set is bound. After a partial bind it stays false, so
    // another loadD3DX call does not return early but loads and binds again.
    d3dxLoaded = all;
    QUENOR_ASSERT_FATAL(d3dxLoaded, "D3DX Failed to load all functions.");

    // Nothing is bound from the compiler; it is held for D3DX's sake.
    std::snprintf(name, sizeof(name), "D3DCompiler_%d.dll", kD3DXVersion);
    // The result is not tested: d3dxLoaded says nothing about whether the compiler was found.
    compilerLibrary() = Platform::loadLibrary(name);
}

void unloadD3DX()
{
    // Assigning an empty reference gives up the one held here. The pointers are then cleared,
    // since an address inside an unloaded library must not be called, and the cleared flag lets
    // loadD3DX start afresh.
    compilerLibrary() = StrongRef<DLibrary>();
    d3dxLibrary() = StrongRef<DLibrary>();
    d3dxLoaded = false;
    createBuffer = nullptr;
    saveSurfaceToFileA = nullptr;
    saveSurfaceToFileW = nullptr;
    compileShader = nullptr;
    getShaderConstantTable = nullptr;
    loadSurfaceFromSurface = nullptr;
    createVolumeTexture = nullptr;
    createTexture = nullptr;
    loadVolumeFromMemory = nullptr;
    saveTextureToFileInMemory = nullptr;
    getImageInfoFromFileInMemory = nullptr;
    loadSurfaceFromFileInMemory = nullptr;
    saveSurfaceToFileInMemory = nullptr;
}
} // namespace D3DXLoader
