// What the convex shape tests share: a world with both scenes, a recording
// device and a material manager, test materials (one translucent, one whose
// instances refuse to build), and shapes made from surface texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "core/strings/stringTable.h"
#include "materials/materialManager.h"
#include "qnr/level/convexShape.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/testMaterial.h"

namespace test
{
class ConvexShapeWorld : public ::testing::Test
{
protected:
    ConvexShapeWorld()
    {
        for (const char* name : {"WarningMaterial", "csRock", "csGlass", "csBroken"})
            mMaterials.push_back(material(name));
        mMaterials[2]->translucent = true;
        mMaterials[3]->builds = false;
    }
    ~ConvexShapeWorld() override
    {
        for (TestMaterial* made : mMaterials)
            made->deleteObject();
    }

    static TestMaterial* material(const char* name)
    {
        auto* made = new TestMaterial;
        made->assignName(name);
        EXPECT_TRUE(made->addToSim());
        return made;
    }
    static void setField(SimObject* object, const char* name, const char* value)
    {
        object->setDataField(StringTable::get().insert(name), nullptr, value);
    }
    /// A shape with those surface texts (none: the unit cube), registered
    /// on the server or as a client ghost.
    static ConvexShape* addShape(const std::vector<std::string>& surfaces = {}, bool client = false)
    {
        auto* shape = new ConvexShape;
        if (client)
            shape->setNetFlags(shape->getNetFlags() | NetObject::ClientGhost);
        for (const std::string& surface : surfaces)
            setField(shape, "surface", surface.c_str());
        EXPECT_TRUE(shape->addToSim());
        return shape;
    }

    ScriptEngine mEngine;
    SimKernel mKernel;
    SceneManagers mScenes;
    GFXRecordingDevice mDevice;
    MaterialManager mManager;
    std::vector<TestMaterial*> mMaterials;
};
} // namespace test
