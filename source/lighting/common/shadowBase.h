// ShadowBase: the interface of the shadow of one object, kept up to date by
// its lighting plug-in every frame and redrawn when the frame's budget
// allows, highest priority first.
#pragma once

#include <cstdint>

class SceneRenderState;
struct ShapeRenderState;

class ShadowBase
{
public:
    virtual ~ShadowBase() = default;
    /// Whether the shadow should be drawn for this render.
    virtual bool isDrawable(const SceneRenderState* state) = 0;
    /// Per-frame update of the placement and the score.
    virtual void updatePlacement(const SceneRenderState* state) = 0;
    /// Draws the shadow's texture; cameraDistance in metres.
    virtual void drawTexture(float cameraDistance, const ShapeRenderState& shapeState) = 0;
    /// Virtual milliseconds of the last texture render, 0 before the first.
    virtual std::uint32_t lastDrawTime() const = 0;
    /// Higher scores are redrawn first.
    virtual float priority() const = 0;
};
