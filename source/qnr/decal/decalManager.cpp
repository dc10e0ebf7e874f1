// Decals: adding, moving, clipping and clearing them.
#include "qnr/decal/decalManager.h"

#include <algorithm>
#include <limits>

#include "math/mBox.h"
#include "qnr/decal/decalData.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

DecalManager* gDecalManager = nullptr;

float DecalInstance::calcPixelSize(std::uint32_t viewportHeight, const Point3F& cameraPos,
                                   float worldToScreenY) const
{
    const float distance = (cameraPos - mPosition).length();
    const float half = mSize * 0.5f;
    if ((mDataBlock && mDataBlock->fadeStartPixelSize < 0.0f) || distance <= half)
        return std::numeric_limits<float>::max();
    return mSize / (distance - half) * worldToScreenY * (float(viewportHeight) / 300.0f);
}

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
    decal->mDataBlock = data;
    decal->mPosition = position;
    decal->mNormal = normal;
    decal->mTangent = tangent;
    decal->mSize = data->size * scale;
    decal->mTextureRectIdx = textureIndex;
    decal->mFlags = flags;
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
    if (decal->mFlags & SaveDecal)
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
    const float depth = clipDepth ? clipDepth->x : decal->mSize;
    const float reach = decal->mSize * 0.5f;
    Box3F box(decal->mPosition, decal->mPosition);
    const Point3F below = decal->mPosition - decal->mNormal * depth;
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
    if (decal && (decal->mFlags & SaveDecal))
        mDirty = true;
}

void DecalManager::clearData()
{
    mClearDataSignal.notify();
    for (DecalInstance* decal : mDecals)
        delete decal;
    mDecals.clear();
}
