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
#include "qnr/shapeBase.h"
#include "qnr/shapeImage.h"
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
