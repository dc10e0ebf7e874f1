// A material for tests whose instances build for any features and layout
// (or refuse to, when told), report forward lighting when told, and keep
// the layout they were built for; the material can be marked translucent.
#pragma once

#include "materials/baseMatInstance.h"
#include "materials/material.h"

namespace test
{
class TestMatInstance : public BaseMatInstance
{
public:
    TestMatInstance(BaseMaterialDefinition* definition, bool builds, bool forwardLit)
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

class TestMaterial : public Material
{
public:
    BaseMatInstance* createMatInstance() override
    {
        ++instancesMade;
        return new TestMatInstance(this, builds, forwardLit);
    }
    bool isTranslucent() const override { return translucent; }

    bool builds = true;
    bool forwardLit = false;
    bool translucent = false;
    int instancesMade = 0;
};
} // namespace test
