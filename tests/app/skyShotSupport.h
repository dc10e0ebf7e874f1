// What the sky screenshots of vorlith share: the tools they need and the
// colour comparison of a read pixel.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/pngPixels.h"
#include "support/programRun.h"

namespace test
{
/// Why the shots cannot be drawn or read here, or empty.
inline std::string skyShotToolsMissing()
{
    if (runCommand("command -v xvfb-run").status != 0)
        return "xvfb-run is not installed: no virtual X display to draw on";
    if (!imageMagickPresent())
        return "ImageMagick's convert is not installed: the shots cannot be read";
    return {};
}

/// The start of a sky level's script: the frames paced as a monitor would
/// (onVirtualDisplay), a canvas, a render pass with a sky bin, and a client
/// that ghosts and controls the marker "Eye" the level places.
inline std::string skyLevelPrologue()
{
    return "$platform::timeManagerProcessInterval = 16;\n"
           "new GuiControlProfile(GuiDefaultProfile);\n"
           "new GuiControlProfile(GuiTooltipProfile);\n"
           "new GuiCanvas(Canvas);\n"
           "new RenderPassManager(DiffuseRenderPassManager);\n"
           "DiffuseRenderPassManager.addManager(new RenderObjectMgr(SkyBin) { binType = \"Sky\"; "
           "renderOrder = 0.1; processAddOrder = 0.1; });\n"
           "datablock MissionMarkerData(EyeData) {};\n"
           "function GameConnection::onConnect(%client) { %client.transmitDataBlocks(1); }\n"
           "function GameConnection::onDataBlocksDone(%client, %sequence)\n"
           "{\n   %client.activateGhosting();\n   %client.setControlObject(Eye);\n}\n"
           "echo(\"set \" @ setLightManager(\"Basic Lighting\"));\n";
}

/// A sky box's shaders: the box samples its cube map along the box position.
inline constexpr const char kSkyBoxVertexShader[] =
    "struct VertData\n{\n   float3 position : POSITION;\n   float3 normal : NORMAL;\n"
    "   float2 uv : TEXCOORD0;\n};\nstruct ConnectData\n{\n   float4 hpos : POSITION;\n"
    "   float3 dir : TEXCOORD0;\n};\n"
    "ConnectData main(VertData IN, uniform float4x4 modelview)\n{\n"
    "   ConnectData OUT;\n   OUT.hpos = mul(modelview, float4(IN.position, 1));\n"
    "   OUT.dir = IN.position;\n   return OUT;\n}\n";
inline constexpr const char kSkyBoxPixelShader[] =
    "float4 main(float3 dir : TEXCOORD0, uniform samplerCUBE cubeMap : register(S0)) : "
    "COLOR0\n{\n   return texCUBE(cubeMap, dir);\n}\n";

/// True when every channel is within tolerance of the colour.
inline bool nearColour(const std::optional<std::array<std::uint8_t, 3>>& pixel,
                       const std::array<std::uint8_t, 3>& colour, int tolerance = 6)
{
    if (!pixel)
        return false;
    for (int c = 0; c < 3; ++c)
        if (std::abs(int((*pixel)[c]) - int(colour[c])) > tolerance)
            return false;
    return true;
}
} // namespace test
