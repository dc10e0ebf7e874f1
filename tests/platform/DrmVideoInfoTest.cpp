/*
 * Checks how graphics adapters are described, first through the static vendor trimming and then
 * through queries against a sysfs-like tree built in a temporary folder. The fake tree lets the
 * expected answers be fixed, whatever hardware runs the tests. Queries follow initialize() and
 * hand their answer back through a string, while the return value tells whether there was one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/drmVideoInfo.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// The property decides the treatment. A description loses a leading vendor name and a trailing "
// Series", but "ATI Series" keeps "Series" because nothing is left in front of it. A chip set is
// replaced whole by a fixed vendor name, matched without regard to case. Unknown vendors and the
// driver version pass through unchanged.
TEST(PlatformVideoInfo, VendorTrimming)
{
    using P = PlatformVideoInfo;
    const struct
    {
        std::uint32_t property;
        const char* in;
        const char* out;
    } cases[] = {
        {P::PVI_Description, "NVIDIA GeForce GTX 970", "GeForce GTX 970"},
        {P::PVI_Description, "ATI Radeon HD 5800 Series", "Radeon HD 5800"},
        {P::PVI_Description, "Intel HD Graphics", "HD Graphics"},
        {P::PVI_Description, "Matrox G200eW", "G200eW"},
        {P::PVI_Description, "ATI Series", "Series"},
        {P::PVI_Description, "NVIDIA ", ""},
        {P::PVI_Description, "AMD Radeon RX 580", "AMD Radeon RX 580"},
        {P::PVI_ChipSet, "ati Radeon", "ATI Technologies Inc."},
        {P::PVI_ChipSet, "nvidia corp", "NVIDIA"},
        {P::PVI_ChipSet, "Intel Corporation", "INTEL"},
        {P::PVI_ChipSet, "Advanced Micro Devices", "Advanced Micro Devices"},
        {P::PVI_DriverVersion, "NVIDIA 1.0", "NVIDIA 1.0"},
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
    // Five folders end up under root, yet PVI_NumAdapters must be 2: the connector folders and
    // renderD128 do not count as adapters.
    fs::create_directories(root / "card0-HDMI-A-1");
    fs::create_directories(root / "card0-DP-1");
    fs::create_directories(root / "card1" / "device");
    // A vendor that is no number keeps card1 in the count but leaves it without a description.
    test::writeFile(root / "card1" / "device" / "vendor", "not a number\n");
    fs::create_directories(root / "renderD128");

    DrmVideoInfo info(root.string());
    ASSERT_TRUE(info.initialize());
    std::string out;
    ASSERT_TRUE(info.queryText(PlatformVideoInfo::PVI_NumAdapters, 0, out));
    EXPECT_EQ(out, "2");
    ASSERT_TRUE(info.queryText(PlatformVideoInfo::PVI_VRAM, 0, out));
    // The file holds bytes and the answer is in MiB: 6442450944 / 1048576 = 6144.
    EXPECT_EQ(out, "6144");
    ASSERT_TRUE(info.queryText(PlatformVideoInfo::PVI_Name, 0, out));
    EXPECT_EQ(out, "card0");
    ASSERT_TRUE(info.queryText(PlatformVideoInfo::PVI_MaxNumberControlled, 0, out));
    EXPECT_EQ(out, "2");
    // Named from the PCI id database (pci.ids), without its vendor.
    ASSERT_TRUE(info.queryText(PlatformVideoInfo::PVI_Description, 0, out));
    EXPECT_EQ(out, "GeForce GTX 970");
    ASSERT_TRUE(info.queryText(PlatformVideoInfo::PVI_ChipSet, 0, out));
    EXPECT_EQ(out, "NVIDIA");

    // Unreadable files and missing adapters leave the answer alone.
    out = "unchanged";
    EXPECT_FALSE(info.queryText(PlatformVideoInfo::PVI_Description, 1, out));
    EXPECT_FALSE(info.queryText(PlatformVideoInfo::PVI_VRAM, 1, out));
    EXPECT_FALSE(info.queryText(PlatformVideoInfo::PVI_DriverVersion, 0, out));
    // Indexes start at 0, so with two adapters 2 is the first one out of range.
    EXPECT_FALSE(info.queryText(PlatformVideoInfo::PVI_Name, 2, out));
    EXPECT_EQ(out, "unchanged");
    fs::remove_all(root.parent_path().parent_path());
}

TEST(DrmVideoInfo, NoTreeNoAdapters)
{
    DrmVideoInfo info("/nonexistent/drm");
    EXPECT_FALSE(info.initialize());
    std::string out;
    // The count can still be queried after a failed initialize(): it succeeds with "0" instead of
    // returning false.
    ASSERT_TRUE(info.queryText(PlatformVideoInfo::PVI_NumAdapters, 0, out));
    EXPECT_EQ(out, "0");
}
