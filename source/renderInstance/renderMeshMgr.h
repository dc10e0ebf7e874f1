// RenderMeshMgr: the render bin of meshes. Each mesh instance draws with its
// material instance, which an owner of the bin may swap for another through
// the material override (a capture pass renders every mesh with a variant of
// its material this way).
//
// Contract: main thread only. An instance whose material (after the
// override) is null is not drawn.
#pragma once

#include <functional>
#include <vector>

#include "renderInstance/renderBinManager.h"

class BaseMatInstance;

struct MeshRenderInst
{
    BaseMatInstance* matInst = nullptr;
    /// Draws the mesh with the material the bin chose.
    std::function<void(BaseMatInstance* material, SceneRenderState* state)> draw;
};

class RenderMeshMgr : public RenderBinManager
{
public:
    /// The material to draw with instead of the given one.
    using MatOverride = std::function<BaseMatInstance*(BaseMatInstance*)>;

    void setMatOverrideDelegate(MatOverride matOverride) { mMatOverride = std::move(matOverride); }
    /// The instance's material after the override.
    BaseMatInstance* getMaterial(BaseMatInstance* matInst) const
    {
        return mMatOverride ? mMatOverride(matInst) : matInst;
    }

    void addElement(MeshRenderInst inst) { mElements.push_back(std::move(inst)); }
    std::size_t getElementCount() const { return mElements.size(); }
    void render(SceneRenderState* state) override;

private:
    MatOverride mMatOverride;
    std::vector<MeshRenderInst> mElements;
};
