// The fog part of the per-draw record.
#include "materials/materialSceneData.h"

#include "scene/sceneManager.h"

void MaterialSceneData::setFog(const FogData& fog)
{
    fogDensity = fog.density;
    fogDensityOffset = fog.densityOffset;
    const float height = fog.atmosphereHeight;
    fogHeightFalloff = (height > -1e-6f && height < 1e-6f) ? 0.0f : 1.0f / height;
    fogColor = fog.color;
}
