// ShapeRenderState: what a shape instance hands down to its meshes when they
// submit themselves to a render: the scene render, fade, translucency
// switches and the extras each render instance carries.
//
// Contract: lives for one render call on the main thread; nothing is owned.
#pragma once

class GFXCubemap;
class GFXTextureObject;
class SceneLightQuery;
class SceneRenderState;
class ViewFrustum;

struct ShapeRenderState
{
    explicit ShapeRenderState(SceneRenderState* state = nullptr) : sceneState(state) {}

    SceneRenderState* sceneState;
    /// Copied into each render instance.
    GFXTextureObject* accumulationTexture = nullptr;
    /// Multiplied with each mesh's own fade.
    float fade = 1.0f;
    bool noRenderTranslucent = false;
    bool noRenderNonTranslucent = false;
    /// Handed unchanged to the materials' scene data.
    void* materialHint = nullptr;
    const ViewFrustum* culler = nullptr;
    /// Sort by the object's origin instead of its box.
    bool useOriginSort = false;
    /// Lights for forward-lit materials, or none.
    SceneLightQuery* lightQuery = nullptr;
    GFXCubemap* cubemap = nullptr;
};
