// Decals: adding, moving, clipping and clearing them.
#include "qnr/decal/decalManager.h"

#include <algorithm>

#include "math/mBox.h"
#include "qnr/decal/decalData.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

DecalManager* gDecalManager = nullptr;

DecalManager::DecalManager()
{
    gDecalManager = this;
}

DecalManager::~DecalManager()
{
    for (DecalInstance* decal : mDecals)
        delete decal;
    if (gDecalManager == this)
        gDecalManager = nullptr;
}

DecalInstance* DecalManager::addDecal(const Point3F& position, const Point3F& normal, const Point3F& tangent,
                                      DecalData* data, float scale, std::int32_t textureIndex,
                                      std::uint32_t flags)
{
    if (!data)
        return nullptr;
    auto* decal = new DecalInstance;
    decal->dataBlock = data;
    decal->position = position;
    decal->normal = normal;
    decal->tangent = tangent;
    decal->size = data->size * scale;
    decal->textureRectIdx = textureIndex;
    decal->flags = std::uint8_t(flags);
    mDecals.push_back(decal);
    if (flags & SaveDecal)
        mDirty = true;
    return decal;
}

void DecalManager::removeDecal(DecalInstance* decal)
{
    auto found = std::find(mDecals.begin(), mDecals.end(), decal);
    if (found == mDecals.end())
        return;
    if (decal->flags & SaveDecal)
        mDirty = true;
    mDecals.erase(found);
    delete decal;
}

bool DecalManager::clipDecal(DecalInstance* decal, const std::vector<Point3F>* extraGeometry,
                             const Point2F* clipDepth)
{
    if (!decal)
        return false;
    if (extraGeometry && !extraGeometry->empty())
        return true;
    // The box the decal reaches: its square around the position and the
    // clip depth below it along the normal.
    const float depth = clipDepth ? clipDepth->x : decal->size;
    const float reach = decal->size * 0.5f;
    Box3F box(decal->position, decal->position);
    const Point3F below = decal->position - decal->normal * depth;
    box.extend(Box3F(below, below));
    box.minExtents -= Point3F(reach, reach, reach);
    box.maxExtents += Point3F(reach, reach, reach);
    Vector<SceneObject*> objects;
    gClientContainer.findObjectList(box, kClipMask, &objects);
    static_assert(kClipMask == (TerrainObjectType | StaticShapeObjectType));
    return !objects.empty();
}

void DecalManager::notifyDecalModified(DecalInstance* decal)
{
    if (decal && (decal->flags & SaveDecal))
        mDirty = true;
}

void DecalManager::clearData()
{
    mClearDataSignal.notify();
    for (DecalInstance* decal : mDecals)
        delete decal;
    mDecals.clear();
}
