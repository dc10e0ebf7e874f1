// What the post-effect tests share: the material world on the recorded
// Direct3D 9 device with the post-effect manager, the full-screen shader
// pair, and a reader of the pixel-shader registers the device was sent.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "materials/materialPassSupport.h"
#include "postFx/postEffect.h"
#include "postFx/postEffectManager.h"

namespace test
{
/// Passes position and texture coordinate through.
inline const char* const kPfxVertex = R"(struct VertIn
{
   float3 pos : POSITION;
   float2 uv : TEXCOORD0;
   float3 ray : TEXCOORD1;
};
struct VertOut
{
   float4 hpos : POSITION;
   float2 uv : TEXCOORD0;
};
VertOut main(VertIn IN)
{
   VertOut OUT;
   OUT.hpos = float4(IN.pos, 1);
   OUT.uv = IN.uv;
   return OUT;
}
)";

/// The input's colour inverted.
inline const char* const kPfxInvertPixel = R"(float4 main(float2 uv : TEXCOORD0,
            uniform sampler2D inputTex : register(S0)) : COLOR0
{
   float4 c = tex2D(inputTex, uv);
   return float4(1 - c.rgb, 1);
}
)";

/// The input as it is.
inline const char* const kPfxCopyPixel = R"(float4 main(float2 uv : TEXCOORD0,
            uniform sampler2D inputTex : register(S0)) : COLOR0
{
   return tex2D(inputTex, uv);
}
)";

/// Constants at fixed registers, so that a test reads what they were set to.
inline const char* const kPfxConstantsPixel = R"(float4 main(float2 uv : TEXCOORD0,
            uniform sampler2D inputTex : register(S0),
            uniform float4 rtParams0 : register(C0),
            uniform float2 targetSize : register(C1),
            uniform float4 arr[3] : register(C2),
            uniform float strength : register(C5),
            uniform float3 eyePosWorld : register(C6),
            uniform float accumTime : register(C7),
            uniform float4 rtParams1 : register(C8)) : COLOR0
{
   return tex2D(inputTex, uv) * rtParams0 * rtParams1 + arr[0] + arr[1] + arr[2] + strength +
          float4(targetSize, eyePosWorld.x, accumTime);
}
)";

class PostFxWorld
{
public:
    explicit PostFxWorld(const char* folderName) : pass(folderName)
    {
        PostEffectManager::create();
        pass.folder.write("pfxV.hlsl", kPfxVertex);
        pass.folder.write("pfxInvertP.hlsl", kPfxInvertPixel);
        pass.folder.write("pfxCopyP.hlsl", kPfxCopyPixel);
        pass.folder.write("pfxConstP.hlsl", kPfxConstantsPixel);
    }
    ~PostFxWorld() { PostEffectManager::destroy(); }
    PostFxWorld(const PostFxWorld&) = delete;
    PostFxWorld& operator=(const PostFxWorld&) = delete;

    /// Declares a ShaderData of the name over the vertex shader and a pixel
    /// file of the folder, its one sampler "$inputTex".
    void shader(const std::string& name, const std::string& pixelFile)
    {
        eval("new ShaderData(" + name + ") { DXVertexShaderFile = \"" + pass.folder.path("pfxV.hlsl") +
             "\"; DXPixelShaderFile = \"" + pass.folder.path(pixelFile) +
             "\"; pixVersion = 2.0; samplerNames[0] = \"$inputTex\"; };");
    }

    static std::string eval(const std::string& text) { return MaterialPassWorld::eval(text); }
    static PostEffect* effect(const char* name) { return MaterialWorld::find<PostEffect>(name); }

    MaterialPassWorld pass;
};

/// The four floats pixel-shader register reg holds on the device.
inline std::array<float, 4> pixelRegister(const RecordedD3D9Device& device, std::uint32_t reg)
{
    std::array<float, 4> out{-99.0f, -99.0f, -99.0f, -99.0f};
    const std::vector<float>& registers = device.api.pixelConstants();
    if (registers.size() >= (reg + 1) * 4)
        std::memcpy(out.data(), registers.data() + reg * 4, sizeof(float) * 4);
    return out;
}
} // namespace test
