// Parallel-split shadow maps of directional lights: the view up to the
// shadow distance is cut into one to four depth ranges, each with its own
// orthographic light view cropped around it in its own square of one atlas
// texture. The map follows the camera (it is view-dependent).
//
// Contract: main thread only. Split counts are clamped to 1..4 by the
// light's settings before they index the four-entry arrays.
#pragma once

#include <cstdint>
#include <vector>

#include "lighting/lightShadowMap.h"
#include "math/mPlane.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

/// While a shadow map draws, shapes take a coarser detail and skip small
/// ones ("$pref::PSSM::detailAdjustScale", "$pref::PSSM::smallestVisiblePixelSize").
class ShadowDetailScope
{
public:
    ShadowDetailScope();
    ~ShadowDetailScope();
    ShadowDetailScope(const ShadowDetailScope&) = delete;
    ShadowDetailScope& operator=(const ShadowDetailScope&) = delete;

private:
    float mDetailAdjust;
    float mSmallestVisiblePixelSize;
};

class PSSMLightShadowMap : public LightShadowMap
{
public:
    static constexpr std::uint32_t MaxSplits = 4;

    explicit PSSMLightShadowMap(LightInfo* light);

    void bindShaderParams(GFXShaderConstBuffer* buffer, LightShaderConstSet* constants) override;
    ShadowType shadowKind() const override { return ShadowType_PSSM; }

    /// Lays the atlas out for n splits of T texels and allocates it.
    void setSplitCount(std::uint32_t splitCount, std::uint32_t texelSize);
    /// The split distances for the frustum's far distance.
    void placeSplits(const ViewFrustum& frustum);
    /// Per split, the planes outside of which nothing casts into it.
    void buildCullPlanes(std::vector<std::vector<Plane3F>>& out, const ViewFrustum& frustum,
                         const Point3F& lightDirection) const;

    std::uint32_t getSplitCount() const { return mNumSplits; }
    float getSplitDist(std::uint32_t i) const { return mSplitDist[i]; }
    const RectI& getSplitViewport(std::uint32_t i) const { return mViewports[i]; }
    void setLogWeight(float weight) { mLogWeight = weight; }
    /// For tests: the object masks the splits of the last draw used.
    const std::vector<std::uint32_t>& getLastSplitMasks() const { return mLastSplitMasks; }

    static float smDetailAdjustScale;
    static float smSmallestVisiblePixelSize;

protected:
    void drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState) override;

private:
    std::uint32_t mNumSplits = 1;
    float mSplitDist[MaxSplits + 1] = {};
    RectI mViewports[MaxSplits];
    Point3F mScaleProj[MaxSplits];
    Point3F mOffsetProj[MaxSplits];
    float mFarPlaneScale[MaxSplits] = {};
    float mLogWeight = 0.91f;
    std::uint32_t mAtlasWidth = 0;
    std::uint32_t mAtlasHeight = 0;
    std::vector<std::uint32_t> mLastSplitMasks;
};
