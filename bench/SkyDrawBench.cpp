// One frame of the "Sky" bin on the Direct3D 9 layer over OpenGL (Mesa's
// llvmpipe through SDL's offscreen video): the sky box with its fog band,
// the sun's corona and three cloud layers, each through its material or
// shader, against a plain OpenGL 3.3 pass drawing the same vertex and index
// data with a pass-through shader. Each frame ends when the driver has
// finished it.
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
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "environment/basicClouds.h"
#include "environment/skyBox.h"
#include "environment/sun.h"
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

// The sky box and the corona draw one colour each; the clouds use the
// game's own shader.
const char kBoxVertex[] = "struct VertData { float3 position : POSITION; float3 normal : NORMAL; "
                          "float2 uv : TEXCOORD0; };\n"
                          "float4 main(VertData IN, uniform float4x4 modelview) : POSITION\n"
                          "{ return mul(modelview, float4(IN.position, 1)); }\n";
const char kDiscVertex[] = "struct VertData { float3 position : POSITION; float4 color : COLOR0; "
                           "float2 uv : TEXCOORD0; };\n"
                           "float4 main(VertData IN, uniform float4x4 modelview) : POSITION\n"
                           "{ return mul(modelview, float4(IN.position, 1)); }\n";
const char kColourPixel[] = "float4 main() : COLOR0 { return float4(0.2, 0.4, 0.9, 1); }\n";

/// A camera at the origin looking along +y, pitched up 20 degrees.
MatrixF skyCamera()
{
    MatrixF camera(true);
    camera.set(Point3F(-20.0f * std::numbers::pi_v<float> / 180.0f, 0.0f, 0.0f));
    return camera;
}

class EngineSky
{
public:
    EngineSky() : mWorld(kSize)
    {
        if (!mWorld.ready())
            return;
        mFolder = std::filesystem::temp_directory_path() / "quenor_sky_bench";
        std::filesystem::create_directories(mFolder);
        for (const auto& [name, text] : {std::pair{"boxV.hlsl", kBoxVertex},
                                         {"discV.hlsl", kDiscVertex},
                                         {"colourP.hlsl", kColourPixel}})
            std::ofstream(mFolder / name) << text;
        for (const char* name : {"basicCloudsV.hlsl", "basicCloudsP.hlsl"})
            std::filesystem::copy_file(std::filesystem::path(bench::gameFolder()) / "shaders" / name,
                                       mFolder / name, std::filesystem::copy_options::overwrite_existing);
        mVolume = new Quenor::Posix::PosixFileSystem(String(mFolder.string().c_str()));
        Quenor::FS::mount(String("skybench"), mVolume);
        Con::evaluateText(
            "new ShaderData(SkyBenchBoxShader) { DXVertexShaderFile = \"skybench:/boxV.hlsl\";"
            " DXPixelShaderFile = \"skybench:/colourP.hlsl\"; pixVersion = 2.0; };"
            "new CustomMaterial(SkyBenchBox) { shader = SkyBenchBoxShader; version = 2.0; };"
            "new ShaderData(SkyBenchDiscShader) { DXVertexShaderFile = \"skybench:/discV.hlsl\";"
            " DXPixelShaderFile = \"skybench:/colourP.hlsl\"; pixVersion = 2.0; };"
            "new CustomMaterial(SkyBenchDisc) { shader = SkyBenchDiscShader; version = 2.0; };"
            "new ShaderData(BasicCloudsShader) { DXVertexShaderFile = \"skybench:/basicCloudsV.hlsl\";"
            " DXPixelShaderFile = \"skybench:/basicCloudsP.hlsl\"; pixVersion = 2.0;"
            " samplerNames[0] = \"$diffuseMap\"; };");
        if (!gClientSceneGraph)
        {
            gClientSceneGraph = new SceneManager(true);
            mOwnsScene = true;
        }

        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mPass->addManager(new RenderObjectMgr(RenderPassManager::RIT_Sky, 0.1f, 0.1f));

        mSky = new SkyBox;
        mSky->mMaterialName = "SkyBenchBox";
        mSky->mFogBandHeight = 0.3f;
        mSky->setNetFlags(mSky->getNetFlags() | NetObject::ClientGhost);
        mSun = new Sun;
        mSun->mCoronaMaterialName = "SkyBenchDisc";
        mSun->mElevation = 20.0f;
        mSun->setNetFlags(mSun->getNetFlags() | NetObject::ClientGhost);
        mClouds = new BasicClouds;
        mClouds->setNetFlags(mClouds->getNetFlags() | NetObject::ClientGhost);
        mReady = mSky->addToSim() && mSun->addToSim() && mClouds->addToSim() && mSky->getMatInst() &&
                 mSun->getCoronaMatInst();

        mFrustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, kFar, skyCamera());
        mState = std::make_unique<SceneRenderState>(
            gClientSceneGraph, SPT_Diffuse,
            SceneCameraView(RectI(0, 0, kSize, kSize), mFrustum, worldToCamera(), MatrixF(true)), mPass);
    }
    ~EngineSky()
    {
        mState.reset();
        for (SimObject* object :
             {static_cast<SimObject*>(mSky), static_cast<SimObject*>(mSun), static_cast<SimObject*>(mClouds)})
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
            (void)Quenor::FS::unmount(String("skybench"));
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    EngineSky(const EngineSky&) = delete;
    EngineSky& operator=(const EngineSky&) = delete;

    static MatrixF worldToCamera()
    {
        MatrixF view = skyCamera();
        view.inverse();
        return view;
    }

    /// One frame: the three objects submitted and the sky bin drawn.
    void frame()
    {
        GFXPCD3D9Device* device = mWorld.device();
        device->getDevice()->BeginScene();
        device->setViewport(RectI(0, 0, kSize, kSize));
        device->clear(7, ColorI(0, 0, 0, 255), 1.0f, 0);
        device->setFrustum(mFrustum);
        device->setWorldMatrix(worldToCamera());
        mSky->prepareRender(mState.get());
        mSun->prepareRender(mState.get());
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
    SkyBox* mSky = nullptr;
    Sun* mSun = nullptr;
    BasicClouds* mClouds = nullptr;
    ViewFrustum mFrustum;
    std::unique_ptr<SceneRenderState> mState;
};

void SkyBin(benchmark::State& state)
{
    EngineSky sky;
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

/// A vertex array over one buffer of the data, position first.
struct GLMesh
{
    GLuint vao = 0;
    GLuint buffer = 0;
    GLsizei count = 0;
};

GLMesh glMesh(const void* data, std::size_t bytes, GLsizei stride, GLsizei count, GLenum usage)
{
    GLMesh mesh;
    mesh.count = count;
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
    // The projection and view the engine's frame uses.
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, kFar, skyCamera());
    MatrixF projection(true);
    frustum.getProjectionMatrix(projection);
    MatrixF mvp = projection;
    mvp.mul(EngineSky::worldToCamera());
    // MatrixF is row-major with column vectors; GL takes it transposed.
    glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_TRUE, mvp.m);

    std::vector<std::uint8_t> box(36 * 32), band(SkyBox::FogBandVertexCount * 16);
    SkyBox::fillBox(true, box.data());
    SkyBox::fillFogBandVertices(0.3f, ColorF(0.5f, 0.5f, 0.5f, 1.0f), band.data());
    std::vector<float> dome(BasicClouds::VertexCount * 5);
    std::vector<std::uint16_t> indices(BasicClouds::TriangleCount * 3);
    BasicClouds::fillDomeIndices(indices.data());
    const GLMesh boxMesh = glMesh(box.data(), box.size(), 32, 36, GL_STATIC_DRAW);
    const GLMesh bandMesh =
        glMesh(band.data(), band.size(), 16, GLsizei(SkyBox::FogBandVertexCount), GL_STATIC_DRAW);
    GLMesh domes[3];
    const float heights[3] = {4.0f, 3.0f, 2.0f};
    GLuint indexBuffer = 0;
    glGenBuffers(1, &indexBuffer);
    for (int layer = 0; layer < 3; ++layer)
    {
        BasicClouds::fillDome(heights[layer], dome.data());
        domes[layer] =
            glMesh(dome.data(), dome.size() * sizeof(float), 20, GLsizei(indices.size()), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    }
    // The corona's four vertices go up every frame, as the sun refills them.
    const float corner[4][6] = {
        {-5, 90, -5, 0, 0, 0}, {-5, 90, 5, 0, 1, 0}, {5, 90, 5, 1, 1, 0}, {5, 90, -5, 1, 0, 0}};
    const GLMesh corona = glMesh(nullptr, sizeof(corner), 24, 4, GL_STREAM_DRAW);
    glViewport(0, 0, kSize, kSize);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (auto _ : state)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glBindVertexArray(boxMesh.vao);
        glDrawArrays(GL_TRIANGLES, 0, boxMesh.count);
        glEnable(GL_BLEND);
        glBindVertexArray(bandMesh.vao);
        glDrawArrays(GL_TRIANGLES, 0, bandMesh.count);
        glBindVertexArray(corona.vao);
        glBindBuffer(GL_ARRAY_BUFFER, corona.buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corner), corner, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glDisable(GL_DEPTH_TEST);
        for (const GLMesh& layer : domes)
        {
            glBindVertexArray(layer.vao);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            glDrawElements(GL_TRIANGLES, layer.count, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    const auto release = [](const GLMesh& mesh)
    {
        glDeleteBuffers(1, &mesh.buffer);
        glDeleteVertexArrays(1, &mesh.vao);
    };
    for (const GLMesh* mesh : {&boxMesh, &bandMesh, &corona})
        release(*mesh);
    for (const GLMesh& mesh : domes)
        release(mesh);
    glDeleteBuffers(1, &indexBuffer);
}
} // namespace

BENCHMARK(SkyBin)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGLPassThrough)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
