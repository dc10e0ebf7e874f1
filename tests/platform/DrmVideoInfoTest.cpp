#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/drmVideoInfo.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

TEST(PlatformVideoInfo, VendorTrimming)
{
    using P = VideoInfoProperty;
    const struct
    {
        P property;
        const char* in;
        const char* out;
    } cases[] = {
        {P::Description, "NVIDIA GeForce GTX 970", "GeForce GTX 970"},
        {P::Description, "ATI Radeon HD 5800 Series", "Radeon HD 5800"},
        {P::Description, "Intel HD Graphics", "HD Graphics"},
        {P::Description, "Matrox G200eW", "G200eW"},
        {P::Description, "ATI Series", "Series"},
        {P::Description, "NVIDIA ", ""},
        {P::Description, "AMD Radeon RX 580", "AMD Radeon RX 580"},
        {P::ChipSet, "ati Radeon", "ATI Technologies Inc."},
        {P::ChipSet, "nvidia corp", "NVIDIA"},
        {P::ChipSet, "Intel Corporation", "INTEL"},
        {P::ChipSet, "Advanced Micro Devices", "Advanced Micro Devices"},
        {P::DriverVersion, "NVIDIA 1.0", "NVIDIA 1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformVideoInfo::normalizeVendor(c.property, c.in), c.out) << c.in;
}

TEST(DrmVideoInfo, ReadsAFakeSysfsTree)
{
    const fs::path root = test::freshFolder("drm") / "class" / "drm";
    test::writeFile(root / "card0" / "device" / "vendor", "0x10de\n");
    test::writeFile(root / "card0" / "device" / "device", "0x13c2\n");
    // 6 GiB: more than 32 bits of bytes.
    test::writeFile(root / "card0" / "device" / "mem_info_vram_total", "6442450944\n");
    fs::create_directories(root / "card0-HDMI-A-1");
    fs::create_directories(root / "card0-DP-1");
    fs::create_directories(root / "card1" / "device");
    test::writeFile(root / "card1" / "device" / "vendor", "not a number\n");
    fs::create_directories(root / "renderD128");

    DrmVideoInfo info(root.string());
    ASSERT_TRUE(info.initialize());
    std::string out;
    ASSERT_TRUE(info.queryProperty(VideoInfoProperty::NumAdapters, 0, out));
    EXPECT_EQ(out, "2");
    ASSERT_TRUE(info.queryProperty(VideoInfoProperty::VRAM, 0, out));
    EXPECT_EQ(out, "6144");
    ASSERT_TRUE(info.queryProperty(VideoInfoProperty::Name, 0, out));
    EXPECT_EQ(out, "card0");
    ASSERT_TRUE(info.queryProperty(VideoInfoProperty::NumDevices, 0, out));
    EXPECT_EQ(out, "2");
    // Named from the PCI id database (pci.ids), without its vendor.
    ASSERT_TRUE(info.queryProperty(VideoInfoProperty::Description, 0, out));
    EXPECT_EQ(out, "GeForce GTX 970");
    ASSERT_TRUE(info.queryProperty(VideoInfoProperty::ChipSet, 0, out));
    EXPECT_EQ(out, "NVIDIA");

    // Unreadable files and missing adapters leave the answer alone.
    out = "unchanged";
    EXPECT_FALSE(info.queryProperty(VideoInfoProperty::Description, 1, out));
    EXPECT_FALSE(info.queryProperty(VideoInfoProperty::VRAM, 1, out));
    EXPECT_FALSE(info.queryProperty(VideoInfoProperty::DriverVersion, 0, out));
    EXPECT_FALSE(info.queryProperty(VideoInfoProperty::Name, 2, out));
    EXPECT_EQ(out, "unchanged");
    fs::remove_all(root.parent_path().parent_path());
}

TEST(DrmVideoInfo, NoTreeNoAdapters)
{
    DrmVideoInfo info("/nonexistent/drm");
    EXPECT_FALSE(info.initialize());
    std::string out;
    ASSERT_TRUE(info.queryProperty(VideoInfoProperty::NumAdapters, 0, out));
    EXPECT_EQ(out, "0");
}
