// Where a mounted image is: its root, its muzzle, and the aim correction
// towards what the camera looks at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "math/mMatrix.h"
#include "qnr/shapes/debris.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "shapeWorld.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
/// The sample shape: node 1 (0 0 2 above the root) is "mountPoint", node 2
/// (at 5 0 0, a root of its own) gets the given name.
std::string placementShapeBytes(const char* thirdNode)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[1] = "mountPoint";
    shape->names[10] = thirdNode;
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

bool near(const Point3F& a, const Point3F& b)
{
    return (a - b).length() < 1e-4f;
}
} // namespace

TEST(ShapeImagePlacement, TheMuzzleIsTheMuzzleNodeOrTheImageRoot)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbimgplace");
    folder.write("gun.dts", placementShapeBytes("muzzlePoint"));
    folder.write("stub.dts", placementShapeBytes("Other"));
    auto* data = new ShapeBaseData();
    ASSERT_TRUE(data->addToSim(170));
    auto* carrier = new ShapeBase();
    ASSERT_TRUE(carrier->setDataBlock(data));
    ASSERT_TRUE(carrier->addToSim());
    MatrixF at(true);
    at.setPosition(Point3F(10, 0, 0));
    carrier->setTransform(at);

    SimObjectId id = 171;
    for (const char* file : {"gun.dts", "stub.dts"})
    {
        auto* image = new ShapeBaseImageData();
        image->shapeName[0] = StringTable::get().insert(folder.path(file).c_str(), true);
        image->fieldStateName[0] = StringTable::get().insert("Ready", true);
        ASSERT_TRUE(image->addToSim(id++));
        String error;
        ASSERT_TRUE(image->preload(true, error)) << error.c_str();
        ASSERT_TRUE(carrier->mountImage(image, 1, true, NetStringRef()));
        MatrixF root;
        carrier->getImageTransform(1, &root);
        // The image hangs by its mount point, 2 above its root.
        EXPECT_TRUE(near(root.getPosition(), Point3F(10, 0, -2))) << file;
        const Point3F muzzle = carrier->getMuzzlePoint(1);
        const bool hasMuzzle = std::string(file) == "gun.dts";
        EXPECT_TRUE(near(muzzle, hasMuzzle ? Point3F(15, 0, -2) : Point3F(10, 0, -2))) << file;
        VectorF forward;
        carrier->getMuzzleVector(1, &forward);
        EXPECT_TRUE(near(forward, Point3F(0, 1, 0)));
        EXPECT_TRUE(carrier->unmountImage(1));
        image->deleteObject();
    }
    // An empty slot answers the carrier's transform.
    MatrixF empty;
    carrier->getMuzzleTransform(1, &empty);
    EXPECT_TRUE(near(empty.getPosition(), Point3F(10, 0, 0)));
    carrier->deleteObject();
    data->deleteObject();
}

TEST(ShapeImagePlacement, AimCorrectionPushesNearTargetsOutAndSkipsAMuzzleAtTheTarget)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto* data = new ShapeBaseData();
    ASSERT_TRUE(data->addToSim(175));
    auto* carrier = new ShapeBase();
    ASSERT_TRUE(carrier->setDataBlock(data));
    ASSERT_TRUE(carrier->addToSim());
    const MatrixF camera(true);
    MatrixF muzzle(true);
    muzzle.setPosition(Point3F(1, 0, 0));
    VectorF aim;
    // Nothing is hit: the point 500 ahead.
    ASSERT_TRUE(carrier->getCorrectedAim(camera, muzzle, &aim));
    EXPECT_TRUE(near(aim, Point3F(-1, 500, 0) / Point3F(-1, 500, 0).length()));
    // A correction distance beyond that point pushes it out to the distance.
    Con::setVariableText("$SB::FullCorrectionDistance", "1000");
    ASSERT_TRUE(carrier->getCorrectedAim(camera, muzzle, &aim));
    EXPECT_TRUE(near(aim, Point3F(-1, 1000, 0) / Point3F(-1, 1000, 0).length()));
    Con::setVariableText("$SB::FullCorrectionDistance", "0.5");
    // A muzzle within 0.2 of the point gives no correction.
    muzzle.setPosition(Point3F(0.1f, 500, 0));
    EXPECT_FALSE(carrier->getCorrectedAim(camera, muzzle, &aim));
    carrier->deleteObject();
    data->deleteObject();
}

namespace
{
/// An image of the placement shape whose third node has the given name.
ShapeBaseImageData* placementImage(test::ShapeWorld& world, const char* file, const char* thirdNode)
{
    world.folder.write(file, placementShapeBytes(thirdNode));
    auto* image = new ShapeBaseImageData();
    image->shapeName[0] = StringTable::get().insert(world.folder.path(file).c_str(), true);
    image->fieldStateName[0] = StringTable::get().insert("Ready", true);
    EXPECT_TRUE(image->addToSim());
    world.made.push_back(image);
    String error;
    EXPECT_TRUE(image->preload(true, error)) << error.c_str();
    return image;
}
} // namespace

TEST(ShapeImagePlacement, TheAimRayTakesAHitInFrontAndIgnoresOneBehind)
{
    test::ShapeWorld world("sbimgaim");
    auto* data = world.datablock<ShapeBaseData>("SbAimCarrierData");
    ShapeBase* carrier = world.place<ShapeBase>(data, Point3F(0, 0, 0));
    (void)world.staticBox(Point3F(0, 10, 0));
    (void)world.staticBox(Point3F(0, -10, 0));
    MatrixF muzzle(true);
    muzzle.setPosition(Point3F(1, 0, 0));
    VectorF aim;

    // Ahead: the near face of the box in front, at y 9.5.
    ASSERT_TRUE(carrier->getCorrectedAim(MatrixF(true), muzzle, &aim));
    EXPECT_TRUE(near(aim, Point3F(-1, 9.5f, 0) / Point3F(-1, 9.5f, 0).length()));

    // Looking back, the box behind the carrier is hit but ignored: the aim
    // goes to the point 500 behind.
    MatrixF back(Point3F(0, 0, 3.1415927f));
    ASSERT_TRUE(carrier->getCorrectedAim(back, muzzle, &aim));
    const Point3F end = back.getColumn3F(1) * 500.0f - Point3F(1, 0, 0);
    EXPECT_TRUE(near(aim, end / end.length()));
}

TEST(ShapeImagePlacement, TheMuzzleVectorIsCorrectedOnlyForAPlayersConnection)
{
    test::ShapeWorld world("sbimgcorrect");
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* data = world.datablock<ShapeBaseData>("SbCorrectCarrierData");
    ShapeBase* carrier = world.place<ShapeBase>(data, Point3F(0, 0, 0));
    (void)world.staticBox(Point3F(0, 10, 0));
    ShapeBaseImageData* gun = placementImage(world, "aimgun.dts", "muzzlePoint");
    ASSERT_TRUE(carrier->mountImage(gun, 0, true, NetStringRef()));
    // The muzzle is at (5, 0, -2) and points along y.
    const Point3F muzzle = carrier->getMuzzlePoint(0);
    ASSERT_TRUE(near(muzzle, Point3F(5, 0, -2)));

    VectorF forward;
    carrier->getMuzzleVector(0, &forward);
    EXPECT_TRUE(near(forward, Point3F(0, 1, 0)));

    // Controlled in first person: the camera (the carrier's eye at its
    // origin) looks at the box's face; the muzzle aims there.
    carrier->setControllingClient(pair.server);
    carrier->getMuzzleVector(0, &forward);
    const Point3F toHit = Point3F(0, 9.5f, 0) - muzzle;
    EXPECT_TRUE(near(forward, toHit / toHit.length()));
    // The image may switch the correction off for that view.
    gun->correctMuzzleVector = false;
    carrier->getMuzzleVector(0, &forward);
    EXPECT_TRUE(near(forward, Point3F(0, 1, 0)));
    carrier->setControllingClient(nullptr);
    carrier->unmountImage(0);
}

namespace
{
class CasingCarrier : public ShapeBase
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
};
} // namespace

TEST(ShapeImagePlacement, ACasingWithoutVarianceLeavesAlongTheExitDirectionTurnedByTheCarrier)
{
    test::ShapeWorld world("sbimgcasing");
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* casing = new DebrisData();
    ASSERT_TRUE(casing->addToSim());
    world.made.push_back(casing);
    ShapeBaseImageData* gun = placementImage(world, "casinggun.dts", "ejectPoint");
    gun->casing = casing;
    gun->shellExitDir = Point3F(2, 0, 0);
    gun->shellExitVariance = 0.0f;
    gun->shellVelocity = 3.0f;

    auto* data = world.datablock<ShapeBaseData>("SbCasingCarrierData");
    auto* carrier = new CasingCarrier();
    carrier->makeGhost();
    ASSERT_TRUE(carrier->onNewDataBlock(data, false));
    ASSERT_TRUE(carrier->addToSim());
    world.made.push_back(carrier);
    MatrixF turned(Point3F(0, 0, 3.1415927f / 2.0f));
    turned.setPosition(Point3F(0, 0, 4));
    carrier->setTransform(turned);
    carrier->setRenderTransform(turned);
    ASSERT_TRUE(carrier->mountImage(gun, 0, true, NetStringRef()));

    const std::uint32_t before = pair.client->size();
    carrier->throwShellCasing(0);
    ASSERT_EQ(pair.client->size(), before + 1);
    auto* thrown = dynamic_cast<Debris*>(pair.client->last());
    ASSERT_NE(thrown, nullptr);
    // The exit direction, normalised, turned a quarter about z: along y.
    VectorF expected(1, 0, 0);
    turned.mulV(expected);
    EXPECT_TRUE(near(thrown->getVelocity(), expected * 3.0f));
    EXPECT_NEAR(std::fabs(thrown->getVelocity().y), 3.0f, 1e-4f);
    // It starts at the eject node (5 0 0 in the image, 2 below the mount).
    MatrixF eject;
    carrier->getRenderImageTransform(0, "ejectPoint", &eject);
    EXPECT_TRUE(near(thrown->getPosition(), eject.getPosition()));
    thrown->deleteObject();
    carrier->unmountImage(0);
}
