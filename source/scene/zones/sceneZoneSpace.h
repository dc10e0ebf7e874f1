// SceneZoneSpace: a scene object that owns zones, regions whose contents are
// only visible through the space's connections to other zone spaces. It owns
// a range of zone ids, learns which objects and spaces enter its zones, keeps
// the visual occluders inside them and carries a zone group: zones of one
// non-zero group that overlap connect; zones and portals connect whenever
// they overlap.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mColor.h"
#include "scene/sceneSpace.h"

class SceneZoneSpace;
class SceneZoneSpaceManager;
struct ZoneTraversal;

/// One entry of a zone space's list of connected zone spaces.
struct ZoneSpaceConnection
{
    SceneZoneSpace* space;
    ZoneSpaceConnection* next;
};

class SceneZoneSpace : public SceneSpace
{
    using Parent = SceneSpace;

public:
    /// Dirty bit of the zone group in the ghost update.
    static constexpr std::uint32_t ZoneGroupMask = 1u << 5;
    static constexpr std::uint32_t NextFreeMask = 1u << 6;
    /// Scene flag of objects whose silhouettes occlude (visual occluders).
    static constexpr std::uint32_t VisualOccluderFlag = 16;

    SceneZoneSpace() = default;
    ~SceneZoneSpace() override;
    /// Group "Zoning" ("zoneGroup"), then the scene object's fields.
    static void registerFields();
    /// Zone group 0 is not written.
    bool fieldWriteFilter(InternedString slotName, const char* value) override;

    // ---- Zone-space operations -------------------------------------------
    virtual void disconnectAllZoneSpaces();
    virtual void traverseConnectedZones(ZoneTraversal& traversal);
    /// Whether the other space reports a zone overlapping this one's world box.
    virtual bool canConnect(SceneZoneSpace* other);
    virtual void onObjectEnteredZones(SceneObject* object, const std::uint32_t* zones, std::uint32_t count);
    virtual void onObjectLeftZones(SceneObject* object);
    virtual bool getZoneAmbientLightColor(std::uint32_t zoneId, ColorF& out) const { return false; }
    virtual bool getOverlappingZonesOfObject(SceneObject* object, std::uint32_t* zones, std::uint32_t& count);
    /// The zones the box overlaps (at most SceneZoneSpaceManager::MaxZonesPerSpace);
    /// true when the box also reaches outside them.
    virtual bool getOverlappingZones(const Box3F& box, std::uint32_t* zones, std::uint32_t& count) = 0;
    /// The zone holding the point, or -1.
    virtual std::int32_t getPointZone(const Point3F& point) = 0;
    virtual void connectZoneSpace(SceneZoneSpace* other);
    virtual void disconnectZoneSpace(SceneZoneSpace* other);
    virtual void traverseZones(ZoneTraversal& traversal, std::uint32_t zoneId) = 0;
    virtual void traverseZones(ZoneTraversal& traversal) = 0;

    // ---- State -------------------------------------------------------------
    SceneZoneSpaceManager* getZoneManager() const { return mZoneManager; }
    std::int32_t getFirstZoneId() const { return mFirstZoneId; }
    std::uint32_t getNumZones() const { return mNumZones; }
    bool isRootZone() const { return mFirstZoneId == 0; }
    std::int32_t getZoneGroup() const { return mZoneGroup; }
    /// Stores a changed group, marks it for the ghosts and queues re-zoning.
    void setZoneGroup(std::int32_t group);
    bool isZoneKind() const { return mIsZoneKind; }
    const std::vector<SceneObject*>& getOccluders() const { return mOccluders; }
    bool isConnectedTo(const SceneZoneSpace* other) const;
    /// The first entry of the connection list, or null.
    const ZoneSpaceConnection* getConnections() const { return mConnections; }
    std::uint32_t getConnectionCount() const;
    /// Prints the space, its connections and the objects of each zone.
    void dumpZoneState(bool updateFirst);

    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

protected:
    /// Portals clear it: a zone and a portal connect without a group check.
    void setZoneKind(bool isZone) { mIsZoneKind = isZone; }
    /// Turns the occluders of this space into occluder volumes of the
    /// traversal's culling context.
    void addOccludersToTraversal(ZoneTraversal& traversal);

private:
    friend class SceneZoneSpaceManager;
    static bool setZoneGroupField(void* object, const char* index, const char* data);

    SceneZoneSpaceManager* mZoneManager = nullptr;
    std::int32_t mFirstZoneId = -1;
    std::uint32_t mNumZones = 0;
    std::int32_t mZoneGroup = 0;
    bool mIsZoneKind = true;
    std::vector<SceneObject*> mOccluders;
    ZoneSpaceConnection* mConnections = nullptr;
};
