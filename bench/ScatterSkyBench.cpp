// The scattering sky's costs. Lighting: one recomputation of the sun and
// moon directions, the curves and the 41 scattered colours, as a client
// does after each move of the sun. Drawing: one frame of the dome, the moon
// and a cloud layer on the Direct3D 9 layer over OpenGL (Mesa's llvmpipe
// through SDL's offscreen video), against a plain OpenGL 3.3 pass drawing
// the same dome, quad and cloud data with pass-through shaders. Each frame
// ends when the driver has finished it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "benchPaths.h"
#include "console/runtime/consoleEval.h"
#include "core/mountSystem.h"
#include "environment/basicClouds.h"
#include "environment/cloudLayer.h"
#include "environment/scatterSky.h"
#include "gfx/gfxDevice.h"
#include "glEngineWorld.h"
#include "math/viewFrustum.h"
#include "platform/posixVolume.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "shim/d3d9/d3d9.h"

namespace
{
constexpr int kSize = 256;
constexpr float kFar = 100.0f;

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
const char kCloudVertex[] = "struct VertData { float3 position : POSITION; float3 normal : NORMAL; "
                            "float3 binormal : BINORMAL; float3 tangent : TANGENT; float2 uv : TEXCOORD0; };\n"
                            "float4 main(VertData IN, uniform float4x4 modelView) : POSITION\n"
                            "{ return mul(modelView, float4(IN.position, 1)); }\n";
const char kColourPixel[] = "float4 main() : COLOR0 { return float4(0.2, 0.4, 0.9, 0.5); }\n";

/// A camera at the origin looking along +y, pitched up 20 degrees.
MatrixF scatterCamera()
{
    MatrixF camera(true);
    camera.set(Point3F(-20.0f * std::numbers::pi_v<float> / 180.0f, 0.0f, 0.0f));
    return camera;
}

MatrixF scatterWorldToCamera()
{
    MatrixF view = scatterCamera();
    view.inverse();
    return view;
}

class EngineScatterSky
{
public:
    EngineScatterSky() : mWorld(kSize)
    {
        if (!mWorld.ready())
            return;
        mFolder = std::filesystem::temp_directory_path() / "quenor_scatter_bench";
        std::filesystem::create_directories(mFolder);
        for (const auto& [name, text] : {std::pair{"domeV.hlsl", kDomeVertex},
                                         {"moonV.hlsl", kMoonVertex},
                                         {"cloudV.hlsl", kCloudVertex},
                                         {"colourP.hlsl", kColourPixel}})
            std::ofstream(mFolder / name) << text;
        mVolume = new Quenor::Posix::PosixFileSystem(String(mFolder.string().c_str()));
        Quenor::FS::mount(String("scatterbench"), mVolume);
        Con::evaluateText(
            "new ShaderData(ScatterSkyShaderData) { DXVertexShaderFile = \"scatterbench:/domeV.hlsl\";"
            " DXPixelShaderFile = \"scatterbench:/colourP.hlsl\"; pixVersion = 2.0; };"
            "new GFXStateBlockData(ScatterSkySBData) { zDefined = true; zEnable = false; zWriteEnable = false; };"
            "new ShaderData(ScatterBenchMoonShader) { DXVertexShaderFile = \"scatterbench:/moonV.hlsl\";"
            " DXPixelShaderFile = \"scatterbench:/colourP.hlsl\"; pixVersion = 2.0; };"
            "new CustomMaterial(ScatterBenchMoon) { shader = ScatterBenchMoonShader; version = 2.0; };"
            "new ShaderData(CloudLayerShader) { DXVertexShaderFile = \"scatterbench:/cloudV.hlsl\";"
            " DXPixelShaderFile = \"scatterbench:/colourP.hlsl\"; pixVersion = 2.0; };");
        if (!gClientSceneGraph)
        {
            gClientSceneGraph = new SceneManager(true);
            mOwnsScene = true;
        }
        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mPass->addManager(new RenderObjectMgr(RenderPassManager::RIT_Sky, 0.1f, 0.1f));

        mSky = new ScatterSky;
        mSky->mMoonMatName = "ScatterBenchMoon";
        mSky->setElevation(180.0f); // dusk: the dome and the half-faded moon
        mSky->setNetFlags(mSky->getNetFlags() | NetObject::ClientGhost);
        mClouds = new CloudLayer;
        mClouds->setNetFlags(mClouds->getNetFlags() | NetObject::ClientGhost);
        mReady = mSky->addToSim() && mClouds->addToSim() && mSky->getMoonMatInst();
        if (mReady)
            mSky->updateLighting();

        mFrustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, kFar, scatterCamera());
        mState = std::make_unique<SceneRenderState>(
            gClientSceneGraph, SPT_Diffuse,
            SceneCameraView(RectI(0, 0, kSize, kSize), mFrustum, scatterWorldToCamera(), MatrixF(true)), mPass);
    }
    ~EngineScatterSky()
    {
        mState.reset();
        for (SimObject* object : {static_cast<SimObject*>(mSky), static_cast<SimObject*>(mClouds)})
            if (object && object->isProperlyAdded())
                object->deleteObject();
        if (mPass)
            mPass->deleteObject();
        if (mOwnsScene)
        {
            delete gClientSceneGraph;
            gClientSceneGraph = nullptr;
        }
        if (mVolume)
            (void)Quenor::FS::unmount(String("scatterbench"));
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    EngineScatterSky(const EngineScatterSky&) = delete;
    EngineScatterSky& operator=(const EngineScatterSky&) = delete;

    /// One frame: both objects submitted and the sky bin drawn.
    void frame()
    {
        GFXPCD3D9Device* device = mWorld.device();
        device->getDevice()->BeginScene();
        device->setViewport(RectI(0, 0, kSize, kSize));
        device->clear(7, ColorI(0, 0, 0, 255), 1.0f, 0);
        device->setFrustum(mFrustum);
        device->setWorldMatrix(scatterWorldToCamera());
        mSky->prepareRender(mState.get());
        mClouds->prepareRender(mState.get());
        mPass->renderBins(mState.get());
        mPass->clearFrame();
        device->getDevice()->EndScene();
        mWorld.finish();
    }

    bool mReady = false;

private:
    bench::GLEngineWorld mWorld;
    std::filesystem::path mFolder;
    Quenor::Posix::PosixFileSystem* mVolume = nullptr;
    bool mOwnsScene = false;
    RenderPassManager* mPass = nullptr;
    ScatterSky* mSky = nullptr;
    CloudLayer* mClouds = nullptr;
    ViewFrustum mFrustum;
    std::unique_ptr<SceneRenderState> mState;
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

const char* const kGLVertex = R"(#version 330
uniform mat4 mvp;
in vec3 position;
void main() { gl_Position = mvp * vec4(position, 1.0); }
)";
const char* const kGLPixel = R"(#version 330
out vec4 fragColor;
void main() { fragColor = vec4(0.2, 0.4, 0.9, 0.5); }
)";

struct ScatterGLMesh
{
    GLuint vao = 0;
    GLuint buffer = 0;
};

ScatterGLMesh scatterGLMesh(const void* data, std::size_t bytes, GLsizei stride, GLenum usage)
{
    ScatterGLMesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, usage);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(0);
    return mesh;
}

void OpenGLPassThrough(benchmark::State& state)
{
    bench::PlainGLWorld gl(kSize);
    if (!gl.ready())
    {
        state.SkipWithError(gl.why());
        return;
    }
    const GLuint program = gl.useProgram(kGLVertex, kGLPixel, {"position"});
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, kFar, scatterCamera());
    MatrixF projection(true);
    frustum.getProjectionMatrix(projection);
    MatrixF mvp = projection;
    mvp.mul(scatterWorldToCamera());
    glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_TRUE, mvp.m);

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
    const ScatterGLMesh domeMesh =
        scatterGLMesh(dome.data(), dome.size() * sizeof(Point3F), sizeof(Point3F), GL_STATIC_DRAW);
    GLuint indexBuffer = 0;
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    const ScatterGLMesh cloudMesh = scatterGLMesh(clouds.data(), clouds.size() * sizeof(CloudLayer::Vertex),
                                                  sizeof(CloudLayer::Vertex), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // The moon's four vertices go up every frame, as the sky refills them.
    const float corner[4][6] = {
        {-5, 90, -5, 0, 0, 0}, {-5, 90, 5, 0, 1, 0}, {5, 90, 5, 1, 1, 0}, {5, 90, -5, 1, 0, 0}};
    const ScatterGLMesh moon = scatterGLMesh(nullptr, sizeof(corner), 24, GL_STREAM_DRAW);
    glViewport(0, 0, kSize, kSize);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (auto _ : state)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(domeMesh.vao);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glEnable(GL_BLEND);
        glBindVertexArray(moon.vao);
        glBindBuffer(GL_ARRAY_BUFFER, moon.buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corner), corner, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glBindVertexArray(cloudMesh.vao);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    for (const ScatterGLMesh* mesh : {&domeMesh, &cloudMesh, &moon})
    {
        glDeleteBuffers(1, &mesh->buffer);
        glDeleteVertexArrays(1, &mesh->vao);
    }
    glDeleteBuffers(1, &indexBuffer);
}
} // namespace

BENCHMARK(ScatterSkyLighting);
BENCHMARK(ScatterSkyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGLPassThrough)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
