// A shape's material targets, the change of one target's material and the
// model file its datablock names.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/materialManager.h"
#include "materials/materialTestSupport.h"
#include "qnr/shapes/shapeBase.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

// Checks how a shape lists the material targets of its model and how one target passes from one
// material to another. The sample shape is written to a mounted folder and loaded by the
// datablock's preload before the shape takes the datablock. changeMaterial finds the target by its
// exact name, and its effect shows in the mMapTo names of the materials, while the shape's own
// target list stays as it was.
TEST(ShapeMaterials, TargetsAreListedAndOneIsChangedByItsExactName)
{
    test::MaterialWorld world;
    test::MountedFolder folder("sbmaterials");
    std::unique_ptr<TSShape> sample = test::makeSampleShape();
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*sample);
    folder.write("mat.dts", std::string(bytes.begin(), bytes.end()));
    auto* data = new ShapeBaseData();
    const std::string file = folder.path("mat.dts");
    data->shapeName = StringTable::get().insert(file.c_str());
    ASSERT_TRUE(data->addToSim(97));
    String error;
    ASSERT_TRUE(data->preload(true, error)) << error.c_str();
    auto* shape = new ShapeBase();
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());

    ASSERT_EQ(shape->getTargetCount(), 2);
    EXPECT_STREQ(shape->getTargetName(0), "stone");
    EXPECT_STREQ(shape->getTargetName(1), "glass");
    EXPECT_STREQ(shape->getTargetName(-1), "");
    // The count itself is the first index past the end; like -1 it gives an empty string.
    EXPECT_STREQ(shape->getTargetName(shape->getTargetCount()), "");
    EXPECT_EQ(std::string(shape->getModelFile()), file);

    // A bystander mapped to the other target, to show that a change of "stone" leaves it alone.
    Material* other = world.manager.createMaterial("SbMatOther", "glass");
    Material* oldMat = world.manager.createMaterial("SbMatOld", "stone");
    Material* newMat = world.manager.createMaterial("SbMatNew", "");
    ASSERT_TRUE(other && oldMat && newMat);
    {
        test::LogCapture capture;
        shape->changeMaterial("stone", oldMat, nullptr);
        EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error,
                                     "ShapeBase::changeMaterial failed: New material does not exist!"));
        shape->changeMaterial("STONE", oldMat, newMat);
        EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error,
                                     "ShapeBase::changeMaterial failed: Invalid mapTo name 'STONE'"));
        // Both refused calls must leave the materials as they were, so the arguments are checked
        // before anything is changed.
        EXPECT_EQ(oldMat->mMapTo, String("stone"));
        EXPECT_EQ(newMat->mMapTo, String(""));
    }
    shape->changeMaterial("stone", oldMat, newMat);
    // The old material gives up its target, so that "stone" is not claimed by two materials.
    EXPECT_EQ(oldMat->mMapTo, String("unmapped_mat"));
    EXPECT_EQ(newMat->mMapTo, String("stone"));
    EXPECT_EQ(other->mMapTo, String("glass"));
    EXPECT_STREQ(shape->getTargetName(0), "stone");

    // Without an old material no other material changes.
    Material* third = world.manager.createMaterial("SbMatThird", "");
    shape->changeMaterial("glass", nullptr, third);
    // Two materials now name "glass", since no old one was given to release it.
    EXPECT_EQ(other->mMapTo, String("glass"));
    EXPECT_EQ(third->mMapTo, String("glass"));
    shape->deleteObject();
    data->deleteObject();
}
