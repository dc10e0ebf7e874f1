/*
 * Carries the ground cover's values into the constants of one shader. init looks the handles up by
 * name, and setConsts then uses them for each draw. Nothing is cached in between: the rectangles
 * and wind direction come straight from the cover's fields, while the fade, gust, turbulence and
 * camera values are those GroundCover::prepareRender last computed, so that must run first.
 */
#include "qnr/fx/groundCoverShaderConstHandles.h"

#include "gfx/gfxShader.h"
#include "math/mPoint4.h"
#include "qnr/fx/groundCover.h"

void GroundCoverShaderConstHandles::init(GFXShader* shader)
{
    mShader = shader;
    if (!shader)
        return;
    mTypeRectsSC = shader->getShaderConstHandle("$gc_typeRects");
    mFadeSC = shader->getShaderConstHandle("$gc_fadeParams");
    mWindDirSC = shader->getShaderConstHandle("$gc_windDir");
    mGustInfoSC = shader->getShaderConstHandle("$gc_gustInfo");
    mTurbInfoSC = shader->getShaderConstHandle("$gc_turbInfo");
    mCamRightSC = shader->getShaderConstHandle("$gc_camRight");
    mCamUpSC = shader->getShaderConstHandle("$gc_camUp");
}

void GroundCoverShaderConstHandles::setConsts(SceneRenderState*, const MaterialSceneData&,
                                              GFXShaderConstBuffer* buffer)
{
    if (!mGroundCover || !buffer)
        return;
    // A shader need not declare all seven constants, so each handle is tested by itself and a
    // missing one skips just its own value.
    const auto has = [](GFXShaderConstHandle* handle) { return handle && handle->isValid(); };
    const GroundCover& cover = *mGroundCover;
    if (has(mTypeRectsSC))
    {
        Point4F rects[GroundCover::MAX_COVERTYPES];
        for (std::uint32_t t = 0; t < GroundCover::MAX_COVERTYPES; ++t)
        {
            const RectF& r = cover.mBillboardRects[t];
            // Packed as x, y, width, height: a rectangle at (0.5, 0) of size 0.25 by 1 becomes
            // (0.5, 0, 0.25, 1).
            rects[t] = Point4F(r.point.x, r.point.y, r.extent.x, r.extent.y);
        }
        buffer->setArray(mTypeRectsSC, GroundCover::MAX_COVERTYPES, sizeof(Point4F), rects, GFXSCT_Float4);
    }
    if (has(mFadeSC))
        buffer->set(mFadeSC, cover.getFadeParams());
    if (has(mWindDirSC))
        buffer->set(mWindDirSC, cover.mWindDirection);
    if (has(mGustInfoSC))
        buffer->set(mGustInfoSC, cover.getGustInfo());
    if (has(mTurbInfoSC))
        buffer->set(mTurbInfoSC, cover.getTurbulenceInfo());
    if (has(mCamRightSC))
        buffer->set(mCamRightSC, cover.getCameraRight());
    if (has(mCamUpSC))
        buffer->set(mCamUpSC, cover.getCameraUp());
}
