// The frame's lights come from the light objects in view and from the
// player's own object, or from every light object for static lighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "lighting/iSceneLight.h"
#include "lighting/lightManager.h"
#include "math/viewFrustum.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/player.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "support/testLightManager.h"

namespace
{
/// A light object carrying one light.
class LitBox : public test::BoxSceneObject, public ISceneLight
{
public:
    explicit LitBox(const Point3F& at) : test::BoxSceneObject(Box3F(-1, -1, -1, 1, 1, 1), at, LightObjectType)
    {
    }
    void submitLights(LightManager* manager, bool staticLighting) override
    {
        lastStatic = staticLighting;
        manager->addFrameLight(&light, this);
    }
    LightInfo* getLightInfo() override { return &light; }
    LightInfo light;
    bool lastStatic = false;
};

/// The player's object, carrying a light though it is no light object
/// (shapes offer their lights through ISceneLight).
class LitPlayer : public Player
{
public:
    explicit LitPlayer(const Point3F& at)
    {
        setTypeMask(PlayerObjectType);
        setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
        MatrixF transform(true);
        transform.setPosition(at);
        setTransform(transform);
    }
    void submitLights(LightManager* manager, bool) override { manager->addFrameLight(&light, this); }
    LightInfo* getLightInfo() override { return &light; }
    LightInfo light;
};
} // namespace

TEST(LightCollection, LightsInViewAndTheControlObjectOrEveryLightForStaticLighting)
{
    SceneManager scene(true);
    test::TestLightManager manager("Collection Test Lighting", "CTL");
    ASSERT_TRUE(scene.setLightManager(&manager));
    LitBox ahead(Point3F(0, 10, 0));
    LitBox behind(Point3F(0, -10, 0));
    LitPlayer player(Point3F(0, -20, 0));
    scene.registerSceneObject(&ahead);
    scene.registerSceneObject(&behind);
    scene.registerSceneObject(&player);
    GameConnection connection;
    GameConnection::setConnectionToServer(&connection);
    connection.setControlObject(&player);

    // Looking along +y from the origin.
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, MatrixF(true));
    manager.collectSceneLights(&frustum, false);
    EXPECT_EQ(manager.getFrameLights(), (std::vector<LightInfo*>{&ahead.light, &player.light}));
    EXPECT_FALSE(ahead.lastStatic);
    manager.clearFrameLights();

    manager.collectSceneLights(nullptr, true);
    const std::vector<LightInfo*>& all = manager.getFrameLights();
    EXPECT_EQ(all.size(), 2u);
    EXPECT_NE(std::find(all.begin(), all.end(), &behind.light), all.end());
    EXPECT_TRUE(ahead.lastStatic);
    manager.clearFrameLights();

    GameConnection::setConnectionToServer(nullptr);
    scene.unregisterSceneObject(&ahead);
    scene.unregisterSceneObject(&behind);
    scene.unregisterSceneObject(&player);
    scene.setLightManager(nullptr);
}
