// Documents made to hurt the importer: each is refused with a line naming
// its file, caches nothing, and costs bounded time and memory, measured with
// the process's own counters (processor time and peak resident size).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "materials/materialManager.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "ts/collada/colladaAppSequence.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/loader/tsShapeLoader.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace
{
/// A value of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when absent.
long hostileStatusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

/// Processor time this process has used, user and system, in seconds.
double hostileProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct HostileCost
{
    double seconds = 0.0;
    long peakKiBAboveBase = 0;
    bool measured = false;
};

/// What run costs: the processor time it took and how far the peak
/// resident size rose above the size before it (the peak is reset first).
HostileCost hostileCostOf(const std::function<void()>& run)
{
    HostileCost cost;
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        cost.measured = bool(clear);
    }
    const long base = hostileStatusKiB("VmRSS");
    const double start = hostileProcessSeconds();
    run();
    cost.seconds = hostileProcessSeconds() - start;
    cost.peakKiBAboveBase = hostileStatusKiB("VmHWM") - base;
    cost.measured = cost.measured && base >= 0;
    return cost;
}

/// A hostile document the COLLADA fuzz targets start from.
fs::path hostileSeed(const std::string& name)
{
    return fs::path(test::gameFolder()).parent_path() / "fuzz" / "corpus" / "ColladaHostile" / name;
}
} // namespace

class ColladaHostileDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { ColladaUtils::importOptions().reset(); }
    void TearDown() override
    {
        Con::setVariableText("$pref::Collada::MaxDocumentSize", "");
        Con::setVariableText("$pref::Collada::MaxArchiveRatio", "");
    }

    std::string full(const std::string& name) const { return "c:" + (mRoot / name).string(); }
    /// Writes text as the document name, without a cache of an earlier one,
    /// and imports it into shape: what the import cost.
    HostileCost importFresh(const std::string& name, const std::string& text, TSShape*& shape)
    {
        test::writeFile(mRoot / name, text);
        fs::remove(mRoot / (fs::path(name).stem().string() + ".cached.dts"));
        return hostileCostOf([&] { shape = importColladaShape(Quenor::Path(full(name).c_str())); });
    }

    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MaterialManager mManager;
    test::TempFolder mRoot{"collada_hostile"};
};

TEST_F(ColladaHostileDocumentTest, EachIsRefusedWithItsFileNamedInBoundedTimeAndMemory)
{
    test::writeFile(mRoot / "outside.dae", test::fileBytes(hostileSeed("self.dae")));
    struct Case
    {
        const char* name;
        /// The line the refusal gives, with {file} for the file's full name.
        std::string line;
        bool shape;
        ConsoleLogEntry::Level level = ConsoleLogEntry::Error;
    };
    const std::string parse = "Error: Could not parse {file}: ";
    const Case cases[] = {
        // Entities of entities: 10^9 copies of a word.
        {"laughs.dae", parse + "a document type declaration is not accepted (line 2)", false},
        // An entity naming a local file.
        {"entity.dae", parse + "a document type declaration is not accepted (line 2)", false},
        // A megabyte of '<' followed by spaces.
        {"openings.dae", parse + "a '<' begins no tag (line 2)", false},
        // 821 bytes claiming 10^9 vertices and triangles.
        {"billion.dae", parse + "a count claims more items than the whole document could hold (line 2)",
         false},
        // A node instancing itself through the document's own file.
        {"self.dae",
         "Skipping instance_node with url=self.dae#part: it instances its own ancestor or nests too deep",
         true, ConsoleLogEntry::Warning},
        {"outside.dae", "Error: Failed to load external reference: ../outside.dae", true},
        // A 4 KiB member inflating to 4 MiB.
        {"inflated.kmz",
         "Error: Could not read sketchup_inflated:/models/inflated.dae into memory: it inflates from 4271 to "
         "4194543 bytes in the archive {file}, more than $pref::Collada::MaxArchiveRatio (200) times",
         false},
        // A member whose record claims 20 MB stored in an archive of 288
        // bytes, inflating to 3 GB.
        // The archive named as the system names it.
        {"lying.kmz", "ZipFileSystem: failed to open zip archive {native}", false},
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string("models/") + c.name;
        const std::string text = test::fileBytes(hostileSeed(c.name));
        ASSERT_FALSE(text.empty()) << hostileSeed(c.name);
        test::writeFile(mRoot / name, text);
        test::LogCapture log;
        TSShape* shape = nullptr;
        const HostileCost cost =
            hostileCostOf([&] { shape = importColladaShape(Quenor::Path(full(name).c_str())); });
        EXPECT_EQ(shape != nullptr, c.shape) << c.name;
        delete shape;
        std::string line = c.line;
        if (const std::size_t at = line.find("{file}"); at != std::string::npos)
            line.replace(at, 6, full(name));
        if (const std::size_t at = line.find("{native}"); at != std::string::npos)
            line.replace(at, 8, (mRoot / name).string());
        EXPECT_TRUE(log.contains(c.level, line)) << c.name << ": " << line;
        if (!c.shape)
        {
            EXPECT_FALSE(fs::exists(mRoot / "models" / (fs::path(c.name).stem().string() + ".cached.dts")))
                << c.name;
        }
        ASSERT_TRUE(cost.measured);
        EXPECT_LT(cost.seconds, 1.0) << c.name;
        EXPECT_LT(cost.peakKiBAboveBase, 64 * 1024) << c.name;
    }
}

// An archive whose only document is named outside its tree, or that holds
// none: the line names the archive and the rule it breaks.
TEST_F(ColladaHostileDocumentTest, AnArchiveWithoutADocumentToReadIsNamedWithItsRule)
{
    const std::string zip = "import sys, zipfile\n"
                            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                            "    z.writestr('../up.dae', '<COLLADA/>')\n"
                            "with zipfile.ZipFile(sys.argv[2], 'w') as z:\n"
                            "    z.writestr('readme.txt', 'no document')\n";
    test::writeFile(mRoot / "zip.py", zip);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (mRoot / "zip.py").string() + "' '" +
                           (mRoot / "up.kmz").string() + "' '" + (mRoot / "none.kmz").string() + "'")
                              .c_str()),
              0);
    const struct
    {
        const char* name;
        const char* rule;
    } cases[] = {
        {"up.kmz", "the archive holds no \"*.dae\" document named inside its tree"},
        {"none.kmz", "the archive holds no \"*.dae\" document named inside its tree"},
    };
    for (const auto& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(importColladaShape(Quenor::Path(full(c.name).c_str())), nullptr) << c.name;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "Error: Could not read " + full(c.name) + " into memory: " + c.rule))
            << c.name;
        for (const test::LoggedLine& line : log.lines())
            EXPECT_EQ(line.text.find("read  into"), std::string::npos) << line.text;
        if (std::string(c.name) == "up.kmz")
        {
            EXPECT_TRUE(log.contains("ZipArchive::addEntryToTree - " + full(c.name) +
                                     ": Ignoring member ../up.dae: its name leaves the archive."));
        }
    }
}

TEST_F(ColladaHostileDocumentTest, DocumentsAndMembersPastTheSettingsAreRefused)
{
    // A valid document of 2,000 bytes, alone and in an archive.
    std::string document = test::fileBytes(hostileSeed("outside.dae"));
    const std::size_t end = document.rfind("</COLLADA>");
    ASSERT_NE(end, std::string::npos);
    document.insert(end, std::string(2000 - document.size(), ' '));
    ASSERT_EQ(document.size(), 2000u);
    test::writeFile(mRoot / "big.dae", document);
    const std::string zip = "import sys, zipfile\n"
                            "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                            "    z.writestr('big.dae', open(sys.argv[1]).read())\n";
    test::writeFile(mRoot / "zip.py", zip);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (mRoot / "zip.py").string() + "' '" +
                           (mRoot / "big.dae").string() + "' '" + (mRoot / "big.kmz").string() + "'")
                              .c_str()),
              0);

    struct Case
    {
        const char* size;
        const char* ratio;
        const char* name;
        std::string line;
    };
    const Case cases[] = {
        {"1999", "", "big.dae",
         "Error: Could not read " + full("big.dae") +
             " into memory: its 2000 bytes are more than $pref::Collada::MaxDocumentSize (1999)"},
        {"1999", "", "big.kmz",
         "Error: Could not read sketchup_big:/big.dae into memory: its 2000 bytes are more than "
         "$pref::Collada::MaxDocumentSize (1999)"},
        // Bounds that are not positive whole numbers are the defaults.
        {"-5", "0", "big.dae", ""},
        {"lots", "", "big.kmz", ""},
    };
    for (const Case& c : cases)
    {
        Con::setVariableText("$pref::Collada::MaxDocumentSize", c.size);
        Con::setVariableText("$pref::Collada::MaxArchiveRatio", c.ratio);
        fs::remove(mRoot / "big.cached.dts");
        test::LogCapture log;
        TSShape* shape = importColladaShape(Quenor::Path(full(c.name).c_str()));
        EXPECT_EQ(shape != nullptr, c.line.empty()) << c.name << " " << c.size;
        delete shape;
        if (!c.line.empty())
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.line)) << c.line;
        }
    }
}

namespace
{
/// A mesh of triangles whose corners all share the one position and each
/// have a texture coordinate of their own: every corner is a vertex of its
/// own under the same position index. With skinned, the mesh is skinned and
/// that position has one influence per corner.
std::string sharedPositionDocument(std::size_t triangles, bool skinned)
{
    const std::size_t corners = 3 * triangles;
    std::string uvs, p, pairs;
    for (std::size_t i = 0; i < corners; ++i)
    {
        uvs += std::to_string(i) + " 0 ";
        p += "0 " + std::to_string(i) + " ";
        pairs += "0 0 ";
    }
    const std::string n = std::to_string(corners);
    std::string text =
        "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
        "version=\"1.4.1\"><library_geometries><geometry id=\"g\" name=\"g\"><mesh>"
        "<source id=\"pos\"><float_array id=\"pa\" count=\"3\">0 0 0</float_array><technique_common>"
        "<accessor source=\"#pa\" count=\"1\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
        "<param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common>"
        "</source><source id=\"uv\"><float_array id=\"ua\" count=\"" +
        std::to_string(2 * corners) + "\">" + uvs +
        "</float_array><technique_common><accessor source=\"#ua\" count=\"" + n +
        "\" stride=\"2\"><param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/></accessor>"
        "</technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/>"
        "</vertices><triangles count=\"" +
        std::to_string(triangles) +
        "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><input semantic=\"TEXCOORD\" "
        "source=\"#uv\" offset=\"1\" set=\"0\"/><p>" +
        p + "</p></triangles></mesh></geometry></library_geometries>";
    if (skinned)
        text += "<library_controllers><controller id=\"c\"><skin source=\"#g\"><source id=\"j\">"
                "<Name_array id=\"ja\" count=\"1\">bone</Name_array><technique_common><accessor "
                "source=\"#ja\" count=\"1\"><param name=\"JOINT\" type=\"name\"/></accessor>"
                "</technique_common></source><source id=\"w\"><float_array id=\"wa\" count=\"1\">1"
                "</float_array><technique_common><accessor source=\"#wa\" count=\"1\"><param "
                "name=\"WEIGHT\" type=\"float\"/></accessor></technique_common></source><joints><input "
                "semantic=\"JOINT\" source=\"#j\"/></joints><vertex_weights count=\"1\"><input "
                "semantic=\"JOINT\" source=\"#j\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#w\" "
                "offset=\"1\"/><vcount>" +
                n + "</vcount><v>" + pairs + "</v></vertex_weights></skin></controller></library_controllers>";
    text += std::string("<library_visual_scenes><visual_scene id=\"s\"><node id=\"bone\" sid=\"bone\" "
                        "name=\"bone\"><node id=\"n\" name=\"n\">") +
            (skinned ? "<instance_controller url=\"#c\"/>" : "<instance_geometry url=\"#g\"/>") +
            "</node></node></visual_scene></library_visual_scenes><scene><instance_visual_scene "
            "url=\"#s\"/></scene></COLLADA>\n";
    return text;
}
} // namespace

// Corners that all name one position, and a position with an influence per
// corner: each corner costs the same whatever the corners before it.
TEST_F(ColladaHostileDocumentTest, CornersSharingOnePositionCostWhatOtherCornersCost)
{
    const struct
    {
        const char* name;
        std::size_t triangles;
        bool skinned;
    } cases[] = {{"shared.dae", 30000, false}, {"influences.dae", 8000, true}};
    for (const auto& c : cases)
    {
        test::writeFile(mRoot / c.name, sharedPositionDocument(c.triangles, c.skinned));
        TSShape* shape = nullptr;
        const HostileCost cost = hostileCostOf([&] { shape = importColladaShape(Quenor::Path(full(c.name).c_str())); });
        ASSERT_NE(shape, nullptr) << c.name;
        EXPECT_EQ(shape->meshes.empty(), false) << c.name;
        delete shape;
        ASSERT_TRUE(cost.measured);
        EXPECT_LT(cost.seconds, 3.0) << c.name;
        EXPECT_LT(cost.peakKiBAboveBase, 256 * 1024) << c.name;
    }
}

namespace
{
/// A document of one library element holding body, and a scene of one node.
std::string oneNodeDocument(const std::string& library, const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\"><" +
           library + ">" + body + "</" + library +
           "><library_visual_scenes><visual_scene id=\"s\"><node id=\"n\" name=\"n\"/></visual_scene>"
           "</library_visual_scenes></COLLADA>\n";
}
} // namespace

// Clips each as long as one clip may be: together they may take no more
// samples than the shape's bound, and the clips past it are left out, each
// with a note.
TEST_F(ColladaHostileDocumentTest, ClipsTogetherTakeNoMoreSamplesThanTheShapeMay)
{
    constexpr int kClips = 100;
    std::string clips;
    for (int k = 0; k < kClips; ++k)
        clips += "<animation_clip id=\"c" + std::to_string(k) + "\" start=\"0\" end=\"40000\"/>";
    test::writeFile(mRoot / "clips.dae", oneNodeDocument("library_animation_clips", clips));
    TSShape* shape = nullptr;
    test::LogCapture log;
    const HostileCost cost = hostileCostOf([&] { shape = importColladaShape(Quenor::Path(full("clips.dae").c_str())); });
    ASSERT_NE(shape, nullptr);
    std::int64_t samples = 0;
    for (const TSShape::Sequence& sequence : shape->sequences)
        samples += std::int64_t(sequence.numKeyframes) + sequence.numGroundFrames;
    EXPECT_GT(shape->sequences.size(), 0u);
    EXPECT_LT(shape->sequences.size(), std::size_t(kClips));
    EXPECT_LE(samples, TSShapeLoader::MaxShapeSamples);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "TSShapeLoader - sequence 'c99' is left out: with it the shape's sequences would "
                             "take more than " +
                                 std::to_string(TSShapeLoader::MaxShapeSamples) + " samples"));
    delete shape;
    ASSERT_TRUE(cost.measured);
    EXPECT_LT(cost.peakKiBAboveBase, 512 * 1024);
}

namespace
{
/// A document's start up to the sampler "s" of one animation "a": key times
/// and X values, keys of each.
std::string animationHead(const std::string& times, const std::string& values, int keys)
{
    const std::string n = std::to_string(keys);
    return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\"><library_animations><animation id=\"a\"><source id=\"in\"><float_array "
           "id=\"ina\" count=\"" +
           n + "\">" + times + "</float_array><technique_common><accessor source=\"#ina\" count=\"" + n +
           "\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common></source><source "
           "id=\"out\"><float_array id=\"outa\" count=\"" +
           n + "\">" + values + "</float_array><technique_common><accessor source=\"#outa\" count=\"" + n +
           "\"><param name=\"X\" type=\"float\"/></accessor></technique_common></source><sampler id=\"s\">"
           "<input semantic=\"INPUT\" source=\"#in\"/><input semantic=\"OUTPUT\" source=\"#out\"/></sampler>";
}
} // namespace

// A curve of many keys sampled at as many times: each sample finds its
// segment without walking the keys before it.
TEST_F(ColladaHostileDocumentTest, ACurveOfManyKeysSamplesInTimeOfItsKeys)
{
    constexpr int kKeys = 200000;
    std::string times, values;
    for (int k = 0; k < kKeys; ++k)
    {
        times += std::to_string(k) + "e-2 ";
        values += std::to_string(k % 7) + " ";
    }
    test::writeFile(
        mRoot / "keys.dae",
        animationHead(times, values, kKeys) + "<channel source=\"#s\" target=\"n/t.X\"/></animation></library_animations>"
            "<library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\" name=\"n\"><translate sid=\"t\">0 0 0"
            "</translate></node></visual_scene></library_visual_scenes></COLLADA>\n");
    TSShape* shape = nullptr;
    const HostileCost cost = hostileCostOf([&] { shape = importColladaShape(Quenor::Path(full("keys.dae").c_str())); });
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->sequences.size(), 1u);
    EXPECT_GT(shape->sequences[0].numKeyframes, kKeys / 2);
    delete shape;
    ASSERT_TRUE(cost.measured);
    EXPECT_LT(cost.seconds, 5.0);
}

// Channels that all share one sampler of many keys, in a clip that
// instances their animation twice: the keys are read once, and each channel
// is bound once.
TEST_F(ColladaHostileDocumentTest, ChannelsSharingOneSourceReadItsKeysOnce)
{
    constexpr int kKeys = 50000, kChannels = 20000;
    std::string times, values, channels;
    for (int k = 0; k < kKeys; ++k)
    {
        times += std::to_string(k) + "e-9 ";
        values += "0 ";
    }
    for (int k = 0; k < kChannels; ++k)
        channels += "<channel source=\"#s\" target=\"n/t.X\"/>";
    test::writeFile(
        mRoot / "channels.dae",
        animationHead(times, values, kKeys) + channels +
            "</animation></library_animations><library_animation_clips><animation_clip id=\"c\">"
            "<instance_animation url=\"#a\"/><instance_animation url=\"#a\"/></animation_clip>"
            "</library_animation_clips><library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\" "
            "name=\"n\"><translate sid=\"t\">0 0 0</translate></node></visual_scene></library_visual_scenes>"
            "</COLLADA>\n");
    TSShape* shape = nullptr;
    const HostileCost cost =
        hostileCostOf([&] { shape = importColladaShape(Quenor::Path(full("channels.dae").c_str())); });
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->sequences.size(), 1u);
    delete shape;
    ASSERT_TRUE(cost.measured);
    EXPECT_LT(cost.seconds, 5.0);
    EXPECT_LT(cost.peakKiBAboveBase, 512 * 1024);
}

// Animations without ids ahead of animations holding the ids the repair
// would give them: each taken id is tried once, not once per animation.
TEST_F(ColladaHostileDocumentTest, AnimationsWithoutIdsTryEachTakenIdOnce)
{
    constexpr int kAnimations = 20000;
    std::string animations;
    for (int k = 0; k < kAnimations; ++k)
        animations += "<animation/>";
    for (int k = 0; k < kAnimations; ++k)
        animations += "<animation id=\"dummy-animation-id" + std::to_string(k) + "\"/>";
    test::writeFile(mRoot / "ids.dae", oneNodeDocument("library_animations", animations));
    TSShape* shape = nullptr;
    const HostileCost cost = hostileCostOf([&] { shape = importColladaShape(Quenor::Path(full("ids.dae").c_str())); });
    ASSERT_NE(shape, nullptr);
    delete shape;
    ASSERT_TRUE(cost.measured);
    EXPECT_LT(cost.seconds, 5.0);
}

// Clips that each instance one animation of many channels: each clip binds
// its own curves, until all clips together would bind more channels than a
// load may; that clip and the ones after it are left out, with one note.
// The first clip binds all it instances, however many.
TEST_F(ColladaHostileDocumentTest, ClipsOfOneAnimationOfManyChannelsBindNoMoreThanTheLoadMay)
{
    const struct
    {
        int clips;
        int channels;
    } cases[] = {{20000, 20000}, {3, int(MaxBoundAnimationElements) + 5000}};
    for (const auto& c : cases)
    {
        std::string channels, clips;
        for (int k = 0; k < c.channels; ++k)
            channels += "<channel source=\"#s\" target=\"n/t.X\"/>";
        for (int k = 0; k < c.clips; ++k)
            clips += "<animation_clip id=\"c" + std::to_string(k) +
                     "\"><instance_animation url=\"#a\"/></animation_clip>";
        TSShape* shape = nullptr;
        test::LogCapture log;
        const HostileCost cost = importFresh(
            "bindings.dae",
            animationHead("0 1e-6", "0 1", 2) + channels +
                "</animation></library_animations><library_animation_clips>" + clips +
                "</library_animation_clips><library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\" "
                "name=\"n\"><translate sid=\"t\">0 0 0</translate></node></visual_scene>"
                "</library_visual_scenes></COLLADA>\n",
            shape);
        ASSERT_NE(shape, nullptr) << c.channels;
        // Each clip binds the animation and its channels.
        const int bound = std::max(1, int(MaxBoundAnimationElements / (1 + c.channels)));
        EXPECT_EQ(shape->sequences.size(), std::size_t(bound)) << c.channels;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "Leaving out animation_clip 'c" + std::to_string(bound) + "' and the " +
                                     std::to_string(c.clips - bound - 1) +
                                     " after it: with them the clips would bind more than " +
                                     std::to_string(MaxBoundAnimationElements) + " channels and animations"))
            << c.channels;
        delete shape;
        ASSERT_TRUE(cost.measured);
        EXPECT_LT(cost.seconds, 5.0) << c.channels;
        EXPECT_LT(cost.peakKiBAboveBase, 512 * 1024) << c.channels;
    }
}

namespace
{
constexpr const char* kVisibilityNote = "Warning: Creating missing visibility animation target: ";

/// The lines of log that isNote takes; none may tell of a target left
/// unresolved.
std::size_t resolvedTargetNotes(const test::LogCapture& log, const std::function<bool(const std::string&)>& isNote)
{
    std::size_t notes = 0;
    for (const test::LoggedLine& line : log.lines())
    {
        notes += isNote(line.text);
        EXPECT_EQ(line.text.find("Failed to resolve"), std::string::npos) << line.text;
    }
    return notes;
}
} // namespace

// Visibility channels of a node of many children, whose visibility the
// document's repair makes: each target is searched for below the node once,
// not once per channel, and the channels get what they got before.
TEST_F(ColladaHostileDocumentTest, VisibilityChannelsOfANodeOfManyChildrenSearchBelowItOnce)
{
    constexpr int kChildren = 5000, kChannels = 5000;
    std::string children;
    for (int k = 0; k < kChildren; ++k)
        children += "<node id=\"k" + std::to_string(k) + "\" sid=\"k" + std::to_string(k) +
                    "\"><translate sid=\"t\">0 0 0</translate></node>";
    const struct
    {
        const char* target;
        /// Channels named as written are pointed at the sid the repair makes.
        std::size_t notes;
    } cases[] = {{"n/visibility", 1}, {"n/VISIBILITY", kChannels}};
    for (const auto& c : cases)
    {
        std::string channels;
        for (int k = 0; k < kChannels; ++k)
            channels += std::string("<channel source=\"#s\" target=\"") + c.target + "\"/>";
        TSShape* shape = nullptr;
        test::LogCapture log;
        const HostileCost cost =
            importFresh("visibility.dae",
                        animationHead("0 1", "0 1", 2) + channels +
                            "</animation></library_animations><library_visual_scenes>"
                            "<visual_scene id=\"vs\"><node id=\"n\" name=\"n\">" +
                            children + "</node></visual_scene></library_visual_scenes></COLLADA>\n",
                        shape);
        ASSERT_NE(shape, nullptr) << c.target;
        delete shape;
        const std::string note = std::string(kVisibilityNote) + c.target;
        EXPECT_EQ(resolvedTargetNotes(log, [&](const std::string& text) { return text == note; }), c.notes)
            << c.target;
        ASSERT_TRUE(cost.measured);
        EXPECT_LT(cost.seconds, 5.0) << c.target;
        EXPECT_LT(cost.peakKiBAboveBase, 512 * 1024) << c.target;
    }
}

// Channels each naming another target below one node of many children: each
// target is found below the node without walking it again, in the binding
// and in the visibility repair, and each channel drives what it named.
TEST_F(ColladaHostileDocumentTest, ChannelsOfManyTargetsBelowOneNodeFindThemWithoutWalkingItEachTime)
{
    constexpr int kChildren = 5000;
    std::string children;
    for (int k = 0; k < kChildren; ++k)
        children += "<node id=\"k" + std::to_string(k) + "\" sid=\"s" + std::to_string(k) +
                    "\"><translate sid=\"t\">0 0 0</translate></node>";
    const struct
    {
        const char* member;
        /// Whether each target is one the repair makes.
        bool repaired;
    } cases[] = {{"t.X", false}, {"visibility", true}};
    for (const auto& c : cases)
    {
        std::string channels;
        for (int k = 0; k < kChildren; ++k)
            channels += "<channel source=\"#s\" target=\"n/s" + std::to_string(k) + "/" + c.member + "\"/>";
        TSShape* shape = nullptr;
        test::LogCapture log;
        const HostileCost cost =
            importFresh("targets.dae",
                        animationHead("0 1", "0 1", 2) + channels +
                            "</animation></library_animations><library_visual_scenes>"
                            "<visual_scene id=\"vs\"><node id=\"n\" name=\"n\">" +
                            children + "</node></visual_scene></library_visual_scenes></COLLADA>\n",
                        shape);
        ASSERT_NE(shape, nullptr) << c.member;
        ASSERT_EQ(shape->sequences.size(), 1u) << c.member;
        if (!c.repaired)
        {
            // Every child the shape keeps moves.
            std::int32_t moved = 0;
            for (std::int32_t node = 1; node < std::int32_t(shape->nodes.size()); ++node)
                moved += shape->sequences[0].translationNodes.test(node);
            EXPECT_EQ(moved, std::int32_t(shape->nodes.size()) - 1);
        }
        delete shape;
        const std::string note = std::string(kVisibilityNote) + "n/s";
        EXPECT_EQ(resolvedTargetNotes(log, [&](const std::string& text) { return text.rfind(note, 0) == 0; }),
                  c.repaired ? std::size_t(kChildren) : 0u)
            << c.member;
        ASSERT_TRUE(cost.measured);
        EXPECT_LT(cost.seconds, 5.0) << c.member;
        EXPECT_LT(cost.peakKiBAboveBase, 512 * 1024) << c.member;
    }
}

// One clip of many channels on one value and many keyframes: the clip
// with which the load's clips would evaluate their channels more often than
// the shape's bound allows is left out, with the clips after it, under one
// note naming it, before any of it is sampled.
TEST_F(ColladaHostileDocumentTest, AClipOfManyChannelsAndKeyframesIsLeftOutBeforeItIsSampled)
{
    constexpr int kChannels = 20000;
    std::string channels;
    for (int k = 0; k < kChannels; ++k)
        channels += "<channel source=\"#s\" target=\"n/t.X\"/>";
    TSShape* shape = nullptr;
    test::LogCapture log;
    // Two keys 1000 apart: 15 frames a time unit, 15,001 keyframes of one node.
    const HostileCost cost = importFresh(
        "keyframes.dae",
        animationHead("0 1000", "0 1", 2) + channels +
            "</animation></library_animations><library_animation_clips><animation_clip id=\"big\">"
            "<instance_animation url=\"#a\"/></animation_clip><animation_clip id=\"after\"/>"
            "</library_animation_clips><library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\" "
            "name=\"n\"><translate sid=\"t\">0 0 0</translate></node></visual_scene>"
            "</library_visual_scenes></COLLADA>\n",
        shape);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->sequences.size(), 0u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "TSShapeLoader - sequence 'big' and the 1 after it are left out: with it the "
                             "shape's sequences would evaluate their channels more than " +
                                 std::to_string(TSShapeLoader::MaxShapeChannelSamples) + " times"));
    delete shape;
    ASSERT_TRUE(cost.measured);
    EXPECT_LT(cost.seconds, 5.0);
    EXPECT_LT(cost.peakKiBAboveBase, 512 * 1024);
}

// Many clips each driving one value with channels of their own: sampling a
// clip evaluates its own curves, not the curves the other clips bound to
// the same value.
TEST_F(ColladaHostileDocumentTest, SamplingAClipPassesOverNoOtherClipsCurves)
{
    constexpr int kClips = 1500, kChannels = 42;
    std::string animations, clips;
    for (int c = 0; c < kClips; ++c)
    {
        const std::string id = "a" + std::to_string(c);
        animations += "<animation id=\"" + id + "\">";
        for (int k = 0; k < kChannels; ++k)
            animations += "<channel source=\"#s\" target=\"n/t.X\"/>";
        animations += "</animation>";
        clips += "<animation_clip id=\"c" + std::to_string(c) + "\"><instance_animation url=\"#" + id +
                 "\"/></animation_clip>";
    }
    TSShape* shape = nullptr;
    test::LogCapture log;
    // Keys 0.6 apart: ten keyframes a clip.
    const HostileCost cost = importFresh(
        "clipcurves.dae",
        animationHead("0 0.6", "0 1", 2) + "</animation>" + animations +
            "</library_animations><library_animation_clips>" + clips +
            "</library_animation_clips><library_visual_scenes><visual_scene id=\"vs\"><node id=\"n\" "
            "name=\"n\"><translate sid=\"t\">0 0 0</translate></node></visual_scene>"
            "</library_visual_scenes></COLLADA>\n",
        shape);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->sequences.size(), std::size_t(kClips));
    EXPECT_EQ(shape->sequences.back().numKeyframes, 10);
    EXPECT_TRUE(shape->sequences.back().translationNodes.test(0));
    delete shape;
    ASSERT_TRUE(cost.measured);
    EXPECT_LT(cost.seconds, 5.0);
    EXPECT_LT(cost.peakKiBAboveBase, 512 * 1024);
}
