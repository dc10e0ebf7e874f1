// The game map's line casts meet the scene containers.
#include <gtest/gtest.h>

#include "../console/simTestSupport.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"
#include "scene/sceneContainer.h"
#include "sceneTestSupport.h"

namespace
{
// The server and client sides have separate containers. The wall goes into the server's alone, so
// exclusion.serverSide decides whether a cast can meet it.
TEST(MapRayCast, WithoutASceneOfItsOwnTheMapCastsThroughTheSidesContainer)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    test::BoxSceneObject wall(Box3F(-1, -1, -1, 1, 1, 1), Point3F(5, 0, 0), StaticObjectType);
    ASSERT_TRUE(gServerContainer.addObject(&wall));

    RayExclusion exclusion;
    exclusion.serverSide = true;
    exclusion.typeMask = StaticObjectType;
    RayHitInfo hit;
    EXPECT_TRUE(castRayExcludingObjects(Point3F(0, 0, 0), Point3F(10, 0, 0), exclusion, hit));
    EXPECT_EQ(hit.object, &wall);
    // The wall's near face lies at x = 5 - 1 = 4 on a ray of length 10, which gives 0.4.
    EXPECT_NEAR(hit.t, 0.4f, 1e-4f);

    // The skipped object is out of this cast only.
    exclusion.skip = &wall;
    EXPECT_FALSE(castRayExcludingObjects(Point3F(0, 0, 0), Point3F(10, 0, 0), exclusion, hit));
    // The same hit record still held the wall, so a miss must reset it.
    EXPECT_EQ(hit.object, nullptr);
    EXPECT_TRUE(wall.isCollisionEnabled());

    // The client's container holds nothing.
    exclusion.skip = nullptr;
    exclusion.serverSide = false;
    EXPECT_FALSE(castRayExcludingObjects(Point3F(0, 0, 0), Point3F(10, 0, 0), exclusion, hit));
    // The container is global and the wall a local, so it must leave before it is destroyed.
    gServerContainer.removeObject(&wall);
}
} // namespace
