#include "qnr/fx/groundCoverShaderConstHandles.h"

void GroundCoverShaderConstHandles::setConsts(SceneRenderState*, const MaterialSceneData&,
                                              GFXShaderConstBuffer*)
{
    // The wind and fade constants belong to the ground cover; without one
    // there is nothing to set.
    if (!mGroundCover)
        return;
}
