// What the map objects draw for the level designer beside their shapes:
// one object render instance of their own, drawn translucent over the
// scene (alpha-blended, depth-tested, no depth writes), only while the
// world editor is open.
#pragma once

#include "gfx/gfxStateBlock.h"
#include "renderInstance/renderPassManager.h"

class SceneRenderState;

namespace MapObjectDrawing
{
/// Adds an object instance that calls delegate, when the world editor is
/// open and the state has a render pass; nothing otherwise.
void submitEditorDrawing(SceneRenderState* state, const RenderDelegate& delegate);
/// Alpha blending, depth test without depth writes, no culling.
GFXStateBlockSpec translucentSpec();
} // namespace MapObjectDrawing
