// TerrainMaterial: the texture settings of one terrain layer - diffuse,
// detail, normal and macro maps with their scales and fade distances, and
// side projection for steep slopes. Materials are found by internal name in
// "TerrainMaterialSet"; the terrain file stores those names.
//
// Contract: main thread only. Registration never fails: a missing or
// duplicate internal name is reported and the material still joins the set.
#pragma once

#include "console/sim/simObject.h"
#include "core/util/str.h"

class TerrainMaterial : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<TerrainMaterial> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    TerrainMaterial();
    ~TerrainMaterial() override;

    /// Always true; joins "TerrainMaterialSet".
    bool onAdd() override;

    /// The material of that internal name; else a new one for an existing
    /// image path; else "warning_material", made on first need. Never null.
    static TerrainMaterial* lookupOrCreate(const char* nameOrPath);
    static TerrainMaterial* warningMaterial() { return lookupOrCreate(nullptr); }

    const String& getDiffuseMap() const { return mDiffuseMap; }
    float getDiffuseSize() const { return mDiffuseSize; }
    const String& getNormalMap() const { return mNormalMap; }
    const String& getDetailMap() const { return mDetailMap; }
    float getDetailSize() const { return mDetailSize; }
    float getDetailStrength() const { return mDetailStrength; }
    float getDetailDistance() const { return mDetailDistance; }
    bool useSideProjection() const { return mSideProjection; }
    const String& getMacroMap() const { return mMacroMap; }
    float getMacroSize() const { return mMacroSize; }
    float getMacroStrength() const { return mMacroStrength; }
    float getMacroDistance() const { return mMacroDistance; }
    float getParallaxScale() const { return mParallaxScale; }

    String mDiffuseMap;
    float mDiffuseSize = 500.0f;
    String mNormalMap;
    String mDetailMap;
    float mDetailSize = 5.0f;
    float mDetailStrength = 1.0f;
    float mDetailDistance = 50.0f;
    bool mSideProjection = false;
    String mMacroMap;
    float mMacroSize = 200.0f;
    float mMacroStrength = 0.7f;
    float mMacroDistance = 500.0f;
    float mParallaxScale = 0.0f;
};

/// Console type of a TerrainMaterial reference, resolved by name or id.
extern std::int32_t TypeTerrainMaterialRef;
