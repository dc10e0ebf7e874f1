// TSShapeInstance: one placed copy of a shape with its own animation state.
// Only what imposter capture, the shape reader and mesh drawing use exists so
// far; the shape runtime fills in the rest.
//
// The instancing hook gives a material instance its hardware-instanced
// variant, made on first use and kept on the instance.
#pragma once

#include <cstdint>

#include "materials/matInstanceHook.h"

class BaseMatInstance;
class SceneRenderState;

/// Set while the shape system initialises shape materials (the instancing
/// hook and shape material lists), clear otherwise.
inline bool ShapeMaterialInitFlag = false;

class TSShapeInstance
{
public:
    virtual ~TSShapeInstance() = default;

    /// Detail levels left unloaded when shapes are read ("$pref::TS::skipLoadDLs").
    static inline std::int32_t smNumSkipLoadDetails = 0;
    /// Meshes whose primitives span fewer vertices draw with instanced
    /// materials ("$pref::TS::maxInstancingVerts").
    static inline std::uint32_t smMaxInstancingVerts = 200;

    /// Submits the meshes of the detail level to the state's render pass.
    /// A shape without meshes submits nothing.
    virtual void render(SceneRenderState* state, std::int32_t detailLevel) {}
};

/// Keeps the instanced variant of the material instance it is attached to.
class InstancingMaterialHook : public MatInstanceHook
{
public:
    /// The kind registered as "Instancing".
    static const MatInstanceHookKind& type();

    explicit InstancingMaterialHook(BaseMatInstance* instanced = nullptr) : mInstancedMat(instanced) {}
    ~InstancingMaterialHook() override;
    InstancingMaterialHook(const InstancingMaterialHook&) = delete;
    InstancingMaterialHook& operator=(const InstancingMaterialHook&) = delete;

    const MatInstanceHookKind& getHookType() const override { return type(); }

    /// Owned; null when the variant failed to initialise.
    BaseMatInstance* mInstancedMat;
};

/// The instanced variant of the material instance, built on the first call
/// (its requested features plus instancing, its vertex layout); null for a
/// null instance or when the variant cannot be built, which is remembered.
BaseMatInstance* getInstancingMaterial(BaseMatInstance* material);
