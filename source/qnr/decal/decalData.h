// DecalData: the datablock describing one kind of decal: its size, the
// material it draws with, how long its instances live, fade and grow, how
// they fade with screen size, their draw order, what they are projected
// onto and how the material's texture is cut into frames.
//
// Every registered DecalData is a member of the "DecalDataSet" set, where
// findDatablock looks names up.
//
// Contract: main thread only. The material instance is owned by the data.
#pragma once

#include <cstdint>
#include <memory>

#include "console/sim/dataBlock.h"
#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "math/mRect.h"

class BitStream;
class GFXVertexLayout;
class SimSet;

class DecalData : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static constexpr std::int32_t MaxFrames = 16;

    DecalData();
    ~DecalData() override;

    static ConcreteClassRep<DecalData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    void inspectPostApply() override;
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// Cuts the texture into texRows x texCols frame rectangles.
    void computeTextureRects();
    /// Resolves `material` to a Material; a warning when none has that name.
    void updateMaterial();
    /// The resolved material, else "WarningMaterial"; null when neither exists.
    Material* getMaterial();
    /// The instance for the decal vertex layout, rebuilt when the material
    /// changed; null without any material.
    BaseMatInstance* getMaterialInstance();
    /// The frame a new instance uses: random when randomize is set, else
    /// `frame`, modulo textureCoordCount + 1. Never negative.
    std::int32_t chooseFrame() const;

    /// The registered DecalData whose lookupName matches, ignoring case.
    static DecalData* findDatablock(const char* name);
    /// The "DecalDataSet", made and placed in the root group on first use.
    static SimSet* getDataSet();
    /// Position, normal, tangent, colour and texture coordinate: 48 bytes.
    static const GFXVertexLayout* getVertexLayout();

    float size = 5.0f;
    std::int32_t lifeSpan = 5000;
    std::int32_t fadeTime = 1000;
    float growSize = 5.0f;
    std::int32_t growTime = 0;
    std::int32_t textureCoordCount = 1;
    RectF textureCoords[MaxFrames];
    std::int32_t frame = 0;
    bool randomize = false;
    std::int32_t texRows = 1;
    std::int32_t texCols = 1;
    /// Negative switches screen-size fading off.
    float fadeStartPixelSize = -1.0f;
    float fadeEndPixelSize = 200.0f;
    String material;
    SimObjectPtr<Material> materialRef;
    std::unique_ptr<BaseMatInstance> materialInstance;
    String lookupName;
    std::uint8_t renderPriority = 10;
    /// Terrain and static shapes.
    std::uint32_t clippingMask = (1u << 2) | (1u << 8);
    float clippingAngle = 89.0f;
    /// Clipping writes no vertex normals when set.
    bool skipVertexNormals = false;

private:
    void initMaterial();
    /// The material materialInstance was made from.
    SimObjectPtr<Material> mInstanceMaterial;
};

/// The TypeDecalDataRef console type (a DecalData by name or id).
extern std::int32_t TypeDecalDataRef;
