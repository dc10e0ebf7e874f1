// A shape as a camera: its eye, the pulled-in third-person view, the field
// of view limits and control by another shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "math/mMatrix.h"
#include "qnr/camera/cameraFXMgr.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
/// A wall across the y axis that every ray meets halfway.
class HalfwayWall : public SceneObject
{
public:
    // The box spans y from -3 to -2, between a shape at the origin and its camera at -4.8, so a
    // ray between the two passes through it.
    HalfwayWall()
    {
        setTypeMask(StaticObjectType);
        setObjBox(Box3F(-5.0f, -3.0f, -5.0f, 5.0f, -2.0f, 5.0f));
        setTransform(MatrixF(true));
    }
    bool intersectRay(const Point3F&, const Point3F&, RayHitInfo* info) override
    {
        // The hit is a fraction of the ray, not a distance, and is the same for any ray. The
        // normal points along +y, back toward the shape the view ray comes from.
        info->t = 0.5f;
        info->normal.set(0.0f, 1.0f, 0.0f);
        info->object = this;
        return true;
    }
};

std::string cameraShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

class ShapeCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.write("cam.dts", cameraShapeBytes());
        mData = new ShapeBaseData();
        mData->assignName("SbCameraData");
        mData->shapeName = StringTable::get().insert(mFolder.path("cam.dts").c_str());
        // The two distances set the range of the third-person view: 5.0 - 0.2 = 4.8 m, the figure
        // used in the checks below.
        mData->cameraMinDist = 0.2f;
        mData->cameraMaxDist = 5.0f;
        ASSERT_TRUE(mData->addToSim(95));
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
        mShape = new ShapeBase();
        ASSERT_TRUE(mShape->setDataBlock(mData));
        ASSERT_TRUE(mShape->addToSim());
    }
    void TearDown() override
    {
        // The shape is deleted before the datablock it refers to.
        mShape->deleteObject();
        mData->deleteObject();
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"sbcamera"};
    ShapeBaseData* mData = nullptr;
    ShapeBase* mShape = nullptr;
};
} // namespace

TEST_F(ShapeCamera, TheViewStandsBehindTheShapeAndInFrontOfAWall)
{
    MatrixF placed(true);
    placed.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    mShape->setTransform(placed);
    // Both transforms are set, so the expected values hold whichever of the two the eye and the
    // view are taken from.
    mShape->setRenderTransform(placed);
    // Without an eye node the eye falls back to the shape's own transform, which is why it sits
    // exactly at the placed position.
    ASSERT_EQ(mData->eyeNode, -1);
    MatrixF eye(true);
    mShape->getEyeTransform(&eye);
    EXPECT_EQ(eye.getPosition(), Point3F(1.0f, 2.0f, 3.0f));

    MatrixF view(true);
    // The first argument blends the view: 0 is the eye itself and 1 the full distance behind it,
    // along -y for an unturned shape, so y = 2 - 4.8 = -2.8.
    float first = 0.0f;
    mShape->getViewTransform(&first, &view);
    EXPECT_EQ(view.getPosition(), Point3F(1.0f, 2.0f, 3.0f));
    float behind = 1.0f;
    mShape->getViewTransform(&behind, &view);
    EXPECT_NEAR(view.getPosition().y, 2.0f - 4.8f, 1e-5f);
    EXPECT_EQ(view.getPosition().x, 1.0f);

    // Against a wall halfway the camera stops just in front of it.
    SceneContainer container;
    HalfwayWall wall;
    placed.setPosition(Point3F(0.0f, 0.0f, 0.0f));
    mShape->setTransform(placed);
    mShape->setRenderTransform(placed);
    ASSERT_TRUE(container.addObject(mShape));
    ASSERT_TRUE(container.addObject(&wall));
    mShape->getViewTransform(&behind, &view);
    // The pull-in is a fraction of the ray worth 0.1 m along the wall's normal: 0.1 / 4.8 is about
    // 0.0208. The camera therefore stops at 0.5 - 0.0208 = 0.479 of the way, at y = -2.3, while
    // the wall is hit at -2.4.
    const float adj = (4.8f / (4.8f * 4.8f)) * 0.1f;
    EXPECT_NEAR(view.getPosition().y, -4.8f * (0.5f - adj), 1e-4f);

    // Without any distance to pull in, nothing is cast.
    mData->cameraMaxDist = 0.2f;
    mShape->getViewTransform(&behind, &view);
    EXPECT_EQ(view.getPosition(), Point3F(0.0f, 0.0f, 0.0f));
    mData->cameraMaxDist = 5.0f;
    // Both objects leave the container while all three still exist: the wall and the container are
    // locals, and the shape is deleted later in TearDown.
    container.removeObject(&wall);
    container.removeObject(mShape);
}

TEST_F(ShapeCamera, TheFieldOfViewKeepsToItsLimitsAndTheScriptsChoice)
{
    struct Case
    {
        float asked;
        float stored;
    };
    // Requests are cut to the range 5 to 120, and both limits themselves count as inside it.
    for (const Case& c : {Case{200.0f, 120.0f}, Case{1.0f, 5.0f}, Case{90.0f, 90.0f}})
    {
        mShape->setCameraFov(c.asked);
        EXPECT_EQ(mShape->getCameraFov(), c.stored) << c.asked;
    }
    EXPECT_TRUE(mShape->isCameraFovInRange(5.0f));
    EXPECT_TRUE(mShape->isCameraFovInRange(120.0f));
    EXPECT_FALSE(mShape->isCameraFovInRange(121.0f));

    // Once this function exists, its return value is what gets stored: 100 lies within the limits,
    // yet 60 is kept. It is defined after the limit checks because it would override their values
    // too.
    Con::evaluateText("function ShapeBase::validateCameraFov(%this, %fov) { return 60; }");
    mShape->setCameraFov(100.0f);
    EXPECT_EQ(mShape->getCameraFov(), 60.0f);
    EXPECT_TRUE(mShape->isFirstPerson()); // always on the server
}

TEST_F(ShapeCamera, AControlledShapeTicksAfterItsController)
{
    auto* driver = new ShapeBase();
    ASSERT_TRUE(driver->setDataBlock(mData));
    ASSERT_TRUE(driver->addToSim());
    // A controlled shape stops ticking by itself and names its controller as the object to follow,
    // so it runs after the driver. Passing null undoes all of this.
    mShape->setControllingObject(driver);
    EXPECT_EQ(mShape->getControllingObject(), driver);
    EXPECT_FALSE(mShape->isTicking());
    EXPECT_EQ(mShape->getTickAfterObject(), driver);
    mShape->setControllingObject(nullptr);
    EXPECT_TRUE(mShape->isTicking());
    EXPECT_EQ(mShape->getTickAfterObject(), nullptr);
    EXPECT_EQ(mShape->getControllingObject(), nullptr);
    // TearDown knows nothing of the driver, so it is deleted here, after the shape has let go of
    // it.
    driver->deleteObject();
}
