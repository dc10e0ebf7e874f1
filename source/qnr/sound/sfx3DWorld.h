// SFX3DWorld: the client scene as the sound system hears it. It keeps
// listener 0 at the ear of the local player's control object, tracks the
// client objects that matter to sound (ambient spaces and objects carrying
// scene flag bit 5) in a three-axis sweep-and-prune structure that learns
// which of their boxes contain the listener, and once per main-loop
// iteration pushes the ambience of every space that really contains the
// listener onto the ambience stack, nested spaces above the larger ones
// around them, taking it off again when the listener leaves.
//
// Contract: main thread only. gSFX3DWorld is the one world, made by the
// "SFX3D" module unless $SFX::noSFXWorld is true, and null otherwise:
// every caller tests it. Links belong to the world; a tracked object's
// links go when it leaves the scene or the world goes.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "core/util/tVector.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "scene/sceneTracker.h"

class SceneObject;
class SFXAmbience;
struct SFXAmbienceStackEntry;

// ---- Scope tracking ----------------------------------------------------------

template <int N>
class ScopeTrackerObject;

template <int N>
struct ScopeTrackerNode
{
    enum : std::uint32_t
    {
        KindMin = 1,
        KindMax = 2,
        /// The node of the reference object (the listener).
        KindReference = 4,
    };

    std::uint32_t kind = 0;
    ScopeTrackerNode* partner = nullptr;
    float position = 0.0f;
    ScopeTrackerObject<N>* owner = nullptr;
    ScopeTrackerNode* next = nullptr;
    ScopeTrackerNode* prev = nullptr;

    bool isLinked() const { return next != nullptr; }
    void unlink()
    {
        if (prev)
            prev->next = next;
        if (next)
            next->prev = prev;
        next = prev = nullptr;
    }
    void linkBefore(ScopeTrackerNode* at)
    {
        prev = at->prev;
        next = at;
        at->prev->next = this;
        at->prev = this;
    }
};

/// What the tracker needs of a tracked object: its box, the reference
/// point when it is the reference, and one scope byte per axis.
template <int N>
class ScopeTrackerObject
{
public:
    using Node = ScopeTrackerNode<N>;
    /// One byte per axis set to 1.
    static constexpr std::uint32_t kInScope = []
    {
        std::uint32_t state = 0;
        for (int a = 0; a < N; ++a)
            state |= 1u << (8 * a);
        return state;
    }();

    ScopeTrackerObject()
    {
        for (int a = 0; a < N; ++a)
        {
            mMinNodes[a].kind = Node::KindMin;
            mMaxNodes[a].kind = Node::KindMax;
            mMinNodes[a].partner = &mMaxNodes[a];
            mMaxNodes[a].partner = &mMinNodes[a];
            mMinNodes[a].owner = mMaxNodes[a].owner = this;
        }
    }
    virtual ~ScopeTrackerObject() = default;
    ScopeTrackerObject(const ScopeTrackerObject&) = delete;
    ScopeTrackerObject& operator=(const ScopeTrackerObject&) = delete;

    /// The box, per axis.
    virtual void getBounds(float* minimum, float* maximum) const = 0;
    /// The reference point, per axis (only asked of the reference).
    virtual void getReferenceCenter(float* center) const = 0;

    bool isInScope() const { return mScopeState == kInScope; }
    std::uint32_t getScopeState() const { return mScopeState; }
    void setScopeByte(int axis, bool inside)
    {
        const std::uint32_t bit = 1u << (8 * axis);
        mScopeState = inside ? (mScopeState | bit) : (mScopeState & ~bit);
    }

    std::uint32_t mScopeState = 0;
    Node mMinNodes[N];
    Node mMaxNodes[N];
};

/// Sorted node lists per axis; a move touches only the nodes it passes.
/// The reference is a point (its min nodes); an object is in scope while
/// the point lies within its box on every axis.
template <int N, class Object>
class ScopeTracker
{
public:
    using Node = ScopeTrackerNode<N>;
    using Tracked = std::remove_pointer_t<Object>;

    ScopeTracker()
    {
        for (int a = 0; a < N; ++a)
        {
            mHeads[a].position = -FLT_MAX;
            mTails[a].position = FLT_MAX;
            mHeads[a].next = &mTails[a];
            mTails[a].prev = &mHeads[a];
        }
    }
    virtual ~ScopeTracker() = default;
    ScopeTracker(const ScopeTracker&) = delete;
    ScopeTracker& operator=(const ScopeTracker&) = delete;

    virtual void onScopeIn(Object object) {}
    virtual void onScopeOut(Object object) {}

    Object getReferenceObject() const { return mReference; }
    /// The first node of the axis after the head sentinel.
    const Node* getFirstNode(int axis) const { return mHeads[axis].next; }
    const Node* getTail(int axis) const { return &mTails[axis]; }

    void registerObject(Object object)
    {
        float minimum[N], maximum[N];
        object->getBounds(minimum, maximum);
        for (int a = 0; a < N; ++a)
        {
            object->mMinNodes[a].position = clampPosition(minimum[a]);
            object->mMaxNodes[a].position = clampPosition(maximum[a]);
            insertNode(a, &object->mMaxNodes[a]);
            insertNode(a, &object->mMinNodes[a]);
        }
        const bool was = object->isInScope();
        if (!mReference || object == mReference)
        {
            object->mScopeState = 0;
            return;
        }
        for (int a = 0; a < N; ++a)
        {
            const float at = mReference->mMinNodes[a].position;
            object->setScopeByte(a,
                                 object->mMinNodes[a].position <= at && at <= object->mMaxNodes[a].position);
        }
        if (object->isInScope() && !was)
            onScopeIn(object);
        else if (was && !object->isInScope())
            onScopeOut(object);
    }

    /// Out of scope (told) and out of the lists; the reference is cleared.
    void unregisterObject(Object object)
    {
        if (object == mReference)
        {
            clearReference();
            return;
        }
        if (!object->mMinNodes[0].isLinked())
            return;
        if (object->isInScope())
            onScopeOut(object);
        object->mScopeState = 0;
        for (int a = 0; a < N; ++a)
        {
            object->mMinNodes[a].unlink();
            object->mMaxNodes[a].unlink();
        }
    }

    void updateObject(Object object)
    {
        if (object == mReference)
        {
            float center[N];
            object->getReferenceCenter(center);
            for (int a = 0; a < N; ++a)
                moveNode(a, &object->mMinNodes[a], center[a]);
            // Once per link, however often it was passed during this move.
            Vector<Object> pending = mPending;
            mPending.clear();
            for (std::int32_t i = static_cast<std::int32_t>(pending.size()) - 1; i >= 0; --i)
            {
                bool seen = false;
                for (std::uint32_t j = static_cast<std::uint32_t>(i) + 1; j < pending.size() && !seen; ++j)
                    seen = pending[j] == pending[i];
                if (!seen && pending[i]->isInScope())
                    onScopeIn(pending[i]);
            }
            return;
        }
        if (!object->mMinNodes[0].isLinked())
            return;
        const bool was = object->isInScope();
        float minimum[N], maximum[N];
        object->getBounds(minimum, maximum);
        for (int a = 0; a < N; ++a)
        {
            // Upwards the max node goes first and downwards the min node,
            // so a box that jumps over the reference ends on the right side.
            const float newMin = clampPosition(minimum[a]);
            const float newMax = clampPosition(maximum[a]);
            if (newMin > object->mMinNodes[a].position)
            {
                moveNode(a, &object->mMaxNodes[a], newMax);
                moveNode(a, &object->mMinNodes[a], newMin);
            }
            else
            {
                moveNode(a, &object->mMinNodes[a], newMin);
                moveNode(a, &object->mMaxNodes[a], newMax);
            }
        }
        if (was && !object->isInScope())
            onScopeOut(object);
        else if (!was && object->isInScope())
            onScopeIn(object);
    }

    void setReferenceObject(Object object)
    {
        if (object == mReference)
            return;
        if (mReference)
            clearReference();
        if (!object)
            return;
        mReference = object;
        float center[N];
        object->getReferenceCenter(center);
        for (int a = 0; a < N; ++a)
        {
            Node* node = &object->mMinNodes[a];
            node->kind |= Node::KindReference;
            node->position = clampPosition(center[a]);
            insertNode(a, node);
        }
        for (int a = 0; a < N; ++a)
        {
            const float at = object->mMinNodes[a].position;
            for (Node* node = mHeads[a].next; node != &mTails[a] && node->position < at; node = node->next)
            {
                if (!(node->kind & Node::KindMin) || (node->kind & Node::KindReference) ||
                    !(node->partner->position > at))
                    continue;
                node->owner->setScopeByte(a, true);
                if (a == N - 1 && node->owner->isInScope())
                    onScopeIn(static_cast<Object>(node->owner));
            }
        }
    }

    void clearReference()
    {
        if (!mReference)
            return;
        for (int a = 0; a < N; ++a)
        {
            // Up to and including the reference's own position: an object
            // whose face the reference stands on is in scope too.
            const float at = mReference->mMinNodes[a].position;
            for (Node* node = mHeads[a].next; node != &mTails[a] && node->position <= at; node = node->next)
            {
                if (node->kind & Node::KindReference)
                    continue;
                if (node->owner->isInScope())
                    onScopeOut(static_cast<Object>(node->owner));
                node->owner->mScopeState = 0;
            }
        }
        for (int a = 0; a < N; ++a)
        {
            mReference->mMinNodes[a].unlink();
            mReference->mMinNodes[a].kind &= ~Node::KindReference;
        }
        mReference = nullptr;
        mPending.clear();
    }

protected:
    static float clampPosition(float x)
    {
        if (!(x == x))
            return 0.0f; // NaN would break the order of the lists
        return x < -FLT_MAX ? -FLT_MAX : (x > FLT_MAX ? FLT_MAX : x);
    }

    /// Before the first node whose position is >= the node's.
    void insertNode(int axis, Node* node)
    {
        Node* at = mHeads[axis].next;
        while (at != &mTails[axis] && at->position < node->position)
            at = at->next;
        node->linkBefore(at);
    }

    void moveNode(int axis, Node* node, float x)
    {
        x = clampPosition(x);
        if (x == node->position)
            return;
        const bool up = x > node->position;
        if ((up && x <= node->next->position) || (!up && x >= node->prev->position))
        {
            node->position = x;
            return;
        }
        Node* at = up ? node->next : node->prev;
        node->unlink();
        if (up)
        {
            while (at != &mTails[axis] && at->position < x)
            {
                passed(axis, node, at, true);
                at = at->next;
            }
            node->linkBefore(at);
        }
        else
        {
            while (at != &mHeads[axis] && at->position > x)
            {
                passed(axis, node, at, false);
                at = at->prev;
            }
            node->linkBefore(at->next);
        }
        node->position = x;
    }

    void passed(int axis, Node* moving, Node* other, bool up)
    {
        if (moving->kind & Node::KindReference)
        {
            ScopeTrackerObject<N>* owner = other->owner;
            const bool entering = (other->kind & Node::KindMin) ? up : !up;
            if (entering)
            {
                owner->setScopeByte(axis, true);
                mPending.push_back(static_cast<Object>(owner));
            }
            else
            {
                const bool was = owner->isInScope();
                owner->setScopeByte(axis, false);
                if (was)
                    onScopeOut(static_cast<Object>(owner));
            }
        }
        else if (other->kind & Node::KindReference)
        {
            const bool leaving = (moving->kind & Node::KindMin) ? up : !up;
            moving->owner->setScopeByte(axis, !leaving);
        }
    }

    Object mReference = nullptr;
    Node mHeads[N];
    Node mTails[N];
    Vector<Object> mPending;
};

// ---- The ambient chain ----------------------------------------------------------

/// The tracker plus the spaces in scope that carry an ambience, larger ones
/// first; the ambience pass decides which of them are on the stack.
template <int N, class Object>
class SFXWorld : public ScopeTracker<N, Object>
{
public:
    struct AmbientEntry
    {
        float sizeKey = 0.0f;
        SFXAmbienceStackEntry* stackEntry = nullptr;
        Object object = nullptr;
    };

    void onScopeIn(Object object) override;
    void onScopeOut(Object object) override;
    /// The ambience pass at the reference position; nothing without one.
    void updateAmbience();

    const Vector<AmbientEntry>& getAmbientChain() const { return mChain; }
    AmbientEntry* findChainEntry(Object object)
    {
        for (AmbientEntry& entry : mChain)
            if (entry.object == object)
                return &entry;
        return nullptr;
    }

protected:
    Vector<AmbientEntry> mChain;
};

// ---- The world --------------------------------------------------------------------

class SFX3DWorld;

/// One per tracked object, plus one for the listener.
class SFX3DObject : public SceneObjectLink, public ScopeTrackerObject<3>
{
public:
    enum : std::uint32_t
    {
        FlagTrackable = 1,
        FlagPortal = 2,
        FlagAmbience = 4,
        FlagListener = 8,
    };

    SFX3DObject(SFX3DWorld* world, SceneObject* object);

    void getBounds(float* minimum, float* maximum) const override;
    void getReferenceCenter(float* center) const override;
    /// The ear of a shape with an ear node of its own, else the control
    /// camera of a shape, else the object's transform.
    void getEarTransform(MatrixF& out) const;

    SFXAmbience* getAmbience() const;
    bool containsPoint(const Point3F& point) const;
    /// The smallest extent of the world box.
    float getSizeKey() const;

    bool isListener() const { return (mSFXFlags & FlagListener) != 0; }
    void setListener() { mSFXFlags |= FlagListener; }
    std::uint32_t getSFXFlags() const { return mSFXFlags; }

private:
    std::uint32_t mSFXFlags = 0;
};

class SFX3DWorld : public SceneTracker, public SFXWorld<3, SFX3DObject*>
{
public:
    /// Scene flag that makes an object trackable.
    static constexpr std::uint32_t TrackableSceneFlag = 0x20;

    SFX3DWorld();
    ~SFX3DWorld() override;

    bool acceptsObject(SceneObject* object) const override;
    void addObject(SceneObject* object) override;
    void removeObject(SceneObject* object) override;
    void refreshObject(SceneObjectLink* link) override;
    /// Takes the listener out of scope; its link stays.
    virtual void dropReferenceObject();

    /// Makes object the listener; null clears it.
    void setListener(SceneObject* object);
    SceneObject* getListener() const;
    /// Re-checks an object whose ambience or kind changed.
    void reevaluateObject(SceneObject* object);
    /// The ambience pass, once per main-loop iteration.
    void update();

    /// The object's tracking link (not the listener's), or null.
    SFX3DObject* findTrackingLink(SceneObject* object) const;

private:
    SFX3DObject* newLink(SceneObject* object);
    void destroyLink(SFX3DObject* link);

    /// Links live in chunks of 16376 bytes; freed ones are reused.
    static constexpr std::uint32_t kChunkBytes = 16376;
    Vector<std::unique_ptr<unsigned char[]>> mChunks;
    std::uint32_t mChunkUsed = kChunkBytes;
    std::uint32_t mLinkSize;
    Vector<void*> mFreeLinks;
    SFX3DObject* mListener = nullptr;
};

extern SFX3DWorld* gSFX3DWorld;
