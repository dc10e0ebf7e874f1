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
    device.api.caps.MaxTextureWidth = 4096;
    device.api.caps.MaxTextureHeight = 2048;
    device.api.caps.Caps2 = 0;
    device.api.caps.TextureOpCaps = D3DTEXOPCAPS_LERP;
    device.api.caps.MaxTextureBlendStages = 2;
    D3D9RecordingDirect3D d3d;
    GFXD3D9CardProfiler profiler(&device, &d3d, 0, nullptr);
    profiler.init();
    EXPECT_EQ(profiler.getRendererString(), String("D3D9"));
    EXPECT_EQ(profiler.queryProfile("autoMipMapLevel", 7), 0u);
    EXPECT_EQ(profiler.queryProfile("maxTextureSize"), 2048u);
    EXPECT_EQ(profiler.queryProfile("lerpDetailBlend"), 1u);
    EXPECT_EQ(profiler.queryProfile("fourStageDetailBlend"), 0u);
    // Without video information the adapter names the card.
    EXPECT_EQ(profiler.getCardString(), String("Recording Adapter"));
    EXPECT_EQ(profiler.getVideoMemoryInMB(), 0u);
}

TEST(GFXD3D9CardProfiler, WithoutVideoInformationTheAdapterIdentifierNamesTheCard)
{
    // {PCI vendor, driver name, packed driver version, chip set, version}
    struct Case
    {
        DWORD vendorId;
        const char* driver;
        std::int64_t driverVersion;
        const char* chipSet;
        const char* version;
    };
    const Case cases[] = {
        {0x1002, "aticfx32.dll", 0x0008'0011'000A'0469, "ATI Technologies Inc.", "8.17.10.1129"},
        {0x10DE, "nvd3dum.dll", 0x0009'0012'000D'1060, "NVIDIA Corporation", "9.18.13.4192"},
        {0, "Mesa", 0x0017'0002'0001'0000, "Mesa", "23.2.1.0"},
        {0, "", 0, "", ""},
    };
    for (const Case& c : cases)
    {
        test::RecordedD3D9Device device;
        D3D9RecordingDirect3D d3d;
        D3DADAPTER_IDENTIFIER9& id = d3d.adapters[0].identifier;
        std::strncpy(id.Description, "Some Card", sizeof(id.Description) - 1);
        std::strncpy(id.Driver, c.driver, sizeof(id.Driver) - 1);
        id.VendorId = c.vendorId;
        id.DriverVersion = c.driverVersion;
        GFXD3D9CardProfiler profiler(&device, &d3d, 0, nullptr);
        profiler.init();
        EXPECT_EQ(profiler.getCardString(), String("Some Card")) << c.driver;
        EXPECT_EQ(profiler.getChipString(), String(c.chipSet)) << c.driver;
        EXPECT_EQ(profiler.getVersionString(), String(c.version)) << c.driver;
    }
}

TEST(GFXD3D9CardProfiler, FormatsTheCardTakesOnlyWithoutAutomaticMips)
{
    test::RecordedD3D9Device device;
    D3D9RecordingDirect3D d3d;
    d3d.adapters[0].refusedFormats[D3DFMT_A16B16G16R16F] = D3DUSAGE_AUTOGENMIPMAP;
    d3d.adapters[0].refusedFormats[D3DFMT_R32F] = 0;
    GFXD3D9CardProfiler profiler(&device, &d3d, 0, nullptr);

    bool autoMips = true;
    EXPECT_TRUE(profiler.queryFormat(GFXFormatR16G16B16A16F, &GFXDefaultStaticDiffuseProfile, autoMips));
    EXPECT_FALSE(autoMips);
    autoMips = true;
    EXPECT_TRUE(profiler.queryFormat(GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile, autoMips));
    EXPECT_TRUE(autoMips);
    autoMips = false;
    EXPECT_FALSE(profiler.queryFormat(GFXFormatR32F, &GFXDefaultRenderTargetProfile, autoMips));
    EXPECT_EQ(d3d.argsOf("CheckDeviceFormat").back()[3], D3DUSAGE_RENDERTARGET);
}
