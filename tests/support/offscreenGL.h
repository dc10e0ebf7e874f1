// SDL's video driver for the length of a test, and what a test on the
// OpenGL back end needs first: the offscreen driver (EGL, with Mesa's
// llvmpipe where there is no card), the Direct3D 9 object over OpenGL, and
// leak checks paused, since Mesa keeps what it allocates for contexts and
// generated draw code and loses it when SDL unloads the driver.
//
// Contract: a fixture holds these as members, so they outlive what its
// TearDown releases; the driver named applies to SDL video started after.
#pragma once

#include <cstdlib>
#include <string>

#include "shim/d3d9/d3d9.h"
#include "shim/d3d9/gl/glContext.h"

namespace test
{
class VideoDriverScope
{
public:
    explicit VideoDriverScope(const char* driver)
    {
        if (const char* old = std::getenv("SDL_VIDEODRIVER"))
        {
            mOld = old;
            mHadOld = true;
        }
        setenv("SDL_VIDEODRIVER", driver, 1);
    }
    ~VideoDriverScope()
    {
        if (mHadOld)
            setenv("SDL_VIDEODRIVER", mOld.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
    VideoDriverScope(const VideoDriverScope&) = delete;
    VideoDriverScope& operator=(const VideoDriverScope&) = delete;

private:
    std::string mOld;
    bool mHadOld = false;
};

class OffscreenGL
{
public:
    /// What a test says when it skips for want of a context.
    static constexpr const char* Unavailable =
        "no OpenGL 3.3 core context with clip control (SDL offscreen, EGL)";

    /// Without withDirect3D only the driver is chosen and leak checks
    /// paused, for tests that make their device through the engine.
    explicit OffscreenGL(bool withDirect3D = true) : mDriver("offscreen")
    {
        if (withDirect3D)
            mD3D = Direct3DCreate9(D3D_SDK_VERSION);
    }
    ~OffscreenGL()
    {
        if (mD3D)
            mD3D->Release();
    }
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    IDirect3D9* d3d() const { return mD3D; }
    /// Whether the Direct3D object found an OpenGL adapter.
    bool available() const { return mD3D && mD3D->GetAdapterCount() > 0; }

private:
    VideoDriverScope mDriver;
    [[maybe_unused]] GLDriverAllocations mDriverAllocations;
    IDirect3D9* mD3D = nullptr;
};
} // namespace test
