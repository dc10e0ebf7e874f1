#include "scene/sceneSpace.h"

#include "core/stream/bitStream.h"
#include "math/mathIO.h"

SceneSpace::SceneSpace()
{
    setNetFlags(getNetFlags() | Ghostable | ScopeAlways);
    setTypeMask(getTypeMask() | StaticObjectType);
    setSceneFlag(EditorVisibleFlag, true);
}

bool SceneSpace::onAdd()
{
    if (!Parent::onAdd())
        return false;
    addToScene();
    return true;
}

void SceneSpace::onRemove()
{
    removeFromScene();
    Parent::onRemove();
}

void SceneSpace::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    if (isServerObject())
        markDirtyBits(TransformMask);
}

std::uint32_t SceneSpace::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & TransformMask) != 0))
    {
        MathIO::writeMatrixF(*stream, getTransform());
        MathIO::writePoint3F(*stream, getScale());
    }
    return retMask;
}

void SceneSpace::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    MatrixF transform;
    Point3F scale;
    if (!MathIO::readMatrixF(*stream, transform) || !MathIO::readPoint3F(*stream, scale))
        return;
    setScale(scale);
    setTransform(transform);
}
