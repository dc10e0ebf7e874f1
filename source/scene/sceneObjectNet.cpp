// The scene part of every ghost update, and scoping by distance.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "core/stream/bitStream.h"
#include "math/mathIO.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "sim/netConnection.h"

namespace
{
// packUpdate and unpackUpdate must use the same widths, or everything after the mount in the
// stream is misread. 18 bits hold indices 0 to 262143 and 5 bits hold nodes 0 to 31; node -1
// travels as a cleared flag instead.
constexpr std::int32_t kMountGhostIndexBits = 18;
constexpr std::int32_t kMountNodeBits = 5;

// Carries the query through the untyped key of findObjects. It lives on the caller's stack and is
// used during that call.
struct SceneScopeKey
{
    NetConnection* connection;
    Point3F position;
    float visibleDistance;
};

// Marks an object in scope when its bounding sphere reaches into the visible distance.
void scopeIfNear(SceneObject* object, void* key)
{
    auto* scope = static_cast<SceneScopeKey*>(key);
    // Both bits are tested at once: Ghostable must be set and ScopeAlways must be clear.
    if ((object->getNetFlags() & (NetObject::Ghostable | NetObject::ScopeAlways)) != NetObject::Ghostable)
        return;
    const float distanceSq = (object->getWorldSphereCenter() - scope->position).lenSquared();
    // The squared test accepts near centres without a square root. The second one admits big
    // objects: at distance 100, a centre 120 away with radius 30 fails the first test but passes
    // as 120 - 30 = 90.
    if (distanceSq < scope->visibleDistance * scope->visibleDistance ||
        std::sqrt(distanceSq) - object->getWorldSphereRadius() < scope->visibleDistance)
        scope->connection->markInScope(object);
}
} // namespace

// Writes the scene flags and then the mount state, in the order unpackUpdate reads them. The
// return value holds the bits that must stay dirty for a later update.
std::uint32_t SceneObject::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // Clamped because the ranged encoding covers 0 to getSceneFlagsMax(), the same range the
    // reader uses.
    if (stream->writeFlag((mask & FlagMask) != 0))
        stream->writeRangedValue(std::min(mSceneFlags, getSceneFlagsMax()), 0, getSceneFlagsMax());

    std::uint32_t stillDirty = 0;
    if (!(mask & MountedMask))
    {
        stream->writeFlag(false);
        return stillDirty;
    }
    if (mMountParent)
    {
        const std::int32_t index = connection ? connection->getGhostIndexOf(mMountParent) : -1;
        // The cleared flag tells the client that nothing changed, and returning MountedMask keeps
        // the mount pending. A null connection ends up here as well.
        if (index < 0)
        {
            // The mount object is not on the client yet; try again later.
            stream->writeFlag(false);
            return MountedMask;
        }
        // The first flag says that mount state follows, the second that there is a mount. Set and
        // set means mounted, set and cleared means unmounted, and a cleared first flag ends the
        // mount part.
        stream->writeFlag(true);
        stream->writeFlag(true);
        stream->writeInt(index, kMountGhostIndexBits);
        if (stream->writeFlag(mMountNode != -1))
            stream->writeInt(mMountNode, kMountNodeBits);
        MathIO::writeMatrixF(*stream, mMountTransform);
        return stillDirty;
    }
    // A ghost being created has no earlier mount to undo, so its first update sends no change
    // instead of an unmount.
    if (mask & InitialUpdateMask)
        stream->writeFlag(false);
    else
    {
        stream->writeFlag(true);
        stream->writeFlag(false);
    }
    return stillDirty;
}

// Mirrors packUpdate read for read; any change to the order or widths there must be made here too.
void SceneObject::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    if (stream->readFlag())
        mSceneFlags = stream->readRangedValue(0, getSceneFlagsMax());
    if (!stream->readFlag())
        return;
    if (!stream->readFlag())
    {
        unmount();
        return;
    }
    const std::int32_t index = stream->readInt(kMountGhostIndexBits);
    auto* mount = connection ? dynamic_cast<SceneObject*>(connection->localGhostAt(index)) : nullptr;
    const std::int32_t node = stream->readFlag() ? stream->readInt(kMountNodeBits) : -1;
    // Read all of it whatever comes of the mount, so the stream stays in step.
    MatrixF transform(true);
    const bool transformRead = MathIO::readMatrixF(*stream, transform);
    // An unknown ghost, an unreadable matrix and a mount refused by mountObject, such as one
    // closing a cycle, all end in the same connection error.
    if (!mount || !transformRead || !mount->mountObject(this, node, transform))
        NetConnection::setLastErrorText("Invalid packet from server.");
}

// Settles the visible distance, then marks this object, its mount and the objects around the query
// position. The chosen distance is written back into query, so the caller sees it too.
void SceneObject::scopeObjectsForConnection(NetConnection* connection, ScopeQuery* query)
{
    if (!connection || !query)
        return;
    // A game connection ghosts as far as script asked of it, else as far as
    // the level ghosts, else as far as it sees.
    if (auto* game = dynamic_cast<GameConnection*>(connection))
    {
        // Zero means not set at each stage: with 0 from the connection and 0 from the level's
        // ghost distance, a level visible distance of 500 is used.
        float distance = game->getVisibleGhostDistance();
        if (distance == 0.0f && mSceneManager)
        {
            distance = mSceneManager->getVisibleGhostDistance();
            if (distance == 0.0f)
                distance = mSceneManager->getVisibleDistance();
        }
        // No distance at all would leave the updates' priorities nothing
        // to divide by: the camera's own one stays.
        if (distance > 0.0f)
            query->visibleDistance = distance;
    }
    if (isGhostable() && !isScopeAlways())
        connection->markInScope(this);
    // packUpdate can send a mount once the mount object has a ghost index on this connection, so
    // the mount is scoped along with its child whatever its distance.
    if (mMountParent)
        connection->markInScope(mMountParent);

    SceneScopeKey key{connection, query->pos, query->visibleDistance};
    // Without a scene manager there is no distance test: each object in the server container that
    // has a type, has collision enabled and is ghostable without being scope-always gets marked.
    if (!mSceneManager)
    {
        for (SceneObject* object = gServerContainer.getFirstObject(); object;)
        {
            // The successor is fetched first, so the walk does not depend on object after it has
            // been marked.
            SceneObject* next = gServerContainer.getNextObject(object);
            if (object->getTypeMask() != 0 && object->isCollisionEnabled() &&
                (object->getNetFlags() & (Ghostable | ScopeAlways)) == Ghostable)
                connection->markInScope(object);
            object = next;
        }
        return;
    }
    // The box is visibleDistance wide in total: 1000 gives 500 to each side of the query position.
    const float half = query->visibleDistance * 0.5f;
    const Box3F box(query->pos - Point3F(half, half, half), query->pos + Point3F(half, half, half));
    SceneContainer* container = mSceneManager->isClientScene() ? &gClientContainer : &gServerContainer;
    // The mask lets every type through; scopeIfNear does the choosing by net flags and distance.
    container->findObjects(box, 0xFFFFFFFFu, scopeIfNear, &key);
}
