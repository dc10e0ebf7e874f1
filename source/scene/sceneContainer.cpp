// The bin grid, its queries, the segment casts and the kept searches.
#include "scene/sceneContainer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "collision/abstractPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "math/mPlane.h"
#include "math/viewFrustum.h"
#include "scene/sceneObject.h"

SceneContainer gServerContainer;
SceneContainer gClientContainer;

namespace
{
/// A ray longer than this many periods along x is tested against every
/// object instead of walking bins: the walk would be no cheaper, and at huge
/// coordinates a float step of one period no longer moves.
constexpr float kMaxRayWalkPeriods = 64.0f;

// One NaN or infinite component is enough to reject the point.
bool isFinitePoint(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Turns a hit's t into a world position. Object space is reached by an affine map, so the t found
// there also holds on the world segment: from x = 0 to x = 10, t = 0.25 gives x = 2.5.
Point3F lerpPoint(const Point3F& a, const Point3F& b, float t)
{
    return a + (b - a) * t;
}

/// start and end brought into the object's scaled object space.
void toObjectSpace(const SceneObject* object, const Point3F& start, const Point3F& end, Point3F& xStart,
                   Point3F& xEnd)
{
    // The world transform carries no scale, so the scale is divided out afterwards: a point 6
    // units along x in an object scaled by 2 lands at 3. Scale components have to be nonzero.
    const MatrixF& worldToObj = object->getWorldTransform();
    const Point3F& scale = object->getScale();
    worldToObj.mulP(start, xStart);
    worldToObj.mulP(end, xEnd);
    xStart.x /= scale.x;
    xStart.y /= scale.y;
    xStart.z /= scale.z;
    xEnd.x /= scale.x;
    xEnd.y /= scale.y;
    xEnd.z /= scale.z;
}

// Gives each candidate object its own record, with just the caller's texture coordinate request
// carried over. A miss or a farther hit therefore leaves nothing behind in the caller's result.
RayHitInfo freshHitInfo(const RayHitInfo* caller)
{
    RayHitInfo fresh;
    fresh.generateTexCoord = caller->generateTexCoord;
    return fresh;
}

// A FindCallback that collects: key has to point to a Vector<SceneObject*>. Collecting first lets
// the kept searches filter and wrap the objects after the walk has ended.
void appendToList(SceneObject* object, void* key)
{
    static_cast<Vector<SceneObject*>*>(key)->push_back(object);
}
} // namespace

// ---- Object list links --------------------------------------------------------

void SceneContainer::Link::unlinkFromList()
{
    // Ends linked to itself, so a second unlink only rewrites its own pointers and harms no
    // neighbour.
    mNext->mPrev = mPrev;
    mPrev->mNext = mNext;
    mNext = mPrev = this;
}

// This link must not be in a list yet. The old successor is read through other->mNext, so that
// pointer is overwritten last. Inserting B after the head of a list holding A gives head, B, A.
void SceneContainer::Link::linkAfter(Link* other)
{
    mNext = other->mNext;
    mPrev = other;
    other->mNext->mPrev = this;
    other->mNext = this;
}

// ---- Life ----------------------------------------------------------------------

SceneContainer::SceneContainer()
{
    // The reference blocks are made by allocRef as objects come: both
    // program-wide containers are made at every start, used or not.
    mBins = new SceneObjectBinRef[kBinsPerAxis * kBinsPerAxis];
}

SceneContainer::~SceneContainer()
{
    clearSearch();
    // Objects still inside are let go so that none keeps a pointer here.
    while (mObjectList.isLinked())
    {
        auto* object = static_cast<SceneObject*>(mObjectList.mNext);
        // Warns once per reference, so an object left in four bins prints four lines.
        for (SceneObjectBinRef* ref = object->mBinRefs; ref; ref = ref->nextInObject)
            Con::warnLine("Error, a %s (%p) isn't properly out of the bins!", object->getClassName(),
                          static_cast<void*>(object));
        // The references are not returned to the free list, as their blocks are released as a
        // whole below. What matters is that the object forgets them and this container.
        object->mBinRefs = nullptr;
        object->mContainer = nullptr;
        object->SceneContainer::Link::unlinkFromList();
    }
    delete[] mBins;
    // allocRef took these blocks as raw memory and constructed references in them one by one, so
    // they go back through operator delete and not delete[].
    for (SceneObjectBinRef* block : mRefBlocks)
        ::operator delete(block);
}

// Hands out a reference with no links set. Blocks are never moved or shrunk while the container
// lives, so the raw pointers between references stay valid when mRefBlocks itself grows.
SceneObjectBinRef* SceneContainer::allocRef()
{
    // Freed references first, newest first; then the newest block's unused
    // ones in order, which are touched only as they are handed out.
    if (SceneObjectBinRef* ref = mFreeRefs)
    {
        mFreeRefs = ref->nextInObject;
        ref->nextInObject = nullptr;
        return ref;
    }
    // mBlockRefsUsed describes the newest block alone. That suffices, because a block is added
    // only when the one before it has been handed out completely.
    if (mRefBlocks.empty() || mBlockRefsUsed == kRefBlockSize)
    {
        mRefBlocks.push_back(
            static_cast<SceneObjectBinRef*>(::operator new(kRefBlockSize * sizeof(SceneObjectBinRef))));
        mBlockRefsUsed = 0;
    }
    return new (mRefBlocks.last() + mBlockRefsUsed++) SceneObjectBinRef();
}

// The caller must have unlinked the reference from its bin and saved nextInObject, because that
// pointer now chains the free list.
void SceneContainer::freeRef(SceneObjectBinRef* ref)
{
    ref->object = nullptr;
    ref->nextInBin = ref->prevInBin = nullptr;
    ref->nextInObject = mFreeRefs;
    mFreeRefs = ref;
}

// ---- Membership ----------------------------------------------------------------

std::uint32_t SceneContainer::getObjectCount() const
{
    std::uint32_t count = 0;
    // The list is circular and its head is a bare Link, not an object, so reaching the head again
    // marks the end. The count is walked on each call, not stored.
    for (const Link* link = mObjectList.mNext; link != &mObjectList; link = link->mNext)
        ++count;
    return count;
}

SceneObject* SceneContainer::getFirstObject() const
{
    return mObjectList.mNext == &mObjectList ? nullptr : static_cast<SceneObject*>(mObjectList.mNext);
}

// The object must be in this container's list. The head is recognised by address before the cast,
// since it is no SceneObject.
SceneObject* SceneContainer::getNextObject(const SceneObject* object) const
{
    const Link* next = static_cast<const Link*>(object)->mNext;
    return next == &mObjectList ? nullptr : static_cast<SceneObject*>(const_cast<Link*>(next));
}

bool SceneContainer::addObject(SceneObject* object)
{
    // A second insertion would link the object twice and corrupt the lists.
    if (!object || object->mContainer)
        return false;
    object->mContainer = this;
    // Collects the type bits of objects added. removeObject does not clear them, so a set bit
    // means such an object may be here, while a clear bit lets a query return at once.
    mTypesAdded |= object->getTypeMask();
    object->SceneContainer::Link::linkAfter(&mObjectList);
    insertIntoBins(object);
    // Queries for just these types read this list instead of walking bins. An object with both
    // bits is entered once.
    if (object->getTypeMask() & (WaterObjectType | PhysicalZoneObjectType))
        mWaterAndZoneObjects.push_back(object);
    if (object->getTypeMask() & TerrainObjectType)
        mTerrainObjects.push_back(object);
    return true;
}

bool SceneContainer::removeObject(SceneObject* object)
{
    // An object of another container is refused: its references and links belong to that
    // container's lists.
    if (!object || object->mContainer != this)
        return false;
    removeFromBins(object);
    // Fills the gap with the last entry, which is quick but does not keep the list's order.
    auto dropFrom = [object](Vector<SceneObject*>& list)
    {
        for (std::uint32_t i = 0; i < list.size(); ++i)
            if (list[i] == object)
            {
                list[i] = list.last();
                list.pop_back();
                return;
            }
    };
    if (object->getTypeMask() & (WaterObjectType | PhysicalZoneObjectType))
        dropFrom(mWaterAndZoneObjects);
    if (object->getTypeMask() & TerrainObjectType)
        dropFrom(mTerrainObjects);
    object->mContainer = nullptr;
    object->SceneContainer::Link::unlinkFromList();
    return true;
}

// ---- Bins ----------------------------------------------------------------------

float SceneContainer::wrapCoordinate(float c)
{
    // The grid repeats every kPeriod. fmod keeps the sign, so -10 becomes kPeriod - 10. A tiny
    // negative value can round up to kPeriod itself, which would index one bin past the last; it
    // is pulled back just below.
    float r = std::fmod(c, kPeriod);
    if (r < 0.0f)
    {
        r += kPeriod;
        if (r == kPeriod)
            r = 1023.99f;
    }
    return r;
}

// Gives an inclusive bin range for one axis. maxBin may run past kBinsPerAxis - 1, so loops count
// upwards and leave the folding to binAt. The inputs must be finite and in order.
void SceneContainer::getBinRange(float min, float max, std::int32_t& minBin, std::int32_t& maxBin)
{
    if (max - min >= kCsmNumAxisBins)
    {
        // Covers the axis exactly once, starting at min's bin, so no bin is entered twice.
        minBin = static_cast<std::int32_t>(wrapCoordinate(min) / kBinSize);
        maxBin = minBin + kBinsPerAxis - 1;
        return;
    }
    const float wMin = wrapCoordinate(min);
    const float wMax = wrapCoordinate(max);
    minBin = static_cast<std::int32_t>(wMin / kBinSize);
    maxBin = static_cast<std::int32_t>(wMax / kBinSize);
    // The span crosses the seam of the repeating grid. From the last bin to bin 1, maxBin becomes
    // kBinsPerAxis + 1, and the loop visits the last bin, then 0 and 1.
    if (min != max && wMin > wMax)
        maxBin += kBinsPerAxis;
}

// A null object gives 0 and false; inOverflow may be null. Each reference is traced back through
// its bin, so the cost grows with how full the bins are.
std::uint32_t SceneContainer::getBinRefCount(const SceneObject* object, bool* inOverflow)
{
    std::uint32_t count = 0;
    bool overflow = false;
    for (const SceneObjectBinRef* ref = object ? object->mBinRefs : nullptr; ref; ref = ref->nextInObject)
    {
        ++count;
        // Heads hold no object: walk back to this reference's head.
        const SceneObjectBinRef* head = ref->prevInBin;
        while (head && head->object)
            head = head->prevInBin;
        if (object->mContainer && head == &object->mContainer->mOverflowBin)
            overflow = true;
    }
    if (inOverflow)
        *inOverflow = overflow;
    return count;
}

bool SceneContainer::isFiniteBox(const Box3F& box)
{
    return isFinitePoint(box.minExtents) && isFinitePoint(box.maxExtents);
}

// Touching boxes overlap: one ending at 5 meets one starting at 5. Comparisons with NaN are false
// and would pass as overlap, which is why callers check for finite boxes first.
bool SceneContainer::boxesOverlap(const Box3F& a, const Box3F& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.minExtents[i] > b.maxExtents[i] || b.minExtents[i] > a.maxExtents[i])
            return false;
    return true;
}

// Reads the flag set when the object was last binned, not the current box, so it changes only
// through insertIntoBins or checkBins.
bool SceneContainer::isQueryable(const SceneObject* object)
{
    return !object->mBinnedNonFinite;
}

// Joins two lists at once. In the bin the reference goes right behind the head, so the newest
// object is met first; in the object's chain it goes to the end. chainTail moves along, so the
// caller passes the same variable for each bin.
void SceneContainer::linkRef(SceneObjectBinRef* head, SceneObject* object, SceneObjectBinRef**& chainTail)
{
    SceneObjectBinRef* ref = allocRef();
    ref->object = object;
    ref->prevInBin = head;
    ref->nextInBin = head->nextInBin;
    if (head->nextInBin)
        head->nextInBin->prevInBin = ref;
    head->nextInBin = ref;
    *chainTail = ref;
    chainTail = &ref->nextInObject;
}

// Expects an empty reference chain: tail starts at mBinRefs, and a chain already there would be
// overwritten while still linked in its bins.
void SceneContainer::insertIntoBins(SceneObject* object)
{
    const Box3F& box = object->getWorldBox();
    SceneObjectBinRef** tail = &object->mBinRefs;
    // Non-finite coordinates must never reach the float-to-integer bin
    // conversion; such an object waits in the overflow list.
    if (!isFiniteBox(box))
    {
        object->mBinnedNonFinite = true;
        // No finite box yields -1, as wrapped bins start at 0.
        object->mBinMinX = object->mBinMaxX = object->mBinMinY = object->mBinMaxY = -1;
        linkRef(&mOverflowBin, object, tail);
        return;
    }
    object->mBinnedNonFinite = false;
    std::int32_t minX, maxX, minY, maxY;
    getBinRange(box.minExtents.x, box.maxExtents.x, minX, maxX);
    getBinRange(box.minExtents.y, box.maxExtents.y, minY, maxY);
    object->mBinMinX = minX;
    object->mBinMaxX = maxX;
    object->mBinMinY = minY;
    object->mBinMaxY = maxY;
    // An object filling both axes would need a reference in every bin, so a single overflow entry
    // replaces them. One that is wide along just one axis still goes into the grid.
    if (object->isGlobalBounds() || (maxX - minX + 1 >= kBinsPerAxis && maxY - minY + 1 >= kBinsPerAxis))
    {
        linkRef(&mOverflowBin, object, tail);
        return;
    }
    // One reference per bin touched: two columns by three rows makes six.
    for (std::int32_t y = minY; y <= maxY; ++y)
        for (std::int32_t x = minX; x <= maxX; ++x)
            linkRef(&binAt(x, y), object, tail);
}

void SceneContainer::removeFromBins(SceneObject* object)
{
    SceneObjectBinRef* ref = object->mBinRefs;
    object->mBinRefs = nullptr;
    while (ref)
    {
        // Read before freeRef, which reuses nextInObject for the free list.
        SceneObjectBinRef* next = ref->nextInObject;
        if (ref->nextInBin)
            ref->nextInBin->prevInBin = ref->prevInBin;
        // prevInBin is never null for a linked reference: the first one in a bin points to the
        // head, so it needs no special case.
        ref->prevInBin->nextInBin = ref->nextInBin;
        freeRef(ref);
        ref = next;
    }
}

// Brings the references up to date after the object's world box has changed. It relinks only when
// the range of bins differs.
void SceneContainer::checkBins(SceneObject* object)
{
    if (!object || object->mContainer != this)
        return;
    if (!object->mBinRefs)
    {
        insertIntoBins(object);
        return;
    }
    const Box3F& box = object->getWorldBox();
    if (!isFiniteBox(box))
    {
        // An object already waiting in the overflow list as non-finite can stay there; any other
        // has to leave the grid now.
        if (!object->mBinnedNonFinite)
        {
            removeFromBins(object);
            insertIntoBins(object);
        }
        return;
    }
    std::int32_t minX, maxX, minY, maxY;
    getBinRange(box.minExtents.x, box.maxExtents.x, minX, maxX);
    getBinRange(box.minExtents.y, box.maxExtents.y, minY, maxY);
    // Moving inside the same bins ends here without touching a list. A shift by a whole kPeriod
    // can end here too, because bins hold wrapped positions and the old references still fit.
    if (!object->mBinnedNonFinite && minX == object->mBinMinX && maxX == object->mBinMaxX &&
        minY == object->mBinMinY && maxY == object->mBinMaxY)
        return;
    removeFromBins(object);
    object->mBinnedNonFinite = false;
    object->mBinMinX = minX;
    object->mBinMaxX = maxX;
    object->mBinMinY = minY;
    object->mBinMaxY = maxY;
    SceneObjectBinRef** tail = &object->mBinRefs;
    // Unlike insertion, a global object with a narrow x range goes to the grid.
    const bool narrowX = maxX - minX + 1 < kBinsPerAxis;
    const bool narrowY = maxY - minY + 1 < kBinsPerAxis;
    // The overflow list takes what fills x and also either fills y or is global.
    if (narrowX || (narrowY && !object->isGlobalBounds()))
    {
        for (std::int32_t y = minY; y <= maxY; ++y)
            for (std::int32_t x = minX; x <= maxX; ++x)
                linkRef(&binAt(x, y), object, tail);
    }
    else
        linkRef(&mOverflowBin, object, tail);
}

// ---- Box queries ---------------------------------------------------------------

void SceneContainer::findObjectsInTypeList(const Vector<SceneObject*>& list, const Box3F& box,
                                           std::uint32_t mask, FindCallback callback, void* key)
{
    // Unlike the bin walk, this path does not ask isCollisionEnabled, so water, zones and terrain
    // with collision off are still reported.
    if (!callback || !isFiniteBox(box))
        return;
    // A copy: a callback may add or remove objects.
    const Vector<SceneObject*> objects(list);
    const SearchScope searching(mSearchDepth);
    for (SceneObject* object : objects)
        if ((object->getTypeMask() & mask) && isQueryable(object) &&
            (object->isGlobalBounds() || boxesOverlap(object->getWorldBox(), box)))
            callback(object, key);
}

void SceneContainer::findObjects(const Box3F& box, std::uint32_t mask, FindCallback callback, void* key)
{
    if (!callback || !isFiniteBox(box))
        return;
    // Only an exact match takes the short lists. A mask mixing terrain with water, or with any
    // other type, goes through the bins.
    if (mask == TerrainObjectType)
    {
        findObjectsInTypeList(mTerrainObjects, box, mask, callback, key);
        return;
    }
    if (mask == WaterObjectType || mask == PhysicalZoneObjectType ||
        mask == (WaterObjectType | PhysicalZoneObjectType))
    {
        findObjectsInTypeList(mWaterAndZoneObjects, box, mask, callback, key);
        return;
    }
    if (!(mask & mTypesAdded))
        return;
    std::int32_t minX, maxX, minY, maxY;
    getBinRange(box.minExtents.x, box.maxExtents.x, minX, maxX);
    getBinRange(box.minExtents.y, box.maxExtents.y, minY, maxY);
    // An object has a reference in each bin it touches. Stamping it with this search's key makes
    // the first meeting count and the rest be skipped.
    const std::uint32_t seqKey = ++mCurrSeqKey;
    const SearchScope searching(mSearchDepth);
    auto visit = [&](SceneObjectBinRef* head)
    {
        for (SceneObjectBinRef* ref = head->nextInBin; ref;)
        {
            SceneObject* object = ref->object;
            ref = ref->nextInBin; // the callback may move the object
            if (object->mContainerSeqKey == seqKey)
                continue;
            // Stamped before the tests, so an object that fails them is not tested again in the
            // next bin.
            object->mContainerSeqKey = seqKey;
            if ((object->getTypeMask() & mask) && object->isCollisionEnabled() && isQueryable(object) &&
                (object->isGlobalBounds() || boxesOverlap(object->getWorldBox(), box)))
                callback(object, key);
        }
    };
    for (std::int32_t y = minY; y <= maxY; ++y)
        for (std::int32_t x = minX; x <= maxX; ++x)
            visit(&binAt(x, y));
    // Overflow objects belong to no bin, so they are visited whatever the box; the box test still
    // applies unless the object is global.
    visit(&mOverflowBin);
}

// Walks the object list instead of the bins. Each object is linked there once, so no search key is
// needed.
void SceneContainer::findObjects(std::uint32_t mask, FindCallback callback, void* key)
{
    if (!callback)
        return;
    const SearchScope searching(mSearchDepth);
    for (SceneObject* object = getFirstObject(); object;)
    {
        // Fetched before the callback, which may take the current object out of the list.
        SceneObject* next = getNextObject(object);
        if ((object->getTypeMask() & mask) && object->isCollisionEnabled() && isQueryable(object))
            callback(object, key);
        object = next;
    }
}

// Appends to the list without clearing it. Nothing is called back during the walk, so the bins
// cannot change and the references are followed directly. Terrain and water masks take the bins
// here too.
void SceneContainer::findObjectList(const Box3F& box, std::uint32_t mask, Vector<SceneObject*>* list)
{
    if (!list || !isFiniteBox(box) || !(mask & mTypesAdded))
        return;
    std::int32_t minX, maxX, minY, maxY;
    getBinRange(box.minExtents.x, box.maxExtents.x, minX, maxX);
    getBinRange(box.minExtents.y, box.maxExtents.y, minY, maxY);
    const std::uint32_t seqKey = ++mCurrSeqKey;
    auto visit = [&](SceneObjectBinRef* head)
    {
        for (SceneObjectBinRef* ref = head->nextInBin; ref; ref = ref->nextInBin)
        {
            SceneObject* object = ref->object;
            if (object->mContainerSeqKey == seqKey)
                continue;
            object->mContainerSeqKey = seqKey;
            if ((object->getTypeMask() & mask) && object->isCollisionEnabled() && isQueryable(object) &&
                (object->isGlobalBounds() || boxesOverlap(object->getWorldBox(), box)))
                list->push_back(object);
        }
    };
    for (std::int32_t y = minY; y <= maxY; ++y)
        for (std::int32_t x = minX; x <= maxX; ++x)
            visit(&binAt(x, y));
    visit(&mOverflowBin);
}

void SceneContainer::findObjectsInFrustum(ViewFrustum& frustum, FindCallback callback, void* key)
{
    if (!callback)
        return;
    // Bounds and planes have to be current before they are read.
    frustum.update();
    const Box3F bounds = frustum.getBounds();
    if (!isFiniteBox(bounds))
        return;
    std::int32_t minX, maxX, minY, maxY;
    getBinRange(bounds.minExtents.x, bounds.maxExtents.x, minX, maxX);
    getBinRange(bounds.minExtents.y, bounds.maxExtents.y, minY, maxY);
    const std::uint32_t seqKey = ++mCurrSeqKey;
    const SearchScope searching(mSearchDepth);
    auto visit = [&](SceneObjectBinRef* head)
    {
        for (SceneObjectBinRef* ref = head->nextInBin; ref;)
        {
            SceneObject* object = ref->object;
            ref = ref->nextInBin;
            if (object->mContainerSeqKey == seqKey)
                continue;
            object->mContainerSeqKey = seqKey;
            // Cheap tests come first and the plane test last, as the frustum's box is larger than
            // the frustum. A global object skips the box test but not the planes.
            if (object->getTypeMask() != 0 && object->isCollisionEnabled() && isQueryable(object) &&
                (object->isGlobalBounds() || boxesOverlap(object->getWorldBox(), bounds)) &&
                !frustum.isBoxOutside(object->getWorldBox()))
                callback(object, key);
        }
    };
    for (std::int32_t y = minY; y <= maxY; ++y)
        for (std::int32_t x = minX; x <= maxX; ++x)
            visit(&binAt(x, y));
    visit(&mOverflowBin);
}

// Finds lights only: first by the frustum's bounding box, then by its planes.
void SceneContainer::findObjectList(ViewFrustum& frustum, Vector<SceneObject*>* list)
{
    if (!list)
        return;
    frustum.update();
    // Entries the caller already had lie before this index and are neither tested nor removed.
    const std::uint32_t first = list->size();
    findObjectList(frustum.getBounds(), LightObjectType, list);
    for (std::uint32_t i = first; i < list->size();)
        if (frustum.isBoxOutside((*list)[i]->getWorldBox()))
        {
            (*list)[i] = list->last();
            // The index stays put so that the entry moved in gets tested as well. With five
            // entries and index 2 outside, entry 4 moves to 2, the size drops to 4, and 2 is
            // examined again.
            list->pop_back();
        }
        else
            ++i;
}

// Takes lights from the whole container, including those with collision off, which the frustum
// version leaves out.
void SceneContainer::findObjectList(Vector<SceneObject*>* list)
{
    if (!list)
        return;
    for (SceneObject* object = getFirstObject(); object; object = getNextObject(object))
        if ((object->getTypeMask() & LightObjectType) && isQueryable(object))
            list->push_back(object);
}

bool SceneContainer::buildPolyList(std::int32_t context, const Box3F& box, std::uint32_t mask,
                                   AbstractPolyList* list)
{
    if (!list)
        return false;
    // Each object gets the box and the sphere around it: the box's centre,
    // out to its maximum corner.
    const Point3F center = box.getCenter();
    // The radius is half the box's diagonal: a 2 by 4 by 4 box has half sizes 1, 2, 2 and radius
    // 3.
    const Sphere3F sphere(center, (box.maxExtents - center).length());
    // The callback is a plain function pointer and can capture nothing, so its data travels
    // through this struct. It may live on the stack because findObjects finishes its calls before
    // returning.
    struct Key
    {
        std::int32_t context;
        const Box3F* box;
        const Sphere3F* sphere;
        AbstractPolyList* list;
    } polyKey{context, &box, &sphere, list};
    findObjects(
        box, mask,
        [](SceneObject* object, void* key)
        {
            auto* k = static_cast<Key*>(key);
            object->addToPolyList(k->context, k->list, *k->box, *k->sphere);
        },
        &polyKey);
    // The list itself is asked, so polygons it held before the call count too.
    return !list->isEmpty();
}

// ---- Segment casts -------------------------------------------------------------

bool SceneContainer::castRay(const Point3F& start, const Point3F& end, std::uint32_t mask, RayHitInfo* info,
                             CastRayFilter filter)
{
    return castImpl(CastMode::Collision, start, end, mask, info, filter);
}

bool SceneContainer::castRayRendered(const Point3F& start, const Point3F& end, std::uint32_t mask,
                                     RayHitInfo* info)
{
    return gServerContainer.castImpl(CastMode::Rendered, start, end, mask, info, nullptr);
}

// Finds the nearest hit for all cast modes. Overflow objects are tested first, then the bins under
// the segment in one of four ways, each feeding the same test. The winner's normal is turned to
// world space at the end. If no hit is accepted, info keeps what the caller put in.
bool SceneContainer::castImpl(CastMode mode, const Point3F& start, const Point3F& end, std::uint32_t mask,
                              RayHitInfo* info, CastRayFilter filter)
{
    if (!info)
        return false;
    // A segment with a non-finite end cannot be walked or interpolated.
    if (!isFinitePoint(start) || !isFinitePoint(end))
        return false;
    const std::uint32_t seqKey = ++mCurrSeqKey;
    // Hits lie at t from 0 to 1 along the segment, so 2 means none yet and the first real hit
    // beats it.
    float best = 2.0f;

    auto test = [&](SceneObject* object, bool boxTest)
    {
        // The world box first: it asks one of the object's cache lines, and
        // most objects of a bin lie off the segment. It answers the same in
        // every bin, so an object still counts once, where it is first met.
        if (boxTest && !object->getWorldBox().collideLine(start, end) && !object->isGlobalBounds())
            return;
        if (object->mContainerSeqKey == seqKey)
            return;
        object->mContainerSeqKey = seqKey;
        if (!(object->getTypeMask() & mask) || !object->isCollisionEnabled() || !isQueryable(object))
            return;
        Point3F xStart, xEnd;
        toObjectSpace(object, start, end, xStart, xEnd);
        RayHitInfo hit = freshHitInfo(info);
        bool hitSomething = false;
        if (mode == CastMode::Collision)
            hitSomething = object->intersectRay(xStart, xEnd, &hit);
        else if (mode == CastMode::Rendered)
            hitSomething = object->intersectRayRendered(xStart, xEnd, &hit);
        else
            hitSomething = object->collideBox(xStart, xEnd, &hit);
        // Only a strictly nearer hit wins, so the first object met keeps a tie, and a NaN t is
        // refused as well. The filter runs last; a hit it rejects leaves best alone, so a farther
        // object can still win.
        if (!hitSomething || !(hit.t < best) || (filter && !filter(&hit)))
            return;
        *info = hit;
        info->point = lerpPoint(start, end, hit.t);
        // A box cast leaves distance as collideBox set it.
        if (mode != CastMode::Box)
            info->distance = std::sqrt((info->point - start).lenSquared());
        best = hit.t;
    };
    auto walkBin = [&](std::int32_t x, std::int32_t y, bool boxTest)
    {
        for (SceneObjectBinRef* ref = binAt(x, y).nextInBin; ref; ref = ref->nextInBin)
            test(ref->object, boxTest);
    };

    // These objects are in no bin, so the walks below would miss them. They skip the world box
    // test and go straight to their own intersection.
    for (SceneObjectBinRef* ref = mOverflowBin.nextInBin; ref; ref = ref->nextInBin)
        test(ref->object, false);

    // The walk runs towards larger x, whichever way the ray points. The tests still use start and
    // end, so t is measured from the caller's start.
    const bool startFirst = start.x <= end.x;
    const Point3F& p0 = startFirst ? start : end;
    const Point3F& p1 = startFirst ? end : start;
    std::int32_t minX, maxX, minY, maxY;
    getBinRange(p0.x, p1.x, minX, maxX);
    getBinRange(std::min(p0.y, p1.y), std::max(p0.y, p1.y), minY, maxY);

    if (std::fabs(p1.x - p0.x) < kPeriod && minX == maxX)
    {
        // The segment stays in one column, so its y range is walked directly. This also takes
        // vertical and zero-length segments, which have no usable slope.
        for (std::int32_t i = 0; i < maxY - minY + 1; ++i)
            walkBin(minX, minY + i, true);
    }
    else if (std::fabs(p1.y - p0.y) < kPeriod && minY == maxY)
    {
        for (std::int32_t i = 0; i < maxX - minX + 1; ++i)
            walkBin(minX + i, minY, true);
    }
    else if (p1.x - p0.x > kMaxRayWalkPeriods * kPeriod)
    {
        for (SceneObject* object = getFirstObject(); object; object = getNextObject(object))
            test(object, true);
    }
    else
    {
        // Above zero here: equal x values give a single column and were handled above.
        const float dx = p1.x - p0.x;
        const float slope = (p1.y - p0.y) / dx;
        // Pieces are counted rather than stepped: at large coordinates
        // adding one period to a float may not move it.
        const auto pieces = static_cast<std::int32_t>(std::ceil(dx / kPeriod));
        // Each piece is at most one period long, so its columns do not repeat. A dx of 2.5 periods
        // makes three pieces: 1, 1 and 0.5.
        for (std::int32_t piece = 0; piece < pieces; ++piece)
        {
            const float pieceStart = p0.x + static_cast<float>(piece) * kPeriod;
            const float pieceEnd = std::min(pieceStart + kPeriod, p1.x);
            // At large coordinates the next start may round to the same value or reach the end;
            // nothing is left to walk then.
            if (!(pieceStart < pieceEnd))
                break;
            const float yA = p0.y + (pieceStart - p0.x) * slope;
            std::int32_t pieceMinX, pieceMaxX;
            getBinRange(pieceStart, pieceEnd, pieceMinX, pieceMaxX);
            // The next bin edge to the right. fmod takes the sign of its input, hence two forms:
            // with bins 10 wide, 23 gives 23 + 10 - 3 = 30, and -23 gives -23 + 3 = -20.
            float boundary = pieceStart >= 0.0f ? pieceStart + kBinSize - std::fmod(pieceStart, kBinSize)
                                                : pieceStart - std::fmod(pieceStart, kBinSize);
            float current = pieceStart;
            for (std::int32_t x = pieceMinX; x <= pieceMaxX; ++x)
            {
                const float subEnd = std::min(boundary, pieceEnd);
                // Heights where the ray enters and leaves this column. Only the rows between them
                // are walked, so a diagonal ray visits a staircase of bins and not the whole
                // rectangle.
                const float y0 = yA + (current - pieceStart) * slope;
                const float y1 = yA + (subEnd - pieceStart) * slope;
                std::int32_t subMinY = 0, subMaxY = kBinsPerAxis - 1;
                // A steep segment may overflow y; then the whole column is walked.
                if (std::isfinite(y0) && std::isfinite(y1))
                    getBinRange(std::min(y0, y1), std::max(y0, y1), subMinY, subMaxY);
                for (std::int32_t y = subMinY; y <= subMaxY; ++y)
                    walkBin(x, y, true);
                current = subEnd;
                boundary = std::min(boundary + kBinSize, pieceEnd);
            }
        }
    }

    // The object's own routine has to fill in info->object; without it there is nothing to take
    // the transform from below.
    if (best == 2.0f || !info->object)
        return false;
    if (mode == CastMode::Box)
        return true;
    SceneObject* hitObject = info->object;
    PlaneTransformer transformer;
    // The hit normal is in object space. Under uneven scale a normal does not turn like a point:
    // with scale (2, 1, 1), the direction (1, 1, 0) becomes (0.5, 1, 0) before normalising.
    // Passing it as a plane handles this, and doing so here spares the work for hits that lost.
    transformer.set(hitObject->getTransform(), hitObject->getScale());
    const Plane3F plane(info->normal.x, info->normal.y, info->normal.z, 0.0f);
    Plane3F world;
    transformer.transform(plane, world);
    info->normal.set(world.x, world.y, world.z);
    return true;
}

bool SceneContainer::collideBox(const Point3F& start, const Point3F& end, std::uint32_t mask,
                                RayHitInfo* info)
{
    // Through the bins the segment crosses, as a cast: an object's box lies
    // inside its world box, so the objects of the other bins cannot be hit,
    // and a pick in a level of thousands of objects tests a few of them.
    return castImpl(CastMode::Box, start, end, mask, info, nullptr);
}

// ---- Kept searches -------------------------------------------------------------

void SceneContainer::clearSearch()
{
    // The container owns these weak references but not the objects they point to.
    for (WeakRefPtr<SceneObject>* entry : mSearchResults)
        delete entry;
    mSearchResults.clear();
    // One before the first result, because searchNext advances before it reads.
    mCurrSearchIndex = -1;
}

// Nearest first, by the centre of the world box. A deleted object counts as distance 0, which
// keeps the ordering consistent; searchNext skips it later.
void SceneContainer::sortSearchResults()
{
    const Point3F reference = mSearchReferencePoint;
    auto distance = [&reference](const WeakRefPtr<SceneObject>* entry)
    {
        const SceneObject* object = entry->getPointer();
        return object ? std::sqrt((object->getWorldBox().getCenter() - reference).lenSquared()) : 0.0f;
    };
    std::sort(mSearchResults.begin(), mSearchResults.end(),
              [&distance](const WeakRefPtr<SceneObject>* a, const WeakRefPtr<SceneObject>* b)
              { return distance(a) < distance(b); });
}

// The previous results are dropped even when the new arguments are refused, so a bad call leaves
// an empty search and not an old one.
void SceneContainer::initRadiusSearch(const Point3F& point, float radius, std::uint32_t mask)
{
    clearSearch();
    mSearchReferencePoint = point;
    // A negative or NaN radius describes no region at all.
    if (!(radius >= 0.0f) || !isFinitePoint(point))
        return;
    // An infinite radius still needs a finite box to walk.
    const float reach = std::min(radius, 1e30f);
    const Box3F box(point - Point3F(reach, reach, reach), point + Point3F(reach, reach, reach));
    Vector<SceneObject*> found;
    findObjects(box, mask, appendToList, &found);
    const float radiusSq = radius * radius;
    // The walk used a cube, and this keeps what reaches into the sphere. The comparison is strict:
    // with radius 5, a box exactly 5 away is left out, and radius 0 keeps global objects only.
    for (SceneObject* object : found)
        if (object->isGlobalBounds() || object->getWorldBox().squaredDistanceTo(point) < radiusSq)
            mSearchResults.push_back(new WeakRefPtr<SceneObject>(object));
    sortSearchResults();
}

void SceneContainer::initTypeSearch(std::uint32_t mask)
{
    clearSearch();
    Vector<SceneObject*> found;
    findObjects(mask, appendToList, &found);
    for (SceneObject* object : found)
        mSearchResults.push_back(new WeakRefPtr<SceneObject>(object));
    sortSearchResults();
}

// Steps to the next object still alive. With three results and the second deleted, the calls give
// the first, the third, then null.
SceneObject* SceneContainer::searchNext()
{
    const std::int32_t count = static_cast<std::int32_t>(mSearchResults.size());
    while (mCurrSearchIndex < count)
    {
        ++mCurrSearchIndex;
        if (mCurrSearchIndex >= count)
            break;
        if (SceneObject* object = mSearchResults[mCurrSearchIndex]->getPointer())
            return object;
    }
    // Parked at the end, so further calls keep returning null until a new search is started.
    mCurrSearchIndex = count;
    return nullptr;
}

// Concerns the object searchNext returned last. Before the first call, after the end, or once that
// object is deleted, the answer is 0.
float SceneContainer::getCurrSearchDist()
{
    if (mCurrSearchIndex < 0 || mCurrSearchIndex >= static_cast<std::int32_t>(mSearchResults.size()))
        return 0.0f;
    const SceneObject* object = mSearchResults[mCurrSearchIndex]->getPointer();
    return object ? std::sqrt((object->getWorldBox().getCenter() - mSearchReferencePoint).lenSquared())
                  : 0.0f;
}

float SceneContainer::getCurrSearchRadiusDist()
{
    if (mCurrSearchIndex < 0 || mCurrSearchIndex >= static_cast<std::int32_t>(mSearchResults.size()))
        return 0.0f;
    const SceneObject* object = mSearchResults[mCurrSearchIndex]->getPointer();
    if (!object)
        return 0.0f;
    const Point3F extents = object->getWorldBox().getExtents();
    const float smallest = std::min(extents.x, std::min(extents.y, extents.z));
    const float distance =
        std::sqrt((object->getWorldBox().getCenter() - mSearchReferencePoint).lenSquared());
    // Approximates the distance to the object's surface by taking off its smallest extent. Extents
    // of 2, 4, 6 at distance 10 give 8; at distance 1 the result is held at 0.
    return std::max(0.0f, distance - smallest);
}
