// DecalManager: the decals of the client scene. Decals are made and removed
// here; a decal is laid onto the geometry below it by clipping it to that
// geometry, and the manager announces when it is about to clear all of them
// so that whoever keeps decals can let theirs go first.
//
// What is here so far is what projected shadows use: adding, moving and
// removing decals, the clip's answer whether any geometry lies under a
// decal, and the clear-data signal.
//
// Contract: main thread only. The manager owns its decal instances; a
// pointer to one stays valid until removeDecal or clearData. One manager is
// the global one while it lives.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/tSignal.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qnr/decal/decalInstance.h"

class DecalData;

class DecalManager
{
public:
    /// Becomes the global manager.
    DecalManager();
    /// Deletes every decal; stops being the global manager.
    virtual ~DecalManager();
    DecalManager(const DecalManager&) = delete;
    DecalManager& operator=(const DecalManager&) = delete;

    /// A new decal of size data->size * scale, or null without data.
    DecalInstance* addDecal(const Point3F& position, const Point3F& normal, const Point3F& tangent,
                            DecalData* data, float scale = 1.0f, std::int32_t textureIndex = 0,
                            std::uint32_t flags = 0);
    void removeDecal(DecalInstance* decal);
    /// Lays the decal onto the geometry under it, clipDepth (x: depth along
    /// the negated normal, y: half offset above it) deep; extra geometry
    /// may be null. True when the decal has geometry to draw.
    virtual bool clipDecal(DecalInstance* decal, const std::vector<Point3F>* extraGeometry,
                           const Point2F* clipDepth);
    /// A decal was moved or changed; a saved decal makes the manager dirty.
    void notifyDecalModified(DecalInstance* decal);
    /// Raises the clear-data signal, then removes every decal.
    void clearData();

    bool isDirty() const { return mDirty; }
    const std::vector<DecalInstance*>& getDecals() const { return mDecals; }
    Signal<void()>& getClearDataSignal() { return mClearDataSignal; }

    /// The types of objects decals are clipped to.
    static constexpr std::uint32_t kClipMask = (1u << 2) | (1u << 8); // terrain, static shapes

private:
    std::vector<DecalInstance*> mDecals;
    Signal<void()> mClearDataSignal;
    bool mDirty = false;
};

/// The decal manager of the client scene, null when none.
extern DecalManager* gDecalManager;
