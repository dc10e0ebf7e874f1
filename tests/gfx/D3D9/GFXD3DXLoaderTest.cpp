/*
 * Checks that D3DXLoader binds its shared function pointers once and clears them on unloading, and
 * that the platform layer opens certain library names as built-in libraries.
 */
#include <gtest/gtest.h>

#include "gfx/D3D9/gfxD3DXLoader.h"
#include "platform/platformLibrary.h"

TEST(GFXD3DXLoader, BindsAllFunctionsOnce)
{
    // The loader's state is static, so anything bound earlier in the process is dropped first.
    D3DXLoader::unloadD3DX();
    D3DXLoader::loadD3DX();
    ASSERT_TRUE(D3DXLoader::d3dxLoaded);
    EXPECT_EQ(D3DXLoader::compileShader, &D3DXCompileShader);
    EXPECT_EQ(D3DXLoader::createBuffer, &D3DXCreateBuffer);
    EXPECT_EQ(D3DXLoader::saveSurfaceToFileInMemory, &D3DXSaveSurfaceToFileInMemory);
    // A second call leaves what is bound alone.
    D3DXLoader::compileShader = nullptr;
    // The pointer just set to null serves as a marker: a load that bound again would fill it.
    D3DXLoader::loadD3DX();
    EXPECT_EQ(D3DXLoader::compileShader, nullptr);
    D3DXLoader::unloadD3DX();
    EXPECT_FALSE(D3DXLoader::d3dxLoaded);
    EXPECT_EQ(D3DXLoader::createTexture, nullptr);
}

TEST(GFXD3DXLoader, BuiltInLibrariesOpenByNameWithoutCase)
{
    // {file name, an exported name or null when it exports none}
    struct Case
    {
        const char* fileName;
        const char* symbol;
    };
    const Case cases[] = {{"d3dx9_43.dll", "D3DXLoadSurfaceFromMemory"},
                          {"D3DX9_43.DLL", "D3DXCreateTexture"},
                          {"d3d9.dll", "Direct3DCreate9"},
                          {"D3DCompiler_43.dll", nullptr}};
    for (const Case& c : cases)
    {
        StrongRef<DLibrary> library = Platform::loadLibrary(c.fileName);
        ASSERT_FALSE(library.isNull()) << c.fileName;
        // A library without exports must still open, so only its failed lookup is checked.
        if (c.symbol)
        {
            EXPECT_NE(library->bind(c.symbol), nullptr) << c.fileName;
        }
        EXPECT_EQ(library->bind("NoSuchFunction"), nullptr);
    }
    // A neighbouring version number must not open the built-in library.
    EXPECT_TRUE(Platform::loadLibrary("d3dx9_42.dll").isNull());
}
