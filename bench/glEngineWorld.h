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
        // A target made for the window takes its size from it.
        mPlatformWindow.mode_.resolution.set(width, height);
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
        if (mTarget)
        {
            glDeleteFramebuffers(1, &mTarget);
            glDeleteTextures(1, &mTargetColour);
            glDeleteTextures(1, &mTargetDepth);
        }
        for (GLuint shader : mShaders)
            glDeleteShader(shader);
        for (GLuint program : mPrograms)
            glDeleteProgram(program);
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

    /// Draws from now on into a size x size framebuffer of the formats the
    /// engine's back buffer and its depth surface have on OpenGL (textures
    /// of four-byte colour, and of 24 bits of depth with 8 of stencil)
    /// rather than into the window, whose depth is 16 bits: both sides clear
    /// and test as many bytes.
    bool drawIntoEngineLikeTarget(int size)
    {
        glGenFramebuffers(1, &mTarget);
        glBindFramebuffer(GL_FRAMEBUFFER, mTarget);
        glGenTextures(1, &mTargetColour);
        glBindTexture(GL_TEXTURE_2D, mTargetColour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTargetColour, 0);
        glGenTextures(1, &mTargetDepth);
        glBindTexture(GL_TEXTURE_2D, mTargetDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, size, size, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, mTargetDepth, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    /// Compiles and links the two stages into a program and uses it, the
    /// attributes at locations 0, 1, ... in the order given; deleted with
    /// the world.
    GLuint useProgram(const char* vertex, const char* pixel, const std::vector<std::string>& attributes)
    {
        const GLuint program = glCreateProgram();
        mPrograms.push_back(program);
        const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
        const char* texts[2] = {vertex, pixel};
        for (int i = 0; i < 2; ++i)
        {
            const GLuint shader = glCreateShader(kinds[i]);
            mShaders.push_back(shader);
            glShaderSource(shader, 1, &texts[i], nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
        }
        for (std::size_t a = 0; a < attributes.size(); ++a)
            glBindAttribLocation(program, static_cast<GLuint>(a), attributes[a].c_str());
        glLinkProgram(program);
        glUseProgram(program);
        return program;
    }

private:
    bool mVideo = false;
    SDL_Window* mWindow = nullptr;
    std::unique_ptr<GLContext> mContext;
    const char* mWhy = nullptr;
    std::vector<GLuint> mPrograms;
    std::vector<GLuint> mShaders;
    GLuint mTarget = 0, mTargetColour = 0, mTargetDepth = 0;
};
} // namespace bench
