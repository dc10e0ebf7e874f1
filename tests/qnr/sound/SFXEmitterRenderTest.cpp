// The emitter's editor drawing on the recording device: submitted only in
// the editor, the cube's colour by sound state and range, the cone passes
// of the point cloud and the step rules that bound it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/bitStream.h"
#include "qnr/sound/sfxEmitter.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "sfx/sfxSoundFixture.h"
#include "support/gfxRecordingDevice.h"

namespace
{
// An identity camera at the origin with a far plane at 100, looking along +y.
SceneCameraView emitterCamera()
{
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, MatrixF(true));
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true));
}

class SFXEmitterRenderTest : public test::SFXSoundFixture
{
protected:
    SFXEmitterRenderTest()
    {
        writeWav("tick.wav", 44100);
        EXPECT_TRUE(system().createDevice("Null", "", false, 8));
        mPass = new RenderPassManager;
        // render() creates its state without passing mPass, so the name is what lets the state
        // find this pass manager.
        mPass->assignName("DiffuseRenderPassManager");
        EXPECT_TRUE(mPass->addToSim());
        // The only bin takes editor items, so its element count is the number of editor
        // submissions. The pointer is kept just to read that count.
        mPass->addManager(mBin = new RenderObjectMgr(RenderPassManager::RIT_Editor, 1.0f, 1.0f));
    }
    // These are process-wide settings, so they are put back for the next test. The point distance
    // matters because the step test leaves unusable text in it.
    ~SFXEmitterRenderTest() override
    {
        gEditingMission = false;
        Con::setVariableBool("$SFXEmitter::renderEmitters", false);
        Con::setVariableFloat("$SFXEmitter::renderPointDistance", 5.0f);
        mPass->deleteObject();
    }

    // Returns what the emitter submitted, read before the bins are drawn; the resulting draw calls
    // are left in mDevice.draws. Clearing that list first means each call shows one frame only.
    std::uint32_t render(SFXEmitter& emitter)
    {
        mDevice.draws.clear();
        SceneRenderState state(&mScene, SPT_Diffuse, emitterCamera());
        emitter.prepareRender(&state);
        const std::uint32_t submitted = mBin->getElementCount();
        mPass->renderBins(&state);
        return submitted;
    }

    /// A client emitter made from the server one's first update: it plays.
    SFXEmitter* clientOf(SFXEmitter* server)
    {
        std::uint8_t buffer[1024] = {};
        BitStream out(buffer, sizeof(buffer));
        server->packUpdate(nullptr, SFXEmitter::InitialUpdateMask | SFXEmitter::TransformUpdateMask, &out);
        auto* client = new SFXEmitter;
        // The flag has to be set before unpacking and registering, so that the emitter acts as a
        // client object from the start. The caller deletes the result.
        client->setNetFlags(client->getNetFlags() | NetObject::ClientGhost);
        BitStream in(buffer, sizeof(buffer));
        client->unpackUpdate(nullptr, &in);
        EXPECT_TRUE(client->addToSim());
        return client;
    }

    static void placeListener(const Point3F& at)
    {
        MatrixF transform(true);
        transform.setPosition(at);
        SFXSystem::getSingleton()->setListener(transform, Point3F(0, 0, 0));
    }

    test::GFXRecordingDevice mDevice;
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
    RenderObjectMgr* mBin = nullptr;
};

TEST_F(SFXEmitterRenderTest, NothingIsSubmittedOutsideTheEditor)
{
    auto* emitter = test::scriptObject<SFXEmitter>("new SFXEmitter(RenderTestPlain);", "RenderTestPlain");
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(render(*emitter), 0u);
    EXPECT_TRUE(mDevice.draws.empty());
    // The same emitter is rendered twice and only this flag changes, so the submission depends on
    // the editor alone.
    gEditingMission = true;
    EXPECT_EQ(render(*emitter), 1u);
    EXPECT_EQ(mDevice.draws.size(), 1u); // the cube only: not selected
    emitter->deleteObject();
}

TEST_F(SFXEmitterRenderTest, TheCubeColourTellsPlayingAndInRange)
{
    gEditingMission = true;
    auto* server = test::scriptObject<SFXEmitter>(
        "new SFXEmitter(RenderTestColour) { fileName = \"sfxsounds:/tick\"; maxDistance = 10; };",
        "RenderTestColour");
    auto* flat =
        test::scriptObject<SFXEmitter>("new SFXEmitter(RenderTestFlat) { is3D = false; };", "RenderTestFlat");
    // The client is built from the server's packed state, so the server emitter must be complete
    // first. Only the client gets a playing source.
    SFXEmitter* client = clientOf(server);
    ASSERT_NE(client->getSource(), nullptr);
    ASSERT_TRUE(client->getSource()->isPlaying());
    // The emitters stand at the origin with a maxDistance of 10 where set, so a listener at x = 5
    // is in range and one at x = 50 is not. The flat emitter gets the out-of-range colour even at
    // distance 0.
    const struct
    {
        SFXEmitter* emitter;
        Point3F listener;
        std::uint8_t first;
        std::uint8_t green;
    } cases[] = {
        {client, {5, 0, 0}, 50, 255},  // playing, in range
        {client, {50, 0, 0}, 50, 128}, // playing, out of range
        {server, {5, 0, 0}, 0, 0},     // the server object has no local ghost: stopped
        {server, {50, 0, 0}, 128, 128}, {flat, {0, 0, 0}, 128, 128}, // not 3D: never in range
    };
    for (const auto& c : cases)
    {
        placeListener(c.listener);
        render(*c.emitter);
        ASSERT_FALSE(mDevice.draws.empty());
        // Position, then the colour bytes.
        const test::GFXRecordingDevice::Draw& cube = mDevice.draws.front();
        // The position takes three 4-byte floats, bytes 0 to 11, so the colour starts at byte 12
        // and a whole first vertex needs 16 bytes.
        ASSERT_GE(cube.bytes.size(), 16u);
        EXPECT_EQ(cube.bytes[12], c.first) << c.listener.x;
        EXPECT_EQ(cube.bytes[13], c.green) << c.listener.x;
    }
    client->deleteObject();
    server->deleteObject();
    flat->deleteObject();
}

TEST_F(SFXEmitterRenderTest, TheConePassesFollowTheOutsideVolume)
{
    gEditingMission = true;
    // This setting brings in the sphere and the points for an emitter that is not selected;
    // without it only the cube is drawn.
    Con::setVariableBool("$SFXEmitter::renderEmitters", true);
    auto* emitter = test::scriptObject<SFXEmitter>("new SFXEmitter(RenderTestCones) { coneInsideAngle = 90; "
                                                   "coneOutsideAngle = 180; maxDistance = 20; };",
                                                   "RenderTestCones");
    ASSERT_NE(emitter, nullptr);
    // Reads the last draw, so it relies on the points being drawn after the cube and the sphere.
    // The second loop bound prevents reading past the recorded vertices when fewer were kept than
    // the primitive count says.
    auto magentaPoints = [&]
    {
        std::uint32_t count = 0;
        const test::GFXRecordingDevice::Draw& points = mDevice.draws.back();
        EXPECT_EQ(points.type, GFXPointList);
        for (std::uint32_t i = 0; i < points.primitiveCount && i < points.vertices.size(); ++i)
            count += points.vertices[i].color[0] == 255 && points.vertices[i].color[2] == 255;
        return count;
    };
    render(*emitter);
    ASSERT_EQ(mDevice.draws.size(), 3u); // cube, sphere, points
    const std::uint32_t allPoints = mDevice.draws.back().primitiveCount;
    EXPECT_GT(magentaPoints(), 0u);
    // The argument 20 matches the emitter's maxDistance, so the estimate is an upper bound for
    // this very cloud.
    EXPECT_LE(allPoints, static_cast<std::uint32_t>(SFXEmitter::renderSteps(20).points));

    Con::evaluateText("RenderTestCones.coneOutsideVolume = 0;");
    render(*emitter);
    EXPECT_EQ(magentaPoints(), 0u);
    // Fewer points in total shows that the silent outer region is left out, not just drawn in
    // another colour.
    EXPECT_LT(mDevice.draws.back().primitiveCount, allPoints);

    // Equal inner and outer cones: the middle pass draws nothing.
    Con::evaluateText("RenderTestCones.coneOutsideVolume = 1; RenderTestCones.coneInsideAngle = 180;");
    render(*emitter);
    EXPECT_EQ(magentaPoints(), 0u);

    // A transparent range colour draws no sphere.
    Con::evaluateText("$SFXEmitter::renderColorRangeSphere = \"200 0 0 0\";");
    render(*emitter);
    EXPECT_EQ(mDevice.draws.size(), 2u);
    // The fixture does not restore this colour, so it is set back here for later tests.
    Con::evaluateText("$SFXEmitter::renderColorRangeSphere = \"200 0 0 90\";");
    emitter->deleteObject();
}

TEST_F(SFXEmitterRenderTest, StepsAreCoarsenedBelowTheLimitAndNeverZero)
{
    // 72 x 72 x 2000 points at first; every round multiplies the angles by
    // 1.1 and the distance by 1.5.
    const SFXEmitter::RenderSteps steps = SFXEmitter::renderSteps(10000.0f);
    EXPECT_LT(steps.points, 65536.0f);
    // Solves distance = 5 * 1.5^n for n; rounding removes the floating-point error. The radial
    // step must then fit the same n, which shows that both are coarsened together.
    const int rounds = static_cast<int>(std::lround(std::log(steps.distance / 5.0f) / std::log(1.5f)));
    EXPECT_GT(rounds, 0);
    EXPECT_NEAR(steps.radial, 5.0f * std::pow(1.1f, static_cast<float>(rounds)), 1e-3f);
    // One angle serves for both angular steps because they start equal and grow by the same
    // factor. Angular steps are rounded up to whole ones, the distance steps are not.
    auto pointsAt = [](float radial, float distance)
    { return std::ceil(360.0f / radial) * std::ceil(360.0f / radial) * (10000.0f / distance); };
    EXPECT_FLOAT_EQ(pointsAt(5.0f, 5.0f), 72.0f * 72.0f * 2000.0f);
    // Undoing one round must reach the limit again, so coarsening stops at the first round below
    // it. By this formula eight rounds give about 90,200 points and nine about 50,000.
    EXPECT_GE(pointsAt(steps.radial / 1.1f, steps.distance / 1.5f), 65536.0f);

    // Zero would divide by zero, a negative step would give a negative count that passes the
    // limit, and NaN fails every comparison. The settings are read on each call, so the new text
    // takes effect at once.
    for (const char* bad : {"0", "-3", "nan"})
    {
        Con::setVariableText("$SFXEmitter::renderPointDistance", bad);
        Con::setVariableText("$SFXEmitter::renderSweepIncrements", bad);
        const SFXEmitter::RenderSteps raised = SFXEmitter::renderSteps(100.0f);
        EXPECT_GT(raised.distance, 0.0f) << bad;
        EXPECT_GT(raised.sweep, 0.0f) << bad;
        EXPECT_LT(raised.points, 65536.0f) << bad;
    }
    // The fixture's destructor restores the point distance but not this increment.
    Con::setVariableFloat("$SFXEmitter::renderSweepIncrements", 5.0f);
}
} // namespace
