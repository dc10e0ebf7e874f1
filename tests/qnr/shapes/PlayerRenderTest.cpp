// What a player submits for drawing: the player a client controls in first
// person leaves itself out of the diffuse pass and its images out when the
// switches say so; any other player draws both.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/player.h"
#include "qnr/shapes/shapeImage.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "shapeWorld.h"
#include "support/gfxRecordingDevice.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Records the slots it would draw (-1 the player itself).
class RecordingPlayer : public Player
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
    // Only records the slot and draws nothing, so the test sees exactly what prepareRender decided
    // to submit, in order.
    void submitBatchRender(SceneRenderState*, std::int32_t slot) override { submitted.push_back(slot); }
    std::vector<std::int32_t> submitted;
};

} // namespace

TEST(PlayerRender, TheFirstPersonPlayerOfThisClientFollowsTheSwitches)
{
    test::ShapeWorld world("playerrender");
    test::GFXRecordingDevice device;
    SceneManager scene(false);
    auto* pass = new RenderPassManager;
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* data = world.datablock<PlayerData>("PlayerRenderData");
    auto* image = new ShapeBaseImageData();
    image->shapeName[0] = data->shapeName;
    image->fieldStateName[0] = StringTable::get().insert("Ready", true);
    ASSERT_TRUE(image->addToSim());
    world.made.push_back(image);
    String error;
    ASSERT_TRUE(image->preload(true, error)) << error.c_str();

    auto* player = new RecordingPlayer();
    player->makeGhost();
    ASSERT_TRUE(player->onNewDataBlock(data, false));
    ASSERT_TRUE(player->addToSim());
    ASSERT_TRUE(player->mountImage(image, 0, true, NetStringRef()));
    // Clears the record, prepares one pass with a new render state and returns a copy, so that the
    // next call can't change an earlier result.
    const auto render = [&](std::int32_t passType)
    {
        player->submitted.clear();
        SceneRenderState state(&scene, passType, test::cameraOnYAxis(-5.0f), pass);
        player->prepareRender(&state);
        return player->submitted;
    };
    using Slots = std::vector<std::int32_t>;
    // Nobody's control object: the image and the player.
    EXPECT_EQ(render(SPT_Diffuse), Slots({0, -1}));

    pair.client->setControlObject(player);
    // The switches matter only for a controlled player seen in first person, so the table below
    // would mean nothing if this failed.
    ASSERT_TRUE(pair.client->isFirstPerson());
    struct Case
    {
        bool myPlayer;
        bool myItems;
        std::int32_t pass;
        Slots drawn;
    };
    // With both switches on, only the diffuse pass drops the player itself, while a reflection
    // still shows both. Turning a switch off removes its part, so with both off nothing is left.
    const Case cases[] = {
        {true, true, SPT_Diffuse, {0}},   {true, true, SPT_Reflect, {0, -1}}, {false, true, SPT_Reflect, {0}},
        {true, false, SPT_Reflect, {-1}}, {false, false, SPT_Diffuse, {}},
    };
    for (const Case& c : cases)
    {
        Player::smRenderMyPlayer = c.myPlayer;
        Player::smRenderMyItems = c.myItems;
        EXPECT_EQ(render(c.pass), c.drawn) << c.myPlayer << c.myItems << c.pass;
    }
    // The switches are static and outlive the test, so they are set back to true, under which the
    // first render above drew both.
    Player::smRenderMyPlayer = true;
    Player::smRenderMyItems = true;
    // The connection lets go of the player before it is deleted, so it isn't left controlling a
    // dead object.
    pair.client->setControlObject(nullptr);
    player->deleteObject();
    // The render states that used the pass lived only inside the lambda, so nothing refers to it
    // any more.
    delete pass;
}
