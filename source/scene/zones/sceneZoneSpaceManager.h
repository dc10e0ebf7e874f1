// SceneZoneSpaceManager: the zone registry of the client scene. It hands out
// zone ids to the zone spaces, keeps for every zone the objects inside it and
// for every object the zones it is in, and brings that bookkeeping up to date
// lazily: moving objects and zone spaces only queue themselves, and the next
// render runs updateZoningState. Zone 0 always belongs to the scene's root
// zone, the outdoor zone that holds everything no other zone space wholly
// contains.
//
// Contract: main thread only. Zone ids are stable between compactions, which
// happen only inside registerZones.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "math/mBox.h"

class SceneContainer;
class SceneObject;
class SceneRootZone;
class SceneZoneSpace;

/// One (object, zone) membership; each zone's list starts with a head whose
/// object is the zone space owning the zone.
struct ZoneRef
{
    SceneObject* object = nullptr;
    ZoneRef* nextInZone = nullptr;
    ZoneRef* prevInZone = nullptr;
    ZoneRef* nextInObject = nullptr;
    std::uint32_t zoneId = 0;
};

class SceneZoneSpaceManager
{
public:
    /// The type bit registered zone spaces carry; zone-space queries use it.
    static constexpr std::uint32_t ZoneSpaceTypeMask = 0x80;
    /// The most zones one space reports for a box.
    static constexpr std::uint32_t MaxZonesPerSpace = 128;

    /// Creates the root zone; the scene manager registers it, so that it
    /// owns zone 0.
    explicit SceneZoneSpaceManager(SceneContainer* container);
    ~SceneZoneSpaceManager();
    SceneZoneSpaceManager(const SceneZoneSpaceManager&) = delete;
    SceneZoneSpaceManager& operator=(const SceneZoneSpaceManager&) = delete;

    void registerZones(SceneZoneSpace* space, std::uint32_t numZones);
    void unregisterZones(SceneZoneSpace* space);
    /// Queues the object (or zone space) for re-zoning at the next update.
    void notifyObjectChanged(SceneObject* object);
    /// The object leaves the scene: out of every zone and queue.
    void removeObject(SceneObject* object);
    void updateZoningState();
    /// The zone holding the point; the root zone and zone 0 when no other
    /// space claims it.
    void findZone(const Point3F& point, SceneZoneSpace*& owner, std::uint32_t& zoneId);
    /// Appends the ids of the zones the box overlaps (zone 0 too when the box
    /// reaches outside every space found); returns how many were appended.
    std::uint32_t collectZonesInBox(const Box3F& box, std::vector<std::uint32_t>& zones);
    /// Re-zones every object overlapping the box but the root zone.
    void rezoneRegion(const Box3F& box);
    void dumpZoneStates(bool updateFirst);

    SceneZoneSpace* getZoneOwner(std::uint32_t zoneId) const;
    /// The head of the zone's object list (its object is the owner), or null.
    ZoneRef* getZoneList(std::uint32_t zoneId) const
    {
        return zoneId < mZoneLists.size() ? mZoneLists[zoneId] : nullptr;
    }
    /// Ids handed out so far, the unused ones included.
    std::uint32_t getNumZones() const { return mNumZoneIds; }
    std::uint32_t getNumZonesInUse() const { return mNumZonesInUse; }
    SceneRootZone* getRootZone() const { return mRootZone; }
    const std::vector<SceneZoneSpace*>& getZoneSpaces() const { return mZoneSpaces; }
    SceneContainer* getContainer() const { return mContainer; }

    static Signal<void(SceneZoneSpaceManager*)>& zoningChangedSignal();

private:
    void compactZoneIds();
    void clearZoneList(std::uint32_t zoneId);
    void clearZoningState(SceneObject* object);
    void addToZone(std::uint32_t zoneId, SceneObject* object);
    void rezoneObject(SceneObject* object);
    /// Zone insertion; query holds the zone spaces overlapping the object's
    /// world box when the caller made that query already.
    void insertIntoZones(SceneObject* object, const Vector<SceneObject*>* query);
    /// The registered zone spaces overlapping the box, the root zone left out
    /// (zone 0 is handled on its own).
    void queryZoneSpaces(const Box3F& box, Vector<SceneObject*>& out);
    bool isDirtyRegionEmpty() const;
    void queueDirtyObject(SceneObject* object);
    void unqueueDirtyObject(SceneObject* object);

    SceneRootZone* mRootZone = nullptr;
    SceneContainer* mContainer;
    std::vector<SceneZoneSpace*> mZoneSpaces;
    std::uint32_t mNumZoneIds = 0;
    std::uint32_t mNumZonesInUse = 0;
    std::vector<ZoneRef*> mZoneLists;
    Box3F mDirtyRegion;
    std::vector<SceneZoneSpace*> mDirtyZoneSpaces;
    std::vector<SceneObject*> mDirtyObjects;
};
