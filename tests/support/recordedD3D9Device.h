// The Direct3D 9 device over the recording layer for tests; what the
// windowed device supplies is answered plainly here. Its shaders are real
// GFXD3D9Shaders, compiled through D3DX when a test loads it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9Shader.h"
#include "gfx/gfxTextureManager.h"
#include "shim/d3d9/d3d9RecordingDevice.h"
#include "support/gfxRecordingDevice.h"

namespace test
{
// The Direct3D 9 device over the recording layer; what the windowed device
// supplies is answered plainly here.
class RecordedD3D9Device : public GFXD3D9Device
{
public:
    RecordedD3D9Device() : GFXD3D9Device(0)
    {
        mD3DDevice = &api;
        mNumSamplers = 16;
        reacquireDefaultPoolResources();
        setActiveRenderTarget(screen);
        applyPendingState(false);
        api.clearCalls();
        mStats.clear();
    }
    ~RecordedD3D9Device() override
    {
        releaseDefaultPoolResources();
        // The recording layer goes before the base class's own release.
        mD3DDevice = nullptr;
    }

    void initDevice(const GFXVideoMode&, PlatformWindow*) override {}
    void beginDebugEvent(ColorI, const char*) override {}
    void endDebugEvent() override {}
    void setDebugMarker(ColorI, const char*) override {}
    void enumerateVideoModes() override {}
    GFXFormat selectSupportedFormat(GFXTexProfile*, const Vector<GFXFormat>&, bool, bool, bool) override
    {
        return GFXFormatR8G8B8A8;
    }
    void applyDefaultStates() override {}
    GFXCubemap* createCubemap() override { return nullptr; }
    GFXTextureTarget* allocTextureTarget() override { return nullptr; }
    GFXWindowTarget* allocWindowTarget(PlatformWindow*) override { return nullptr; }
    GFXShader* createShader() override { return new GFXD3D9Shader(this); }
    GFXFence* createFence() override { return nullptr; }

    /// The arguments of the logged calls with the name, in order.
    std::vector<std::vector<std::uint32_t>> argsOf(const std::string& name) const
    {
        std::vector<std::vector<std::uint32_t>> found;
        for (const auto& call : api.calls())
            if (call.name == name)
                found.push_back(call.args);
        return found;
    }

    void setSamplerCount(std::uint32_t count) { mNumSamplers = count; }
    void setRenderTargetCount(std::uint32_t count) { mNumRenderTargets = count; }
    std::uint32_t getFrameTimeMs() const override { return frameMs; }

    /// The device deletes the manager with itself.
    void adoptTextureManager(GFXTextureManager* manager) { mTextureManager = manager; }

    D3D9RecordingDevice api;
    /// What the frame timer reads.
    std::uint32_t frameMs = 0;
    /// The textures the device applied, (stage, texture or null) in order.
    std::vector<std::pair<std::uint32_t, GFXTextureObject*>> appliedTextures;
    StrongRef<test::RecordingTarget> screen{new test::RecordingTarget(Point2I(64, 48))};

protected:
    void applyTexture(std::uint32_t stage, GFXTextureObject* texture) override
    {
        appliedTextures.push_back({stage, texture});
    }
    void applyMatrix(MatrixKind, const MatrixF&) override {}
};
} // namespace test
