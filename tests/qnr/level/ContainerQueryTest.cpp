// The water and physical zones around a moving object: how the container
// search combines them, and what a shape takes from them.
#include <gtest/gtest.h>

#include <vector>

#include "console/simTestSupport.h"
#include "qnr/level/containerQuery.h"
#include "qnr/level/physicalZone.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/level/waterAndZoneFixture.h"
#include "scene/sceneContainer.h"

namespace
{
using test::BoxZone;
using test::FlatWater;

// The result is the accumulator for one search. Zones and waters are fed to it one after another,
// so two independent searches need two of these.
ContainerQueryInfo queryOver(const Box3F& box)
{
    ContainerQueryInfo info;
    info.box = box;
    return info;
}
} // namespace

TEST(ContainerQuery, ActiveZonesThatOverlapScaleGravityAndAddTheirForces)
{
    const Box3F box(0, 0, 0, 2, 2, 2);
    BoxZone half(Box3F(1, 1, 1, 10, 10, 10), 0.5f, Point3F(1, 0, 0));
    // The two boxes share nothing but the point (0, 0, 0), and that still counts as an overlap:
    // this zone's scale and force are both in the sums expected below.
    BoxZone twice(Box3F(-10, -10, -10, 0, 0, 0), 2.0f, Point3F(0, 0, 3)); // touches a corner only
    BoxZone apart(Box3F(5, 5, 5, 6, 6, 6), 4.0f, Point3F(9, 9, 9));
    // Covers the query box exactly, so nothing but its inactive state can keep the factor 8 and
    // the force (7, 7, 7) out of the result.
    BoxZone off(box, 8.0f, Point3F(7, 7, 7));
    off.deactivate();

    ContainerQueryInfo info = queryOver(box);
    // Scales multiply onto what the query already holds: 3 * 0.5 * 2 = 3. That equals the starting
    // value, so it is the force (1, 0, 3) that shows both zones took part.
    info.gravityScale = 3.0f;
    for (PhysicalZone* zone : std::vector<PhysicalZone*>{&half, &twice, &apart, &off})
        findWaterAndPhysicalZones(zone, &info);
    EXPECT_FLOAT_EQ(info.gravityScale, 3.0f);
    EXPECT_EQ(info.appliedForce, Point3F(1, 0, 3));
    EXPECT_EQ(info.waterObject, nullptr);
    off.activate();
    // The same query goes on, now through the zone function directly: 3 * 8 = 24.
    addPhysicalZoneToQuery(&off, &info);
    EXPECT_FLOAT_EQ(info.gravityScale, 24.0f);

    // Neither a water nor a zone: ignored.
    SceneObject plain;
    plain.setTypeMask(StaticObjectType);
    findWaterAndPhysicalZones(&plain, &info);
    EXPECT_FLOAT_EQ(info.gravityScale, 24.0f);
}

TEST(ContainerQuery, TheWaterOfTheLargestCoverageWinsAndEveryFlowAdds)
{
    // The arguments are coverage, flow, surface height and liquid type, then viscosity and
    // density, as the checks on the winner read them back.
    FlatWater shallow(0.3f, Point3F(1, 0, 0), 4.0f, "Water");
    FlatWater deep(0.6f, Point3F(0, 2, 0), 7.0f, "Lava", 3.0f, 2.0f);
    // With no coverage a water neither wins nor adds its flow, so the 100 must not turn up in a
    // sum.
    FlatWater dry(0.0f, Point3F(0, 0, 100), 9.0f, "Dry");
    FlatWater deepToo(0.6f, Point3F(0, 0, 1), 8.0f, "Slime");
    struct Case
    {
        std::vector<WaterObject*> order;
        WaterObject* winner;
        Point3F force;
    };
    // The first two rows show that order does not matter when coverages differ. With equal
    // coverages, as for deep and deepToo at 0.6, the water met later replaces the earlier one,
    // while both flows still add to (0, 2, 1).
    const Case cases[] = {
        {{&shallow, &deep}, &deep, Point3F(1, 2, 0)},
        {{&deep, &shallow, &dry}, &deep, Point3F(1, 2, 0)},
        {{&deep, &deepToo}, &deepToo, Point3F(0, 2, 1)},
        {{&dry}, nullptr, Point3F(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // A fresh query for each row, because forces and the best coverage would otherwise carry
        // over.
        ContainerQueryInfo info = queryOver(Box3F(0, 0, 0, 2, 2, 2));
        for (WaterObject* water : c.order)
            findWaterAndPhysicalZones(water, &info);
        EXPECT_EQ(info.waterObject, c.winner);
        EXPECT_EQ(info.appliedForce, c.force);
        if (c.winner == &deep)
        {
            EXPECT_FLOAT_EQ(info.waterCoverage, 0.6f);
            EXPECT_STREQ(info.liquidType.c_str(), "Lava");
            EXPECT_FLOAT_EQ(info.waterHeight, 7.0f);
            EXPECT_FLOAT_EQ(info.waterViscosity, 3.0f);
            EXPECT_FLOAT_EQ(info.waterDensity, 2.0f);
        }
    }
}

TEST(ContainerQuery, AShapeTakesDragBuoyancyAndForcesFromItsSurroundings)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto* data = new ShapeBaseData();
    data->drag = 1.0f;
    data->density = 1.0f;
    ASSERT_TRUE(data->addToSim(60));
    auto* shape = new ShapeBase();
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());
    shape->setObjBox(Box3F(-1, -1, -1, 1, 1, 1));
    SceneContainer container;
    ASSERT_TRUE(container.addObject(shape));
    BoxZone zone(Box3F(-5, -5, -5, 5, 5, 5), 0.5f, Point3F(0, 0, 4));
    ASSERT_TRUE(container.addObject(&zone));

    struct Case
    {
        float coverage;
        float drag;
        float buoyancy;
    };
    // At half coverage the drag of 2 lies halfway between the data's 1 and the water's viscosity
    // 3, and the buoyancy equals the coverage because both densities are 1. At 0.2 drag and
    // buoyancy stay as in air, yet the flow, height and type of the water are still taken.
    for (const Case& c : {Case{0.5f, 2.0f, 0.5f}, Case{0.2f, 1.0f, 0.0f}})
    {
        auto* water = new FlatWater(c.coverage, Point3F(1, 0, 0), 3.0f, "Water", 3.0f, 1.0f);
        ASSERT_TRUE(water->addToSim());
        ASSERT_TRUE(container.addObject(water));
        shape->updateContainer();
        EXPECT_FLOAT_EQ(shape->getDrag(), c.drag);
        EXPECT_FLOAT_EQ(shape->getBuoyancy(), c.buoyancy);
        EXPECT_FLOAT_EQ(shape->getWaterCoverage(), c.coverage);
        EXPECT_FLOAT_EQ(shape->getLiquidHeight(), 3.0f);
        EXPECT_STREQ(shape->getLiquidType().c_str(), "Water");
        // The water's flow (1, 0, 0) plus the zone's force (0, 0, 4).
        EXPECT_EQ(shape->getAppliedForce(), Point3F(1, 0, 4));
        EXPECT_FLOAT_EQ(shape->getGravityMod(), 0.5f);
        EXPECT_EQ(shape->getCurrentWaterObject(), water);
        // A shape mounted on it is in the same water.
        auto* rider = new ShapeBase();
        ASSERT_TRUE(rider->setDataBlock(data));
        ASSERT_TRUE(rider->addToSim());
        // The rider is not put into the container or updated here, so the water it reports comes
        // through its mount.
        ASSERT_TRUE(shape->mountObject(rider, 0, MatrixF(true)));
        EXPECT_EQ(rider->getCurrentWaterObject(), water);
        rider->deleteObject();
        // A deleted water is forgotten.
        container.removeObject(water);
        water->deleteObject();
        // No update runs between the deletion and this check, so the pointer has to be cleared
        // without one.
        EXPECT_EQ(shape->getCurrentWaterObject(), nullptr);
    }

    // Out of the water and the zone, everything returns to rest.
    container.removeObject(&zone);
    shape->updateContainer();
    EXPECT_FLOAT_EQ(shape->getDrag(), 1.0f);
    EXPECT_FLOAT_EQ(shape->getGravityMod(), 1.0f);
    EXPECT_EQ(shape->getAppliedForce(), Point3F(0, 0, 0));
    EXPECT_FLOAT_EQ(shape->getWaterCoverage(), 0.0f);
    container.removeObject(shape);
    // The shape goes before the data block it refers to.
    shape->deleteObject();
    data->deleteObject();
}
