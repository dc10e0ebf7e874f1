// What the benchmarks drawing through the engine on OpenGL share: the
// Direct3D 9 device over OpenGL on a hidden window of SDL's offscreen
// video, the script engine and simulation, the material manager and the
// shader generator, and a fence that ends a frame when the driver has
// finished it.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "../tests/gfx/D3D9/recordedD3D9Window.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/gfxDevice.h"
#include "gfx/video/videoCapture.h"
#include "materials/materialManager.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "shim/d3d9/d3d9.h"

namespace bench
{
class GLEngineWorld
{
public:
    /// A size x size window; ready() tells whether the device came up.
    explicit GLEngineWorld(int size)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!mD3D || mD3D->GetAdapterCount() == 0)
            return;
        mWindow = SDL_CreateWindow("", 0, 0, size, size, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!mWindow)
            return;
        mPlatformWindow.mHandle = mWindow;
        VideoCapture::setInstance(&mCapture);
        Con::initScriptEngine();
        Sim::init();
        mDevice = new GFXPCD3D9Device(mD3D, 0);
        GFXVideoMode mode;
        mode.resolution.set(size, size);
        mDevice->initDevice(mode, &mPlatformWindow);
        mManager = std::make_unique<MaterialManager>();
        D3DXLoader::loadD3DX();
        Con::setVariableText("$shaderGen::cachePath", "shadergen:");
        ShaderGenFeatureMgr::create();
        ShaderGen::create();
        ShaderGenHLSL::registerWith(ShaderGen::get());
        ShaderGen::get()->initShaderGen();
        mDevice->getDevice()->CreateQuery(D3DQUERYTYPE_EVENT, &mFence);
    }
    /// What the benchmark made on the device must be gone before.
    ~GLEngineWorld()
    {
        if (mFence)
            mFence->Release();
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
};
} // namespace bench
