// What the sky benchmarks share: a camera at the origin looking along +y
// pitched up 20 degrees, the engine's side (the Direct3D 9 device over
// OpenGL, a folder of shader files mounted under a name, the client scene
// and a render pass with a "Sky" bin, one frame of it) and the plain
// OpenGL side's vertex arrays.
#pragma once

#include "shim/sdlHeaders.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "../tests/environment/skyBinScene.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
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

namespace bench
{
constexpr int kSkyBenchSize = 256;
constexpr float kSkyBenchFar = 100.0f;

inline MatrixF skyBenchCamera()
{
    MatrixF camera(true);
    camera.set(Point3F(-20.0f * std::numbers::pi_v<float> / 180.0f, 0.0f, 0.0f));
    return camera;
}

inline MatrixF skyBenchWorldToCamera()
{
    MatrixF view = skyBenchCamera();
    view.inverse();
    return view;
}

/// The engine's side: ready() once the device came up; the owner adds its
/// objects, then frame() draws them.
class SkyBenchWorld
{
public:
    /// Writes the files into a temporary folder mounted as mountName.
    SkyBenchWorld(const char* mountName, const std::vector<std::pair<std::string, std::string>>& files)
        : mWorld(kSkyBenchSize), mMountName(mountName)
    {
        if (!mWorld.ready())
            return;
        mFolder = std::filesystem::temp_directory_path() / (std::string("quenor_") + mountName);
        std::filesystem::create_directories(mFolder);
        for (const auto& [name, text] : files)
            std::ofstream(mFolder / name) << text;
        mVolume = new Quenor::Posix::PosixFileSystem(String(mFolder.string().c_str()));
        Quenor::FS::mount(String(mountName), mVolume);
        if (!gClientSceneGraph)
        {
            gClientSceneGraph = new SceneManager(true);
            mOwnsScene = true;
        }
        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mPass->addManager(new RenderObjectMgr(RenderPassManager::RIT_Sky, 0.1f, 0.1f));
        mFrustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, kSkyBenchFar, skyBenchCamera());
        mState = std::make_unique<SceneRenderState>(gClientSceneGraph, SPT_Diffuse,
                                                    SceneCameraView(RectI(0, 0, kSkyBenchSize, kSkyBenchSize),
                                                                    mFrustum, skyBenchWorldToCamera(),
                                                                    MatrixF(true)),
                                                    mPass);
        mReady = true;
    }
    ~SkyBenchWorld()
    {
        mState.reset();
        for (SimObject* object : mObjects)
            if (object->isProperlyAdded())
                object->deleteObject();
        if (mPass)
            mPass->deleteObject();
        if (mOwnsScene)
        {
            delete gClientSceneGraph;
            gClientSceneGraph = nullptr;
        }
        if (mVolume)
            (void)Quenor::FS::unmount(String(mMountName.c_str()));
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    SkyBenchWorld(const SkyBenchWorld&) = delete;
    SkyBenchWorld& operator=(const SkyBenchWorld&) = delete;

    bool ready() const { return mReady; }

    /// Registers a client copy that draws in every frame; false when it
    /// does not register.
    bool add(SceneObject* object) { return skyscene::addClientObject(object, mObjects); }

    /// One frame: every object submitted and the sky bin drawn, finished by
    /// the driver.
    void frame()
    {
        GFXPCD3D9Device* device = mWorld.device();
        device->getDevice()->BeginScene();
        device->setViewport(RectI(0, 0, kSkyBenchSize, kSkyBenchSize));
        device->clear(7, ColorI(0, 0, 0, 255), 1.0f, 0);
        device->setFrustum(mFrustum);
        device->setWorldMatrix(skyBenchWorldToCamera());
        for (SceneObject* object : mObjects)
            object->prepareRender(mState.get());
        mPass->renderBins(mState.get());
        mPass->clearFrame();
        device->getDevice()->EndScene();
        mWorld.finish();
    }

private:
    GLEngineWorld mWorld;
    std::string mMountName;
    std::filesystem::path mFolder;
    Quenor::Posix::PosixFileSystem* mVolume = nullptr;
    bool mOwnsScene = false;
    bool mReady = false;
    RenderPassManager* mPass = nullptr;
    std::vector<SceneObject*> mObjects;
    ViewFrustum mFrustum;
    std::unique_ptr<SceneRenderState> mState;
};

/// A vertex array over one buffer of the data, position first.
struct SkyGLMesh
{
    GLuint vao = 0;
    GLuint buffer = 0;
    GLsizei count = 0;
};

inline SkyGLMesh skyGLMesh(const void* data, std::size_t bytes, GLsizei stride, GLsizei count, GLenum usage)
{
    SkyGLMesh mesh;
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

inline void releaseSkyGLMesh(const SkyGLMesh& mesh)
{
    glDeleteBuffers(1, &mesh.buffer);
    glDeleteVertexArrays(1, &mesh.vao);
}

/// The pass-through program both sky benchmarks' plain side uses, with its
/// "mvp" set to the engine frame's projection and view.
inline GLuint skyGLProgram(PlainGLWorld& gl)
{
    static const char* const vertex = R"(#version 330
uniform mat4 mvp;
in vec3 position;
void main() { gl_Position = mvp * vec4(position, 1.0); }
)";
    static const char* const pixel = R"(#version 330
out vec4 fragColor;
void main() { fragColor = vec4(0.2, 0.4, 0.9, 0.5); }
)";
    const GLuint program = gl.useProgram(vertex, pixel, {"position"});
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, kSkyBenchFar, skyBenchCamera());
    MatrixF projection(true);
    frustum.getProjectionMatrix(projection);
    MatrixF mvp = projection;
    mvp.mul(skyBenchWorldToCamera());
    // MatrixF is row-major with column vectors; GL takes it transposed.
    glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_TRUE, mvp.m);
    return program;
}
} // namespace bench
