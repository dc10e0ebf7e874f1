// Convex: a convex piece of an object's collision geometry that answers
// support-point queries, describes its features near a direction and adds
// its polygons to a list. A moving object keeps one convex and a working
// list on it: the nearby convexes of other objects that may touch it soon.
// From that list the convex keeps collision states (GJK distance) with its
// neighbours and turns close pairs into contacts.
//
// Lists: the convexes one owner made form a circular list whose head is a
// plain Convex embedded in the owner. A working-list entry sits in two lists
// at once (the holder's working list and the named convex's reference
// list), so either side dying unlinks it from both.
//
// What an owner's collectConvexes does when a refresh calls it with a box
// and the querying convex:
// 1. deleteUnreferenced on its own list head;
// 2. looks in the querying convex's working list for a convex of its kind
//    owned by itself;
// 3. when there is none, creates one, links it after its list head, sets
//    its owner and calls linkToWorkingList on the querying convex with it;
// 4. updates the convex's geometry for the box.
//
// Contract: main thread only; entries and state links are recycled through
// process-wide free lists and never returned to the system before exit.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

class AbstractPolyList;
class BaseMatInstance;
class CollisionState;
class Convex;
class SceneObject;
struct ContactList;

/// Stamped on the convexes each refresh pass visits.
extern std::int32_t gConvexQueryTag;

/// One collision state's entry in one convex's state list.
struct StateLink
{
    StateLink* mNext = this;
    StateLink* mPrev = this;
    CollisionState* mState = nullptr;

    void linkAfter(StateLink* head);
    void unlink();
    bool isEmpty() const { return mNext == this; }

    /// A record from the free list or the shared block allocator.
    static StateLink* alloc();
    /// Unlinks the record and returns it to the free list.
    static void free(StateLink* link);
};

struct WorkingListEntry
{
    struct Link
    {
        WorkingListEntry* mNext;
        WorkingListEntry* mPrev;
    };
    /// Links in the working list of the convex that holds the list.
    Link wLink{this, this};
    /// Links in the reference list of the named convex.
    Link rLink{this, this};
    Convex* mConvex = nullptr;

    void wLinkAfter(WorkingListEntry* head);
    void rLinkAfter(WorkingListEntry* head);
    void wUnlink();
    void rUnlink();

    static WorkingListEntry* alloc();
    /// Unlinks the record from both lists and returns it to the free list.
    static void free(WorkingListEntry* entry);
};

/// Vertices, edges and faces of a convex near a direction, in world space.
struct ContactFeatures
{
    struct FeatureEdge
    {
        std::uint32_t vertex[2];
    };
    struct FeatureFace
    {
        VectorF normal;
        std::uint32_t vertex[3];
    };

    ContactFeatures();
    void reset();

    /// Adds a contact at p for each face whose plane p lies within tolerance
    /// of and whose triangle holds it (normal negated with flip).
    void testVertex(const Point3F& p, ContactList* contacts, bool flip, float tolerance) const;
    /// Tests the edge a0-a1 of other against every edge of this set.
    void testEdge(const ContactFeatures* other, const Point3F& a0, const Point3F& a1, ContactList* contacts,
                  float tolerance) const;
    /// The vertex and edge tests of both sets against each other.
    void collide(ContactFeatures& other, ContactList* contacts, float tolerance);
    /// True when p lies behind or on every face plane (so also without faces).
    bool containsPoint(const Point3F& p) const;
    /// Sign test of p against the face edge a-b: true when it is on the
    /// inner side for the face normal n.
    static bool isInsideEdge(const Point3F& a, const Point3F& b, const VectorF& n, const Point3F& p);

    Vector<Point3F> mVertexList;
    Vector<FeatureEdge> mEdgeList;
    Vector<FeatureFace> mFaceList;
    BaseMatInstance* material = nullptr;
    SceneObject* object = nullptr;
};

/// Closest points of the segments p0-p1 and q0-q1: their squared distance,
/// or 1e10 (and no points) when the segments are parallel or the closest
/// points of the lines lie outside either segment.
float closestPointsOnSegments(const Point3F& p0, const Point3F& p1, const Point3F& q0, const Point3F& q1,
                              Point3F& pA, Point3F& pB);

class Convex
{
public:
    /// Kind codes; other subsystems add their own.
    enum : std::int32_t
    {
        BoxConvexType = 1,
    };

    Convex();
    /// Leaves its list, deletes its collision states and frees every entry
    /// naming it or named by it.
    virtual ~Convex();
    Convex(const Convex&) = delete;
    Convex& operator=(const Convex&) = delete;

    /// Object to world: the owner's transform.
    virtual const MatrixF& getTransform() const;
    virtual const Point3F& getScale() const;
    /// The owner's object box scaled, then moved by m into an axis-aligned box.
    virtual Box3F getWorldBox(const MatrixF& m, const Point3F& scale) const;
    virtual Box3F getOwnerWorldBox() const;
    /// The farthest point along v, in object space.
    virtual Point3F support(const VectorF& v) const;
    /// Adds the features facing n (object space) to features, moved by m.
    virtual void getFeatures(const MatrixF& m, const VectorF& n, ContactFeatures* features);
    virtual void getPolyList(AbstractPolyList* list);
    virtual void renderWorkingList();
    /// Draws the convex's polygons through a ConcretePolyList.
    virtual void render();

    // ---- Lists -----------------------------------------------------------
    /// Links this convex right after head in head's list.
    void linkAfter(Convex* head);
    Convex* getNext() const { return mNext; }
    Convex* getPrev() const { return mPrev; }
    /// Names other at the front of this working list and of other's
    /// reference list.
    void linkToWorkingList(Convex* other);
    /// On a list head: deletes the convexes that no working list names.
    void deleteUnreferenced();
    /// On a list head: deletes every convex of the list.
    void deleteAll();
    WorkingListEntry& getWorkingList() { return mWorking; }
    WorkingListEntry& getReferenceList() { return mReference; }
    StateLink& getStateList() { return mList; }
    bool isReferenced() const { return mReference.rLink.mNext != &mReference; }

    // ---- Queries ---------------------------------------------------------
    /// Drops entries that left box or whose owner suspended collision, then
    /// lets the objects matching mask in box add their convexes.
    void refreshWorkingList(const Box3F& box, std::uint32_t mask);
    /// Keeps one collision state per neighbour near this convex placed by m.
    void refreshCollisionStates(const MatrixF& m, const Point3F& scale);
    /// The state of the nearest neighbour when nearer than limit, else null.
    CollisionState* closestCollisionState(const MatrixF& m, const Point3F& scale, float limit);
    /// Contacts with every neighbour within tolerance; true when the list is
    /// not empty.
    bool collectContacts(const MatrixF& m, const Point3F& scale, ContactList* contacts, float tolerance);

    SceneObject* getObject() const { return mObject; }
    void setObject(SceneObject* object) { mObject = object; }
    std::int32_t getType() const { return mType; }
    std::int32_t getTag() const { return mTag; }

protected:
    Convex* mNext;
    Convex* mPrev;
    std::int32_t mTag = 0;
    StateLink mList;
    WorkingListEntry mWorking;
    WorkingListEntry mReference;
    SceneObject* mObject = nullptr;
    std::int32_t mType = 0;
};
