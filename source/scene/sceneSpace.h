// SceneSpace: the base of scene objects that stand for a region of space
// rather than for something visible (zones, portals, other volumes). Every
// client receives every space; a space registers itself with its scene when
// it is added and networks its transform and scale.
#pragma once

#include "scene/sceneObject.h"

class SceneSpace : public SceneObject
{
    using Parent = SceneObject;

public:
    /// Dirty bit of the transform and scale in the ghost update.
    static constexpr std::uint32_t TransformMask = 1u << 4;
    /// Scene flag that keeps an object from being culled while the world
    /// editor is active.
    static constexpr std::uint32_t EditorVisibleFlag = 8;

    SceneSpace();

    bool onAdd() override;
    void onRemove() override;
    void setTransform(const MatrixF& transform) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
};
