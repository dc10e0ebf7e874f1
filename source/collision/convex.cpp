// Convex lists, working lists, collision-state refresh and contact
// generation from features.
#include "collision/convex.h"

#include <cmath>
#include <new>

#include "collision/collision.h"
#include "collision/concretePolyList.h"
#include "collision/gjk.h"
#include "core/util/chunkAllocator.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

// Keeps track of which convexes are near each other and turns close pairs into contacts.
// refreshWorkingList gathers candidates for a region, refreshCollisionStates keeps one state per
// nearby pair, closestCollisionState measures those states, and collectContacts turns the stored
// distances into contacts through ContactFeatures. Lists are rings around a head record, and
// entries and states hang in rings of both convexes involved, so destroying either side takes them
// out of both. This counter is raised at the start of each refresh; a convex whose mTag equals it
// has already been handled in that pass.
std::int32_t gConvexQueryTag = -1;

// ---------------------------------------------------------------------------
// Record allocation: small records carved from large blocks and recycled

namespace
{
struct FreeRecord
{
    FreeRecord* next;
};

// Hands out raw memory for two record types. Freed records go on a free list for their own type
// and are not returned to the allocator, so a list must only be given records of the size it is
// asked for.
struct RecordPool
{
    ChunkAllocator allocator{16376};
    FreeRecord* freeEntries = nullptr;
    FreeRecord* freeLinks = nullptr;

    void* take(FreeRecord*& freeList, std::size_t size)
    {
        if (FreeRecord* record = freeList)
        {
            freeList = record->next;
            return record;
        }
        return allocator.alloc(size);
    }
    static void give(FreeRecord*& freeList, void* memory)
    {
        auto* record = static_cast<FreeRecord*>(memory);
        // The link is written over the dead record's own bytes, so the destructor must have run
        // and nothing may read the record afterwards.
        record->next = freeList;
        freeList = record;
    }
};

static_assert(sizeof(StateLink) >= sizeof(FreeRecord) && sizeof(WorkingListEntry) >= sizeof(FreeRecord));

RecordPool& pool()
{
    static RecordPool sPool;
    return sPool;
}

// getTransform returns a reference, so the fallback for a convex without an owner must outlive the
// call.
const MatrixF& identityMatrix()
{
    static const MatrixF sIdentity(true);
    return sIdentity;
}

const Point3F kUnitScale(1.0f, 1.0f, 1.0f);

/// diag(1 / scale) x the orthonormal inverse of m: world to scaled object space.
MatrixF worldToScaledObject(const MatrixF& m, const Point3F& scale)
{
    MatrixF out = m;
    out.affineInverse();
    // Runs over the fourth column too, so the translation is divided as well. For an object at x =
    // 10 with x scale 2, world x 14 becomes 4 after the inverse and 2 after the division.
    for (int c = 0; c < 4; ++c)
    {
        out(0, c) /= scale.x;
        out(1, c) /= scale.y;
        out(2, c) /= scale.z;
    }
    return out;
}

MatrixF scaledTransform(const MatrixF& m, const Point3F& scale)
{
    MatrixF out = m;
    out.scale(scale);
    return out;
}
} // namespace

void StateLink::linkAfter(StateLink* head)
{
    // The head's old neighbour is read and repointed before head->mNext changes, as it can be
    // reached only through that pointer. The link must not be in another ring, whose neighbours
    // would still point here.
    mPrev = head;
    mNext = head->mNext;
    head->mNext->mPrev = this;
    head->mNext = this;
}

void StateLink::unlink()
{
    mPrev->mNext = mNext;
    mNext->mPrev = mPrev;
    // Pointing at itself makes a second unlink harmless.
    mNext = mPrev = this;
}

StateLink* StateLink::alloc()
{
    return new (pool().take(pool().freeLinks, sizeof(StateLink))) StateLink();
}

void StateLink::free(StateLink* link)
{
    if (!link)
        return;
    // Must come before the memory is recycled, or the neighbours would point into a free record.
    link->unlink();
    link->~StateLink();
    RecordPool::give(pool().freeLinks, link);
}

// An entry sits in two rings at once: wLink in the working list of the convex that holds it, rLink
// in the reference list of the convex it names.
void WorkingListEntry::wLinkAfter(WorkingListEntry* head)
{
    wLink.mPrev = head;
    wLink.mNext = head->wLink.mNext;
    head->wLink.mNext->wLink.mPrev = this;
    head->wLink.mNext = this;
}

void WorkingListEntry::rLinkAfter(WorkingListEntry* head)
{
    rLink.mPrev = head;
    rLink.mNext = head->rLink.mNext;
    head->rLink.mNext->rLink.mPrev = this;
    head->rLink.mNext = this;
}

void WorkingListEntry::wUnlink()
{
    wLink.mPrev->wLink.mNext = wLink.mNext;
    wLink.mNext->wLink.mPrev = wLink.mPrev;
    wLink.mNext = wLink.mPrev = this;
}

void WorkingListEntry::rUnlink()
{
    rLink.mPrev->rLink.mNext = rLink.mNext;
    rLink.mNext->rLink.mPrev = rLink.mPrev;
    rLink.mNext = rLink.mPrev = this;
}

WorkingListEntry* WorkingListEntry::alloc()
{
    return new (pool().take(pool().freeEntries, sizeof(WorkingListEntry))) WorkingListEntry();
}

void WorkingListEntry::free(WorkingListEntry* entry)
{
    if (!entry)
        return;
    // Leaves both rings, so the holder loses the candidate and the named convex loses the
    // reference together.
    entry->wUnlink();
    entry->rUnlink();
    entry->~WorkingListEntry();
    RecordPool::give(pool().freeEntries, entry);
}

// ---------------------------------------------------------------------------
// Convex

Convex::Convex() : mNext(this), mPrev(this) {}

Convex::~Convex()
{
    mPrev->mNext = mNext;
    mNext->mPrev = mPrev;
    mNext = mPrev = this;

    // The loop ends because deleting a state takes its links out of the rings; the other convex of
    // the pair loses the state too.
    while (!mList.isEmpty())
        delete mList.mNext->mState;
    while (mWorking.wLink.mNext != &mWorking)
        WorkingListEntry::free(mWorking.wLink.mNext);
    // These entries belong to other convexes' working lists; left there, their mConvex would point
    // at a destroyed object.
    while (mReference.rLink.mNext != &mReference)
        WorkingListEntry::free(mReference.rLink.mNext);
}

const MatrixF& Convex::getTransform() const
{
    return mObject ? mObject->getTransform() : identityMatrix();
}

const Point3F& Convex::getScale() const
{
    return mObject ? mObject->getScale() : kUnitScale;
}

Box3F Convex::getWorldBox(const MatrixF& m, const Point3F& scale) const
{
    if (!mObject)
        return Box3F();
    const Box3F& objBox = mObject->getObjBox();
    Box3F box(
        Point3F(objBox.minExtents.x * scale.x, objBox.minExtents.y * scale.y, objBox.minExtents.z * scale.z),
        Point3F(objBox.maxExtents.x * scale.x, objBox.maxExtents.y * scale.y, objBox.maxExtents.z * scale.z));
    // The scale is applied to the object box first, since m carries only rotation and position
    // here.
    m.mul(box);
    return box;
}

Box3F Convex::getOwnerWorldBox() const
{
    return mObject ? mObject->getWorldBox() : Box3F();
}

Point3F Convex::support(const VectorF&) const
{
    return Point3F(0.0f, 0.0f, 0.0f);
}

void Convex::getFeatures(const MatrixF&, const VectorF&, ContactFeatures* features)
{
    features->object = nullptr;
}

void Convex::getPolyList(AbstractPolyList*) {}

void Convex::renderWorkingList()
{
    for (WorkingListEntry* e = mWorking.wLink.mNext; e != &mWorking; e = e->wLink.mNext)
        e->mConvex->render();
}

void Convex::render()
{
    ConcretePolyList list;
    getPolyList(&list);
    list.render();
}

void Convex::linkAfter(Convex* head)
{
    mPrev = head;
    mNext = head->mNext;
    head->mNext->mPrev = this;
    head->mNext = this;
}

void Convex::linkToWorkingList(Convex* other)
{
    // Adds without looking for an existing entry, so the same convex can be listed twice;
    // refreshCollisionStates copes with that through the tag.
    WorkingListEntry* entry = WorkingListEntry::alloc();
    entry->wLinkAfter(&mWorking);
    entry->rLinkAfter(&other->mReference);
    entry->mConvex = other;
}

void Convex::deleteUnreferenced()
{
    for (Convex* c = mNext; c != this; c = c->mNext)
    {
        if (c->isReferenced())
            continue;
        // Deleting c unlinks it, so stepping back to its predecessor lets the loop's c->mNext
        // reach the convex that followed it. The predecessor may be this head, which is not tested
        // itself because the loop advances first.
        Convex* previous = c->mPrev;
        delete c;
        c = previous;
    }
}

void Convex::deleteAll()
{
    // The destructor unlinks the convex, which moves mNext on until the head points at itself.
    while (mNext != this)
        delete mNext;
}

void Convex::refreshWorkingList(const Box3F& box, std::uint32_t mask)
{
    ++gConvexQueryTag;
    for (WorkingListEntry* e = mWorking.wLink.mNext; e != &mWorking;)
    {
        // Read before the entry may be freed, since freeing reuses its memory for the free list
        // link.
        WorkingListEntry* next = e->wLink.mNext;
        Convex* other = e->mConvex;
        // Marks the convexes already examined, including those dropped just below, so code
        // collecting in the same pass can recognise them.
        other->mTag = gConvexQueryTag;
        const SceneObject* owner = other->getObject();
        if (!SceneContainer::boxesOverlap(other->getOwnerWorldBox(), box) ||
            (owner && !owner->isCollisionEnabled()))
            WorkingListEntry::free(e);
        e = next;
    }

    SceneContainer* container = mObject ? mObject->getContainer() : nullptr;
    if (!container)
        return;
    // Gathered first: collecting may change the container's objects.
    Vector<SceneObject*> found;
    container->findObjects(
        box, mask,
        [](SceneObject* object, void* key) { static_cast<Vector<SceneObject*>*>(key)->push_back(object); },
        &found);
    for (SceneObject* object : found)
        object->collectConvexes(box, this);
}

void Convex::refreshCollisionStates(const MatrixF& m, const Point3F& scale)
{
    // Uses the pose passed in, not the owner's current one, so a planned position can be tested.
    // The margin of 1 on all sides keeps states alive for pairs that are near but not touching.
    Box3F reach = getWorldBox(m, scale);
    reach.minExtents -= Point3F(1.0f, 1.0f, 1.0f);
    reach.maxExtents += Point3F(1.0f, 1.0f, 1.0f);
    ++gConvexQueryTag;

    for (StateLink* link = mList.mNext; link != &mList;)
    {
        StateLink* next = link->mNext;
        CollisionState* state = link->mState;
        Convex* other = state->mA == this ? state->mB : state->mA;
        // Tagged before the state may be deleted; the second loop then makes new states only for
        // convexes without a tag from this pass.
        other->mTag = gConvexQueryTag;
        if (!SceneContainer::boxesOverlap(other->getOwnerWorldBox(), reach))
            delete state;
        link = next;
    }

    for (WorkingListEntry* e = mWorking.wLink.mNext; e != &mWorking; e = e->wLink.mNext)
    {
        Convex* other = e->mConvex;
        if (other->mTag == gConvexQueryTag || !SceneContainer::boxesOverlap(other->getOwnerWorldBox(), reach))
            continue;
        auto* state = new GjkCollisionState;
        state->set(this, other, m, other->getTransform());
        state->mLink[0]->linkAfter(&mList);
        state->mLink[1]->linkAfter(&other->mList);
        // A convex named twice in the working list still gets one state.
        other->mTag = gConvexQueryTag;
    }
}

CollisionState* Convex::closestCollisionState(const MatrixF& m, const Point3F& scale, float limit)
{
    refreshCollisionStates(m, scale);
    const MatrixF aToWorld = scaledTransform(m, scale);
    const MatrixF worldToA = worldToScaledObject(m, scale);

    CollisionState* best = nullptr;
    float bestDistance = 1e30f;
    for (StateLink* link = mList.mNext; link != &mList; link = link->mNext)
    {
        CollisionState* state = link->mState;
        // The state may have been created from the other side. Swapping makes this convex side A,
        // matching the matrix order passed to distance.
        if (state->mB == this)
            state->swap();
        Convex* other = state->mB;
        const MatrixF bToWorld = scaledTransform(other->getTransform(), other->getScale());
        const MatrixF worldToB = worldToScaledObject(other->getTransform(), other->getScale());
        const float d = state->distance(aToWorld, bToWorld, limit, &worldToA, &worldToB);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = state;
        }
    }
    // The distance must be strictly below the limit, so one equal to it returns null. The state
    // stays owned by the lists and may be deleted by the next refresh or with either convex.
    return best && limit > bestDistance ? best : nullptr;
}

bool Convex::collectContacts(const MatrixF& m, const Point3F& scale, ContactList* contacts, float tolerance)
{
    // Shared by all calls to keep their storage, so this must not be entered again while a call is
    // running.
    static ContactFeatures sFeaturesA;
    static ContactFeatures sFeaturesB;
    ContactFeatures& fa = sFeaturesA;
    ContactFeatures& fb = sFeaturesB;

    for (StateLink* link = mList.mNext; link != &mList; link = link->mNext)
    {
        CollisionState* state = link->mState;
        if (state->mB == this)
            state->swap();
        // Relies on the distance and vector already stored in the state; nothing is measured here.
        // Written as a negated test so that a NaN distance is skipped too.
        if (!(state->mDist <= tolerance))
            continue;
        fa.reset();
        fb.reset();

        const VectorF v = state->mDistvec;
        const MatrixF aToWorld = scaledTransform(m, scale);
        MatrixF worldToA = aToWorld;
        worldToA.inverse();
        // The separation vector is taken to point from B towards A, so A is asked for its features
        // along -v and B along v. Each direction goes into that convex's own space, while the
        // matrix passed along brings the features back to world space.
        VectorF na = -v;
        worldToA.mulV(na);
        getFeatures(aToWorld, na, &fa);

        Convex* other = state->mB;
        const MatrixF bToWorld = scaledTransform(other->getTransform(), other->getScale());
        MatrixF worldToB = bToWorld;
        worldToB.inverse();
        VectorF nb = v;
        worldToB.mulV(nb);
        other->getFeatures(bToWorld, nb, &fb);

        for (const Point3F& p : fa.mVertexList)
            fb.testVertex(p, contacts, false, tolerance);
        // Contacts from here on come from testing B's vertices against A's faces and so carry A's
        // object and material. The loop below replaces these with B's, so the caller learns what
        // this convex touched.
        const std::int32_t before = contacts->count;
        for (const Point3F& p : fb.mVertexList)
            fa.testVertex(p, contacts, true, tolerance);
        for (std::int32_t i = before; i < contacts->count; ++i)
        {
            contacts->contacts[i].object = fb.object;
            contacts->contacts[i].material = fb.material;
        }
        for (const ContactFeatures::FeatureEdge& edge : fa.mEdgeList)
        {
            if (edge.vertex[0] >= fa.mVertexList.size() || edge.vertex[1] >= fa.mVertexList.size())
                continue;
            fb.testEdge(&fa, fa.mVertexList[edge.vertex[0]], fa.mVertexList[edge.vertex[1]], contacts,
                        tolerance);
        }
    }
    // Contacts that were in the list before the call count as well, because it is not cleared
    // here.
    return contacts->count != 0;
}

// ---------------------------------------------------------------------------
// Features

ContactFeatures::ContactFeatures()
{
    mVertexList.reserve(64);
    mEdgeList.reserve(128);
    mFaceList.reserve(64);
}

void ContactFeatures::reset()
{
    mVertexList.setSize(0);
    mEdgeList.setSize(0);
    mFaceList.setSize(0);
    material = nullptr;
    object = nullptr;
}

bool ContactFeatures::isInsideEdge(const Point3F& a, const Point3F& b, const VectorF& n, const Point3F& p)
{
    // Expects clockwise winding seen from the side n points to. With n = (0, 0, 1), a at the
    // origin and b = (0, 1, 0), the cross product is (-1, 0, 0); p = (1, 0, 0) gives -1 and is
    // inside.
    return mDot(mCross(n, b - a), p - a) < 0.0f;
}

void ContactFeatures::testVertex(const Point3F& p, ContactList* contacts, bool flip, float tolerance) const
{
    const std::uint32_t count = mVertexList.size();
    for (const FeatureFace& face : mFaceList)
    {
        // Checked before each face because a vertex can touch several, and increment returns null
        // once the list is full.
        if (contacts->isFull())
            return;
        if (face.vertex[0] >= count || face.vertex[1] >= count || face.vertex[2] >= count)
            continue;
        const Point3F& a = mVertexList[face.vertex[0]];
        const Point3F& b = mVertexList[face.vertex[1]];
        const Point3F& c = mVertexList[face.vertex[2]];
        const float d = mDot(face.normal, p - a);
        if (d < -tolerance || d > tolerance)
            continue;
        if (!isInsideEdge(a, b, face.normal, p) || !isInsideEdge(b, c, face.normal, p) ||
            !isInsideEdge(c, a, face.normal, p))
            continue;
        Contact* contact = contacts->increment();
        contact->point = p;
        // The flip turns a face normal of A around, so contacts from both directions have normals
        // pointing from B towards A.
        contact->normal = flip ? -face.normal : face.normal;
        contact->material = material;
        contact->object = object;
        contact->distance = d;
    }
}

bool ContactFeatures::containsPoint(const Point3F& p) const
{
    for (const FeatureFace& face : mFaceList)
    {
        if (face.vertex[0] >= mVertexList.size())
            continue;
        // Any vertex of the face serves as the plane's reference point. One face with the point in
        // front of it settles the answer, which suits convex sets of faces.
        if (mDot(p - mVertexList[face.vertex[0]], face.normal) > 0.0f)
            return false;
    }
    return true;
}

void ContactFeatures::testEdge(const ContactFeatures* other, const Point3F& a0, const Point3F& a1,
                               ContactList* contacts, float tolerance) const
{
    const std::uint32_t count = mVertexList.size();
    for (const FeatureEdge& edge : mEdgeList)
    {
        if (contacts->isFull())
            return;
        if (edge.vertex[0] >= count || edge.vertex[1] >= count)
            continue;
        Point3F pA, pB;
        const float s =
            closestPointsOnSegments(a0, a1, mVertexList[edge.vertex[0]], mVertexList[edge.vertex[1]], pA, pB);
        // The value is a squared distance, hence the squared tolerance. At 1e10 no closest pair
        // was found and pA and pB were not set.
        if (s >= 1e10f || s > tolerance * tolerance)
            continue;
        float h = std::sqrt(s);
        // A negative h marks overlap and also turns the normal around in the division: pA = (0, 0,
        // -0.02) and pB at the origin give h = -0.02 and the normal (0, 0, 1).
        if (containsPoint(pA) || (other && other->containsPoint(pB)))
            h = -h;
        // Edges that meet almost exactly give no usable direction, so the normal is zero there and
        // callers must not normalise it blindly.
        const VectorF normal = (h > -0.000001f && h < 0.000001f) ? VectorF(0.0f, 0.0f, 0.0f) : (pA - pB) / h;
        Contact* contact = contacts->increment();
        contact->point = pA;
        contact->normal = normal;
        contact->material = material;
        contact->object = object;
        contact->distance = h;
    }
}

void ContactFeatures::collide(ContactFeatures& other, ContactList* contacts, float tolerance)
{
    for (const Point3F& p : mVertexList)
        other.testVertex(p, contacts, false, tolerance);
    // Roles are swapped for this pass, so the flip keeps normals pointing from the other set
    // towards this one.
    for (const Point3F& p : other.mVertexList)
        testVertex(p, contacts, true, tolerance);
    for (const FeatureEdge& edge : mEdgeList)
        if (edge.vertex[0] < mVertexList.size() && edge.vertex[1] < mVertexList.size())
            other.testEdge(this, mVertexList[edge.vertex[0]], mVertexList[edge.vertex[1]], contacts,
                           tolerance);
}

// Solves for the closest points of the two infinite lines and accepts them only if both fall
// within their segments. End points are not tried instead, so 1e10 means "no crossing pair", not
// "far apart".
float closestPointsOnSegments(const Point3F& p0, const Point3F& p1, const Point3F& q0, const Point3F& q1,
                              Point3F& pA, Point3F& pB)
{
    const Point3F u = p1 - p0;
    const Point3F w = q1 - q0;
    const Point3F r = p0 - q0;
    const float uu = mDot(u, u), uw = mDot(u, w), ww = mDot(w, w);
    const float ur = mDot(u, r), wr = mDot(w, r);
    // This is |u|^2 |w|^2 sin^2 of the angle between the segments, so it nears zero for parallel
    // ones, where s and t have no single solution. The negated comparison also turns away NaN.
    const float denom = std::fabs(uu * ww - uw * uw);
    if (!(denom >= 0.00001f))
        return 1e10f;
    // For p from (0, 0, 0) to (2, 0, 0) and q from (1, -1, 1) to (1, 1, 1), denom is 16, s and t
    // are both 0.5, the points are (1, 0, 0) and (1, 0, 1), and the result is 1.
    const float s = (uw * wr - ww * ur) / denom;
    const float t = (uu * wr - uw * ur) / denom;
    if (!(s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f))
        return 1e10f;
    pA = p0 + u * s;
    pB = q0 + w * t;
    return (pA - pB).lenSquared();
}
