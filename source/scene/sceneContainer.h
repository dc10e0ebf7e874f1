// SceneContainer: the spatial index of the scene objects of one side of the
// simulation. A fixed grid of 16 by 16 bins of 64 units repeats every 1024
// units in x and y; each object is referenced from every bin its world box
// covers, and objects too large for the grid (or global) sit in one overflow
// list. A query number stamped on each object lets one query visit an object
// once however many bins hold it.
//
// Contract: main thread only. The container does not own its objects. An
// object whose world box is not finite sits in the overflow list and is
// skipped by every query until its box is finite again. The query number is
// not reentrant: a callback must not start another bin walk on the same
// container.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "math/mBox.h"
#include "math/mPoint3.h"

class AbstractPolyList;
class SceneObject;
class ViewFrustum;
struct RayHitInfo;

/// One reference of an object from one bin. Bin heads share the layout and
/// use only nextInBin.
struct SceneObjectBinRef
{
    SceneObject* object = nullptr;
    SceneObjectBinRef* nextInBin = nullptr;
    SceneObjectBinRef* prevInBin = nullptr;
    SceneObjectBinRef* nextInObject = nullptr;
};

class SceneContainer
{
public:
    /// An object's place in its container's object list; points at itself
    /// while the object is in no list.
    struct Link
    {
        Link() = default;
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;
        void unlinkFromList();
        void linkAfter(Link* other);
        bool isLinked() const { return mNext != this; }
        Link* mNext = this;
        Link* mPrev = this;
    };

    using FindCallback = void (*)(SceneObject* object, void* key);
    /// Decides whether a ray hit counts.
    using CastRayFilter = bool (*)(RayHitInfo* info);

    static constexpr float kBinSize = 64.0f;
    static constexpr std::int32_t kBinsPerAxis = 16;
    static constexpr float kPeriod = 1024.0f;
    static constexpr float kCsmNumAxisBins = 960.0f;
    static constexpr std::uint32_t kRefBlockSize = 4096;

    SceneContainer();
    /// Warns for every object still in the bins and lets it go.
    ~SceneContainer();
    SceneContainer(const SceneContainer&) = delete;
    SceneContainer& operator=(const SceneContainer&) = delete;

    // ---- Membership ------------------------------------------------------
    /// False when the object is null or already in a container.
    bool addObject(SceneObject* object);
    /// False when the object is not in this container.
    bool removeObject(SceneObject* object);
    /// Re-bins an object whose world box changed.
    void checkBins(SceneObject* object);
    std::uint32_t getObjectCount() const;

    // ---- Queries ---------------------------------------------------------
    void findObjects(const Box3F& box, std::uint32_t mask, FindCallback callback, void* key);
    void findObjects(std::uint32_t mask, FindCallback callback, void* key);
    void findObjectsInTypeList(const Vector<SceneObject*>& list, const Box3F& box, std::uint32_t mask,
                               FindCallback callback, void* key);
    void findObjectsInFrustum(ViewFrustum& frustum, FindCallback callback, void* key);
    void findObjectList(const Box3F& box, std::uint32_t mask, Vector<SceneObject*>* list);
    /// Light objects in the frustum.
    void findObjectList(ViewFrustum& frustum, Vector<SceneObject*>* list);
    /// Every light object.
    void findObjectList(Vector<SceneObject*>* list);

    bool castRay(const Point3F& start, const Point3F& end, std::uint32_t mask, RayHitInfo* info,
                 CastRayFilter filter = nullptr);
    bool castRayRendered(const Point3F& start, const Point3F& end, std::uint32_t mask, RayHitInfo* info);
    /// The segment against the boxes of the objects (SceneObject::collideBox)
    /// in the bins it crosses; the nearest hit, its normal in world space.
    bool collideBox(const Point3F& start, const Point3F& end, std::uint32_t mask, RayHitInfo* info);
    bool buildPolyList(std::int32_t context, const Box3F& box, std::uint32_t mask, AbstractPolyList* list);

    /// True while a query's callbacks run: work that starts queries of its
    /// own waits until the query is over.
    bool isSearchInProgress() const { return mSearchDepth > 0; }

    // ---- Searches kept in the container ----------------------------------
    void initRadiusSearch(const Point3F& point, float radius, std::uint32_t mask);
    void initTypeSearch(std::uint32_t mask);
    SceneObject* searchNext();
    float getCurrSearchDist();
    float getCurrSearchRadiusDist();

    const Vector<SceneObject*>& getTerrainObjects() const { return mTerrainObjects; }
    const Vector<SceneObject*>& getWaterAndZoneObjects() const { return mWaterAndZoneObjects; }
    /// Walks the object list, newest first.
    SceneObject* getFirstObject() const;
    SceneObject* getNextObject(const SceneObject* object) const;

    /// The number of bin references the object holds, and whether they are
    /// in the overflow list (for diagnostics and tests).
    static std::uint32_t getBinRefCount(const SceneObject* object, bool* inOverflow = nullptr);

    /// Whether two boxes overlap; boxes that only touch do.
    static bool boxesOverlap(const Box3F& a, const Box3F& b);
    /// Whether every coordinate of the box is a finite number.
    static bool isFiniteBox(const Box3F& box);
    /// The bins [minBin, maxBin] (a range may run up to 31) covering
    /// [min, max] on one axis; the inputs must be finite.
    static void getBinRange(float min, float max, std::int32_t& minBin, std::int32_t& maxBin);
    /// c wrapped into [0, 1024).
    static float wrapCoordinate(float c);

private:
    friend class SceneObject;
    enum class CastMode
    {
        Collision,
        Rendered,
        /// The objects' boxes (collideBox), whose normal is already in
        /// world space.
        Box
    };

    SceneObjectBinRef* allocRef();
    void freeRef(SceneObjectBinRef* ref);
    void insertIntoBins(SceneObject* object);
    void removeFromBins(SceneObject* object);
    void linkRef(SceneObjectBinRef* head, SceneObject* object, SceneObjectBinRef**& chainTail);
    SceneObjectBinRef& binAt(std::int32_t x, std::int32_t y) { return mBins[(y & 15) * 16 + (x & 15)]; }
    /// Whether a query may report the object at all.
    static bool isQueryable(const SceneObject* object);
    bool castImpl(CastMode mode, const Point3F& start, const Point3F& end, std::uint32_t mask,
                  RayHitInfo* info, CastRayFilter filter);
    void clearSearch();
    void sortSearchResults();

    Link mObjectList;
    std::uint32_t mCurrSeqKey = 0;
    /// Every type bit an object has had while in the container: a box query
    /// for none of them finds nothing without walking the bins.
    std::uint32_t mTypesAdded = 0;
    SceneObjectBinRef* mFreeRefs = nullptr;
    Vector<SceneObjectBinRef*> mRefBlocks;
    /// References of the newest block handed out so far.
    std::uint32_t mBlockRefsUsed = 0;
    SceneObjectBinRef* mBins = nullptr;
    SceneObjectBinRef mOverflowBin;
    Vector<SceneObject*> mWaterAndZoneObjects;
    Vector<SceneObject*> mTerrainObjects;
    Vector<WeakRefPtr<SceneObject>*> mSearchResults;
    std::int32_t mCurrSearchIndex = -1;
    /// Queries whose callbacks are running (a callback may start another).
    std::int32_t mSearchDepth = 0;
    struct SearchScope
    {
        explicit SearchScope(std::int32_t& depth) : mDepth(depth) { ++mDepth; }
        ~SearchScope() { --mDepth; }
        SearchScope(const SearchScope&) = delete;
        SearchScope& operator=(const SearchScope&) = delete;
        std::int32_t& mDepth;
    };
    Point3F mSearchReferencePoint = Point3F(0.0f, 0.0f, 0.0f);
};

/// The two program-wide containers.
extern SceneContainer gServerContainer;
extern SceneContainer gClientContainer;
