// The scattering sky's costs. Lighting: one recomputation of the sun and
// moon directions, the curves and the 41 scattered colours, as a client
// does after each move of the sun. Drawing: one frame of the dome, the moon
// and a cloud layer on the Direct3D 9 layer over OpenGL (Mesa's llvmpipe
// through SDL's offscreen video), against a plain OpenGL 3.3 pass drawing
// the same dome, quad and cloud data with pass-through shaders. Each frame
// ends when the driver has finished it.
#include "shim/sdlHeaders.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "environment/basicClouds.h"
#include "environment/cloudLayer.h"
#include "environment/scatterSky.h"
#include "skyBenchWorld.h"

namespace
{
void ScatterSkyLighting(benchmark::State& state)
{
    ScatterSky sky;
    float elevation = 0.0f;
    for (auto _ : state)
    {
        // A tick's move of the sun, then the recomputation it causes.
        elevation += 0.1f;
        sky.setElevation(elevation);
        sky.updateLighting();
        benchmark::DoNotOptimize(sky.getFogColor());
    }
}

const char kDomeVertex[] = "float4 main(float3 position : POSITION, uniform float4x4 modelView) : POSITION\n"
                           "{ return mul(modelView, float4(position, 1)); }\n";
const char kMoonVertex[] = "struct VertData { float3 position : POSITION; float4 color : COLOR0; "
                           "float2 uv : TEXCOORD0; };\n"
                           "float4 main(VertData IN, uniform float4x4 modelview) : POSITION\n"
                           "{ return mul(modelview, float4(IN.position, 1)); }\n";
const char kCloudVertex[] =
    "struct VertData { float3 position : POSITION; float3 normal : NORMAL; "
    "float3 binormal : BINORMAL; float3 tangent : TANGENT; float2 uv : TEXCOORD0; };\n"
    "float4 main(VertData IN, uniform float4x4 modelView) : POSITION\n"
    "{ return mul(modelView, float4(IN.position, 1)); }\n";
const char kColourPixel[] = "float4 main() : COLOR0 { return float4(0.2, 0.4, 0.9, 0.5); }\n";

/// Dusk: the dome and the half-faded moon, with a cloud layer over them.
class EngineScatterSky
{
public:
    EngineScatterSky()
        : mWorld("scatterbench", {{"domeV.hlsl", kDomeVertex},
                                  {"moonV.hlsl", kMoonVertex},
                                  {"cloudV.hlsl", kCloudVertex},
                                  {"colourP.hlsl", kColourPixel}})
    {
        if (!mWorld.ready())
            return;
        Con::evaluateText(
            "new ShaderData(ScatterSkyShaderData) { DXVertexShaderFile = \"scatterbench:/domeV.hlsl\";"
            " DXPixelShaderFile = \"scatterbench:/colourP.hlsl\"; pixVersion = 2.0; };"
            "new GFXStateBlockData(ScatterSkySBData) { zDefined = true; zEnable = false; zWriteEnable = "
            "false; };"
            "new ShaderData(ScatterBenchMoonShader) { DXVertexShaderFile = \"scatterbench:/moonV.hlsl\";"
            " DXPixelShaderFile = \"scatterbench:/colourP.hlsl\"; pixVersion = 2.0; };"
            "new CustomMaterial(ScatterBenchMoon) { shader = ScatterBenchMoonShader; version = 2.0; };"
            "new ShaderData(CloudLayerShader) { DXVertexShaderFile = \"scatterbench:/cloudV.hlsl\";"
            " DXPixelShaderFile = \"scatterbench:/colourP.hlsl\"; pixVersion = 2.0; };");
        auto* sky = new ScatterSky;
        sky->mMoonMatName = "ScatterBenchMoon";
        sky->setElevation(180.0f);
        mReady = mWorld.add(sky) && mWorld.add(new CloudLayer) && sky->getMoonMatInst();
        if (mReady)
            sky->updateLighting();
    }

    void frame() { mWorld.frame(); }

    bool mReady = false;

private:
    bench::SkyBenchWorld mWorld;
};

void ScatterSkyFrame(benchmark::State& state)
{
    EngineScatterSky sky;
    if (!sky.mReady)
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL, or a sky object did not build");
        return;
    }
    for (auto _ : state)
        sky.frame();
}

// ---- Plain OpenGL ----------------------------------------------------------------------

void OpenGLPassThrough(benchmark::State& state)
{
    bench::PlainGLWorld gl(bench::kSkyBenchSize);
    if (!gl.ready())
    {
        state.SkipWithError(gl.why());
        return;
    }
    (void)bench::skyGLProgram(gl);

    // The sky's dome: the cloud grid at height 4 pushed onto a sphere.
    std::vector<float> grid(ScatterSky::VertexCount * 5);
    BasicClouds::fillDome(4.0f, grid.data());
    std::vector<Point3F> dome(ScatterSky::VertexCount);
    for (std::uint32_t i = 0; i < ScatterSky::VertexCount; ++i)
    {
        dome[i] = Point3F(grid[i * 5], grid[i * 5 + 1], grid[i * 5 + 2]);
        dome[i].normalizeSafe();
        dome[i] *= 200000.0f;
    }
    std::vector<CloudLayer::Vertex> clouds(CloudLayer::VertexCount);
    CloudLayer::fillDome(4.0f, clouds.data());
    std::vector<std::uint16_t> indices(ScatterSky::TriangleCount * 3);
    BasicClouds::fillDomeIndices(indices.data());
    const GLsizei indexCount = GLsizei(indices.size());
    const bench::SkyGLMesh domeMesh = bench::skyGLMesh(dome.data(), dome.size() * sizeof(Point3F),
                                                       sizeof(Point3F), indexCount, GL_STATIC_DRAW);
    GLuint indexBuffer = 0;
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    const bench::SkyGLMesh cloudMesh =
        bench::skyGLMesh(clouds.data(), clouds.size() * sizeof(CloudLayer::Vertex),
                         sizeof(CloudLayer::Vertex), indexCount, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // The moon's four vertices go up every frame, as the sky refills them.
    const float corner[4][6] = {
        {-5, 90, -5, 0, 0, 0}, {-5, 90, 5, 0, 1, 0}, {5, 90, 5, 1, 1, 0}, {5, 90, -5, 1, 0, 0}};
    const bench::SkyGLMesh moon = bench::skyGLMesh(nullptr, sizeof(corner), 24, 4, GL_STREAM_DRAW);
    glViewport(0, 0, bench::kSkyBenchSize, bench::kSkyBenchSize);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (auto _ : state)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(domeMesh.vao);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        glEnable(GL_BLEND);
        glBindVertexArray(moon.vao);
        glBindBuffer(GL_ARRAY_BUFFER, moon.buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corner), corner, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glBindVertexArray(cloudMesh.vao);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    for (const bench::SkyGLMesh* mesh : {&domeMesh, &cloudMesh, &moon})
        bench::releaseSkyGLMesh(*mesh);
    glDeleteBuffers(1, &indexBuffer);
}
} // namespace

BENCHMARK(ScatterSkyLighting);
BENCHMARK(ScatterSkyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGLPassThrough)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
