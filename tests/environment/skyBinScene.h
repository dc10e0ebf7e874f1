// The sky scene the sky draw benchmark and the sky bin's picture test draw:
// a sky box with a fog band and a sun's corona in one colour each, and the
// three cloud layers through the game's own cloud shaders, each a client
// copy. The shader files go into a folder mounted under a name; the
// materials name their files under it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "environment/basicClouds.h"
#include "environment/skyBox.h"
#include "environment/sun.h"
#include "materials/shaderData.h"

namespace skyscene
{
/// The shader files, by name, to write into the mounted folder; the cloud
/// layers' come from the shaders folder of gameFolder.
inline std::vector<std::pair<std::string, std::string>> shaderFiles(const std::filesystem::path& gameFolder)
{
    const auto read = [&](const char* name)
    {
        std::ifstream file(gameFolder / "shaders" / name);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    return {{"boxV.hlsl", "struct VertData { float3 position : POSITION; float3 normal : NORMAL; "
                          "float2 uv : TEXCOORD0; };\n"
                          "float4 main(VertData IN, uniform float4x4 modelview) : POSITION\n"
                          "{ return mul(modelview, float4(IN.position, 1)); }\n"},
            {"discV.hlsl", "struct VertData { float3 position : POSITION; float4 color : COLOR0; "
                           "float2 uv : TEXCOORD0; };\n"
                           "float4 main(VertData IN, uniform float4x4 modelview) : POSITION\n"
                           "{ return mul(modelview, float4(IN.position, 1)); }\n"},
            {"colourP.hlsl", "float4 main() : COLOR0 { return float4(0.2, 0.4, 0.9, 1); }\n"},
            {"basicCloudsV.hlsl", read("basicCloudsV.hlsl")},
            {"basicCloudsP.hlsl", read("basicCloudsP.hlsl")}};
}

/// Declares the box's and the corona's materials and the clouds' shader
/// data over the files mounted under mountName.
inline void declareMaterials(const std::string& mountName)
{
    const std::string file = "\"" + mountName + ":/";
    Con::evaluateText(("new ShaderData(SkySceneBoxShader) { DXVertexShaderFile = " + file + "boxV.hlsl\";" +
                       " DXPixelShaderFile = " + file + "colourP.hlsl\"; pixVersion = 2.0; };" +
                       "new CustomMaterial(SkySceneBox) { shader = SkySceneBoxShader; version = 2.0; };" +
                       "new ShaderData(SkySceneDiscShader) { DXVertexShaderFile = " + file + "discV.hlsl\";" +
                       " DXPixelShaderFile = " + file + "colourP.hlsl\"; pixVersion = 2.0; };" +
                       "new CustomMaterial(SkySceneDisc) { shader = SkySceneDiscShader; version = 2.0; };" +
                       "new ShaderData(BasicCloudsShader) { DXVertexShaderFile = " + file +
                       "basicCloudsV.hlsl\";" + " DXPixelShaderFile = " + file +
                       "basicCloudsP.hlsl\"; pixVersion = 2.0;" + " samplerNames[0] = \"$diffuseMap\"; };")
                          .c_str());
}

/// Registers a client copy that draws in every frame into objects; false
/// (the object deleted) when it does not register.
inline bool addClientObject(SceneObject* object, std::vector<SceneObject*>& objects)
{
    object->setNetFlags(object->getNetFlags() | NetObject::ClientGhost);
    if (!object->addToSim())
    {
        delete object;
        return false;
    }
    objects.push_back(object);
    return true;
}

/// Adds the sky box, the sun and the cloud layers through add (which takes
/// an object and tells whether it registered, as addClientObject does);
/// false when the clouds' shader did not build or an object did not
/// register or find its material.
template <class Add>
bool addObjects(Add&& add)
{
    auto* sky = new SkyBox;
    sky->mMaterialName = "SkySceneBox";
    sky->mFogBandHeight = 0.3f;
    auto* sun = new Sun;
    sun->mCoronaMaterialName = "SkySceneDisc";
    sun->mElevation = 20.0f;
    // Without their shader the layers would draw nothing.
    auto* clouds = dynamic_cast<ShaderData*>(Sim::lookupObject("BasicCloudsShader"));
    if (!clouds || !clouds->getShader())
    {
        delete sky;
        delete sun;
        return false;
    }
    if (!add(sky))
    {
        delete sun;
        return false;
    }
    return add(sun) && add(new BasicClouds) && sky->getMatInst() && sun->getCoronaMatInst();
}
} // namespace skyscene
