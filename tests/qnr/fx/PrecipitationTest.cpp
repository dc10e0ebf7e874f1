// Precipitation on a client: the size of the drop pool, the storm ramp on
// virtual time, the wrap into the box, landing and splashes on a fixture
// ground, the ghost update and what it refuses, and the drawing on the
// recording device (atlas tables, batches, the fallback state).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxShader.h"
#include "materials/shaderData.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"
#include "qnr/fx/effectRenderView.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/fx/precipitation.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeWorld.h"
#include "renderInstance/renderBinManager.h"
#include "scene/sceneManager.h"
#include "sim/netConnection.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
/// A client copy, as the ghost would be.
class ClientPrecipitation : public Precipitation
{
public:
    ClientPrecipitation() { mNetFlags |= ClientGhost; }
};

/// A flat client-side floor at z 0 that stops drops.
class PrecipitationFloor : public SceneObject
{
public:
    PrecipitationFloor()
    {
        mNetFlags |= ClientGhost;
        setTypeMask(StaticShapeObjectType);
    }
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        if (!(start.z >= 0.0f && end.z <= 0.0f) || start.z == end.z)
            return false;
        info->t = start.z / (start.z - end.z);
        info->object = this;
        info->normal = Point3F(0, 0, 1);
        return true;
    }
};

/// A shader that compiles from nothing, so fixture ShaderData objects give one.
class FixtureShader : public GFXShader
{
public:
    void releaseForReset() override {}
    void resurrect() override {}
    String describeResource() override { return "fixture shader"; }

protected:
    bool compileStages() override { return true; }
};

/// The recording device that makes fixture shaders and logs shader binds.
class ShaderRecordingDevice : public test::GFXRecordingDevice
{
public:
    GFXAdapterType adapterType() override { return OpenGL; }
    GFXShader* createShader() override { return new FixtureShader; }
    void bindShader(GFXShader*, bool) override { log.push_back("shader+"); }
    void unbindShaders(bool) override { log.push_back("shader-"); }
};

class PrecipitationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setGlobalRandomSeed(1);
        Con::setVariableText("$pref::precipitationDensity", "");
        Con::forgetLinesSaidOnce();
        ASSERT_TRUE(mPair.connect());
        mData = new PrecipitationData;
        ASSERT_TRUE(mData->addToSim());
        mWorld.made.push_back(mData);
    }
    void TearDown() override
    {
        Con::setVariableText("$pref::precipitationDensity", "");
        if (mPair.client.getPointer())
            mPair.client->clearCameraObject();
    }

    ClientPrecipitation* newClient(std::int32_t drops)
    {
        auto* precipitation = new ClientPrecipitation;
        precipitation->numDrops = drops;
        EXPECT_TRUE(precipitation->onNewDataBlock(mData, false));
        EXPECT_TRUE(precipitation->addToSim());
        mWorld.made.push_back(precipitation);
        return precipitation;
    }

    /// A viewer at the origin looking along +y, and a floor at z 0.
    void addViewerAndFloor()
    {
        auto* data = mWorld.datablock<ShapeBaseData>("PrecipitationViewerData");
        mViewer = mWorld.place<ShapeBase>(data, Point3F(0, 0, 20));
        mPair.client->setCameraObject(mViewer);
        auto* floor = new PrecipitationFloor;
        floor->setObjBox(Box3F(Point3F(-2000, -2000, -1), Point3F(2000, 2000, 1)));
        EXPECT_TRUE(floor->addToSim());
        floor->addToScene();
        mWorld.made.push_back(floor);
    }

    void tick(Precipitation* precipitation, std::int32_t count)
    {
        for (std::int32_t i = 0; i < count; ++i)
        {
            Platform::advanceTime(32);
            precipitation->processTick(nullptr);
        }
    }

    test::ShapeWorld mWorld{"precipworld"};
    test::GamePair mPair;
    PrecipitationData* mData = nullptr;
    ShapeBase* mViewer = nullptr;
};

std::uint32_t validDrops(Precipitation* precipitation)
{
    std::uint32_t count = 0;
    for (const PrecipitationDrop& drop : precipitation->getDrops())
        count += drop.valid ? 1u : 0u;
    return count;
}
} // namespace

TEST_F(PrecipitationTest, DensityAndPercentageSizeThePoolAndAShrinkKeepsTheFirstDrops)
{
    ClientPrecipitation* precipitation = newClient(1024);
    EXPECT_EQ(precipitation->getDrops().size(), 1024u);
    const std::vector<PrecipitationDrop> before = precipitation->getDrops();
    precipitation->setPercentage(0.5f);
    EXPECT_EQ(precipitation->getDrops().size(), 1024u) << "setting the percentage alone resizes nothing";
    Con::setVariableText("$pref::precipitationDensity", "0.5");
    precipitation->resetDrops();
    ASSERT_EQ(precipitation->getDrops().size(), 256u);
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(precipitation->getDrops()[i].position, before[i].position) << i;

    // Whatever the density, the pool stays at its cap.
    Con::setVariableText("$pref::precipitationDensity", "1000");
    precipitation->numDrops = 100000;
    precipitation->setPercentage(1.0f);
    precipitation->resetDrops();
    EXPECT_EQ(precipitation->getDrops().size(), 100000u);
    Con::setVariableText("$pref::precipitationDensity", "0");
    precipitation->resetDrops();
    EXPECT_TRUE(precipitation->getDrops().empty());
}

TEST_F(PrecipitationTest, AStormRampFallsLinearlyOnVirtualTimeAndSetPercentageStopsIt)
{
    ClientPrecipitation* precipitation = newClient(1000);
    precipitation->modifyStorm(0.0f, 10000);
    ASSERT_TRUE(precipitation->isStormRamping());
    const std::uint32_t start = Platform::getVirtualMilliseconds();
    for (std::int32_t i = 0; i < 100; ++i)
    {
        tick(precipitation, 1);
        const float t = static_cast<float>(Platform::getVirtualMilliseconds() - start) / 10000.0f;
        EXPECT_NEAR(precipitation->getPercentage(), 1.0f - t, 1e-4f);
        EXPECT_NEAR(static_cast<double>(precipitation->getDrops().size()),
                    1000.0 * precipitation->getPercentage(), 1.0);
    }
    precipitation->setPercentage(0.75f);
    EXPECT_FALSE(precipitation->isStormRamping());
    tick(precipitation, 5);
    EXPECT_EQ(precipitation->getPercentage(), 0.75f);

    // The ramp ends on the first tick at or past its time.
    precipitation->modifyStorm(0.25f, 100);
    tick(precipitation, 4);
    EXPECT_FALSE(precipitation->isStormRamping());
    EXPECT_EQ(precipitation->getPercentage(), 0.25f);
}

TEST_F(PrecipitationTest, TurbulenceAtOnceOnAClientSwitchesItOff)
{
    ClientPrecipitation* precipitation = newClient(10);
    precipitation->useTurbulence = true;
    precipitation->setTurbulence(0.0f, 0.5f, 0);
    EXPECT_FALSE(precipitation->useTurbulence);
    EXPECT_EQ(precipitation->turbulenceSpeed, 0.5f);
    precipitation->setTurbulence(2.0f, 1.0f, 1000);
    EXPECT_TRUE(precipitation->isTurbulenceRamping());
    tick(precipitation, 40);
    EXPECT_FALSE(precipitation->isTurbulenceRamping());
    EXPECT_EQ(precipitation->maxTurbulence, 2.0f);
    EXPECT_TRUE(precipitation->useTurbulence);
}

TEST_F(PrecipitationTest, ADropOutsideTheBoxWrapsBackInOneStep)
{
    ClientPrecipitation* precipitation = newClient(1);
    precipitation->doCollision = false;
    const Box3F box(Point3F(-100, -100, -50), Point3F(100, 100, 50));
    struct Case
    {
        Point3F from;
        Point3F to;
    };
    const Case cases[] = {
        {Point3F(100 + 300, 0, 0), Point3F(100 + 300 - 400, 0, 0)}, // 1.5 widths out: two widths back
        {Point3F(-100 - 250, 0, 0), Point3F(-100 - 250 + 400, 0, 0)},
        {Point3F(0, 350, 0), Point3F(0, -50, 0)},
        {Point3F(0, 0, 120), Point3F(0, 0, 20)},
        {Point3F(0, 0, 1e30f), Point3F(0, 0, 1e30f - 1e30f)},
        {Point3F(5, 5, 5), Point3F(5, 5, 5)},
    };
    for (const Case& c : cases)
    {
        PrecipitationDrop drop;
        drop.position = c.from;
        const bool moved = precipitation->wrapIntoBox(drop, box);
        EXPECT_EQ(moved, !(c.from == c.to));
        if (c.from.z < 1e29f)
        {
            EXPECT_EQ(drop.position, c.to);
        }
        EXPECT_EQ(drop.hitPos.z, moved ? -1000.0f : 0.0f);
    }
    // Below the box the drop comes back as a new one, shifted into the box.
    PrecipitationDrop low;
    low.position = Point3F(0, 0, -1000);
    EXPECT_TRUE(precipitation->wrapIntoBox(low, box));
    EXPECT_GE(low.position.z, -50.0f);
    EXPECT_LT(low.position.z, 50.0f);
    EXPECT_GE(low.position.x, -100.0f);
    EXPECT_LT(low.position.x, 100.0f);
}

TEST_F(PrecipitationTest, LandingDropsSplashOnlyWithCollisionAndASplashTime)
{
    addViewerAndFloor();
    struct Case
    {
        bool collide;
        std::int32_t splashMS;
        bool splashes;
        bool landed;
    };
    for (const Case& c :
         {Case{true, 250, true, true}, Case{false, 250, false, false}, Case{true, 0, false, true}})
    {
        ClientPrecipitation* precipitation = newClient(500);
        precipitation->boxHeight = 60.0f;
        precipitation->doCollision = c.collide;
        precipitation->splashMS = c.splashMS;
        std::uint32_t mostSplashes = 0;
        std::uint32_t fewestValid = 500;
        for (std::int32_t i = 0; i < 80; ++i)
        {
            tick(precipitation, 1);
            mostSplashes = std::max(mostSplashes, precipitation->getSplashCount());
            fewestValid = std::min(fewestValid, validDrops(precipitation));
        }
        EXPECT_EQ(mostSplashes > 0, c.splashes) << c.collide << " " << c.splashMS;
        EXPECT_EQ(fewestValid < 500, c.landed) << c.collide << " " << c.splashMS;
        precipitation->deleteObject();
        mWorld.made.pop_back();
    }
}

TEST_F(PrecipitationTest, AFullUpdateCarriesDataAndPercentageButNeverARamp)
{
    Precipitation server;
    server.numDrops = 2000;
    server.boxWidth = 80.0f;
    server.dropSize = 0.25f;
    server.hitPlayers = true;
    server.followCam = false;
    server.setPercentage(0.5f);
    server.modifyStorm(0.1f, 5000);
    EXPECT_EQ(server.getPercentage(), 0.5f) << "a ramp on the server leaves its percentage";

    std::vector<std::uint8_t> bytes(2048);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)server.packUpdate(nullptr, 0xFFFFFFFFu, &out);
    ClientPrecipitation client;
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    client.unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(client.numDrops, 2000);
    EXPECT_EQ(client.boxWidth, 80.0f);
    EXPECT_EQ(client.dropSize, 0.25f);
    EXPECT_TRUE(client.hitPlayers);
    EXPECT_FALSE(client.followCam);
    EXPECT_EQ(client.getPercentage(), 0.5f);
    EXPECT_FALSE(client.isStormRamping());
    EXPECT_EQ(client.getHitMask(), 0x10Cu | 0x4000u);

    // The storm bit alone carries the ramp.
    BitStream rampOut(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)server.packUpdate(nullptr, Precipitation::StormMask, &rampOut);
    BitStream rampIn(bytes.data(), static_cast<std::int32_t>(rampOut.getPosition()));
    client.unpackUpdate(nullptr, &rampIn);
    EXPECT_TRUE(client.isStormRamping());
}

TEST_F(PrecipitationTest, AnUpdateWithABadBoxOrMassIsAPacketErrorAndDropsAreClamped)
{
    struct Case
    {
        float boxWidth, boxHeight, minMass, maxMass;
        bool error;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {200, 100, 0.75f, 0.85f, false}, {0, 100, 0.75f, 0.85f, true}, {200, -1, 0.75f, 0.85f, true},
        {200, 100, nan, 0.85f, true},    {200, 100, 0.75f, inf, true}, {inf, 100, 0.75f, 0.85f, true},
    };
    for (const Case& c : cases)
    {
        Precipitation server;
        server.numDrops = 500000;
        server.boxWidth = c.boxWidth;
        server.boxHeight = c.boxHeight;
        server.minMass = c.minMass;
        server.maxMass = c.maxMass;
        std::vector<std::uint8_t> bytes(2048);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        (void)server.packUpdate(nullptr, Precipitation::DataMask, &out);
        NetConnection::setLastErrorText("%s", "");
        ClientPrecipitation client;
        BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
        client.unpackUpdate(nullptr, &in);
        EXPECT_EQ(in.hasError(), c.error);
        if (c.error)
        {
            EXPECT_STREQ(
                NetConnection::getLastErrorText(),
                "Invalid packet. (precipitation box size or drop mass is not a finite value above 0)");
            EXPECT_EQ(client.boxWidth, 200.0f);
        }
        else
        {
            EXPECT_EQ(client.numDrops, Precipitation::MaxDrops);
        }
    }
    NetConnection::setLastErrorText("%s", "");
}

TEST_F(PrecipitationTest, DatablockRoundTripsAndPreloadRefusesAtlasSidesOutOfRange)
{
    PrecipitationData source;
    source.dropTexture = StringTable::get().insert("precipTestDrops.png");
    source.splashShader = StringTable::get().insert("precipRoundTripShader");
    source.dropsPerSide = 3;
    std::vector<std::uint8_t> bytes(512);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    source.packData(&out);
    PrecipitationData copy;
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    copy.unpackData(&in);
    EXPECT_STREQ(copy.dropTexture.c_str(), "precipTestDrops.png");
    EXPECT_STREQ(copy.splashShader.c_str(), "precipRoundTripShader");
    EXPECT_EQ(copy.dropsPerSide, 3);
    EXPECT_EQ(copy.splashesPerSide, 2);

    for (std::int32_t side : {0, -4, 257})
    {
        copy.dropsPerSide = side;
        String error;
        EXPECT_FALSE(copy.preload(false, error)) << side;
        EXPECT_FALSE(error.isEmpty());
    }
    copy.dropsPerSide = 256;
    String error;
    EXPECT_TRUE(copy.preload(false, error)) << error.c_str();
}

// ---- Drawing ------------------------------------------------------------------------

TEST_F(PrecipitationTest, TheAtlasTableHasOneEntryPerImageInRowOrder)
{
    ShaderRecordingDevice device;
    ClientPrecipitation* precipitation = newClient(16);
    const std::vector<Point2F>& table = precipitation->getDropTexCoords();
    ASSERT_EQ(table.size(), 16u * 4u);
    const Point2F* entry5 = table.data() + 5 * 4;
    EXPECT_EQ(entry5[0], Point2F(0.25f, 0.25f));
    EXPECT_EQ(entry5[1], Point2F(0.5f, 0.25f));
    EXPECT_EQ(entry5[2], Point2F(0.5f, 0.5f));
    EXPECT_EQ(entry5[3], Point2F(0.25f, 0.5f));
    EXPECT_EQ(precipitation->getSplashTexCoords().size(), 4u * 4u);
    EXPECT_EQ(precipitation->getDropsPerBatch(), 16u);
}

TEST_F(PrecipitationTest, AHundredThousandDropsDrawInBatchesOfTheDynamicVertexLimit)
{
    ShaderRecordingDevice device;
    addViewerAndFloor();
    ClientPrecipitation* precipitation = newClient(100000);
    ASSERT_EQ(precipitation->getDrops().size(), 100000u);
    EXPECT_EQ(precipitation->getDropsPerBatch(), 4095u);
    for (PrecipitationDrop& drop : precipitation->getDrops())
    {
        drop.valid = true;
        drop.toRender = true;
    }
    test::EffectRenderView view;
    device.draws.clear();
    precipitation->renderDrops(nullptr, view.state(), nullptr);
    ASSERT_EQ(device.draws.size(), 25u);
    for (std::size_t i = 0; i < 24; ++i)
    {
        EXPECT_TRUE(device.draws[i].indexed);
        EXPECT_EQ(device.draws[i].type, GFXTriangleList);
        EXPECT_EQ(device.draws[i].primitiveCount, 16376u / 2u) << i;
    }
    EXPECT_EQ(device.draws[24].primitiveCount, 6976u / 2u);
    EXPECT_EQ(device.getWorldStackDepth(), 0);
}

TEST_F(PrecipitationTest, ASplashShaderWithoutADropShaderDrawsTheDropsOnTheFallbackState)
{
    ShaderRecordingDevice device;
    addViewerAndFloor();
    auto* shader = new ShaderData;
    ASSERT_TRUE(shader->addToSim("PrecipTestSplashShader"));
    mWorld.made.push_back(shader);
    mData->splashShader = StringTable::get().insert("PrecipTestSplashShader");
    struct Case
    {
        const char* dropShader;
        bool fallback;
        const char* firstShaderBind;
    };
    for (const Case& c : {Case{"", true, "shader-"}, Case{"PrecipTestSplashShader", false, "shader+"}})
    {
        mData->dropShader = StringTable::get().insert(c.dropShader);
        test::LogCapture log;
        ClientPrecipitation* precipitation = newClient(10);
        EXPECT_FALSE(
            log.contains("Precipitation::initMaterials - could not find shader 'PrecipTestSplashShader'!"));
        for (PrecipitationDrop& drop : precipitation->getDrops())
            drop.toRender = true;
        test::EffectRenderView view;
        device.specs.clear();
        device.log.clear();
        precipitation->renderDrops(nullptr, view.state(), nullptr);
        ASSERT_FALSE(device.specs.empty());
        EXPECT_EQ(device.specs.back().samplersDefined, c.fallback) << c.dropShader;
        EXPECT_FALSE(device.specs.front().samplersDefined);
        EXPECT_TRUE(device.specs.front().blendEnable);
        EXPECT_FALSE(device.specs.front().zWriteEnable);
        std::vector<std::string> binds;
        for (const std::string& entry : device.log)
            if (entry == "shader+" || entry == "shader-")
                binds.push_back(entry);
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_EQ(binds[0], c.firstShaderBind);
        EXPECT_EQ(binds[1], "shader+") << "splashes bind their shader";
    }
}

/// Counts the instances a pass gives its foliage bin.
class FoliageCountingBin : public RenderBinManager
{
public:
    FoliageCountingBin() : RenderBinManager(RenderPassManager::RIT_Foliage, 1.0f, 1.0f) {}
    void addElement(RenderInst*) override { ++count; }
    void render(SceneRenderState*) override {}
    std::uint32_t count = 0;
};

TEST_F(PrecipitationTest, AReflectionPassDrawsTheDropsOnlyWhenReflectIsSet)
{
    ShaderRecordingDevice device;
    ClientPrecipitation* precipitation = newClient(10);
    struct Case
    {
        std::int32_t passType;
        bool reflect;
        std::uint32_t submitted;
    };
    for (const Case& c : {Case{SPT_Diffuse, false, 1}, Case{SPT_Reflect, false, 0}, Case{SPT_Reflect, true, 1}})
    {
        precipitation->reflect = c.reflect;
        test::EffectRenderView view(c.passType);
        auto* bin = new FoliageCountingBin;
        view.pass()->addManager(bin);
        precipitation->prepareRender(view.state());
        EXPECT_EQ(bin->count, c.submitted) << c.passType << " reflect " << c.reflect;
    }
}

TEST_F(PrecipitationTest, ADropAtTheCameraIsDrawnAsAFiniteQuadAcrossItsFall)
{
    ShaderRecordingDevice device;
    addViewerAndFloor();
    ClientPrecipitation* precipitation = newClient(1);
    precipitation->useWind = true;
    globalParticleWind = Point3F(1.0f, 0.0f, 0.0f);
    PrecipitationDrop& drop = precipitation->getDrops().at(0);
    drop.valid = true;
    drop.toRender = true;
    drop.mass = 1.0f;
    drop.velocity = 1.0f;
    // The view looks from the origin: the drop sits exactly at the camera.
    drop.renderPosition = Point3F(0.0f, 0.0f, 0.0f);
    test::EffectRenderView view;
    device.draws.clear();
    precipitation->renderDrops(nullptr, view.state(), nullptr);
    globalParticleWind = Point3F(0.0f, 0.0f, 0.0f);
    ASSERT_EQ(device.draws.size(), 1u);
    const test::GFXRecordingDevice::Draw& draw = device.draws[0];
    ASSERT_EQ(draw.vertexSize, 20u);
    ASSERT_GE(draw.bytes.size(), 4u * 20u);
    Point3F corner[4];
    for (std::size_t i = 0; i < 4; ++i)
    {
        std::memcpy(&corner[i], draw.bytes.data() + i * 20, sizeof(Point3F));
        EXPECT_TRUE(std::isfinite(corner[i].x) && std::isfinite(corner[i].y) && std::isfinite(corner[i].z)) << i;
    }
    // Looked at from straight above, the quad stands across the slanted fall:
    // its side runs along y, a whole drop size either way of the drop.
    const float size = precipitation->dropSize;
    EXPECT_NEAR(std::fabs(corner[1].y - corner[0].y), 2.0f * size, 1e-4f);
    EXPECT_NEAR((corner[0] + corner[2]).length(), 0.0f, 1e-5f);
    EXPECT_NEAR((corner[0] - corner[2]).length(), 2.0f * std::sqrt(2.0f) * size, 1e-4f);
}

// A shader that cannot be had, whether its shader data is missing or the
// device gives none for it, is named once a run for each name: for two
// precipitations, drops and splashes, a new datablock and many frames. The
// null device makes no shaders at all: there the data is all there is to
// have, and a shader it does not make is not said to be missing.
TEST_F(PrecipitationTest, AMissingShaderOrTextureIsWarnedAbout)
{
    // The null device, or a device that draws and fails every shader.
    class ShaderlessDevice : public test::GFXRecordingDevice
    {
    public:
        GFXAdapterType adapterType() override { return draws ? OpenGL : NullDevice; }
        GFXShader* createShader() override { return nullptr; }
        bool draws = false;
    } device;
    addViewerAndFloor();
    auto* shader = new ShaderData;
    ASSERT_TRUE(shader->addToSim("PrecipTestShaderOfNone"));
    mWorld.made.push_back(shader);
    const struct
    {
        const char* name;
        bool draws;
        std::size_t said;
    } rows[] = {{"PrecipTestNoSuchShader", false, 1},
                {"PrecipTestShaderOfNone", false, 0},
                {"PrecipTestShaderOfNone", true, 1}};
    for (const auto& row : rows)
    {
        const char* name = row.name;
        SCOPED_TRACE(row.draws ? "a device that draws" : "the null device");
        device.draws = row.draws;
        mData->dropShader = StringTable::get().insert(name);
        mData->splashShader = mData->dropShader;
        test::LogCapture log;
        for (int k = 0; k < 2; ++k)
        {
            ClientPrecipitation* precipitation = newClient(4);
            EXPECT_TRUE(precipitation->onNewDataBlock(mData, false));
            for (PrecipitationDrop& drop : precipitation->getDrops())
                drop.toRender = true;
            for (int frame = 0; frame < 30; ++frame)
            {
                test::EffectRenderView view;
                precipitation->renderDrops(nullptr, view.state(), nullptr);
            }
        }
        std::size_t said = 0;
        for (const test::LoggedLine& line : log.lines())
            said += line.text.find("could not find shader") != std::string::npos;
        EXPECT_EQ(said, row.said) << name;
        EXPECT_EQ(
            log.contains(ConsoleLogEntry::Warning,
                         std::string("Precipitation::initMaterials - could not find shader '") + name + "'!"),
            row.said == 1)
            << name;
    }
}

TEST_F(PrecipitationTest, WithoutFollowCamTheBoxStaysAtTheObjectAndEveryDropIsDrawn)
{
    addViewerAndFloor();
    auto* precipitation = new ClientPrecipitation;
    precipitation->numDrops = 300;
    precipitation->followCam = false;
    precipitation->doCollision = false;
    ASSERT_TRUE(precipitation->onNewDataBlock(mData, false));
    MatrixF at(true);
    at.setPosition(Point3F(1000, 0, 0));
    precipitation->setTransform(at);
    ASSERT_TRUE(precipitation->addToSim());
    mWorld.made.push_back(precipitation);
    EXPECT_FALSE(precipitation->isGlobalBounds());
    EXPECT_EQ(precipitation->getObjBox().maxExtents, Point3F(100, 100, 50));
    tick(precipitation, 70);
    for (const PrecipitationDrop& drop : precipitation->getDrops())
    {
        EXPECT_TRUE(drop.toRender);
        // Object space: inside the box around the origin.
        EXPECT_GE(drop.position.x, -100.0f);
        EXPECT_LE(drop.position.x, 100.0f);
        EXPECT_GE(drop.position.z, -50.0f);
        EXPECT_LE(drop.position.z, 50.0f);
    }
}
