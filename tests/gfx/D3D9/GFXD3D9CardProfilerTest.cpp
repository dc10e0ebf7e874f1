/*
 * Checks what the card profiler reads from a recorded Direct3D 9 device: capabilities, name texts
 * and format support. Caps and refused formats are written into the recording objects before the
 * profiler is asked. The capability and text tests call init first, while the format test queries
 * without it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "gfx/D3D9/gfxD3D9CardProfiler.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/gfxTextureProfile.h"
#include "support/recordedD3D9Device.h"

TEST(GFXD3D9CardProfiler, CapabilitiesFromTheCaps)
{
    test::RecordedD3D9Device device;
    // Width and height differ so that the result shows which one counts: the smaller, 2048.
    device.api.caps.MaxTextureWidth = 4096;
    device.api.caps.MaxTextureHeight = 2048;
    device.api.caps.Caps2 = 0;
    device.api.caps.TextureOpCaps = D3DTEXOPCAPS_LERP;
    // Two blend stages are fewer than four, so fourStageDetailBlend has to be 0.
    device.api.caps.MaxTextureBlendStages = 2;
    D3D9RecordingDirect3D d3d;
    GFXD3D9CardProfiler profiler(&device, &d3d, 0, nullptr);
    profiler.init();
    EXPECT_EQ(profiler.getRendererString(), String("D3D9"));
    // The default of 7 would come back if the value had not been set; 0 therefore stems from
    // Caps2.
    EXPECT_EQ(profiler.queryProfile("autoMipMapLevel", 7), 0u);
    EXPECT_EQ(profiler.queryProfile("maxTextureSize"), 2048u);
    EXPECT_EQ(profiler.queryProfile("lerpDetailBlend"), 1u);
    EXPECT_EQ(profiler.queryProfile("fourStageDetailBlend"), 0u);
    // Without video information the card is not named; the capabilities
    // above are set all the same.
    EXPECT_EQ(profiler.getCardString(), String());
    EXPECT_EQ(profiler.getVideoMemoryInMB(), 0u);
}

TEST(GFXD3D9CardProfiler, WithoutVideoInformationTheTextsStayEmpty)
{
    // The adapter's own identifier does not stand in: profile scripts are
    // found by what the platform reports, or not at all.
    test::RecordedD3D9Device device;
    D3D9RecordingDirect3D d3d;
    // The identifier is filled in so that a profiler falling back on it would return texts that
    // are not empty.
    D3DADAPTER_IDENTIFIER9& id = d3d.adapters[0].identifier;
    std::strncpy(id.Description, "Some Card", sizeof(id.Description) - 1);
    std::strncpy(id.Driver, "nvd3dum.dll", sizeof(id.Driver) - 1);
    id.VendorId = 0x10DE;
    id.DriverVersion = 0x0009'0012'000D'1060;
    GFXD3D9CardProfiler profiler(&device, &d3d, 0, nullptr);
    profiler.init();
    EXPECT_EQ(profiler.getCardString(), String());
    EXPECT_EQ(profiler.getChipString(), String());
    EXPECT_EQ(profiler.getVersionString(), String());
}

TEST(GFXD3D9CardProfiler, FormatsTheCardTakesOnlyWithoutAutomaticMips)
{
    test::RecordedD3D9Device device;
    D3D9RecordingDirect3D d3d;
    // The first format is refused just with automatic mipmaps, the second even without them.
    d3d.adapters[0].refusedFormats[D3DFMT_A16B16G16R16F] = D3DUSAGE_AUTOGENMIPMAP;
    d3d.adapters[0].refusedFormats[D3DFMT_R32F] = 0;
    GFXD3D9CardProfiler profiler(&device, &d3d, 0, nullptr);

    bool autoMips = true;
    // The flag goes in as a wish and comes back as the answer: the format is accepted, but without
    // automatic mipmaps.
    EXPECT_TRUE(profiler.queryFormat(GFXFormatR16G16B16A16F, &GFXDefaultStaticDiffuseProfile, autoMips));
    EXPECT_FALSE(autoMips);
    autoMips = true;
    EXPECT_TRUE(profiler.queryFormat(GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile, autoMips));
    EXPECT_TRUE(autoMips);
    autoMips = false;
    EXPECT_FALSE(profiler.queryFormat(GFXFormatR32F, &GFXDefaultRenderTargetProfile, autoMips));
    // Argument 3 is the usage. With the flag false, the mipmap bit must not be part of the
    // question.
    EXPECT_EQ(d3d.argsOf("CheckDeviceFormat").back()[3], D3DUSAGE_RENDERTARGET);
}
