#include "scene/zones/sceneSimpleZone.h"

#include <cmath>

#include "console/engine/consoleTypes.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxUtil.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "scene/zones/zoneTraversal.h"

namespace
{
/// The 7 bits a colour channel travels in: a channel past 1.0 wraps.
std::int32_t channelBits(float value)
{
    return static_cast<std::int32_t>(truncatedChannelBits(static_cast<double>(value) * 127.0, 7));
}
} // namespace

SceneSimpleZone::SceneSimpleZone()
{
    setScale(Point3F(10.0f, 10.0f, 10.0f));
    setObjBox(Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    updateOrientedBox();
}

void SceneSimpleZone::registerFields()
{
    beginFieldGroup("Lighting");
    addGuardedField(
        "useAmbientLightColor", TypeBool, fieldOffset(&SceneSimpleZone::mUseAmbientLightColor),
        &setLightingField, nullptr,
        "Whether to use #ambientLightColor for ambient lighting in this zone or the global ambient color.");
    addGuardedField("ambientLightColor", TypeColorF, fieldOffset(&SceneSimpleZone::mAmbientLightColor),
                    &setLightingField, nullptr,
                    "Color of ambient lighting in this zone.\n\nOnly used if #useAmbientLightColor is true.");
    endFieldGroup("Lighting");
    Parent::registerFields();
}

bool SceneSimpleZone::setLightingField(void* object, const char*, const char*)
{
    auto* zone = static_cast<SceneSimpleZone*>(static_cast<SimObject*>(object));
    if (zone->isServerObject())
        zone->markDirtyBits(AmbientMask);
    // The generic store writes the value.
    return true;
}

String SceneSimpleZone::describeClass() const
{
    return String::format("%s|zoneid: %i", Parent::describeClass().c_str(),
                          static_cast<int>(getFirstZoneId()));
}

bool SceneSimpleZone::onAddedToScene()
{
    if (SceneManager* scene = getSceneManager())
        if (SceneZoneSpaceManager* zones = scene->getZoneManager())
            zones->registerZones(this, 1);
    return true;
}

void SceneSimpleZone::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    const Point3F euler = transform.toEuler();
    mIsRotated = std::fabs(euler.x) > 1e-6f || std::fabs(euler.y) > 1e-6f || std::fabs(euler.z) > 1e-6f;
    updateOrientedBox();
}

void SceneSimpleZone::updateOrientedBox()
{
    mOrientedBox.set(getTransform(), getScale());
}

void SceneSimpleZone::setUseAmbientLightColor(bool use)
{
    mUseAmbientLightColor = use;
    if (isServerObject())
        markDirtyBits(AmbientMask);
}

void SceneSimpleZone::setAmbientLightColor(const ColorF& color)
{
    mAmbientLightColor = color;
    if (isServerObject())
        markDirtyBits(AmbientMask);
}

bool SceneSimpleZone::getZoneAmbientLightColor(std::uint32_t, ColorF& out) const
{
    if (!mUseAmbientLightColor)
        return false;
    out = mAmbientLightColor;
    return true;
}

bool SceneSimpleZone::getOverlappingZones(const Box3F& box, std::uint32_t* zones, std::uint32_t& count)
{
    count = 0;
    const Box3F& world = getWorldBox();
    if (!mIsRotated)
    {
        const bool apart = box.minExtents.x > world.maxExtents.x || box.minExtents.y > world.maxExtents.y ||
                           box.minExtents.z > world.maxExtents.z || box.maxExtents.x < world.minExtents.x ||
                           box.maxExtents.y < world.minExtents.y || box.maxExtents.z < world.minExtents.z;
        if (apart)
            return true;
        zones[count++] = static_cast<std::uint32_t>(getFirstZoneId());
        const bool inside =
            box.minExtents.x >= world.minExtents.x && box.minExtents.y >= world.minExtents.y &&
            box.minExtents.z >= world.minExtents.z && box.maxExtents.x <= world.maxExtents.x &&
            box.maxExtents.y <= world.maxExtents.y && box.maxExtents.z <= world.maxExtents.z;
        return !inside;
    }
    const Point3F halfExtents = getScale() * 0.5f;
    if (!box.overlapsOrientedBox(halfExtents, getTransform()))
        return true;
    zones[count++] = static_cast<std::uint32_t>(getFirstZoneId());
    const Point3F& centre = mOrientedBox.getCenter();
    const float half[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    for (std::uint32_t corner = 0; corner < 8; ++corner)
    {
        const Point3F offset = box.getCorner(corner) - centre;
        for (int axis = 0; axis < 3; ++axis)
            if (std::fabs(mDot(offset, mOrientedBox.getAxis(axis))) > half[axis])
                return true;
    }
    return false;
}

std::int32_t SceneSimpleZone::getPointZone(const Point3F& point)
{
    return isPointInside(point) ? getFirstZoneId() : -1;
}

void SceneSimpleZone::traverseZones(ZoneTraversal& traversal)
{
    traverseZones(traversal, static_cast<std::uint32_t>(getFirstZoneId()));
}

void SceneSimpleZone::traverseZones(ZoneTraversal& traversal, std::uint32_t zoneId)
{
    if (!traversal.zoneStack.empty())
    {
        if (traversal.isOnStack(zoneId))
            return;
        const CullingVolume& volume = traversal.getCurrentVolume();
        const bool seen = mIsRotated ? volume.test(mOrientedBox) : volume.test(getWorldBox());
        if (!seen)
            return;
    }
    if (!traversal.enterZone(zoneId))
        return;
    traversal.cullingContext->addCullingVolumeToZone(zoneId, traversal.getCurrentVolume());
    addOccludersToTraversal(traversal);
    traversal.addToUnion(getWorldBox());
    traversal.zoneStack.push_back(zoneId);
    traverseConnectedZones(traversal);
    traversal.zoneStack.pop_back();
}

std::uint32_t SceneSimpleZone::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & AmbientMask) != 0))
    {
        stream->writeFlag(mUseAmbientLightColor);
        stream->writeInt(channelBits(mAmbientLightColor.red), 7);
        stream->writeInt(channelBits(mAmbientLightColor.green), 7);
        stream->writeInt(channelBits(mAmbientLightColor.blue), 7);
        stream->writeInt(channelBits(mAmbientLightColor.alpha), 7);
    }
    return retMask;
}

void SceneSimpleZone::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    mUseAmbientLightColor = stream->readFlag();
    const auto channel = [stream] { return static_cast<float>(stream->readInt(7) & 127) / 127.0f; };
    mAmbientLightColor.red = channel();
    mAmbientLightColor.green = channel();
    mAmbientLightColor.blue = channel();
    mAmbientLightColor.alpha = channel();
}
