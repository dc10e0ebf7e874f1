// SkyBox: a level's sky drawn from a cube-map material, a cube of half-size
// 1 around the camera in the "Sky" bin, depth tested but never written. It
// can leave out the bottom face and draw a fog band: a ring fading from the
// scene's fog colour at the horizon to clear at fogBandHeight, with a solid
// skirt below. It gives no light (pair it with a Sun). Only client copies
// build geometry and draw.
//
// Contract: main thread only. A material name that names no Material keeps
// the previous instance; the band's colours follow the scene fog colour on
// the next draw after it changes, rewritten in place.
#pragma once

#include <cstdint>
#include <memory>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "gfx/gfxVertexBuffer.h"
#include "materials/material.h"
#include "math/mColor.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class LazyMatrixSet;

class SkyBox : public SceneObject
{
    using Parent = SceneObject;

public:
    /// Vertices of the band and its skirt: four sides of two triangles each.
    static constexpr std::uint32_t FogBandVertexCount = 48;

    SkyBox();
    ~SkyBox() override;

    static ConcreteClassRep<SkyBox> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Nothing in a shadow pass or before the buffers and instance exist.
    void prepareRender(SceneRenderState* state) override;

    /// Fills the box buffer (reallocated when its size changed) and the fog
    /// band buffer; makes the band material anew each time.
    void buildGeometry();
    /// The box's vertices, 32 bytes each (position, zero normal, texture
    /// coordinate): 36 with the bottom face, 30 without.
    static void fillBox(bool drawBottom, void* out);
    /// The band and skirt for that height and fog colour: FogBandVertexCount
    /// vertices of position and colour, 16 bytes each.
    static void fillFogBandVertices(float height, const ColorF& fog, void* out);
    /// Finds the Material named by material; a name that names none logs
    /// and keeps the previous instance.
    void updateMaterial();

    BaseMatInstance* getMatInst() const { return mMatInst.get(); }
    BaseMatInstance* getFogBandMatInst() const { return mFogBandMatInst.get(); }
    Material* getFogBandMaterial() const { return mFogBandMaterial.getPointer(); }
    std::uint32_t getPrimCount() const { return mPrimCount; }
    const GFXVertexBufferRef& getBoxBuffer() const { return mBoxBuffer; }
    const GFXVertexBufferRef& getFogBandBuffer() const { return mFogBandBuffer; }
    const ColorF& getLastFogColor() const { return mLastFogColor; }
    /// How often the band's colours were written.
    std::uint32_t getFogBandFills() const { return mFogBandFills; }

    String mMaterialName;
    bool mDrawBottom = true;
    float mFogBandHeight = 0.0f;

private:
    void createMaterialInstance();
    void fillFogBand();
    void drawSky(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    SimObjectPtr<Material> mMaterial;
    std::unique_ptr<BaseMatInstance> mMatInst;
    GFXVertexBufferRef mBoxBuffer;
    GFXVertexBufferRef mFogBandBuffer;
    SimObjectPtr<Material> mFogBandMaterial;
    std::unique_ptr<BaseMatInstance> mFogBandMatInst;
    ColorF mLastFogColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t mPrimCount = 0;
    bool mGeometryDirty = false;
    std::uint32_t mFogBandFills = 0;
    std::unique_ptr<LazyMatrixSet> mMatrixSet;
};
