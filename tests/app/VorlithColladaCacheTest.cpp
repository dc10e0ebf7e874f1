// A modder's COLLADA model in the game folder, placed in the crypt by a play
// script: the first start imports it (its cache and "materials.cs" written
// beside it), the second draws the same pixels from the cache with the
// materials the import wrote, a unit set in the model's companion script is
// the shape's on the next start, and without its materials script the model
// shows the warning material.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/solidPng.h"
#include "support/tempFolder.h"

namespace collada_cache_test
{
namespace fs = std::filesystem;

/// A cube of half-size 1 with normals and texture coordinates whose one
/// material, "paint", samples crate.png: no file is named after the material,
/// so only its Material maps it.
std::string crateDocument()
{
    // The three strings grow together, face by face. A face adds four positions of its own, one
    // normal and six index triples, so the order of the loops fixes the numbers that the indices
    // refer to.
    std::string positions, normals;
    std::string indices;
    int corner = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1})
        {
            // The two axes of the face follow its own axis cyclically: axis 0 gives 1 and 2, axis
            // 2 gives 0 and 1. With that order the corners run counter-clockwise seen from the
            // positive side.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            int around[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            // A face on the negative side is seen from the other direction, so exchanging the
            // second and fourth corners turns the winding round and keeps the triangles facing
            // outwards.
            if (sign < 0)
                std::swap(around[1], around[3]);
            for (const auto& at : around)
            {
                // For axis 0 and sign -1 the first corner gives "-1 -1 -1 ". The trailing space
                // separates it from the next value.
                int point[3] = {0, 0, 0};
                point[axis] = sign;
                point[u] = at[0];
                point[v] = at[1];
                for (int k : point)
                    positions += std::to_string(k) + " ";
            }
            int normal[3] = {0, 0, 0};
            normal[axis] = sign;
            for (int k : normal)
                normals += std::to_string(k) + " ";
            // Numbers the faces 0 to 5 in the order their normals are appended: axis 1 with sign 1
            // gives 3, the fourth normal.
            const int face = axis * 2 + (sign > 0);
            // Splits the four corners into two triangles that share the diagonal from 0 to 2. Each
            // vertex writes position, normal and texture coordinate, in the order of the offsets
            // 0, 1 and 2 in the document. On the second face, where corner is 4, t = 2 writes "6 1
            // 2 ".
            for (int t : {0, 1, 2, 0, 2, 3})
                indices +=
                    std::to_string(corner + t) + " " + std::to_string(face) + " " + std::to_string(t) + " ";
            // After six faces this reaches 24, the position count given to the source below.
            corner += 4;
        }
    // Here count is the number of points, not of floats, and params has one letter for each
    // component. 24 points with "XYZ" give a stride of 3 and an array count of 72.
    auto source = [](const std::string& id, const std::string& values, int count, const char* params)
    {
        std::string fields;
        for (const char* p = params; *p; ++p)
            fields += std::string("<param name=\"") + *p + "\" type=\"float\"/>";
        const int stride = int(std::char_traits<char>::length(params));
        return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" +
               std::to_string(count * stride) + "\">" + values +
               "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
               std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\">" + fields +
               "</accessor></technique_common></source>";
    };
    // The picture is reached through a chain of ids: symbol m is bound to paint-mat, which uses
    // paint-fx, whose sampler leads through the surface to crate-img and crate.png. An id changed
    // in one place has to be changed where it is referred to.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
           "<asset><up_axis>Z_UP</up_axis></asset>"
           "<library_images><image id=\"crate-img\"><init_from>crate.png</init_from></image></library_images>"
           "<library_effects><effect id=\"paint-fx\"><profile_COMMON><newparam sid=\"surface\"><surface "
           "type=\"2D\"><init_from>crate-img</init_from></surface></newparam><newparam sid=\"sampler\">"
           "<sampler2D><source>surface</source></sampler2D></newparam><technique sid=\"t\"><lambert><diffuse>"
           "<texture texture=\"sampler\" texcoord=\"uv\"/></diffuse></lambert></technique></profile_COMMON>"
           "</effect></library_effects>"
           "<library_materials><material id=\"paint-mat\" name=\"paint\"><instance_effect url=\"#paint-fx\"/>"
           "</material></library_materials>"
           "<library_geometries><geometry id=\"box\"><mesh>" +
           source("box-p", positions, 24, "XYZ") + source("box-n", normals, 6, "XYZ") +
           source("box-t", "0 0 1 0 1 1 0 1", 4, "ST") +
           "<vertices id=\"box-v\"><input semantic=\"POSITION\" source=\"#box-p\"/></vertices>"
           "<triangles count=\"12\" material=\"m\"><input semantic=\"VERTEX\" source=\"#box-v\" "
           "offset=\"0\"/>"
           "<input semantic=\"NORMAL\" source=\"#box-n\" offset=\"1\"/><input semantic=\"TEXCOORD\" "
           "source=\"#box-t\" offset=\"2\" set=\"0\"/><p>" +
           indices +
           "</p></triangles></mesh></geometry></library_geometries>"
           "<library_visual_scenes><visual_scene id=\"s\"><node id=\"crate\" "
           "name=\"crate\"><instance_geometry "
           "url=\"#box\"><bind_material><technique_common><instance_material symbol=\"m\" "
           "target=\"#paint-mat\"/>"
           "</technique_common></bind_material></instance_geometry></node></visual_scene>"
           "</library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>\n";
}

// Placed on the crypt's floor in the middle of the view, its box printed.
const char kPlayScript[] = "new TSStatic(ModCrate) { shapeName = \"art/shapes/mods/crate.dae\"; "
                           "position = \"0 1 1\"; };\n"
                           "MissionGroup.add(ModCrate);\n"
                           "echo(\"crate box \" @ ModCrate.getObjectBox());\n";

// The pixel functions below take the row length from these constants and not from the image, so a
// shot must have this size before it is passed to them.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// What one start of the game leaves for the checks. The shot is empty when no picture could be
// read, and a skip reason that is not empty means the run cannot be judged here.
struct Start
{
    test::ProgramRun run;
    std::optional<test::RgbImage> shot;
    std::string skipReason;
};

// The folder is left as the run leaves it, so the next start finds the cache and scripts of the
// one before. Each start needs its own name, or a shot left by an earlier start could be taken for
// the new one. The timeout ends a hanging game after 170 seconds and kills it 10 seconds later if
// it is still there.
Start startGame(const fs::path& folder, const std::string& name)
{
    Start start;
    start.run = test::runProgram(
        folder, "main.cs -level crypt -lighting basic -frames 30 -shot " + name + " -play crate.cs",
        "SDL_VIDEODRIVER=offscreen timeout -k 10 170 ");
    start.skipReason = test::virtualDisplaySkipReason(start.run);
    start.shot = test::readRgbImage(folder / "My Games" / "Vorlith" / (name + ".png"));
    return start;
}

/// How many pixels of the frame's middle differ between the shots by more
/// than the rounding of the light.
int differingMidFrame(const test::RgbImage& a, const test::RgbImage& b)
{
    // The middle third each way is columns 266 to 532 and rows 200 to 399, 53,400 pixels in all.
    int count = 0;
    for (int y = kHeight / 3; y < kHeight * 2 / 3; ++y)
        for (int x = kWidth / 3; x < kWidth * 2 / 3; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const std::size_t at = (std::size_t(y) * kWidth + std::size_t(x)) * 3 + std::size_t(c);
                // The cast to std::uint8_t keeps bytes of 128 and above positive even if they are
                // stored as signed. A difference of 2 in a channel still passes; 3 counts.
                if (std::abs(int(std::uint8_t(a.rgb[at])) - int(std::uint8_t(b.rgb[at]))) > 2)
                {
                    ++count;
                    // Leaves only the channel loop, so a pixel that differs in several channels is
                    // counted once.
                    break;
                }
            }
    return count;
}

/// Pixels of the frame's middle whose red, green and blue satisfy is.
template <class Is>
int midFramePixels(const test::RgbImage& shot, Is is)
{
    int count = 0;
    for (int y = kHeight / 3; y < kHeight * 2 / 3; ++y)
        for (int x = kWidth / 3; x < kWidth * 2 / 3; ++x)
        {
            const std::size_t at = (std::size_t(y) * kWidth + std::size_t(x)) * 3;
            count += is(int(std::uint8_t(shot.rgb[at])), int(std::uint8_t(shot.rgb[at + 1])),
                        int(std::uint8_t(shot.rgb[at + 2])));
        }
    return count;
}

/// In the picture's orange.
bool orange(int r, int g, int b)
{
    // The picture's 200, 100, 50 passes, and so does the same colour at half the light: 100 > 80
    // and 50 > 45. Grey fails at the first comparison.
    return r > g + 30 && g > b + 20;
}

/// In the warning picture's magenta.
bool magenta(int r, int g, int b)
{
    // Red and blue must each be more than twice the green, so grey and white fail at any
    // brightness, and the crate's orange fails on its blue.
    return r > 2 * g + 20 && b > 2 * g + 20;
}

// The four starts share one folder and build on each other: the second needs the cache and
// materials of the first, the third a changed companion script, the fourth a removed materials
// script. Their order cannot be changed.
TEST(VorlithColladaCache, AModelDrawsTheSameFromItsCacheAndTakesItsCompanionsUnitNextStart)
{
    if (!test::imageMagickPresent())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the shots cannot be read";
    const fs::path folder = test::builtGameCopy("vorlith_collada_cache");
    const fs::path models = folder / "art" / "shapes" / "mods";
    test::writeFile(models / "crate.dae", crateDocument());
    // The colour has to satisfy orange() above, also after the level's light has darkened it.
    test::writeFile(models / "crate.png", test::solidPngBytes(4, 4, ColorI(200, 100, 50, 255)));
    test::writeFile(folder / "crate.cs", kPlayScript);

    const Start first = startGame(folder, "first");
    if (!first.skipReason.empty())
        GTEST_SKIP() << first.skipReason;
    EXPECT_EQ(first.run.status, 0) << first.run.output;
    EXPECT_TRUE(
        test::hasLine(first.run.output, "Writing cached COLLADA shape to art/shapes/mods/crate.cached.dts"))
        << first.run.output;
    EXPECT_TRUE(fs::exists(models / "materials.cs"));
    // The game's scripts take the import's progress.
    EXPECT_EQ(first.run.output.find("updateTSShapeLoadProgress: Unknown command."), std::string::npos)
        << first.run.output;
    EXPECT_TRUE(test::hasLine(first.run.output, "crate box -1 -1 -1 1 1 1")) << first.run.output;
    // This stops the test if there is no shot, since the lines below dereference it.
    ASSERT_TRUE(first.shot.has_value()) << first.run.output;
    ASSERT_EQ(first.shot->width, kWidth);
    ASSERT_EQ(first.shot->height, kHeight);
    EXPECT_GT(midFramePixels(*first.shot, orange), 1000) << "the crate in its own picture's colour";

    const Start second = startGame(folder, "second");
    EXPECT_EQ(second.run.status, 0) << second.run.output;
    EXPECT_FALSE(
        test::hasLine(second.run.output, "Writing cached COLLADA shape to art/shapes/mods/crate.cached.dts"))
        << second.run.output;
    EXPECT_EQ(second.run.output.find("Unable to find material"), std::string::npos) << second.run.output;
    ASSERT_TRUE(second.shot.has_value()) << second.run.output;
    // Zero means that no pixel of the middle goes beyond the tolerance of 2 for each channel, not
    // that the files are identical.
    EXPECT_EQ(differingMidFrame(*first.shot, *second.shot), 0);

    // The companion script doubles the unit: the cache was made with another.
    test::writeFile(models / "crate.cs", "singleton TSShapeConstructor(ModCrateDae)\n{\n"
                                         "   baseShape = \"./crate.dae\";\n   unit = \"2\";\n};\n");
    // The changed unit must show twice: the cache is written again, and the half-size of 1 becomes
    // 2 in the printed box.
    const Start third = startGame(folder, "third");
    EXPECT_EQ(third.run.status, 0) << third.run.output;
    EXPECT_TRUE(
        test::hasLine(third.run.output, "Writing cached COLLADA shape to art/shapes/mods/crate.cached.dts"))
        << third.run.output;
    EXPECT_TRUE(test::hasLine(third.run.output, "crate box -2 -2 -2 2 2 2")) << third.run.output;

    // Without its materials script the cached crate is drawn with the
    // warning material, and the run says so once.
    fs::remove(models / "materials.cs");
    // The companion script is still in place, so this start draws the crate at the doubled size.
    const Start fourth = startGame(folder, "fourth");
    EXPECT_EQ(fourth.run.status, 0) << fourth.run.output;
    // Counts the message anywhere in the output. Moving one character past each match keeps the
    // search from finding the same one again.
    std::size_t said = 0;
    for (std::size_t at = 0;
         (at = fourth.run.output.find("Unable to find material", at)) != std::string::npos; ++at)
        ++said;
    EXPECT_EQ(said, 1u) << fourth.run.output;
    EXPECT_TRUE(test::hasLine(fourth.run.output,
                              "[MaterialList::mapMaterials] Unable to find material for texture: paint"))
        << fourth.run.output;
    ASSERT_TRUE(fourth.shot.has_value()) << fourth.run.output;
    EXPECT_GT(midFramePixels(*fourth.shot, magenta), 1000);
    std::error_code error;
    // The overload with an error code does not throw on a file system error, so a failed clean-up
    // does not fail the test.
    fs::remove_all(folder, error);
}
} // namespace collada_cache_test
