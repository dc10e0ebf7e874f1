// MatInstance: the standard material prepared for drawing. It keeps what it
// was asked to build (features, vertex layout, extra states) and belongs to
// the material manager's list of live instances from construction to
// destruction; the compiled passes come with the processed materials.
#pragma once

#include <vector>

#include "gfx/gfxStateBlock.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"

class MatInstance : public BaseMatInstance
{
public:
    /// Joins the manager's instance list when a manager exists.
    explicit MatInstance(Material* material);
    ~MatInstance() override;
    MatInstance(const MatInstance&) = delete;
    MatInstance& operator=(const MatInstance&) = delete;

    BaseMaterialDefinition* getMaterial() override { return mMaterial; }
    /// Keeps the features and layout; false while no processed material can
    /// be built.
    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout) override;
    /// init again with what the last init kept; false when never initialised.
    bool reInit() override;
    const GFXVertexLayout* getVertexLayout() const override { return mVertexLayout; }
    const MaterialFeatureSet& getRequestedFeatures() const override { return mFeatures; }
    /// Prints the material's name and mapping and its passes.
    void dumpShaderInfo() const override;

    /// States applied over the material's own in every pass of later builds.
    void addStateBlockDesc(const GFXStateBlockSpec& desc) override { mStateBlockDescs.push_back(desc); }
    const std::vector<GFXStateBlockSpec>& getStateBlockDescs() const { return mStateBlockDescs; }
    bool isCustomMaterial() const { return mIsCustom; }

private:
    Material* mMaterial;
    bool mIsCustom;
    MaterialFeatureSet mFeatures;
    const GFXVertexLayout* mVertexLayout = nullptr;
    std::vector<GFXStateBlockSpec> mStateBlockDescs;
};
