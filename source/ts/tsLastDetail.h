// TSLastDetail: the imposter of a billboard detail, a set of views of the
// shape rendered into images cached beside it (".imposter.dds" and
// ".imposter_normals.dds"). Only its settings exist so far; the imposter
// renderer makes and draws the images.
#pragma once

#include <cstdint>

#include "core/util/str.h"

class TSShape;
struct ShapeRenderState;

class TSLastDetail
{
public:
    TSLastDetail(TSShape* shape, const String& cachePath, std::int32_t equatorSteps, std::int32_t polarSteps,
                 float polarAngle, bool includePoles, std::int32_t dl, std::int32_t dim)
        : mShape(shape), mCachePath(cachePath), mEquatorSteps(equatorSteps), mPolarSteps(polarSteps),
          mPolarAngle(polarAngle), mIncludePoles(includePoles), mDl(dl), mDim(dim)
    {
    }
    virtual ~TSLastDetail() = default;

    /// "$pref::imposter::canShadow": imposters draw into shadow passes.
    static inline bool smCanShadow = true;

    /// Makes or reloads the imposter images; forced makes them anew.
    void update(bool forced = false) { mUpdateForced = forced; }
    /// Submits the imposter at the alpha.
    void render(const ShapeRenderState& state, float alpha) {}

    TSShape* mShape;
    String mCachePath;
    std::int32_t mEquatorSteps;
    std::int32_t mPolarSteps;
    float mPolarAngle;
    bool mIncludePoles;
    std::int32_t mDl;
    std::int32_t mDim;
    bool mUpdateForced = false;
};
