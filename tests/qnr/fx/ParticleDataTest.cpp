// The particle and particle emitter datablocks: what their onAdd adjusts or
// refuses, what their network forms carry, and what a client's preload
// builds from a texture the test writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "core/stream/fileStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Keeps the texts in log order and takes every level but Normal, so errors count as well as
// warnings. Tests compare the whole vector, which makes an extra or repeated message fail as
// surely as a lost one.
std::vector<std::string> warnings(const test::LogCapture& log)
{
    std::vector<std::string> texts;
    for (const test::LoggedLine& line : log.lines())
        if (line.level != ConsoleLogEntry::Normal)
            texts.push_back(line.text);
    return texts;
}

/// A registered particle datablock of that name.
ParticleData* registeredParticle(const char* name, bool useInvAlpha = false, const char* texture = nullptr)
{
    // The fields are set before addToSim because registration runs the datablock's checks. The
    // object is left registered, and a test that wants it gone earlier than the kernel's shutdown
    // calls deleteObject itself.
    auto* data = new ParticleData;
    data->useInvAlpha = useInvAlpha;
    if (texture)
        data->textureName = StringTable::get().insert(texture);
    data->assignName(name);
    EXPECT_TRUE(data->addToSim());
    return data;
}

/// Packs a datablock and unpacks it into a fresh one; bits gets the size.
template <class T>
void roundTrip(T& from, T& to, std::int32_t* bits = nullptr)
{
    std::vector<std::uint8_t> buffer(4096, 0);
    BitStream stream(buffer.data(), std::int32_t(buffer.size()));
    from.packData(&stream);
    // The position is read after packing and before the rewind, so it is the packed size in bits
    // and not the size of the 4096-byte buffer.
    if (bits)
        *bits = stream.getBitPosition();
    // One stream serves for writing and reading; without the rewind unpackData would start behind
    // the packed data.
    stream.setBitPosition(0);
    to.unpackData(&stream);
    EXPECT_FALSE(stream.hasError());
}

// Writes an opaque white 8 by 8 RGBA image and returns false if the file cannot be opened or
// encoded. The stream is destroyed on return, before the caller loads the texture.
bool writeTestPng(const std::string& path)
{
    GBitmap bitmap(8, 8, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 255, 255, 255));
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(String(path.c_str()), Quenor::FS::AccessMode::Write));
    return stream && bitmap.writeBitmap(String("png"), *stream);
}
} // namespace

// Each case changes a fresh datablock, calls onAdd directly instead of registering it, and
// compares the result and the complete list of messages. Values that can be corrected are accepted
// with a warning; the others are refused.
TEST(ParticleData, OnAddAdjustsOrRefusesItsSettings)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    struct Case
    {
        const char* label;
        void (*set)(ParticleData&);
        bool accepted;
        std::vector<std::string> messages;
    } cases[] = {
        {"times",
         [](ParticleData& d)
         {
             // Two corrections happen here but one is reported: times[0] goes from 0.5 to 0
             // silently, while times[3], at 0.1 below times[2], is raised to 0.9 with a message.
             // The ordered pair 0.2 and 0.9 stays.
             d.times[0] = 0.5f;
             d.times[1] = 0.2f;
             d.times[2] = 0.9f;
             d.times[3] = 0.1f;
         },
         true,
         {"ParticleData(pdCheck) times[3] < times[2]"}},
        {"lifetime 0",
         [](ParticleData& d) { d.lifetimeMS = 0; },
         true,
         {"ParticleData(pdCheck) lifetime < 1 ms"}},
        {"variance",
         [](ParticleData& d)
         {
             // A variance equal to the lifetime could give a life of 0 ms. It is cut to 99, which
             // leaves at least 100 - 99 = 1 ms.
             d.lifetimeMS = 100;
             d.lifetimeVarianceMS = 100;
         },
         true,
         {"ParticleData(pdCheck) lifetimeVariance >= lifetime"}},
        {"spin speed",
         [](ParticleData& d) { d.spinSpeed = 2000.0f; },
         false,
         {"ParticleData(pdCheck) spinSpeed invalid"}},
        {"spin range",
         [](ParticleData& d)
         {
             d.spinRandomMin = 10.0f;
             d.spinRandomMax = 5.0f;
         },
         false,
         {"ParticleData(pdCheck) spinRandomMin greater than spinRandomMax"}},
        {"no frame token",
         [](ParticleData& d)
         {
             d.animateTexture = true;
             d.animTexTiling = Point2I(2, 2);
             // The string is not empty but consists of separators, so a check for an empty string
             // alone would let it through with no frame to show.
             d.animTexFrames = StringTable::get().insert(" \t ");
         },
         false,
         {"ParticleData(pdCheck) animTexFrames holds no frame, invalid datablock"}},
        {"too many frames",
         [](ParticleData& d)
         {
             d.animateTexture = true;
             d.animTexTiling = Point2I(2, 2);
             // A short string can name a huge range: this one would expand to 2,000,000,001
             // entries, so the limit has to stop the expansion itself.
             d.animTexFrames = StringTable::get().insert("0-2000000000");
         },
         false,
         {"ParticleData(pdCheck) animTexFrames expands to more than 65536 frames, invalid datablock"}},
        {"wrapping tiles",
         [](ParticleData& d)
         {
             d.animateTexture = true;
             // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would pass a limit of 256.
             // The refusal shows that the product is judged without wrapping.
             d.animTexTiling = Point2I(65536, 65536);
             d.animTexFrames = StringTable::get().insert("0");
         },
         false,
         {"ParticleData(pdCheck) bad values for animTexTiling [65536*65536 > 256], invalid datablock"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ParticleData data;
        data.assignName("pdCheck");
        c.set(data);
        // The capture starts after the settings are made, so the compared messages come from
        // onAdd.
        test::LogCapture log;
        EXPECT_EQ(data.onAdd(), c.accepted);
        EXPECT_EQ(warnings(log), c.messages);
        if (std::string(c.label) == "times")
        {
            EXPECT_EQ(data.times[0], 0.0f);
            EXPECT_EQ(data.times[1], 0.2f);
            EXPECT_EQ(data.times[2], 0.9f);
            EXPECT_EQ(data.times[3], 0.9f);
        }
        if (std::string(c.label) == "lifetime 0")
        {
            EXPECT_EQ(data.lifetimeMS, 1);
            EXPECT_EQ(data.lifetimeVarianceMS, 0);
        }
        if (std::string(c.label) == "variance")
        {
            EXPECT_EQ(data.lifetimeMS, 100);
            EXPECT_EQ(data.lifetimeVarianceMS, 99);
        }
        // Takes the name off while the object still exists; the next pass gives the same name to a
        // new one.
        data.assignName("");
    }
}

TEST(ParticleEmitterData, OnAddAdjustsAndResolvesTheParticles)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // Has to be registered before data.onAdd, which looks the particles up by name.
    ParticleData* smoke = registeredParticle("pedSmoke");

    ParticleEmitterData data;
    data.assignName("pedCheck");
    data.ejectionPeriodMS = 10;
    data.periodVarianceMS = 10;
    data.thetaMin = 120.0f;
    data.thetaMax = 200.0f;
    // One name resolves and one does not, and a single hit is enough for onAdd to succeed. The
    // double space must not count as an empty name, which would add another message.
    data.particleString = StringTable::get().insert("pedSmoke  pedMissing");
    test::LogCapture log;
    ASSERT_TRUE(data.onAdd());
    EXPECT_EQ(warnings(log),
              (std::vector<std::string>{
                  "ParticleEmitterData(pedCheck) periodVariance >= period",
                  "ParticleEmitterData(pedCheck) thetaMax > 180.0",
                  "ParticleEmitterData(pedCheck) unable to find particle datablock: pedMissing",
              }));
    // As with a particle's lifetime, the variance ends one below the period: 10 becomes 9, so
    // ejections stay at least 1 ms apart.
    EXPECT_EQ(data.periodVarianceMS, 9);
    EXPECT_EQ(data.thetaMax, 180.0f);
    EXPECT_EQ(data.thetaMin, 120.0f);
    EXPECT_EQ(data.particleList, std::vector<ParticleData*>{smoke});
    // particleIds follows particleList entry for entry; the missing name leaves no gap in either.
    EXPECT_EQ(data.particleIds, std::vector<std::uint32_t>{smoke->getId()});

    // The setter normalises a direction and leaves a zero one alone.
    data.setDataField(StringTable::get().insert("alignDirection"), nullptr, "0 0 5");
    EXPECT_EQ(data.alignDirection, Point3F(0.0f, 0.0f, 1.0f));
    data.setDataField(StringTable::get().insert("alignDirection"), nullptr, "0 0 0");
    EXPECT_EQ(data.alignDirection, Point3F(0.0f, 0.0f, 0.0f));

    // Nothing to find refuses the datablock.
    ParticleEmitterData empty;
    empty.particleString = StringTable::get().insert("pedMissing");
    log.clear();
    EXPECT_FALSE(empty.onAdd());
    // The parentheses are empty because this datablock was given no name.
    EXPECT_TRUE(log.contains("ParticleEmitterData() unable to find any particle datablocks"));
    data.assignName("");
    smoke->deleteObject();
}

TEST(ParticleData, NetworkFormQuantisesItsValues)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    struct Case
    {
        float gravity;
        float drag;
        float gravityOut;
        // The expected values are steps of a grid: 3.2991452 is step 2723 of 4095 between -10 and
        // 10, and 0.39589443 is step 81 of 1023 between 0 and 5. Since 0.4 lies at 81.84, the
        // fraction is dropped, not rounded. The ends -10 and 0 come through exactly.
        float dragOut;
    } cases[] = {{-10.0f, 0.0f, -10.0f, 0.0f}, {3.3f, 0.4f, 3.2991452f, 0.39589443f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gravity);
        ParticleData from;
        from.gravityCoefficient = c.gravity;
        from.dragCoefficient = c.drag;
        ParticleData to;
        roundTrip(from, to);
        // The tolerances are far below one grid step, about 0.005 for either value, so a result
        // one step off fails.
        EXPECT_NEAR(to.gravityCoefficient, c.gravityOut, 1e-5f);
        EXPECT_NEAR(to.dragCoefficient, c.dragOut, 1e-6f);
    }

    // Keys from the first time at 1 on are not sent.
    ParticleData from;
    // Key 1 is the first with time 1 and is still sent, as its size of 10 shows below; keys 2 and
    // 3 behind it are left out.
    from.times[1] = from.times[2] = from.times[3] = 1.0f;
    from.sizes[1] = 10.0f;
    from.sizes[2] = 20.0f;
    from.colors[2] = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
    ParticleData to;
    roundTrip(from, to);
    EXPECT_EQ(to.times[1], 1.0f);
    EXPECT_NEAR(to.sizes[1], 10.0f, 0.01f);
    // The receiver keeps what its constructor set for key 2: time 0.66, size 1 and white, instead
    // of the sender's 1, 20 and transparent black.
    EXPECT_EQ(to.times[2], 0.66f);
    EXPECT_EQ(to.sizes[2], 1.0f);
    EXPECT_EQ(to.colors[2], ColorF(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(ParticleEmitterData, NetworkFormSkipsDefaultsAndRefusesOversizedIdLists)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ParticleEmitterData from;
    // No particles with these ids are registered here. Unpacking stores the numbers alone, and the
    // lookup is left to preload.
    from.particleIds = {7, 9};
    from.phiReferenceVel = 12.7f;
    ParticleEmitterData to;
    std::int32_t defaultBits = 0;
    roundTrip(from, to, &defaultBits);
    // The velocity loses its fraction on the way, 12.7 arriving as 12.
    EXPECT_EQ(to.phiReferenceVel, 12.0f);
    EXPECT_EQ(to.phiVariance, 360.0f);
    EXPECT_EQ(to.particleIds, (std::vector<std::uint32_t>{7, 9}));

    // phiVariance 360 is one clear flag; any other value adds 9 bits.
    from.phiVariance = 180.0f;
    std::int32_t bits = 0;
    roundTrip(from, to, &bits);
    // The flag is written in both runs and cancels out, which leaves the value itself: 9 bits
    // reach 511, enough for 360 degrees.
    EXPECT_EQ(bits - defaultBits, 9);
    EXPECT_EQ(to.phiVariance, 180.0f);

    // A count the packet cannot hold is an error, not a resize: three ids
    // announced, the packet cut after the first.
    std::vector<std::uint8_t> buffer(512, 0);
    BitStream out(buffer.data(), std::int32_t(buffer.size()));
    from.particleIds = {1, 2, 3};
    from.packData(&out);
    // Behind the ids: two flags, the texture flag, the align flag, three
    // flags and the 4-bit blend style.
    const std::int32_t idsEnd = out.getBitPosition() - 11;
    // Dropping 64 bits removes the last two 32-bit ids. The division rounds down to whole bytes,
    // so the end of the first id may be lost too, while the count ahead of them still says three.
    BitStream in(buffer.data(), (idsEnd - 64) / 8);
    ParticleEmitterData victim;
    victim.unpackData(&in);
    EXPECT_TRUE(in.hasError());
    // The list must stay empty and not keep the part that could be read.
    EXPECT_TRUE(victim.particleIds.empty());
}

// Members are built in the order written and destroyed in reverse, so the folder and the device go
// before the kernel and the script engine.
class ParticlePreload : public testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::GFXRecordingDevice mDevice;
    test::MountedFolder mFolder{"pdpreload"};
};

TEST_F(ParticlePreload, ClientBuildsFramesAndTileGrid)
{
    ASSERT_TRUE(writeTestPng(mFolder.path("spark.png")));
    struct Case
    {
        Point2I tiling;
        const char* frames;
    } cases[] = {{Point2I(2, 2), "0-3 7 2-0"}, {Point2I(4, 4), "0"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frames);
        ParticleData data;
        // The name has no extension although the file is spark.png; finding the suffix is left to
        // the texture lookup.
        data.textureName = StringTable::get().insert(mFolder.path("spark").c_str());
        data.animateTexture = true;
        data.animTexTiling = c.tiling;
        data.animTexFrames = StringTable::get().insert(c.frames);
        ASSERT_TRUE(data.onAdd());
        String error;
        ASSERT_TRUE(data.preload(false, error)) << error.c_str();
        EXPECT_FALSE(data.textureHandle.isNull());
        if (c.tiling.x == 2)
        {
            // The 2 by 2 grid has tiles 0 to 3. "0-3" gives 0 1 2 3, the 7 beyond the last tile
            // comes out as 3, and "2-0" counts down 2 1 0, eight frames in all.
            EXPECT_EQ(data.frameList, (std::vector<std::uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));
            EXPECT_EQ(data.frameCount, 8u);
        }
        else
        {
            // The grid stores tile corners, not tiles: 4 by 4 tiles share 5 by 5 = 25 points, row
            // by row, each a quarter of the texture apart.
            ASSERT_EQ(data.tileUVs.size(), 25u);
            for (std::uint32_t row = 0; row <= 4; ++row)
                for (std::uint32_t column = 0; column <= 4; ++column)
                {
                    EXPECT_FLOAT_EQ(data.tileUVs[row * 5 + column].x, column * 0.25f);
                    EXPECT_FLOAT_EQ(data.tileUVs[row * 5 + column].y, row * 0.25f);
                }
        }
    }
}

TEST_F(ParticlePreload, MissingTextureFailsOnlyTheClient)
{
    ParticleData data;
    data.textureName = StringTable::get().insert(mFolder.path("gone").c_str());
    String error;
    test::LogCapture log;
    // The server's preload succeeds with the same missing file, so a server can run without the
    // textures.
    EXPECT_TRUE(data.preload(true, error));
    EXPECT_FALSE(data.preload(false, error));
    EXPECT_EQ(std::string(error.c_str()), "Missing particle texture: " + mFolder.path("gone"));
    char reloadError[256] = "";
    // reload reports the same failure as preload, but through a plain character buffer.
    EXPECT_FALSE(data.reload(reloadError));
    EXPECT_EQ(std::string(reloadError), "Missing particle texture: " + mFolder.path("gone"));
}

TEST_F(ParticlePreload, EmitterSizesItsPoolAndResolvesTheBlendStyle)
{
    ParticleData* longLived = registeredParticle("pplLong", true);
    longLived->lifetimeMS = 1000;
    longLived->lifetimeVarianceMS = 200;
    ParticleData* shortLived = registeredParticle("pplShort", false);
    shortLived->lifetimeMS = 500;

    ParticleEmitterData data;
    data.assignName("pplEmitter");
    data.ejectionPeriodMS = 50;
    data.periodVarianceMS = 10;
    // A received id that names nothing is reported as the signed number it
    // was sent as, and skipped.
    data.particleIds = {longLived->getId(), 0xFFFFFFFEu, shortLived->getId()};
    String error;
    test::LogCapture log;
    ASSERT_TRUE(data.preload(false, error));
    EXPECT_EQ(warnings(log),
              (std::vector<std::string>{
                  "ParticleEmitterData(pplEmitter) unable to find particle datablock: -2",
                  "ParticleEmitterData(pplEmitter) particles have inconsistent useInvAlpha settings."}));
    EXPECT_EQ(data.particleList, (std::vector<ParticleData*>{longLived, shortLived}));
    // The two particles disagree on useInvAlpha. The first in the list has it set, and the emitter
    // ends with the normal blend style after the warning.
    EXPECT_EQ(data.blendStyle, ParticleBlendNormal);
    // Worked out, the longest life is 1000 + 200 ms and the shortest period 50 - 10 ms: 1200 / 40
    // = 30, and 8 more make 38. Six indices a quad give the 228 below.
    EXPECT_EQ(data.poolSize, 38u);
    ASSERT_FALSE(data.indexBuffer.isNull());
    EXPECT_EQ(data.indexBuffer->mIndexCount, 228u);

    // A pool that would outgrow 16-bit indices stops at 16,384 particles.
    data.buildIndexBuffer(100000);
    // A quad has four vertices, so 16,384 particles use 65,536 of them and the highest index is
    // 65,535, the last that 16 bits can hold.
    EXPECT_EQ(data.poolSize, ParticleEmitterData::MaxPoolSize);
    data.assignName("");
    longLived->deleteObject();
    shortLived->deleteObject();
}
