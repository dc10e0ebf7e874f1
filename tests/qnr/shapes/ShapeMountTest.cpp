// Shapes mounted on other objects, the images they carry in their slots and
// the lights of those images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/moveManager.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "support/mountedFolder.h"
#include "support/testLightManager.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A shape whose water coverage a test sets.
class CarrierShape : public ShapeBase
{
public:
    // Stands in for real water: the tick reads the coverage set here, so no water object is
    // needed.
    void setCoverage(float coverage) { mWaterCoverage = coverage; }
};

/// The sample shape with its second node named as mount node 0.
std::string mountShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // Preloading the datablock turns this name into an entry of mountPointNode: mount node 0 then
    // refers to shape node 1.
    shape->names[1] = "mount0";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

// The image is named before it is registered, and the caller deletes it. EXPECT is used because
// gtest's ASSERT macros return without a value and so cannot stand in a function that returns one.
ShapeBaseImageData* imageAt(SimObjectId id, const char* name, float mass = 0.0f)
{
    auto* image = new ShapeBaseImageData();
    image->assignName(name);
    image->mass = mass;
    EXPECT_TRUE(image->addToSim(id));
    return image;
}
} // namespace

TEST(ShapeMount, MountTransformsUseTheDatablockMountNodesAndTheScale)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbmount");
    folder.write("m.dts", mountShapeBytes());
    auto* data = new ShapeBaseData();
    data->shapeName = StringTable::get().insert(folder.path("m.dts").c_str());
    ASSERT_TRUE(data->addToSim(80));
    String error;
    ASSERT_TRUE(data->preload(true, error)) << error.c_str();
    // The rest of the test reads node 1 directly, so it only makes sense if the name was found
    // there.
    ASSERT_EQ(data->mountPointNode[0], 1);
    auto* carrier = new ShapeBase();
    ASSERT_TRUE(carrier->setDataBlock(data));
    ASSERT_TRUE(carrier->addToSim());
    MatrixF at(true);
    at.setPosition(Point3F(10, 0, 0));
    // Both transforms are set to the same place because computeMountTransform works from the first
    // and computeRenderMountTransform from the second. With equal inputs the two results can be
    // compared to the same numbers.
    carrier->setTransform(at);
    carrier->setRenderTransform(at);
    // A different factor on each axis makes a swapped or forgotten scale visible in the result.
    carrier->setScale(Point3F(2, 3, 4));
    MatrixF offset(true);
    offset.setPosition(Point3F(1, 1, 1));

    // Beyond node 31, or at a node the shape lacks: the scaled offset alone.
    for (std::int32_t node : {40, 5, -1})
    {
        MatrixF out;
        carrier->computeMountTransform(node, offset, &out);
        // Each axis is position plus scale times offset: 10 + 2 * 1 = 12, 0 + 3 * 1 = 3 and 0 + 4
        // * 1 = 4.
        EXPECT_EQ(out.getPosition(), Point3F(12, 3, 4)) << node;
        carrier->computeRenderMountTransform(0.0f, node, offset, &out);
        EXPECT_EQ(out.getPosition(), Point3F(12, 3, 4)) << node;
    }
    // At the mount node: the node's transform, then the offset.
    const Point3F nodeAt = carrier->getShapeInstance()->getNodeTransforms()[1].getPosition();
    // Adding the two positions is enough only as long as the node itself is not rotated; a rotated
    // node would turn the offset as well.
    const Point3F local = nodeAt + Point3F(1, 1, 1);
    MatrixF out;
    carrier->computeMountTransform(0, offset, &out);
    // The scale applies to the sum of node position and offset, not to the offset alone, and the
    // carrier's own position is added unscaled.
    EXPECT_EQ(out.getPosition(), Point3F(10 + 2 * local.x, 3 * local.y, 4 * local.z));
    // The scale moves the mount point but must not stretch the axes. Had it leaked in, this column
    // would read (2, 0, 0).
    EXPECT_EQ(out.getColumn3F(0), Point3F(1, 0, 0));
    // The render form is the same on the render transform: the rider keeps its own size.
    carrier->computeRenderMountTransform(0.0f, 0, offset, &out);
    EXPECT_EQ(out.getPosition(), Point3F(10 + 2 * local.x, 3 * local.y, 4 * local.z));
    EXPECT_EQ(out.getColumn3F(0), Point3F(1, 0, 0));
    // The z axis has the largest factor, so a leaked scale would show here as (0, 0, 4).
    EXPECT_EQ(out.getColumn3F(2), Point3F(0, 0, 1));
    carrier->deleteObject();
    data->deleteObject();
}

TEST(ShapeMount, ShapesMountedOnShapesRememberTheirMountAndAreToldOfIt)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto* data = new ShapeBaseData();
    data->assignName("SbMountRider");
    ASSERT_TRUE(data->addToSim(81));
    // Each callback appends its kind and node to one string, which records their order as well as
    // their number. Rider and horse share this datablock, so a call made for the horse would add
    // an extra entry.
    Con::evaluateText("function SbMountRider::onMount(%this, %obj, %mount, %node)"
                      "{ $sbMounts = $sbMounts @ \"on\" @ %node @ \" \"; }"
                      "function SbMountRider::onUnmount(%this, %obj, %mount, %node)"
                      "{ $sbMounts = $sbMounts @ \"off\" @ %node @ \" \"; }");
    Con::setVariableText("$sbMounts", "");
    auto* rider = new ShapeBase();
    auto* horse = new ShapeBase();
    for (ShapeBase* shape : {rider, horse})
    {
        ASSERT_TRUE(shape->setDataBlock(data));
        ASSERT_TRUE(shape->addToSim());
    }
    auto* plainMount = new SceneObject();
    ASSERT_TRUE(plainMount->addToSim());

    ASSERT_TRUE(horse->mountObject(rider, 3, MatrixF(true)));
    EXPECT_EQ(rider->getShapeBaseMount(), horse);
    // The rider ticks after its mount, so that it follows where the mount has moved in the same
    // tick.
    EXPECT_EQ(rider->getTickAfterObject(), static_cast<ProcessObject*>(horse));
    horse->unmountObject(rider);
    EXPECT_EQ(rider->getShapeBaseMount(), nullptr);
    ASSERT_TRUE(plainMount->mountObject(rider, 2, MatrixF(true)));
    // A plain scene object can carry the rider, but it is no ShapeBase, so this stays null while
    // the mount callbacks still run.
    EXPECT_EQ(rider->getShapeBaseMount(), nullptr);
    EXPECT_EQ(rider->getCurrentWaterObject(), nullptr);
    plainMount->unmountObject(rider);
    // Two rounds were played: node 3 on the horse, then node 2 on the plain object. Each unmount
    // reports the node that was mounted.
    EXPECT_STREQ(Con::getVariableText("$sbMounts"), "on3 off3 on2 off2 ");

    // A deleted mount unmounts its riders.
    ASSERT_TRUE(horse->mountObject(rider, 1, MatrixF(true)));
    // The rider outlives its mount here, so it must drop the pointer to the horse before that
    // object is gone.
    horse->deleteObject();
    EXPECT_EQ(rider->getShapeBaseMount(), nullptr);
    EXPECT_FALSE(rider->isMounted());
    plainMount->deleteObject();
    rider->deleteObject();
    data->deleteObject();
}

TEST(ShapeMount, ImagesAddTheirMassAndFollowTheCarriersWaterAndMotion)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto* data = new ShapeBaseData();
    data->mass = 10.0f;
    ASSERT_TRUE(data->addToSim(82));
    ShapeBaseImageData* gun = imageAt(83, "SbMountGun", 2.0f);
    ShapeBaseImageData* pack = imageAt(84, "SbMountPack", 0.5f);
    // Only the gun has callbacks, so mounting the pack leaves no mark in $sbImages.
    Con::evaluateText("function SbMountGun::onMount(%this, %obj, %slot, %dt) { $sbImages = $sbImages @ "
                      "\"+\" @ %slot; }"
                      "function SbMountGun::onUnmount(%this, %obj, %slot, %dt) { $sbImages = $sbImages @ "
                      "\"-\" @ %slot; }");
    Con::setVariableText("$sbImages", "");
    auto* carrier = new CarrierShape();
    ASSERT_TRUE(carrier->setDataBlock(data));
    ASSERT_TRUE(carrier->addToSim());

    // Slot 4 is refused, and unmounting fails for a slot that holds nothing. A callback from
    // either call would show in the string checked at the end.
    EXPECT_FALSE(carrier->mountImage(gun, 4, true, NetStringRef()));
    EXPECT_FALSE(carrier->unmountImage(0));
    ASSERT_TRUE(carrier->mountImage(gun, 0, true, NetStringRef()));
    ASSERT_TRUE(carrier->mountImage(pack, 1, true, NetStringRef()));
    // 10 for the datablock, 2 for the gun and 0.5 for the pack.
    EXPECT_FLOAT_EQ(carrier->getMass(), 12.5f);
    EXPECT_EQ(carrier->getMountedImage(0), gun);
    carrier->clearDirtyBits(0xffffffffu);
    EXPECT_TRUE(carrier->mountImage(gun, 0, true, NetStringRef())); // already there
    // Mounting the same image again succeeds without doing anything: no dirty bit is set and, as
    // the final string shows, onMount does not run a second time.
    EXPECT_EQ(carrier->getDirtyMask(), 0u);

    // Only slot 0 gets wet, above 0.4.
    struct Case
    {
        float coverage;
        bool wet;
    };
    // The order goes wet, dry, wet, so the flag has to change both ways. Exactly 0.4 counts as
    // dry.
    for (const Case& c : {Case{0.41f, true}, Case{0.4f, false}, Case{0.9f, true}})
    {
        carrier->setCoverage(c.coverage);
        // A null move is accepted, and the wet flag is still brought up to date.
        carrier->processTick(nullptr);
        EXPECT_EQ(carrier->getImageSlot(0).wet, c.wet) << c.coverage;
        EXPECT_FALSE(carrier->getImageSlot(1).wet);
    }

    Move move;
    move.x = 1.0f;
    carrier->clearDirtyBits(0xffffffffu);
    carrier->processTick(&move);
    EXPECT_TRUE(carrier->getImageSlot(0).motion);
    EXPECT_TRUE(carrier->getImageSlot(1).motion);
    // ImageBit * 3 is ImageBit plus the bit above it, one for each of slots 0 and 1. Both must be
    // set by this one tick, as the mask was cleared just before.
    EXPECT_EQ(carrier->getDirtyMask() & (ShapeBase::ImageBit * 3), ShapeBase::ImageBit * 3);
    move.x = 0.0f;
    carrier->processTick(&move);
    EXPECT_FALSE(carrier->getImageSlot(1).motion);

    EXPECT_TRUE(carrier->unmountImage(0));
    // 12.5 less the gun's 2; the pack in slot 1 still counts.
    EXPECT_FLOAT_EQ(carrier->getMass(), 10.5f);
    EXPECT_STREQ(Con::getVariableText("$sbImages"), "+0-0");
    // The carrier still holds the pack and uses the datablock, so it is deleted before them.
    carrier->deleteObject();
    gun->deleteObject();
    pack->deleteObject();
    data->deleteObject();
}

TEST(ShapeMount, ImageLightsPulseOrFadeAfterAShot)
{
    // The image is never registered with the kernel: the brightness follows from its fields and
    // the two times passed in.
    ShapeBaseImageData image;
    struct Case
    {
        ShapeBaseImageData::LightType type;
        std::int32_t duration;
        std::uint32_t now;
        std::uint32_t start;
        bool lit;
        // Compared only when lit is true; the 0 in unlit rows is a filler.
        float brightness;
    };
    // The pulsing rows fit 0.575 + 0.425 * sin(pi t / 1000), which swings between 0.15 and 1. The
    // fire light fades in a straight line from its brightness: 250 of 500 ms gives 2 * (1 - 0.5) =
    // 1. At exactly 500 ms it is still lit at 0, and one millisecond later it is off. A negative
    // duration counts as none.
    const Case cases[] = {
        {ShapeBaseImageData::NoLight, 1000, 0, 0, false, 0.0f},
        {ShapeBaseImageData::ConstantLight, 1000, 7, 0, true, 1.0f},
        {ShapeBaseImageData::SpotLight, 1000, 7, 0, true, 1.0f},
        // sin(pi t / 1000): 1 at 500 ms, lowest at 1500 ms, again at 2500 ms.
        {ShapeBaseImageData::PulsingLight, 1000, 500, 0, true, 1.0f},
        {ShapeBaseImageData::PulsingLight, 1000, 1500, 0, true, 0.15f},
        {ShapeBaseImageData::PulsingLight, 1000, 2500, 0, true, 1.0f},
        {ShapeBaseImageData::PulsingLight, 1000, 3000, 0, true, 0.575f},
        {ShapeBaseImageData::WeaponFireLight, 500, 1000, 1000, true, 2.0f},
        {ShapeBaseImageData::WeaponFireLight, 500, 1250, 1000, true, 1.0f},
        {ShapeBaseImageData::WeaponFireLight, 500, 1500, 1000, true, 0.0f},
        {ShapeBaseImageData::WeaponFireLight, 500, 1501, 1000, false, 0.0f},
        // No duration: neither pulse nor fade.
        {ShapeBaseImageData::PulsingLight, 0, 500, 0, false, 0.0f},
        {ShapeBaseImageData::WeaponFireLight, 0, 1000, 1000, false, 0.0f},
        {ShapeBaseImageData::WeaponFireLight, -5, 1000, 1000, false, 0.0f},
    };
    // Only the fire light scales with this value; the constant, spot and pulsing rows still peak
    // at 1.
    image.lightBrightness = 2.0f;
    for (const Case& c : cases)
    {
        image.lightType = c.type;
        image.lightDuration = c.duration;
        // No row expects -1, so a call that reports a light without writing its brightness is
        // caught.
        float brightness = -1.0f;
        EXPECT_EQ(image.getLightBrightness(c.now, c.start, &brightness), c.lit) << c.type << " " << c.now;
        if (c.lit)
        {
            EXPECT_NEAR(brightness, c.brightness, 1e-4f) << c.type << " " << c.now;
            EXPECT_FALSE(std::isnan(brightness));
        }
    }
}

TEST(ShapeMount, MountedImagesHandTheirLightsToTheLightManager)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto* data = new ShapeBaseData();
    ASSERT_TRUE(data->addToSim(85));
    ShapeBaseImageData* torch = imageAt(86, "SbMountTorch");
    torch->lightType = ShapeBaseImageData::SpotLight;
    torch->lightRadius = 7.0f;
    torch->lightColor = ColorF(1.0f, 0.5f, 0.0f, 1.0f);
    ShapeBaseImageData* dark = imageAt(87, "SbMountDark");
    auto* carrier = new CarrierShape();
    ASSERT_TRUE(carrier->setDataBlock(data));
    ASSERT_TRUE(carrier->addToSim());
    // The dark image sits in front of the torch and slot 1 stays empty, so submitting has to pass
    // over both to reach slot 2.
    ASSERT_TRUE(carrier->mountImage(dark, 0, true, NetStringRef()));
    ASSERT_TRUE(carrier->mountImage(torch, 2, true, NetStringRef()));

    test::TestLightManager manager("SbMountLights", "SBML");
    // With true the carrier hands over nothing, although the torch is mounted; with false it hands
    // over the torch's light.
    carrier->submitLights(&manager, true);
    EXPECT_TRUE(manager.getFrameLights().empty());
    carrier->submitLights(&manager, false);
    // This has to stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(manager.getFrameLights().size(), 1u);
    const LightInfo* light = manager.getFrameLights()[0];
    EXPECT_EQ(light->getType(), LightInfo::Spot);
    EXPECT_EQ(light->getBrightness(), 1.0f);
    // The single radius of 7 becomes the range on all three axes.
    EXPECT_EQ(light->getRange(), Point3F(7, 7, 7));
    EXPECT_EQ(light->getColor(), ColorF(1.0f, 0.5f, 0.0f, 1.0f));
    // The list holds pointers, so it is emptied before the carrier and its images are deleted.
    manager.clearFrameLights();
    carrier->deleteObject();
    torch->deleteObject();
    dark->deleteObject();
    data->deleteObject();
}
