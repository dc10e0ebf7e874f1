// What the convex shape tests share: a world with both scenes, a recording
// device and a material manager, materials whose instances initialise (or
// refuse to), and shapes made from surface texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "core/strings/stringTable.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "qnr/convexShape.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"

namespace test
{
/// An instance that builds when its material allows it.
class ConvexTestMatInstance : public BaseMatInstance
{
public:
    ConvexTestMatInstance(BaseMaterialDefinition* definition, bool builds, bool forwardLit)
        : mDefinition(definition), mBuilds(builds), mForwardLit(forwardLit)
    {
    }
    bool init(const MaterialFeatureSet&, const GFXVertexLayout* layout) override
    {
        initLayout = layout;
        mIsValid = mBuilds;
        return mBuilds;
    }
    BaseMaterialDefinition* getMaterial() override { return mDefinition; }
    bool isForwardLit() const override { return mForwardLit; }

    const GFXVertexLayout* initLayout = nullptr;

private:
    BaseMaterialDefinition* mDefinition;
    bool mBuilds;
    bool mForwardLit;
};

class ConvexTestMaterial : public Material
{
public:
    BaseMatInstance* createMatInstance() override
    {
        ++instancesMade;
        return new ConvexTestMatInstance(this, builds, forwardLit);
    }
    bool isTranslucent() const override { return translucent; }

    bool builds = true;
    bool forwardLit = false;
    bool translucent = false;
    int instancesMade = 0;
};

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
        for (ConvexTestMaterial* made : mMaterials)
            made->deleteObject();
    }

    static ConvexTestMaterial* material(const char* name)
    {
        auto* made = new ConvexTestMaterial;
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
    std::vector<ConvexTestMaterial*> mMaterials;
};
} // namespace test
