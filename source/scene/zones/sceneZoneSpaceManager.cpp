/*
 * Tracks which objects lie in which zones through references that sit in two lists at once: the
 * zone's, behind a head naming the owner, and the object's. Changes are queued; updateZoningState
 * then empties the dirty spaces, re-zones the region they cover and finally handles single objects
 * still dirty. Re-zoning queries the container for zone spaces near an object, asks each for the
 * overlapped zones, adds one reference per zone and tells the owner, which may link spaces in its
 * callback. Registration hands out consecutive ids and closes gaps once enough have piled up.
 */
#include "scene/zones/sceneZoneSpaceManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "console/console.h"
#include "core/util/chunkAllocator.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "scene/zones/sceneRootZone.h"

namespace
{
// An inverted box that stands for no waiting region. Extending it by a real box replaces every
// limit: 0 to 10 on x turns FLT_MAX and -FLT_MAX into 0 and 10.
constexpr Box3F kEmptyRegion(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);

/// Zone references of every manager, pooled for the whole run so that
/// re-zoning allocates nothing in the steady state.
struct ZoneRefPool
{
    ChunkAllocator allocator{16376};
    ZoneRef* freeList = nullptr;

    // The free list runs through nextInObject, so it has to advance before the reset to defaults
    // wipes that link.
    ZoneRef* take()
    {
        ZoneRef* ref = freeList;
        if (ref)
            freeList = ref->nextInObject;
        else
            ref = static_cast<ZoneRef*>(allocator.alloc(sizeof(ZoneRef)));
        *ref = ZoneRef{};
        return ref;
    }
    // Overwrites nextInObject, so a loop over an object's references must save the next one before
    // releasing.
    void release(ZoneRef* ref)
    {
        ref->object = nullptr;
        ref->nextInObject = freeList;
        freeList = ref;
    }
};

ZoneRefPool& zoneRefPool()
{
    static ZoneRefPool pool;
    return pool;
}

bool isZoneSpace(const SceneObject* object)
{
    return (object->getTypeMask() & SceneZoneSpaceManager::ZoneSpaceTypeMask) != 0;
}

/// Unlinks a reference from its zone's list.
void unlinkFromZone(ZoneRef* ref)
{
    // prevInZone needs no null test, since a member always stands behind its zone's head. The head
    // has no predecessor and must not be passed in.
    ref->prevInZone->nextInZone = ref->nextInZone;
    if (ref->nextInZone)
        ref->nextInZone->prevInZone = ref->prevInZone;
}
} // namespace

Signal<void(SceneZoneSpaceManager*)>& SceneZoneSpaceManager::zoningChangedSignal()
{
    // One signal serves all managers; listeners tell them apart by the argument.
    static Signal<void(SceneZoneSpaceManager*)> signal;
    return signal;
}

SceneZoneSpaceManager::SceneZoneSpaceManager(SceneContainer* container)
    : mRootZone(new SceneRootZone), mContainer(container), mDirtyRegion(kEmptyRegion)
{
}

SceneZoneSpaceManager::~SceneZoneSpaceManager()
{
    // Every zone goes, so every object's references go with it.
    for (std::uint32_t zone = 0; zone < mZoneLists.size(); ++zone)
        if (mZoneLists[zone])
        {
            clearZoneList(zone);
            zoneRefPool().release(mZoneLists[zone]);
            mZoneLists[zone] = nullptr;
        }
    // Clearing mZoneManager keeps the spaces' destructors from calling back into this manager. The
    // registered root zone is in this list too, so it is deleted only after the loop.
    for (SceneZoneSpace* space : mZoneSpaces)
    {
        space->mZoneManager = nullptr;
        space->mFirstZoneId = -1;
        space->mNumZones = 0;
        space->setTypeMask(space->getTypeMask() & ~ZoneSpaceTypeMask);
    }
    delete mRootZone;
}

// ---- Zone ids ------------------------------------------------------------------

void SceneZoneSpaceManager::registerZones(SceneZoneSpace* space, std::uint32_t numZones)
{
    // A space that already has a manager, this one or another, keeps its registration unchanged.
    if (!space || space->mZoneManager)
        return;
    // Compaction must run before the new range is taken, as it moves the end of the ids that the
    // range starts from.
    compactZoneIds();
    const std::uint32_t first = mNumZoneIds;
    mNumZoneIds += numZones;
    mNumZonesInUse += numZones;
    space->mFirstZoneId = static_cast<std::int32_t>(first);
    space->mNumZones = numZones;
    mZoneLists.resize(mNumZoneIds, nullptr);
    for (std::uint32_t zone = first; zone < mNumZoneIds; ++zone)
    {
        ZoneRef* head = zoneRefPool().take();
        head->object = space;
        head->zoneId = zone;
        mZoneLists[zone] = head;
    }
    mZoneSpaces.push_back(space);
    // The type bit has to be set before notifyObjectChanged, which chooses the queue by it.
    space->setTypeMask(space->getTypeMask() | ZoneSpaceTypeMask);
    space->mZoneManager = this;
    // The first space to register gets id 0 and is not queued; rezoneRegion leaves the root zone
    // out as well.
    if (first != 0)
    {
        // notifyObjectChanged ignores objects already marked, so a mark left from before
        // registration would keep the space out of the queue.
        space->mZoneRefDirty = false;
        notifyObjectChanged(space);
    }
}

void SceneZoneSpaceManager::compactZoneIds()
{
    // Goes on only when at least half of the ids are gaps. With 6 ids and 3 in use, 3 > 3 fails
    // and the ids are packed; with 4 in use it returns.
    if (mNumZonesInUse > mNumZoneIds / 2)
        return;
    std::vector<ZoneRef*> lists(mNumZonesInUse, nullptr);
    std::uint32_t next = 0;
    // mZoneSpaces is in ascending id order, so ids only move down and a space at 0 stays there.
    // With spaces at 0 and at 4 to 5, the second moves to 1 and 2, and the next registration
    // starts at 3.
    for (SceneZoneSpace* space : mZoneSpaces)
    {
        const std::uint32_t first = static_cast<std::uint32_t>(space->mFirstZoneId);
        for (std::uint32_t i = 0; i < space->mNumZones; ++i)
        {
            ZoneRef* head = mZoneLists[first + i];
            // The objects' lists share these same references, so renumbering them in place, head
            // included, updates both sides.
            for (ZoneRef* ref = head; ref; ref = ref->nextInZone)
                ref->zoneId = next + i;
            lists[next + i] = head;
        }
        space->mFirstZoneId = static_cast<std::int32_t>(next);
        next += space->mNumZones;
    }
    mZoneLists = std::move(lists);
    mNumZoneIds = mNumZonesInUse;
}

void SceneZoneSpaceManager::unregisterZones(SceneZoneSpace* space)
{
    if (!space || space->mZoneManager != this)
        return;
    // The freed ids stay behind as null slots until a compaction; getZoneOwner and addToZone treat
    // such a slot as no zone.
    const std::uint32_t first = static_cast<std::uint32_t>(space->mFirstZoneId);
    for (std::uint32_t zone = first; zone < first + space->mNumZones; ++zone)
    {
        // The head must outlive clearZoneList, which reads the owner from it, and is released only
        // afterwards.
        clearZoneList(zone);
        zoneRefPool().release(mZoneLists[zone]);
        mZoneLists[zone] = nullptr;
    }
    space->disconnectAllZoneSpaces();
    mNumZonesInUse -= space->mNumZones;
    std::erase(mZoneSpaces, space);
    space->setTypeMask(space->getTypeMask() & ~ZoneSpaceTypeMask);
    space->mFirstZoneId = -1;
    space->mNumZones = 0;
    space->mZoneManager = nullptr;
    // The next update re-zones the objects overlapping the space's box.
    mDirtyRegion.extend(space->getWorldBox());
}

SceneZoneSpace* SceneZoneSpaceManager::getZoneOwner(std::uint32_t zoneId) const
{
    const ZoneRef* head = getZoneList(zoneId);
    // The cast holds because heads are made only in registerZones, with the space as their object.
    return head ? static_cast<SceneZoneSpace*>(head->object) : nullptr;
}

// ---- References ------------------------------------------------------------------

void SceneZoneSpaceManager::clearZoneList(std::uint32_t zoneId)
{
    ZoneRef* head = getZoneList(zoneId);
    if (!head)
        return;
    auto* owner = static_cast<SceneZoneSpace*>(head->object);
    while (ZoneRef* ref = head->nextInZone)
    {
        SceneObject* object = ref->object;
        unlinkFromZone(ref);
        // The object's list is singly linked, so the reference is searched for from its start; the
        // walk is as long as the number of zones the object is in.
        for (ZoneRef** walk = &object->mZoneRefHead; *walk; walk = &(*walk)->nextInObject)
            if (*walk == ref)
            {
                *walk = ref->nextInObject;
                break;
            }
        zoneRefPool().release(ref);
        // An object in zones 3 and 4 that loses 3 keeps a count of 1 and its mark unchanged. At 0
        // it is marked dirty, and rezoneObject then treats it as a fresh insertion.
        if (--object->mNumCurrZones == 0)
            object->mZoneRefDirty = true;
        owner->onObjectLeftZones(object);
    }
}

void SceneZoneSpaceManager::clearZoningState(SceneObject* object)
{
    for (ZoneRef* ref = object->mZoneRefHead; ref;)
    {
        ZoneRef* next = ref->nextInObject;
        // The owner is told once per reference, so a space holding the object in two of its zones
        // gets two calls.
        if (SceneZoneSpace* owner = getZoneOwner(ref->zoneId))
            owner->onObjectLeftZones(object);
        unlinkFromZone(ref);
        zoneRefPool().release(ref);
        ref = next;
    }
    object->mZoneRefHead = nullptr;
    object->mNumCurrZones = 0;
    object->mZoneRefDirty = false;
}

void SceneZoneSpaceManager::addToZone(std::uint32_t zoneId, SceneObject* object)
{
    ZoneRef* head = getZoneList(zoneId);
    if (!head)
        return;
    ZoneRef* ref = zoneRefPool().take();
    ref->object = object;
    ref->zoneId = zoneId;
    ref->prevInZone = head;
    // Inserting right behind the head takes constant time and gives each member a predecessor,
    // which unlinkFromZone depends on.
    ref->nextInZone = head->nextInZone;
    if (head->nextInZone)
        head->nextInZone->prevInZone = ref;
    head->nextInZone = ref;
    ref->nextInObject = object->mZoneRefHead;
    object->mZoneRefHead = ref;
    ++object->mNumCurrZones;
}

// ---- Queues and updates ------------------------------------------------------------

void SceneZoneSpaceManager::notifyObjectChanged(SceneObject* object)
{
    // The mark keeps an object that is reported many times between updates from being queued more
    // than once.
    if (!object || object->mZoneRefDirty)
        return;
    if (isZoneSpace(object))
        mDirtyZoneSpaces.push_back(static_cast<SceneZoneSpace*>(object));
    else
        queueDirtyObject(object);
    object->mZoneRefDirty = true;
}

// An object queued again moves to the back, where the queue is taken from
// first; its earlier place, which the update would have passed over once
// the object was no longer dirty, is left empty. Each object knows its
// place, so leaving the queue takes constant time however many wait in it.
void SceneZoneSpaceManager::queueDirtyObject(SceneObject* object)
{
    unqueueDirtyObject(object);
    object->mDirtyQueueIndex = static_cast<std::int32_t>(mDirtyObjects.size());
    mDirtyObjects.push_back(object);
}

void SceneZoneSpaceManager::unqueueDirtyObject(SceneObject* object)
{
    const std::int32_t index = object->mDirtyQueueIndex;
    // The slot is emptied only if it still holds this object, so an outdated index cannot drop
    // another object's entry. Erasing the slot instead would shift the places the other objects
    // have stored.
    if (index >= 0 && static_cast<std::size_t>(index) < mDirtyObjects.size() && mDirtyObjects[index] == object)
        mDirtyObjects[index] = nullptr;
    object->mDirtyQueueIndex = -1;
}

void SceneZoneSpaceManager::removeObject(SceneObject* object)
{
    if (!object)
        return;
    unqueueDirtyObject(object);
    // Must come before unregisterZones: the owners drop their links to a leaving space only while
    // its type bit is set, and unregisterZones clears that bit.
    clearZoningState(object);
    if (auto* space = dynamic_cast<SceneZoneSpace*>(object); space && space->mZoneManager == this)
    {
        unregisterZones(space);
        std::erase(mDirtyZoneSpaces, space);
    }
}

bool SceneZoneSpaceManager::isDirtyRegionEmpty() const
{
    // Neighbouring floats near FLT_MAX lie far more than 1e-4 apart, so in effect this tests for
    // equality with the untouched limits.
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
    return near(mDirtyRegion.minExtents.x, kEmptyRegion.minExtents.x) &&
           near(mDirtyRegion.minExtents.y, kEmptyRegion.minExtents.y) &&
           near(mDirtyRegion.minExtents.z, kEmptyRegion.minExtents.z) &&
           near(mDirtyRegion.maxExtents.x, kEmptyRegion.maxExtents.x) &&
           near(mDirtyRegion.maxExtents.y, kEmptyRegion.maxExtents.y) &&
           near(mDirtyRegion.maxExtents.z, kEmptyRegion.maxExtents.z);
}

void SceneZoneSpaceManager::updateZoningState()
{
    if (mDirtyZoneSpaces.empty() && mDirtyObjects.empty() && isDirtyRegionEmpty())
        return;
    // Spaces come first, so that old contents and links are gone before anything is filed again.
    while (!mDirtyZoneSpaces.empty())
    {
        SceneZoneSpace* space = mDirtyZoneSpaces.back();
        mDirtyZoneSpaces.pop_back();
        clearZoningState(space);
        space->disconnectAllZoneSpaces();
        const std::uint32_t first = static_cast<std::uint32_t>(std::max(space->mFirstZoneId, 0));
        for (std::uint32_t i = 0; i < space->mNumZones; ++i)
            clearZoneList(first + i);
        // All changed spaces share one box: 0 to 10 and 90 to 100 merge into 0 to 100, so objects
        // in between are re-zoned too, but in a single pass.
        mDirtyRegion.extend(space->getWorldBox());
    }
    if (!isDirtyRegionEmpty())
    {
        rezoneRegion(mDirtyRegion);
        mDirtyRegion = kEmptyRegion;
        // Raised only after a region pass; objects re-zoned from the queue below do not trigger
        // it.
        zoningChangedSignal().notify(this);
    }
    while (!mDirtyObjects.empty())
    {
        SceneObject* object = mDirtyObjects.back();
        mDirtyObjects.pop_back();
        if (!object)
            continue;
        object->mDirtyQueueIndex = -1;
        // The region pass clears the mark of what it has re-zoned, so those entries are passed
        // over here.
        if (object->mZoneRefDirty)
            rezoneObject(object);
    }
}

void SceneZoneSpaceManager::rezoneRegion(const Box3F& box)
{
    if (!mContainer)
        return;
    // The list is gathered in full before the first object is re-zoned, so callbacks that change
    // zones do not disturb the walk.
    Vector<SceneObject*> objects;
    mContainer->findObjectList(box, 0xFFFFFFFFu, &objects);
    for (SceneObject* object : objects)
        if (object != mRootZone)
            rezoneObject(object);
}

void SceneZoneSpaceManager::queryZoneSpaces(const Box3F& box, Vector<SceneObject*>& out)
{
    out.clear();
    if (!mContainer)
        return;
    Vector<SceneObject*> found;
    mContainer->findObjectList(box, ZoneSpaceTypeMask, &found);
    // The class check here is what allows callers to static_cast the results to SceneZoneSpace.
    for (SceneObject* object : found)
        if (object != mRootZone && dynamic_cast<SceneZoneSpace*>(object))
            out.push_back(object);
}

void SceneZoneSpaceManager::rezoneObject(SceneObject* object)
{
    if (object->mNumCurrZones == 0)
    {
        insertIntoZones(object, nullptr);
        return;
    }
    const std::uint32_t unzoned = EnvironmentObjectType | TerrainObjectType;
    // With only one zone in use, global bounds or one of these types, the present references stay
    // and only the mark is dropped.
    if (mNumZonesInUse <= 1 || object->isGlobalBounds() || (object->getTypeMask() & unzoned))
    {
        object->mZoneRefDirty = false;
        return;
    }
    Vector<SceneObject*> spaces;
    queryZoneSpaces(object->getWorldBox(), spaces);
    // In zone 0 alone and still near no zone space, so re-inserting would change nothing. A
    // registered zone space finds itself in the query and therefore takes the full path.
    if (spaces.empty() && object->mNumCurrZones == 1 && object->mZoneRefHead->zoneId == 0)
    {
        object->mZoneRefDirty = false;
        return;
    }
    clearZoningState(object);
    insertIntoZones(object, &spaces);
}

void SceneZoneSpaceManager::insertIntoZones(SceneObject* object, const Vector<SceneObject*>* query)
{
    const std::uint32_t unzoned = EnvironmentObjectType | TerrainObjectType;
    if (mNumZonesInUse <= 1 || object->isGlobalBounds() || (object->getTypeMask() & unzoned))
    {
        addToZone(0, object);
        const std::uint32_t zero = 0;
        mRootZone->onObjectEnteredZones(object, &zero, 1);
        object->mZoneRefDirty = false;
        return;
    }
    Vector<SceneObject*> spaces;
    if (query)
        spaces = *query;
    else
        queryZoneSpaces(object->getWorldBox(), spaces);

    bool insideSome = false;
    for (SceneObject* found : spaces)
    {
        // The query returns a zone space for its own box, and it must not be filed into its own
        // zones.
        if (found == object)
            continue;
        auto* space = static_cast<SceneZoneSpace*>(found);
        std::vector<std::uint32_t> zones(std::max(space->getNumZones(), 1u));
        std::uint32_t count = 0;
        const bool outside = space->getOverlappingZonesOfObject(object, zones.data(), count);
        count = std::min(count, static_cast<std::uint32_t>(zones.size()));
        for (std::uint32_t i = 0; i < count; ++i)
            addToZone(zones[i], object);
        // Entering is reported once per space, with all its zones and after the references are in
        // place; leaving is reported per zone.
        if (count > 0)
            space->onObjectEnteredZones(object, zones.data(), count);
        insideSome = insideSome || (count > 0 && !outside);
    }
    // Zone 0 is added unless one space wholly holds the object. A box in zones 3 and 4 that
    // reaches no further gets just those two; one that sticks out of zone 3 gets 3 and 0. A space
    // that was found but reports no zone does not count as holding it.
    if (!insideSome)
    {
        addToZone(0, object);
        const std::uint32_t zero = 0;
        mRootZone->onObjectEnteredZones(object, &zero, 1);
    }
    object->mZoneRefDirty = false;
}

// ---- Queries ------------------------------------------------------------------------

void SceneZoneSpaceManager::findZone(const Point3F& point, SceneZoneSpace*& owner, std::uint32_t& zoneId)
{
    owner = mRootZone;
    zoneId = 0;
    if (mNumZonesInUse <= 1)
        return;
    // The padding gives the query a box with volume: x = 5 searches 4.9 to 5.1. getPointZone then
    // decides with the exact point.
    const Point3F pad(0.1f, 0.1f, 0.1f);
    Vector<SceneObject*> spaces;
    queryZoneSpaces(Box3F(point - pad, point + pad), spaces);
    for (SceneObject* found : spaces)
    {
        auto* space = static_cast<SceneZoneSpace*>(found);
        const std::int32_t zone = space->getPointZone(point);
        // The first space in query order that claims the point wins, even if others overlap it.
        if (zone >= 0)
        {
            owner = space;
            zoneId = static_cast<std::uint32_t>(zone);
            return;
        }
    }
}

std::uint32_t SceneZoneSpaceManager::collectZonesInBox(const Box3F& box, std::vector<std::uint32_t>& out)
{
    Vector<SceneObject*> spaces;
    queryZoneSpaces(box, spaces);
    std::uint32_t added = 0;
    bool outsideAny = false;
    for (SceneObject* found : spaces)
    {
        auto* space = static_cast<SceneZoneSpace*>(found);
        std::vector<std::uint32_t> zones(std::max(space->getNumZones(), 1u));
        std::uint32_t count = 0;
        // The call stands left of the || so that it runs for each space; the other way round, the
        // zones of later spaces would be lost once outsideAny is true.
        outsideAny = space->getOverlappingZones(box, zones.data(), count) || outsideAny;
        count = std::min(count, static_cast<std::uint32_t>(zones.size()));
        out.insert(out.end(), zones.begin(), zones.begin() + count);
        added += count;
    }
    // A box reported wholly inside zones 3 and 4 appends those and returns 2. With no zone found,
    // 0 is appended and the result is 1, so it is never 0.
    if (added > 0 && !outsideAny)
        return added;
    out.push_back(0);
    return added + 1;
}

void SceneZoneSpaceManager::dumpZoneStates(bool updateFirst)
{
    if (updateFirst)
        rezoneRegion(mRootZone->getWorldBox());
    // Passes false because the region was already re-zoned once above if asked for; each space
    // would otherwise repeat it for its own box.
    for (SceneZoneSpace* space : mZoneSpaces)
        space->dumpZoneState(false);
}
