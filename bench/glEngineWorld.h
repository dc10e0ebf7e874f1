// What the benchmarks drawing through the engine on OpenGL share: the
// Direct3D 9 device over OpenGL on a hidden window of SDL's offscreen
// video, the script engine and simulation, the material manager and the
// shader generator, and a fence that ends a frame when the driver has
// finished it.
#pragma once

#include "shim/sdlHeaders.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/gfx/D3D9/recordedD3D9Window.h"
#include "benchPaths.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/gfxDevice.h"
#include "gfx/video/videoCapture.h"
#include "materials/materialManager.h"
#include "platform/posixVolume.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "shim/d3d9/d3d9.h"
#include "shim/d3d9/gl/glApi.h"
#include "shim/d3d9/gl/glContext.h"

namespace bench
{
class GLEngineWorld
{
public:
    /// A size x size window; ready() tells whether the device came up.
    explicit GLEngineWorld(int size) : GLEngineWorld(size, size) {}
    /// A width x height window.
    GLEngineWorld(int width, int height)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!mD3D || mD3D->GetAdapterCount() == 0)
            return;
        mWindow = SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!mWindow)
            return;
        mPlatformWindow.mHandle = mWindow;
        VideoCapture::setInstance(&mCapture);
        Con::initScriptEngine();
        Sim::init();
        mDevice = new GFXPCD3D9Device(mD3D, 0);
        GFXVideoMode mode;
        mode.resolution.set(width, height);
        mDevice->initDevice(mode, &mPlatformWindow);
        mManager = std::make_unique<MaterialManager>();
        D3DXLoader::loadD3DX();
        Con::setVariableText("$shaderGen::cachePath", "shadergen:");
        ShaderGenFeatureMgr::create();
        ShaderGen::create();
        ShaderGenHLSL::registerWith(ShaderGen::get());
        ShaderGen::get()->initShaderGen();
        // Generated shaders include "shaders/common/...": the working folder
        // is the one that holds them.
        mSavedCwd = Quenor::FS::getMountSystem().getCwd();
        mShaderFolder = new Quenor::Posix::PosixFileSystem(String(bench::shaderFolder()));
        Quenor::FS::getMountSystem().mount(String("benchshaders"), mShaderFolder);
        Quenor::FS::getMountSystem().setCwd(Quenor::Path("benchshaders:/"));
        mDevice->getDevice()->CreateQuery(D3DQUERYTYPE_EVENT, &mFence);
    }
    /// What the benchmark made on the device must be gone before.
    ~GLEngineWorld()
    {
        if (mFence)
            mFence->Release();
        if (mShaderFolder)
        {
            Quenor::FS::getMountSystem().unmountFileSystem(mShaderFolder);
            Quenor::FS::getMountSystem().setCwd(mSavedCwd);
        }
        if (ShaderGen::get())
        {
            ShaderGen::destroy();
            ShaderGenFeatureMgr::destroy();
            LangElement::deleteAllElements();
            D3DXLoader::unloadD3DX();
        }
        mManager.reset();
        if (mDevice)
        {
            Sim::shutdown();
            GFXDevice::destroyDevice();
            Con::shutdownScriptEngine();
            VideoCapture::setInstance(nullptr);
        }
        if (mWindow)
            SDL_DestroyWindow(mWindow);
        if (mD3D)
            mD3D->Release();
    }
    GLEngineWorld(const GLEngineWorld&) = delete;
    GLEngineWorld& operator=(const GLEngineWorld&) = delete;

    bool ready() const { return mDevice && mDevice->isInitialized() && mFence; }
    GFXPCD3D9Device* device() const { return mDevice; }
    test::RecordedD3D9Window& platformWindow() { return mPlatformWindow; }

    /// Waits until the driver has finished what was drawn so far.
    void finish()
    {
        mFence->Issue(D3DISSUE_END);
        BOOL done = 0;
        while (mFence->GetData(&done, sizeof(done), D3DGETDATA_FLUSH) == S_FALSE)
        {
        }
    }

private:
    IDirect3D9* mD3D = nullptr;
    SDL_Window* mWindow = nullptr;
    test::RecordedD3D9Window mPlatformWindow;
    VideoCapture mCapture;
    GFXPCD3D9Device* mDevice = nullptr;
    std::unique_ptr<MaterialManager> mManager;
    IDirect3DQuery9* mFence = nullptr;
    Quenor::FS::FileSystemRef mShaderFolder;
    Quenor::Path mSavedCwd;
};

/// A plain OpenGL 3.3 core context on a hidden size x size window of SDL's
/// offscreen video, for the side of a comparison that skips the engine.
class PlainGLWorld
{
public:
    explicit PlainGLWorld(int size)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            mWhy = "no SDL video";
            return;
        }
        mVideo = true;
        mWindow = GLContext::createWindow("", 0, 0, size, size, SDL_WINDOW_HIDDEN);
        std::string error;
        mContext = mWindow ? GLContext::create(mWindow, error) : nullptr;
        if (!mContext)
            mWhy = "no OpenGL 3.3 core context";
    }
    ~PlainGLWorld()
    {
        for (GLuint shader : mShaders)
            glDeleteShader(shader);
        if (mProgram)
            glDeleteProgram(mProgram);
        mContext.reset();
        if (mWindow)
            SDL_DestroyWindow(mWindow);
        if (mVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    PlainGLWorld(const PlainGLWorld&) = delete;
    PlainGLWorld& operator=(const PlainGLWorld&) = delete;

    bool ready() const { return mContext != nullptr; }
    /// Why the context is missing.
    const char* why() const { return mWhy; }

    /// Compiles and links the two stages into the program in use, the
    /// attributes at locations 0, 1, ... in the order given; deleted with
    /// the world.
    GLuint useProgram(const char* vertex, const char* pixel, const std::vector<std::string>& attributes)
    {
        mProgram = glCreateProgram();
        const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
        const char* texts[2] = {vertex, pixel};
        for (int i = 0; i < 2; ++i)
        {
            mShaders[i] = glCreateShader(kinds[i]);
            glShaderSource(mShaders[i], 1, &texts[i], nullptr);
            glCompileShader(mShaders[i]);
            glAttachShader(mProgram, mShaders[i]);
        }
        for (std::size_t a = 0; a < attributes.size(); ++a)
            glBindAttribLocation(mProgram, static_cast<GLuint>(a), attributes[a].c_str());
        glLinkProgram(mProgram);
        glUseProgram(mProgram);
        return mProgram;
    }

private:
    bool mVideo = false;
    SDL_Window* mWindow = nullptr;
    std::unique_ptr<GLContext> mContext;
    const char* mWhy = nullptr;
    GLuint mProgram = 0;
    GLuint mShaders[2] = {};
};
} // namespace bench
