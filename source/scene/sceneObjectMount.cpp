// Mounting one scene object on another.
#include "console/console.h"
#include "console/sim/simPersistID.h"
#include "scene/sceneObject.h"

namespace
{
/// Far more than any real chain; a bound keeps every walk finite.
constexpr std::uint32_t kMaxMountDepth = 1u << 16;
} // namespace

// Climbs from this object through mMountParent and compares each step with object, so an object
// counts as its own ancestor. With A mounted on B, A.isSelfOrMountAncestor(B) is true and
// B.isSelfOrMountAncestor(A) is false. A null object matches nothing, and a walk that reaches
// kMaxMountDepth steps ends in false.
bool SceneObject::isSelfOrMountAncestor(const SceneObject* object) const
{
    std::uint32_t steps = 0;
    for (const SceneObject* walk = this; walk && steps < kMaxMountDepth; walk = walk->mMountParent, ++steps)
        if (walk == object)
            return true;
    return false;
}

// Links child under this object, or returns false. The checks come before the first write, so a
// refused call leaves both objects and any earlier mount of child as they were. Node -1 means no
// particular node.
bool SceneObject::mountObject(SceneObject* child, std::int32_t node, const MatrixF& offset)
{
    if (!child)
        return false;
    // A cycle would make every walk up the chain endless.
    if (isSelfOrMountAncestor(child))
    {
        Con::errorLine("SceneObject::mountObject - cannot mount %u on itself or on an object mounted on it.",
                       child->getId());
        return false;
    }
    if (node < -1 || node > kMaxMountNode)
    {
        Con::errorLine("SceneObject::mountObject - node %d is outside -1 to %d.", node, kMaxMountNode);
        return false;
    }
    if (child->mMountParent == this)
    {
        child->mMountNode = node;
        child->mMountTransform = offset;
        return true;
    }
    // An object has one parent and one mNextMounted link, so it must leave its old list before it
    // joins this one. Leaving also clears mMountPersistentId, which lets the server branch below
    // record the new mount's id.
    if (child->mMountParent)
        child->unmount();
    child->mMountParent = this;
    child->mMountNode = node;
    child->mMountTransform = offset;
    // New children go to the front: mounting A and then B puts B at position 0 and A at position
    // 1.
    child->mNextMounted = mFirstMounted;
    mFirstMounted = child;
    if (isServerObject())
    {
        // A mount restored by resolveMountPersistentId arrives with mMountPersistentId already
        // set, and that id is kept.
        child->getOrCreatePersistentId();
        if (!child->mMountPersistentId)
            child->mMountPersistentId = getOrCreatePersistentId();
    }
    child->onMount(this, node);
    return true;
}

void SceneObject::unmountObject(SceneObject* child)
{
    if (!child || child->mMountParent != this)
        return;
    // Walks the links rather than the objects, so removing the first child rewrites mFirstMounted
    // by the same assignment that handles a later one.
    for (SceneObject** walk = &mFirstMounted; *walk; walk = &(*walk)->mNextMounted)
        if (*walk == child)
        {
            *walk = child->mNextMounted;
            break;
        }
    // The links are cleared before the hook runs, so onUnmount finds child detached and gets the
    // former mount as an argument. mMountPersistentId has to go too, or the next isMounted call
    // would mount child again.
    child->mMountParent = nullptr;
    child->mNextMounted = nullptr;
    child->mMountPersistentId = nullptr;
    child->onUnmount(this, child->mMountNode);
}

void SceneObject::unmount()
{
    if (mMountParent)
        mMountParent->unmountObject(this);
}

// The deletion notice requested here is the one onUnmount cancels, so overrides of either hook
// must keep the pair balanced. The dirty bit makes packUpdate send the new mount state.
void SceneObject::onMount(SceneObject* mountParent, std::int32_t)
{
    notifyOnDeletionOf(mountParent);
    if (isServerObject())
        markDirtyBits(MountedMask);
}

void SceneObject::onUnmount(SceneObject* mountParent, std::int32_t)
{
    cancelDeletionNotice(mountParent);
    if (isServerObject())
        markDirtyBits(MountedMask);
}

// The offset's position is stretched by this object's scale while its rotation is left alone:
// scale (2, 1, 1) turns an offset of (1, 0, 0) into (2, 0, 0) before mObjToWorld is applied. The
// node plays no part here.
void SceneObject::computeMountTransform(std::int32_t, const MatrixF& offset, MatrixF* out) const
{
    if (!out)
        return;
    MatrixF scaled = offset;
    Point3F position = scaled.getPosition();
    position.x *= mObjScale.x;
    position.y *= mObjScale.y;
    position.z *= mObjScale.z;
    scaled.setPosition(position);
    out->mul(mObjToWorld, scaled);
}

void SceneObject::computeRenderMountTransform(float, std::int32_t, const MatrixF& offset, MatrixF* out) const
{
    if (!out)
        return;
    MatrixF scaled = offset;
    Point3F position = scaled.getPosition();
    position.x *= mObjScale.x;
    position.y *= mObjScale.y;
    position.z *= mObjScale.z;
    scaled.setPosition(position);
    out->mul(mRenderObjToWorld, scaled);
}

// Not const, because asking may complete a mount that is still waiting on its persistent id.
bool SceneObject::isMounted()
{
    resolveMountPersistentId();
    return mMountParent != nullptr;
}

std::int32_t SceneObject::getMountedObjectCount() const
{
    std::int32_t count = 0;
    for (const SceneObject* child = mFirstMounted; child; child = child->mNextMounted)
        ++count;
    return count;
}

// Positions run from the newest mount to the oldest and shift as objects come and go. A negative
// position or one past the end gives null.
SceneObject* SceneObject::getMountedObject(std::int32_t position) const
{
    if (position < 0)
        return nullptr;
    SceneObject* child = mFirstMounted;
    for (std::int32_t i = 0; child && i < position; ++i)
        child = child->mNextMounted;
    return child;
}

// -1 stands both for no child at this position and for a child mounted without a node.
std::int32_t SceneObject::getMountedObjectNode(std::int32_t position) const
{
    const SceneObject* child = getMountedObject(position);
    return child ? child->mMountNode : -1;
}

// Nothing stops two children from sharing a node; the one mounted last is found first.
SceneObject* SceneObject::getMountNodeObject(std::int32_t node) const
{
    for (SceneObject* child = mFirstMounted; child; child = child->mNextMounted)
        if (child->mMountNode == node)
            return child;
    return nullptr;
}

// Turns a stored mount id into a real mount. While the id finds no scene object it is kept, so a
// later call can try again once the mount exists.
void SceneObject::resolveMountPersistentId()
{
    if (!mMountPersistentId || mMountParent)
        return;
    auto* mount = dynamic_cast<SceneObject*>(mMountPersistentId->getObject());
    if (!mount)
        return;
    // A level may name the object itself or one mounted on it; the id is
    // dropped so that the refusal is reported once.
    if (mount->isSelfOrMountAncestor(this))
    {
        Con::errorLine(
            "SceneObject::mountPID - object %u cannot be mounted on itself or on an object mounted "
            "on it.",
            getId());
        mMountPersistentId = nullptr;
        return;
    }
    mount->mountObject(this, mMountNode, mMountTransform);
}
