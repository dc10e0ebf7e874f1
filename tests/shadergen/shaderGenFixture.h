// A shader generator with the HLSL back end on the recorded Direct3D 9
// device, D3DX bound so its shaders really compile, and a scratch folder as
// the current directory (the include files live there).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"
#include "shaderGenTestSupport.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "support/mountedFolder.h"
#include "support/recordedD3D9Device.h"

namespace test
{
/// A pixel feature that writes a constant colour into "col".
class ColorOutFeatureHLSL : public ShaderFeatureHLSL
{
public:
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override
    {
        mOutput = new GenOp("   @;\r\n", blendColor(new EchoOp("float4( 1.0, 0.5, 0.25, 1.0 )"), None));
    }
    String displayName() override { return String("Test Color Out"); }
};

class ShaderGenFixture : public ::testing::Test
{
protected:
    explicit ShaderGenFixture(const char* cachePath = "shadergen:") : folder("sgtest")
    {
        D3DXLoader::loadD3DX();
        device.setPixelShaderVersion(3.0f);
        Con::setVariableText("$shaderGen::cachePath", cachePath);
        Con::setVariableText("ShaderGen::GenNewShaders", "");
        ShaderGenFeatureMgr::create();
        generator = std::make_unique<ShaderGen>();
        ShaderGenHLSL::registerWith(generator.get());
    }
    ~ShaderGenFixture() override
    {
        generator.reset();
        ShaderGenFeatureMgr::destroy();
        LangElement::deleteAllElements();
        Con::setVariableText("$shaderGen::cachePath", "");
        Con::setVariableText("ShaderGen::GenNewShaders", "");
        D3DXLoader::unloadD3DX();
    }

    void init(const char* cachePath)
    {
        Con::setVariableText("$shaderGen::cachePath", cachePath);
        generator->initShaderGen();
    }

    /// The two files generateShader writes for data under name; empty
    /// texts when it failed.
    struct GeneratedTexts
    {
        bool generated = false;
        std::string vertex;
        std::string pixel;
    };
    GeneratedTexts generateTexts(const MaterialFeatureData& data, GFXVertexLayout* layout, const char* name)
    {
        char vertex[256];
        char pixel[256];
        float version = 0.0f;
        Vector<ShaderMacro> macros;
        GeneratedTexts texts;
        texts.generated = generator->generateShader(data, vertex, pixel, &version, layout, name, macros);
        if (texts.generated)
        {
            texts.vertex = readCached(vertex);
            texts.pixel = readCached(pixel);
        }
        return texts;
    }

    /// The text of a file of the cache volume; empty when missing.
    static std::string readCached(const std::string& path) { return readVolumeFile(path); }

    MountedFolder folder;
    RecordedD3D9Device device;
    std::unique_ptr<ShaderGen> generator;
};
} // namespace test
