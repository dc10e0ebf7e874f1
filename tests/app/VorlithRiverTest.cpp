// A mesh road crossing a river as a level designer makes them: a script
// defines a green-topped road 10 m up and a river along y under it in
// "MissionGroup", with the water materials of the water block's shots,
// ghosts both to its own local client, looks straight down on a virtual X
// display, sky all round, and takes a screenShot; ImageMagick reads the PNG. The group is
// saved, and a second run that executes the saved file instead gives the
// same Node lines and the same picture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "roadShotSupport.h"
#include "skyShotSupport.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/solidPng.h"

namespace fs = std::filesystem;

namespace
{
/// The road's materials (the water's are the tint materials) and a pale
/// sky box all round, its bottom too.
const char kRiverMaterials[] =
    "singleton Material(GreenTop) { diffuseColor[0] = \"0 1 0 1\"; emissive[0] = true; };\n"
    "singleton Material(GreySide) { diffuseColor[0] = \"0.5 0.5 0.5 1\"; emissive[0] = true; };\n"
    "new CubemapData(PaleCube) { cubeFace[0] = \"sky/face\"; cubeFace[1] = \"sky/face\";\n"
    "   cubeFace[2] = \"sky/face\"; cubeFace[3] = \"sky/face\"; cubeFace[4] = \"sky/face\";\n"
    "   cubeFace[5] = \"sky/face\"; };\n"
    "new ShaderData(PaleSkyShader) { DXVertexShaderFile = \"shaders/skyBoxV.hlsl\";\n"
    "   DXPixelShaderFile = \"shaders/skyBoxP.hlsl\"; pixVersion = 2.0; samplerNames[0] = \"$cubeMap\"; };\n"
    "new CustomMaterial(PaleSkyMat) { shader = PaleSkyShader; sampler[\"cubeMap\"] = \"$cubemap\";\n"
    "   cubemap = PaleCube; version = 2.0; };\n"
    "new SkyBox(Sky) { material = PaleSkyMat; drawBottom = true; };\n";

/// The sky's colour.
constexpr std::array<std::uint8_t, 3> kPaleSky = {150, 210, 250};

/// Makes the road and the river, saves the group and starts.
const char kMakeRiver[] =
    "new SimGroup(MissionGroup);\n"
    "MissionGroup.add(new MeshRoad(Road) { topMaterial = GreenTop; bottomMaterial = GreySide;\n"
    "   sideMaterial = GreySide; Node = \"-40 0 10 10 2 0 0 1\"; Node = \"0 0 10 10 2 0 0 1\";\n"
    "   Node = \"40 0 10 10 2 0 0 1\"; });\n"
    "MissionGroup.add(new River(Stream) { baseColor = \"0 0 200 255\"; fullReflect = true;\n"
    "   useOcclusionQuery = false; reflectTexSize = 256; SegmentLength = 5;\n"
    "   Node = \"0 -60 0 20 3 0 0 1\"; Node = \"0 0 0 20 3 0 0 1\"; Node = \"0 60 0 20 3 0 0 1\"; });\n"
    "echo(\"saved \" @ MissionGroup.save(\"riverGroup.cs\"));\n"
    "startSession();\n";

/// Loads the saved group instead.
const char kLoadRiver[] = "exec(\"riverGroup.cs\");\n"
                          "echo(\"loaded \" @ isObject(Road) @ isObject(Stream));\n"
                          "echo(\"saved \" @ MissionGroup.save(\"riverAgain.cs\"));\n"
                          "startSession();\n";

enum class Seen
{
    Road,
    Water,
    Sky,
};

bool looksLike(Seen what, const std::array<std::uint8_t, 3>& p)
{
    switch (what)
    {
    case Seen::Road:
        return p[1] >= 90 && p[0] <= 30 && p[2] <= 30;
    case Seen::Water:
        // The river's blue tint; its red is what the reflection holds.
        return p[1] <= 30 && p[2] >= 180 && p[2] <= 220;
    case Seen::Sky:
        break;
    }
    return test::nearColour(p, kPaleSky);
}
} // namespace

// Seen from 50 m above the road's top a metre is about 6 pixels, from 60 m
// above the water about 5: the road, 10 m wide along x, covers rows 270 to
// 330 from column 158 to 642; the river, 20 m wide along y, columns 350 to
// 450 in every row. The road crosses over the river at the centre.
TEST(VorlithRiver, ARoadOverARiverAndLoadedBackFromTheirSavedGroup)
{
    if (const std::string missing = test::roadShotToolsMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path folder = test::roadShotFolder("vorlith_river");
    ASSERT_FALSE(folder.empty()) << "ImageMagick did not write the maps";
    test::writeWaterTintShaders(folder);
    test::writeFile(folder / "sky" / "face.png",
                    test::solidPngBytes(16, 16, ColorI(kPaleSky[0], kPaleSky[1], kPaleSky[2], 255)));
    test::writeFile(folder / "shaders" / "skyBoxV.hlsl", test::kSkyBoxVertexShader);
    test::writeFile(folder / "shaders" / "skyBoxP.hlsl", test::kSkyBoxPixelShader);

    const fs::path png = folder / "My Games" / "Vorlith" / "river.png";
    const std::string home = "HOME='" + folder.string() + "' ";
    const std::string session = test::roadShotSession("river", 6) + test::roadShotScene("river.mis", false) +
                                kRiverMaterials + test::kWaterTintMaterials;
    test::writeFile(folder / "make.cs", session + kMakeRiver);
    const test::ProgramRun made = test::runOnVirtualDisplay(folder, "make.cs", home);
    if (const std::string reason = test::virtualDisplaySkipReason(made); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "saved 1")) << made.output;
    EXPECT_TRUE(test::hasLine(made.output, "ghosts 6")) << made.output;
    ASSERT_TRUE(fs::exists(png)) << made.output;

    const std::string saved = test::fileBytes(folder / "riverGroup.cs");
    EXPECT_EQ(
        test::savedNodeLines(saved),
        "Node = \"-40 0 10 10 2 0 0 1\";\nNode = \"0 0 10 10 2 0 0 1\";\nNode = \"40 0 10 10 2 0 0 1\";\n"
        "Node = \"0.000000 -60.000000 0.000000 20.000000 3.000000 0.000000 0.000000 1.000000\";\n"
        "Node = \"0.000000 0.000000 0.000000 20.000000 3.000000 0.000000 0.000000 1.000000\";\n"
        "Node = \"0.000000 60.000000 0.000000 20.000000 3.000000 0.000000 0.000000 1.000000\";\n")
        << saved;

    struct Probe
    {
        int x, y;
        Seen what;
    };
    const Probe probes[] = {
        {200, 300, Seen::Road},  {600, 300, Seen::Road},  {400, 300, Seen::Road},
        {400, 120, Seen::Water}, {400, 480, Seen::Water}, {370, 200, Seen::Water},
        {150, 150, Seen::Sky},   {650, 450, Seen::Sky},   {5, 5, Seen::Sky},
    };
    std::array<std::array<std::uint8_t, 3>, std::size(probes)> first{};
    for (std::size_t i = 0; i < std::size(probes); ++i)
    {
        const std::optional<std::array<std::uint8_t, 3>> pixel = test::pixelAt(png, probes[i].x, probes[i].y);
        ASSERT_TRUE(pixel.has_value()) << i;
        first[i] = *pixel;
        EXPECT_TRUE(looksLike(probes[i].what, *pixel))
            << probes[i].x << " " << probes[i].y << ": " << test::describePixel(*pixel);
    }

    fs::remove(png);
    test::writeFile(folder / "load.cs", session + kLoadRiver);
    const test::ProgramRun loaded = test::runOnVirtualDisplay(folder, "load.cs", home);
    EXPECT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "loaded 11")) << loaded.output;
    EXPECT_TRUE(test::hasLine(loaded.output, "ghosts 6")) << loaded.output;
    EXPECT_EQ(test::savedNodeLines(test::fileBytes(folder / "riverAgain.cs")),
              test::savedNodeLines(saved));
    ASSERT_TRUE(fs::exists(png)) << loaded.output;
    for (std::size_t i = 0; i < std::size(probes); ++i)
    {
        const std::optional<std::array<std::uint8_t, 3>> pixel = test::pixelAt(png, probes[i].x, probes[i].y);
        ASSERT_TRUE(pixel.has_value()) << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int((*pixel)[c]) - int(first[i][c])), 2) << i << " channel " << c;
    }
    fs::remove_all(folder);
}
