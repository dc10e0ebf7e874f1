// A forest as a level designer makes one: in a copy of the game folder a
// script imports a flat terrain, declares a tree type over a shape file with
// a mesh and a billboard detail and vertex colours, and plants a forest from
// a file another tool wrote, 200 trees near the camera and 2,000 far off.
// On a virtual X display the program draws the near trees whole and the far
// ones as imposter batches, from sheets ImageMagick wrote or that it
// captured itself; a radial wind emitter sways the trees within its reach.
// The screenShots are read by ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/roadShotSupport.h"
#include "console/simTestSupport.h"
#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tsCollisionFixture.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMaterialList.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kShotWidth = 800;
constexpr int kShotHeight = 600;

using ShotPixel = std::array<int, 3>;

/// A trunk 2 x 2 x 8 m standing on its origin, with vertex colours, drawn
/// whole above 40 pixels and as a billboard of four pictures down to 2.
std::string treeShapeBytes()
{
    const Point3F min(-1.0f, -1.0f, 0.0f);
    const Point3F max(1.0f, 1.0f, 8.0f);
    test::ShapeBuilder b;
    const std::int32_t root = b.node("root");
    const std::int32_t visible = b.subShape();
    // The box's corners and faces; the vertex array is built from them
    // when the file is read.
    TSMesh* box = test::makeBoxMesh(min, max);
    auto* trunk = new TSMesh;
    for (int i = 0; i < 8; ++i)
        trunk->positions.push_back(
            Point3F((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z));
    trunk->normals.assign(8, Point3F(0, 0, 1));
    trunk->texCoords.assign(8, Point2F(0, 0));
    trunk->colors.assign(8, ColorI(220, 30, 20, 255));
    trunk->indices = box->indices;
    trunk->primitives.push_back({0, std::int32_t(box->indices.size()), MeshPrimitive::Triangles});
    trunk->frameCount = trunk->matFrameCount = 1;
    trunk->frameVertexCount = 8;
    trunk->updateBounds();
    delete box;
    b.object("Trunk", root, trunk);
    b.detail("detail40", visible, 40);
    const std::int32_t billboard = b.detail("bb2", -1, 2);
    TSShape::Detail& bb = b.shape->details[std::size_t(billboard)];
    bb.equatorSteps = 4;
    bb.polarSteps = 0;
    bb.includePoles = 0;
    bb.dim = 64;
    bb.dl = 0;
    b.shape->bounds = Box3F(min, max);
    b.shape->radius = 4.0f;
    b.shape->materialList = std::make_unique<TSMaterialList>();
    b.shape->materialList->push_back("bark", TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(b.finish());
    return std::string(bytes.begin(), bytes.end());
}

/// "INDEX:X:Y:Z:SCALE" of every tree: 200 in 10 columns left of the view's
/// centre line, 15 to 43.5 m ahead of the camera at y = -120, and 2,000 of
/// scale 3 in 50 columns 250 to 445 m ahead.
std::string treeArguments()
{
    std::string items;
    auto add = [&items](float x, float y, float scale)
    { items += " 0:" + std::to_string(x) + ":" + std::to_string(y) + ":5:" + std::to_string(scale); };
    for (int column = 0; column < 10; ++column)
        for (int row = 0; row < 20; ++row)
            add(-2.5f - 5.0f * float(column), -105.0f + 1.5f * float(row), 1.0f);
    for (int column = 0; column < 50; ++column)
        for (int row = 0; row < 40; ++row)
            add(-245.0f + 10.0f * float(column), 130.0f + 5.0f * float(row), 3.0f);
    return items;
}

/// The level, the tree type (with its extra fields), the forest, the extra
/// scene lines and the camera at (0, -120, 8) looking along +y; once the
/// ghosts have come, firstShot of the shots runs, which ends with quit.
std::string forestShotScript(const std::string& treeFields, const std::string& scene,
                             const std::string& shots, int ghosts)
{
    return test::skyLevelPrologue() +
           "DiffuseRenderPassManager.addManager(new RenderTerrainMgr() { renderOrder = 0.4; "
           "processAddOrder = 0.4; });\n"
           "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; "
           "processAddOrder = 0.5; });\n"
           "DiffuseRenderPassManager.addManager(new RenderImposterMgr() { renderOrder = 0.56; "
           "processAddOrder = 0.56; });\n" +
           test::roadShotScene("woods.mis", true) +
           "singleton Material(Bark) { mapTo = \"bark\"; diffuseColor[0] = \"1 0 0 1\"; emissive[0] = true;\n"
           "   doubleSided = true; };\n"
           "datablock TSForestItemData(Tree) { shapeFile = \"tree.dts\"; " +
           treeFields +
           " };\n"
           "new Forest(Woods) { dataFile = \"woods.forest\"; };\n" +
           scene + "Eye.setTransform(\"0 -120 8 1 0 0 0\");\n" + shots +
           "function startSession()\n"
           "{\n"
           "   new GameConnection(SceneClient);\n"
           "   echo(\"connect '\" @ SceneClient.connectLocal() @ \"'\");\n"
           "   Canvas.setContent(new GameTSCtrl(SceneView) { extent = \"800 600\"; });\n"
           "   schedule(500, 0, waitForGhosts, 0);\n"
           "}\n"
           "function waitForGhosts(%tries)\n"
           "{\n"
           "   if (SceneClient.getCount() >= " +
           std::to_string(ghosts) +
           " || %tries >= 100)\n"
           "   {\n"
           "      schedule(800, 0, firstShot);\n"
           "      return;\n"
           "   }\n"
           "   schedule(100, 0, waitForGhosts, %tries + 1);\n"
           "}\n"
           "startSession();\n";
}

/// Script lines of the shots: afterShotFrame(NEXT) calls the function NEXT
/// once a frame has been drawn since it was called, that is once the
/// screenshot asked for before it is written (the forest's counters start
/// again at every frame). A busy machine may take longer for a frame than
/// the shots' own intervals; after ten seconds NEXT is called all the same.
const char kShotFrames[] = "function afterShotFrame(%next, %tries)\n"
                           "{\n"
                           "   if (%tries == 0)\n"
                           "      $Forest::cellsRendered = -1;\n"
                           "   if ($Forest::cellsRendered == -1 && %tries < 500)\n"
                           "      return schedule(20, 0, afterShotFrame, %next, %tries + 1);\n"
                           "   call(%next);\n"
                           "}\n"
                           "function shotsDone()\n"
                           "{\n"
                           "   schedule(400, 0, quit);\n"
                           "}\n";

/// Shoots "ahead" once a frame has batched and drawn forest cells (a busy
/// machine may draw its first frames of the scene well after the ghosts
/// come; after ten seconds it shoots what there is), turns the camera
/// round once that shot is written and shoots "behind".
const std::string kTurningShots = std::string(kShotFrames) +
                                  "function firstShot(%tries)\n"
                                  "{\n"
                                  "   if (($Forest::cellsBatched == 0 || $Forest::cellsRendered == 0) && "
                                  "%tries < 200)\n"
                                  "      return schedule(50, 0, firstShot, %tries + 1);\n"
                                  "   screenShot(\"ahead\", \"PNG\");\n"
                                  "   echo(\"ghosts \" @ SceneClient.getCount());\n"
                                  "   echo(\"batched \" @ ($Forest::cellsBatched > 0) @ \" rendered \" @ "
                                  "($Forest::cellsRendered > 0));\n"
                                  "   afterShotFrame(\"turnRound\");\n"
                                  "}\n"
                                  "function turnRound()\n"
                                  "{\n"
                                  "   Eye.setTransform(\"0 -120 8 0 0 1 180\");\n"
                                  "   schedule(1500, 0, secondShot, 0);\n"
                                  "}\n"
                                  // A loaded machine may not have drawn the turned view yet:
                                  // wait for it at most ten seconds more.
                                  "function secondShot(%tries)\n"
                                  "{\n"
                                  "   if ($Forest::cellsBatched != 0 && %tries < 200)\n"
                                  "      return schedule(50, 0, secondShot, %tries + 1);\n"
                                  "   screenShot(\"behind\", \"PNG\");\n"
                                  "   echo(\"turned batched \" @ $Forest::cellsBatched);\n"
                                  "   afterShotFrame(\"shotsDone\");\n"
                                  "}\n";

/// A copy of the game folder with the terrain's maps, the tree's shape and
/// the planting file, and with sheets the tree's imposter sheets (green, an
/// hour newer than the shape, so current); empty when a tool failed (the
/// reason in why).
fs::path forestShotFolder(const char* tag, bool sheets, std::string& why)
{
    const fs::path folder = test::builtGameCopy(tag);
    const std::string at = "'" + folder.string() + "/";
    {
        test::ScriptEngine engine;
        test::writeFile(folder / "tree.dts", treeShapeBytes());
    }
    const std::string planting = (fs::path(test::dataFolder()) / "forest" / "planting.py").string();
    std::vector<std::string> commands = {"convert -size 256x256 xc:gray50 " + at + "height.png'",
                                         "convert -size 256x256 xc:white " + at + "all.png'",
                                         "convert -size 16x16 xc:blue " + at + "blue.png'",
                                         "python3 '" + planting + "' write " + at + "woods.forest' Tree" +
                                             treeArguments()};
    if (sheets)
    {
        commands.push_back("convert -size 128x128 xc:'rgb(30,160,60)' -define dds:compression=dxt5 " + at +
                           "tree.dts.imposter.dds'");
        commands.push_back("convert -size 128x128 xc:'rgb(128,128,255)' -define dds:compression=dxt5 " + at +
                           "tree.dts.imposter_normals.dds'");
    }
    for (const std::string& command : commands)
        if (const test::ProgramRun made = test::runCommand(command); made.status != 0)
        {
            why = command.substr(0, 200) + "\n" + made.output;
            return {};
        }
    if (sheets)
    {
        const auto now = fs::file_time_type::clock::now();
        fs::last_write_time(folder / "tree.dts", now - std::chrono::hours(2));
        fs::last_write_time(folder / "tree.dts.imposter.dds", now - std::chrono::hours(1));
        fs::last_write_time(folder / "tree.dts.imposter_normals.dds", now - std::chrono::hours(1));
    }
    return folder;
}

/// Every pixel of an 800 x 600 image, row by row; empty when convert could
/// not read it or it has another size.
std::vector<ShotPixel> shotPixels(const fs::path& png)
{
    const test::ProgramRun run = test::runCommand("convert '" + png.string() + "' -depth 8 rgb:-");
    std::vector<ShotPixel> pixels;
    if (run.status != 0 || run.output.size() != std::size_t(kShotWidth * kShotHeight * 3))
        return pixels;
    for (std::size_t i = 0; i < run.output.size(); i += 3)
        pixels.push_back(
            {std::uint8_t(run.output[i]), std::uint8_t(run.output[i + 1]), std::uint8_t(run.output[i + 2])});
    return pixels;
}

const ShotPixel& shotPixel(const std::vector<ShotPixel>& pixels, int x, int y)
{
    return pixels[std::size_t(y * kShotWidth + x)];
}

bool isTrunkRed(const ShotPixel& p)
{
    return p[0] >= 120 && p[1] <= 70 && p[2] <= 70;
}

/// The test's imposter sheets are green.
bool isImposterGreen(const ShotPixel& p)
{
    return p[1] >= 60 && p[1] > p[0] + 30 && p[1] > p[2] + 30;
}

bool samePixel(const ShotPixel& a, const ShotPixel& b)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > 8)
            return false;
    return true;
}

std::string describe(const ShotPixel& p)
{
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

/// Each test runs a script of its own in a fresh forest folder on a
/// virtual display; the folder goes with the test.
class ForestProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = test::roadShotToolsMissing(); !missing.empty())
            GTEST_SKIP() << missing;
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!mFolder.empty())
            fs::remove_all(mFolder, ignored);
    }
    /// Runs the script as "woods.cs" in a folder of forestShotFolder; mSkip
    /// tells when the display or its adapter is missing.
    void runForest(const char* tag, bool sheets, const std::string& script)
    {
        std::string why;
        mFolder = forestShotFolder(tag, sheets, why);
        ASSERT_FALSE(mFolder.empty()) << why;
        test::writeFile(mFolder / "woods.cs", script);
        mRun = test::runOnVirtualDisplay(mFolder, "woods.cs", "HOME='" + mFolder.string() + "' ");
        mSkip = test::virtualDisplaySkipReason(mRun);
    }
    std::vector<ShotPixel> shot(const char* name) const
    {
        return shotPixels(mFolder / "My Games" / "Vorlith" / (std::string(name) + ".png"));
    }

    fs::path mFolder;
    test::ProgramRun mRun;
    std::string mSkip;
};
} // namespace

// With a 90 degree view 800 pixels wide a tree 15 m ahead and 2.5 m to the
// left stands at column 333, 40 pixels wide, from row 200 to 360; the far
// trees, 24 m tall on a base 3 m below the eye, fill a band ending at about
// row 303, right of the near ones as well.
TEST_F(ForestProgram, NearTreesDrawWholeAndFarOnesAsImpostersUntilTheCameraTurns)
{
    ASSERT_NO_FATAL_FAILURE(
        runForest("vorlith_forest_shots", true, forestShotScript("", "", kTurningShots, 5)));
    if (!mSkip.empty())
        GTEST_SKIP() << mSkip;
    const test::ProgramRun& run = mRun;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "batched 1 rendered 1")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "turned batched 0")) << run.output;
    EXPECT_EQ(run.output.find("Failed to create imposters"), std::string::npos) << run.output;
    // The current sheets were kept, not captured again.
    EXPECT_LT(fs::last_write_time(mFolder / "tree.dts.imposter.dds"),
              fs::file_time_type::clock::now() - std::chrono::minutes(30));

    const std::vector<ShotPixel> ahead = shot("ahead");
    const std::vector<ShotPixel> behind = shot("behind");
    ASSERT_FALSE(ahead.empty()) << run.output;
    ASSERT_FALSE(behind.empty()) << run.output;

    // Trunk red where the front row's trees stand.
    for (const auto& [x, y] : {std::pair{333, 230}, std::pair{333, 330}, std::pair{200, 260}})
        EXPECT_TRUE(isTrunkRed(shotPixel(ahead, x, y)))
            << x << " " << y << ": " << describe(shotPixel(ahead, x, y));
    // The sky high above everything; over the far cells, right of the near
    // trees, most pixels are imposters and not sky.
    const ShotPixel sky = shotPixel(ahead, 600, 60);
    std::int32_t covered = 0;
    std::int32_t band = 0;
    for (int y = 290; y <= 299; ++y)
        for (int x = 450; x <= 650; ++x, ++band)
            covered += isImposterGreen(shotPixel(ahead, x, y));
    EXPECT_GT(covered, band / 2) << "sky " << describe(sky);
    // The band's end on the right is one straight edge: every imposter
    // quad is whole, its right half too.
    std::vector<int> bandRows;
    for (int y = 250; y <= 320; ++y)
        if (isImposterGreen(shotPixel(ahead, 600, y)))
            bandRows.push_back(y);
    ASSERT_GE(bandRows.size(), 8u);
    std::vector<int> ends;
    for (int y : {bandRows.front() + 2, (bandRows.front() + bandRows.back()) / 2, bandRows.back() - 2})
    {
        int x = 600;
        while (x + 1 < kShotWidth && isImposterGreen(shotPixel(ahead, x + 1, y)))
            ++x;
        ends.push_back(x);
    }
    EXPECT_LE(std::abs(ends[1] - ends[0]), 3) << ends[0] << " " << ends[1] << " " << ends[2];
    EXPECT_LE(std::abs(ends[1] - ends[2]), 3) << ends[0] << " " << ends[1] << " " << ends[2];
    std::int32_t skyCovered = 0;
    for (int x = 450; x <= 650; ++x)
        skyCovered += !samePixel(shotPixel(ahead, x, 120), sky);
    EXPECT_EQ(skyCovered, 0);

    // Turned round, no trunk is left where they stood.
    for (const auto& [x, y] : {std::pair{333, 230}, std::pair{333, 330}, std::pair{200, 260}})
        EXPECT_FALSE(isTrunkRed(shotPixel(behind, x, y)))
            << x << " " << y << ": " << describe(shotPixel(behind, x, y));
}

/// Two shots half a second apart (from the frame of the first).
const std::string kSwayShots = std::string(kShotFrames) + "function firstShot()\n"
                                                          "{\n"
                                                          "   screenShot(\"swayA\", \"PNG\");\n"
                                                          "   echo(\"ghosts \" @ SceneClient.getCount());\n"
                                                          "   afterShotFrame(\"swayLater\");\n"
                                                          "}\n"
                                                          "function swayLater()\n"
                                                          "{\n"
                                                          "   schedule(500, 0, secondShot);\n"
                                                          "}\n"
                                                          "function secondShot()\n"
                                                          "{\n"
                                                          "   screenShot(\"swayB\", \"PNG\");\n"
                                                          "   afterShotFrame(\"shotsDone\");\n"
                                                          "}\n";

// A radial wind emitter of radius 6 on the view's centre line sways the
// front tree 2.5 m left of it: the tree moves between two shots half a
// second apart, while the front tree 5 m further left, out of the emitter's
// reach, stays as it was.
TEST_F(ForestProgram, ARadialWindEmitterSwaysTheTreeBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(
        runForest("vorlith_forest_wind_shots", true,
                  forestShotScript("windScale = 1; trunkBendScale = 0.02; branchAmp = 0.5; detailAmp = 0.5; "
                                   "detailFreq = 1; mass = 5; rigidity = 10;",
                                   "new ForestWindEmitter(Gust) { position = \"0 -106 5\"; radialEmitter = "
                                   "true; radius = 6; strength = 100;\n"
                                   "   gustStrength = 10; gustFrequency = 2; turbulenceStrength = 5; "
                                   "turbulenceFrequency = 2; };\n",
                                   kSwayShots, 6)));
    if (!mSkip.empty())
        GTEST_SKIP() << mSkip;
    const test::ProgramRun& run = mRun;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "ghosts 6")) << run.output;
    const std::vector<ShotPixel> first = shot("swayA");
    const std::vector<ShotPixel> second = shot("swayB");
    ASSERT_FALSE(first.empty()) << run.output;
    ASSERT_FALSE(second.empty()) << run.output;

    // Both trees are drawn, trunk red at their middles.
    for (const auto& [x, y] : {std::pair{333, 300}, std::pair{200, 300}})
    {
        EXPECT_TRUE(isTrunkRed(shotPixel(first, x, y)))
            << x << " " << y << ": " << describe(shotPixel(first, x, y));
        EXPECT_TRUE(isTrunkRed(shotPixel(second, x, y)))
            << x << " " << y << ": " << describe(shotPixel(second, x, y));
    }
    auto changed = [&](int left, int right)
    {
        std::int32_t n = 0;
        for (int y = 150; y <= 300; ++y)
            for (int x = left; x <= right; ++x)
                n += !samePixel(shotPixel(first, x, y), shotPixel(second, x, y));
        return n;
    };
    int minX = kShotWidth, maxX = -1, minY = kShotHeight, maxY = -1;
    for (int y = 0; y < kShotHeight; ++y)
        for (int x = 0; x < kShotWidth; ++x)
            if (!samePixel(shotPixel(first, x, y), shotPixel(second, x, y)))
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // The tree outside the radius stays all but still: a frame drawn while
    // the machine is busy may catch a few of its edge pixels in another
    // state, never a sway like the one beside the emitter.
    const std::int32_t beside = changed(290, 380);
    const std::int32_t outside = changed(160, 240);
    EXPECT_GT(beside, 20) << minX << " " << minY << " " << maxX << " " << maxY;
    EXPECT_LT(outside * 5, beside) << outside << " " << beside;
}

// Without cached sheets the program captures the tree's imposter from its
// mesh detail when the shape loads: the sheets it writes hold opaque
// pixels, and the far trees show the trunk's red where the imposters stand.
TEST_F(ForestProgram, TheProgramCapturesTheImposterSheetsItDrawsFarOff)
{
    ASSERT_NO_FATAL_FAILURE(
        runForest("vorlith_forest_captured_shots", false, forestShotScript("", "", kTurningShots, 5)));
    if (!mSkip.empty())
        GTEST_SKIP() << mSkip;
    const test::ProgramRun& run = mRun;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "batched 1 rendered 1")) << run.output;
    EXPECT_EQ(run.output.find("Failed to create imposters"), std::string::npos) << run.output;
    // The largest alpha of the colour sheet: 1 where the trunk was captured.
    const test::ProgramRun alpha =
        test::runCommand("convert '" + (mFolder / "tree.dts.imposter.dds").string() +
                         "' -channel A -separate -format '%[fx:maxima]' info:");
    EXPECT_EQ(alpha.status, 0) << alpha.output;
    EXPECT_EQ(alpha.output, "1");
    EXPECT_TRUE(fs::is_regular_file(mFolder / "tree.dts.imposter_normals.dds"));

    const std::vector<ShotPixel> ahead = shot("ahead");
    ASSERT_FALSE(ahead.empty()) << run.output;
    std::int32_t imposters = 0;
    for (int y = 270; y <= 303; ++y)
        for (int x = 450; x <= 650; ++x)
            imposters += isTrunkRed(shotPixel(ahead, x, y));
    EXPECT_GT(imposters, 200);
    std::int32_t sky = 0;
    for (int x = 450; x <= 650; ++x)
        sky += isTrunkRed(shotPixel(ahead, x, 120));
    EXPECT_EQ(sky, 0);
}
