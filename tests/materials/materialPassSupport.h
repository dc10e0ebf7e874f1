// What the processed-material tests share: the material world on the
// recorded Direct3D 9 device with textures, D3DX and the process shader
// generator (HLSL back end), the shader includes in a scratch folder, and
// small helpers to declare materials and write image files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/stream/fileStream.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxVertexLayout.h"
#include "materialTestSupport.h"
#include "materials/matInstance.h"
#include "materials/material.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "support/mountedFolder.h"
#include "support/recordedD3D9Device.h"
#include "support/testPaths.h"

namespace test
{
/// Writes a width x height PNG of one colour (a pixel of another colour
/// at the origin when given) into the mounted folder.
inline bool writePng(const std::string& path, std::uint32_t width, std::uint32_t height, ColorI color)
{
    GBitmap bitmap(width, height, false, GFXFormatR8G8B8A8);
    bitmap.fill(color);
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(String(path.c_str()), Quenor::FS::AccessMode::Write));
    return stream && bitmap.writeBitmap(String("png"), *stream);
}

/// Every feature kind there is but the vertex kinds of imposters and foliage:
/// what a test asks for when it wants the material's own decision. Those two
/// join any material they are asked for and need their own vertex formats.
inline MaterialFeatureSet allFeatures()
{
    MaterialFeatureSet set;
    for (const MaterialFeatureType* kind : MaterialFeatureType::registry())
        if (kind != &MFT_ImposterVert && kind != &MFT_Foliage)
            set.insert(*kind);
    return set;
}

/// Position, normal and one or two texture-coordinate sets.
inline GFXVertexLayout meshLayout(std::uint32_t texCoords = 2)
{
    GFXVertexLayout layout;
    layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
    layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
    for (std::uint32_t i = 0; i < texCoords; ++i)
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, i);
    return layout;
}

/// The shader generator (HLSL back end) over the current device, with the
/// shader includes written into the mounted folder; gone with the object.
class ShaderGenScope
{
public:
    explicit ShaderGenScope(MountedFolder& folder)
    {
        D3DXLoader::loadD3DX();
        for (const char* include : {"foliage.hlsl", "imposter.hlsl", "quenor.hlsl", "lighting.hlsl"})
            folder.write(std::string("shaders/common/") + include,
                         readFile(std::string(dataFolder()) + "/shadergen/shaders/common/" + include));
        Con::setVariableText("$shaderGen::cachePath", "shadergen:");
        Con::setVariableText("ShaderGen::GenNewShaders", "");
        ShaderGenFeatureMgr::create();
        ShaderGen::create();
        ShaderGenHLSL::registerWith(ShaderGen::get());
        ShaderGen::get()->initShaderGen();
    }
    ~ShaderGenScope()
    {
        ShaderGen::destroy();
        ShaderGenFeatureMgr::destroy();
        LangElement::deleteAllElements();
        Con::setVariableText("$shaderGen::cachePath", "");
        Con::setVariableText("ShaderGen::GenNewShaders", "");
        D3DXLoader::unloadD3DX();
    }
    ShaderGenScope(const ShaderGenScope&) = delete;
    ShaderGenScope& operator=(const ShaderGenScope&) = delete;

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

/// The device, the material world and the generator, in the order they
/// must go away in.
class MaterialPassWorld
{
public:
    explicit MaterialPassWorld(const char* folderName) : folder(folderName), shaders(folder) {}
    MaterialPassWorld(const MaterialPassWorld&) = delete;
    MaterialPassWorld& operator=(const MaterialPassWorld&) = delete;

    static std::string eval(const std::string& text) { return MaterialWorld::eval(text); }
    template <class T = Material>
    static T* find(const char* name)
    {
        return MaterialWorld::find<T>(name);
    }

    static std::string readFolderFile(const std::string& path) { return ShaderGenScope::readFile(path); }

    MountedFolder folder;
    RecordedD3D9Device device;

private:
    bool setUpDevice()
    {
        device.adoptTextureManager(new GFXD3D9TextureManager(&device, &device.api));
        device.setPixelShaderVersion(3.0f);
        return true;
    }
    // The generator starts on the set-up device with the script engine of
    // the world running, and stops before either goes.
    bool mDeviceReady = setUpDevice();

public:
    MaterialWorld world;
    ShaderGenScope shaders;
};

/// The compiler's report switches as each compile found them, from the
/// recorder's making; the switches themselves are put back afterwards.
class CompileReportRecorder
{
public:
    CompileReportRecorder() : mBefore(GFXShader::compileReportFlags())
    {
        seen().clear();
        GFXShader::getCompileSignal().subscribe(GFXShader::CompileSignal::DelegateSig(&record));
    }
    ~CompileReportRecorder()
    {
        GFXShader::getCompileSignal().removeDelegate(GFXShader::CompileSignal::DelegateSig(&record));
        GFXShader::compileReportFlags() = mBefore;
        seen().clear();
    }
    CompileReportRecorder(const CompileReportRecorder&) = delete;
    CompileReportRecorder& operator=(const CompileReportRecorder&) = delete;

    static std::vector<GFXShader::CompileReportFlags>& seen()
    {
        static std::vector<GFXShader::CompileReportFlags> sSeen;
        return sSeen;
    }

private:
    static void record() { seen().push_back(GFXShader::compileReportFlags()); }

    GFXShader::CompileReportFlags mBefore;
};
} // namespace test
