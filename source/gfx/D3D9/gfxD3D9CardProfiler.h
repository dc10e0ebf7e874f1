// What the Direct3D 9 device tells about the card: names and memory from
// the platform's video information, capabilities from the device caps, and
// whether a format can back a texture of a profile.
//
// Contract: main thread only; created and owned by the device after its
// Direct3D device exists. Without video information the names stay empty
// and the memory 0; the capabilities are still set.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/gfxCardProfiler.h"
#include "platform/platformVideoInfo.h"
#include "shim/d3d9/d3d9.h"

class GFXD3D9Device;

class GFXD3D9CardProfiler : public GFXCardProfiler
{
public:
    /// videoInfo (may be null) is asked once at init.
    GFXD3D9CardProfiler(GFXD3D9Device* device, IDirect3D9* d3d, std::uint32_t adapterIndex,
                        std::unique_ptr<PlatformVideoInfo> videoInfo);
    ~GFXD3D9CardProfiler() override;

    /// "D3D9".
    const String& getRendererString() const override;
    void setupCardCapabilities() override;
    /// The Direct3D 9 profiler answers nothing itself.
    bool queryCardCap(const String&, std::uint32_t&) override { return false; }
    /// A format the card accepts for the profile; one it takes only without
    /// automatic mips clears autoMips.
    bool queryFormat(GFXFormat format, const GFXTexProfile* profile, bool& autoMips) override;
    /// The card values come from the platform video information, or, when
    /// that names nothing, from the adapter identifier.
    void init() override;

private:
    GFXD3D9Device* mDevice;
    IDirect3D9* mD3D;
    std::uint32_t mAdapterIndex;
    std::unique_ptr<PlatformVideoInfo> mVideoInfo;
};
