// The 3D sound world: tracking links, the listener, the ambient chain and
// its pass over the ambience stack, and the "SFX3D" module.
#include "qnr/sound/sfx3DWorld.h"

#include <algorithm>
#include <new>

#include "console/runtime/consoleVariables.h"
#include "core/module.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/level/portal.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneObject.h"
#include "sfx/sfxAmbientManager.h"
#include "sfx/sfxSystem.h"
#include "ts/tsShapeInstance.h"

// Feeds the ambience stack in two stages. Scene objects get links whose boxes sit in sorted lists,
// and when the listener's point enters or leaves a box, the scope callbacks add or drop an entry
// in mChain. Updating then runs the exact containment test on those entries and pushes or removes
// their ambiences. The listener has a link of its own, which serves as the tracker's reference, so
// one object can hold two links in this world. Links are built in pooled storage and must be out
// of the sorted lists before they are destroyed.
SFX3DWorld* gSFX3DWorld = nullptr;

namespace
{
SFXAmbientManager* ambientManager()
{
    SFXSystem* system = SFXSystem::getSingleton();
    return system ? system->getAmbientManager() : nullptr;
}
} // namespace

// ---- The ambient chain ----------------------------------------------------------

template <int N, class Object>
void SFXWorld<N, Object>::onScopeIn(Object object)
{
    // Portals and flagged objects can be tracked without an ambience; they come into scope but get
    // no chain entry, so onScopeOut may find nothing to erase.
    if (!object->getAmbience())
        return;
    AmbientEntry entry;
    entry.sizeKey = object->getSizeKey();
    entry.object = object;
    // Larger spaces first; equal keys keep their arrival order.
    std::uint32_t at = 0;
    // With keys 50, 20, 20 in the chain, a new 30 goes in at index 1 and a new 20 at index 3.
    while (at < mChain.size() && mChain[at].sizeKey >= entry.sizeKey)
        ++at;
    mChain.insert(at, entry);
}

template <int N, class Object>
void SFXWorld<N, Object>::onScopeOut(Object object)
{
    for (std::uint32_t i = 0; i < mChain.size(); ++i)
    {
        if (mChain[i].object != object)
            continue;
        // The stack entry has to go first, because the chain entry about to be erased holds the
        // pointer needed to remove it.
        if (mChain[i].stackEntry)
            if (SFXAmbientManager* manager = ambientManager())
                manager->remove(mChain[i].stackEntry);
        mChain.erase(i);
        return;
    }
}

template <int N, class Object>
void SFXWorld<N, Object>::updateAmbience()
{
    Object reference = this->mReference;
    SFXAmbientManager* manager = ambientManager();
    if (!reference || !manager)
        return;
    // The reference's min nodes hold the ear position, not a box corner, since the reference is
    // tracked as a point.
    const Point3F position(reference->mMinNodes[0].position, reference->mMinNodes[1].position,
                           reference->mMinNodes[2].position);
    std::uint32_t stacked = 0;
    for (AmbientEntry& entry : mChain)
    {
        // Being in the chain only means the world box contains the ear; this test decides whether
        // the space itself does.
        const bool inside = entry.object->containsPoint(position);
        if (inside && !entry.stackEntry)
        {
            // The slot counts the spaces already stacked earlier in the chain. With a hall and a
            // closet inside it both newly entered, the hall goes in at 1 and the closet at 2; a
            // mid-sized room entered later takes 2, between them.
            if (SFXAmbience* ambience = entry.object->getAmbience())
                entry.stackEntry = manager->insert(1 + stacked, ambience);
        }
        else if (!inside && entry.stackEntry)
        {
            manager->remove(entry.stackEntry);
            entry.stackEntry = nullptr;
        }
        if (entry.stackEntry)
            ++stacked;
    }
}

// The member templates are defined in this source file, so this instantiation supplies their code
// to every other user.
template class SFXWorld<3, SFX3DObject*>;

// ---- Links --------------------------------------------------------------------------

SFX3DObject::SFX3DObject(SFX3DWorld* world, SceneObject* object) : SceneObjectLink(world, object)
{
    if (object->getSceneFlags() & SFX3DWorld::TrackableSceneFlag)
        mSFXFlags |= FlagTrackable;
    if (object->getAmbience())
        mSFXFlags |= FlagAmbience;
    if (dynamic_cast<Portal*>(object))
        mSFXFlags |= FlagPortal;
}

void SFX3DObject::getBounds(float* minimum, float* maximum) const
{
    const Box3F& box = getObject()->getWorldBox();
    for (int a = 0; a < 3; ++a)
    {
        minimum[a] = box.minExtents[a];
        maximum[a] = box.maxExtents[a];
    }
}

void SFX3DObject::getReferenceCenter(float* center) const
{
    MatrixF ear(true);
    getEarTransform(ear);
    const Point3F position = ear.getPosition();
    for (int a = 0; a < 3; ++a)
        center[a] = position[a];
}

// Starts from the object's own transform, which stays the result for anything that is not a shape,
// and for a shape when no ear node applies and no control camera can be computed.
void SFX3DObject::getEarTransform(MatrixF& out) const
{
    SceneObject* object = getObject();
    out = object->getTransform();
    auto* shape = dynamic_cast<ShapeBase*>(object);
    if (!shape)
        return;
    const ShapeBaseData* data = shape->getShapeBaseData();
    const TSShapeInstance* instance = shape->getShapeInstance();
    // An ear node equal to the eye node counts as having no ear of its own, so the camera is used
    // instead. The size test guards the index against an instance with fewer nodes.
    if (instance && data && data->earNode != -1 && data->earNode != data->eyeNode &&
        static_cast<std::size_t>(data->earNode) < instance->getNodeTransforms().size())
    {
        out.mul(object->getTransform(), instance->getNodeTransforms()[data->earNode]);
        return;
    }
    if (GameConnection* connection = GameConnection::getConnectionToServer())
    {
        MatrixF camera(true);
        if (connection->computeControlCameraTransform(0.0f, &camera))
            out = camera;
    }
}

SFXAmbience* SFX3DObject::getAmbience() const
{
    return getObject() ? getObject()->getAmbience() : nullptr;
}

bool SFX3DObject::containsPoint(const Point3F& point) const
{
    return getObject() && getObject()->isPointInside(point);
}

// A flat space ranks by its thin side: a box of 100 by 80 by 10 has key 10 and sorts after a cube
// of 20.
float SFX3DObject::getSizeKey() const
{
    const Box3F& box = getObject()->getWorldBox();
    return std::min({box.maxExtents.x - box.minExtents.x, box.maxExtents.y - box.minExtents.y,
                     box.maxExtents.z - box.minExtents.z});
}

// ---- The world ------------------------------------------------------------------------

SFX3DWorld::SFX3DWorld() : SceneTracker(true, kDefaultTypeMask), mLinkSize(sizeof(SFX3DObject))
{
    // Rounded up so that every link in a chunk is aligned.
    mLinkSize = (mLinkSize + alignof(SFX3DObject) - 1) / alignof(SFX3DObject) * alignof(SFX3DObject);
}

SFX3DWorld::~SFX3DWorld()
{
    // Every live link leaves its object's list before the storage goes.
    Vector<SFX3DObject*> live;
    // Each link has one min node on axis 0, so walking that axis finds it once. The reference is
    // skipped because the listener is added separately below. Links are collected first, as
    // destroying them during the walk would destroy the nodes being followed.
    for (const Node* node = getFirstNode(0); node != getTail(0); node = node->next)
        if ((node->kind & Node::KindMin) && !(node->kind & Node::KindReference))
            live.push_back(static_cast<SFX3DObject*>(node->owner));
    if (mListener)
        live.push_back(mListener);
    mChain.clear();
    mReference = nullptr;
    for (SFX3DObject* link : live)
        link->~SFX3DObject();
}

SFX3DObject* SFX3DWorld::newLink(SceneObject* object)
{
    void* storage = nullptr;
    if (!mFreeLinks.empty())
    {
        storage = mFreeLinks.back();
        mFreeLinks.pop_back();
    }
    else
    {
        // mChunkUsed starts at kChunkBytes, so the first link opens a chunk. If a link took 400
        // bytes, 40 would fit and the 41st would need 16400, which exceeds 16376 and opens the
        // next.
        if (mChunkUsed + mLinkSize > kChunkBytes)
        {
            mChunks.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[kChunkBytes]));
            mChunkUsed = 0;
        }
        storage = mChunks.back().get() + mChunkUsed;
        mChunkUsed += mLinkSize;
    }
    return new (storage) SFX3DObject(this, object);
}

// The destructor is called by hand because the storage belongs to a chunk and goes back to the
// free list. Callers take the link out of the tracker's lists first, since its nodes do not unlink
// themselves.
void SFX3DWorld::destroyLink(SFX3DObject* link)
{
    link->~SFX3DObject();
    mFreeLinks.push_back(link);
}

bool SFX3DWorld::acceptsObject(SceneObject* object) const
{
    if (!SceneTracker::acceptsObject(object))
        return false;
    // Portals are tracked even without an ambience of their own.
    return (object->getSceneFlags() & TrackableSceneFlag) || object->getAmbience() ||
           dynamic_cast<Portal*>(object);
}

SFX3DObject* SFX3DWorld::findTrackingLink(SceneObject* object) const
{
    // An object's list can hold links of other trackers, so the tracker is compared before the
    // cast.
    for (SceneObjectLink* link = object ? object->getTrackerLinks() : nullptr; link;
         link = link->getNextLink())
        if (link->getTracker() == this && !static_cast<SFX3DObject*>(link)->isListener())
            return static_cast<SFX3DObject*>(link);
    return nullptr;
}

void SFX3DWorld::addObject(SceneObject* object)
{
    // One tracking link per object: a second would outlive the object.
    if (!acceptsObject(object) || findTrackingLink(object))
        return;
    // With a listener set, registering also works out the scope, so onScopeIn can run before this
    // returns.
    registerObject(newLink(object));
}

void SFX3DWorld::removeObject(SceneObject* object)
{
    if (!object)
        return;
    if (mListener && mListener->getObject() == object)
    {
        // Clearing the reference takes the spaces in scope out of the chain and off the stack
        // while the listener's nodes are still valid.
        clearReference();
        SFX3DObject* listener = mListener;
        mListener = nullptr;
        destroyLink(listener);
    }
    if (SFX3DObject* link = findTrackingLink(object))
    {
        unregisterObject(link);
        destroyLink(link);
    }
}

void SFX3DWorld::refreshObject(SceneObjectLink* sceneLink)
{
    auto* link = static_cast<SFX3DObject*>(sceneLink);
    // After dropReferenceObject the listener's nodes are unlinked, so this does nothing for it,
    // yet the ear below still reaches the sound system.
    updateObject(link);
    if (!link->isListener())
        return;
    MatrixF ear(true);
    link->getEarTransform(ear);
    if (SFXSystem* system = SFXSystem::getSingleton())
        system->setListener(ear, link->getObject()->getVelocity());
}

void SFX3DWorld::dropReferenceObject()
{
    clearReference();
}

void SFX3DWorld::setListener(SceneObject* object)
{
    if (mListener && mListener->getObject() == object)
        return;
    if (!mListener && !object)
        return;
    SFX3DObject* old = mListener;
    mListener = nullptr;
    if (object)
    {
        mListener = newLink(object);
        mListener->setListener();
        // Switching the reference reads the old link's nodes to end its scopes, which is why the
        // old link is destroyed only afterwards.
        setReferenceObject(mListener);
    }
    else
        clearReference();
    if (old)
        destroyLink(old);
}

SceneObject* SFX3DWorld::getListener() const
{
    return mListener ? mListener->getObject() : nullptr;
}

void SFX3DWorld::reevaluateObject(SceneObject* object)
{
    SFX3DObject* link = findTrackingLink(object);
    const bool accepted = acceptsObject(object);
    if (!link && accepted)
        addObject(object);
    else if (link && !accepted)
        removeObject(object);
    else if (link)
    {
        // Swapping the ambience in place keeps its position on the stack. An entry not yet stacked
        // needs nothing, as updateAmbience asks the object when it inserts.
        SFXAmbience* ambience = object->getAmbience();
        AmbientEntry* entry = findChainEntry(link);
        if (ambience && entry && entry->stackEntry)
            entry->stackEntry->setAmbience(ambience);
    }
}

void SFX3DWorld::update()
{
    updateAmbience();
}

// ---- Module -----------------------------------------------------------------------------

namespace _SFX3D
{
struct _ModuleInst final : Module
{
    // The world is made after the scene starts and deleted before the scene shuts down, so its
    // destructor can still detach links from living objects.
    Dependency mAfterScene{this, ModeInitialize, Dependency::DependencyAfter, "Scene"};
    Dependency mBeforeScene{this, ModeShutdown, Dependency::DependencyBefore, "Scene"};
    const char* getName() const override { return "SFX3D"; }
    void initialize() override
    {
        if (!Con::getVariableBool("$SFX::noSFXWorld", false))
            gSFX3DWorld = new SFX3DWorld;
    }
    void shutdown() override
    {
        // With the world disabled the pointer is null and the delete does nothing.
        delete gSFX3DWorld;
        gSFX3DWorld = nullptr;
    }
} gModuleInst;
} // namespace _SFX3D
