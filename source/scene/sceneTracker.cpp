// Tracker links on scene objects and the trackers' signal subscriptions.
#include "scene/sceneTracker.h"

#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

// With a null object the link joins no list, and both neighbour pointers stay null. Otherwise it
// becomes the new head, and the former head points back to it.
SceneObjectLink::SceneObjectLink(SceneTracker* tracker, SceneObject* object)
    : mObject(object), mTracker(tracker)
{
    if (!object)
        return;
    mNextLink = object->mTrackerLinks;
    if (mNextLink)
        mNextLink->mPrevLink = this;
    object->mTrackerLinks = this;
}

// Each neighbour is patched only if it exists, so head, middle, tail and sole links share one
// path. Removing B from A, B, C leaves A pointing to C and C back to A; removing A makes B the
// object's head.
SceneObjectLink::~SceneObjectLink()
{
    if (mObject && mObject->mTrackerLinks == this)
        mObject->mTrackerLinks = mNextLink;
    if (mPrevLink)
        mPrevLink->mNextLink = mNextLink;
    if (mNextLink)
        mNextLink->mPrevLink = mPrevLink;
}

void SceneObjectLink::update()
{
    if (mTracker)
        mTracker->refreshObject(this);
}

SceneObjectLink* SceneObjectLink::findLink(SceneObject* object, SceneTracker* tracker)
{
    for (SceneObjectLink* link = object ? object->getTrackerLinks() : nullptr; link; link = link->mNextLink)
        if (link->mTracker == tracker)
            return link;
    return nullptr;
}

// Only later arrivals are reported by the signals. Objects already present need
// trackExistingObjects, which is not called here because addObject is still pure virtual during
// this constructor.
SceneTracker::SceneTracker(bool isClientSide, std::uint32_t typeMask)
    : mIsClientSide(isClientSide), mTypeMask(typeMask)
{
    using Hook = Delegate<void(SceneObject*)>;
    SceneObject::getSceneObjectAddedSignal().subscribe(Hook::fromMethod<&SceneTracker::addObject>(this),
                                                       0.5f);
    SceneObject::getSceneObjectRemovedSignal().subscribe(Hook::fromMethod<&SceneTracker::removeObject>(this),
                                                         0.5f);
}

SceneTracker::~SceneTracker()
{
    using Hook = Delegate<void(SceneObject*)>;
    // An equal delegate is built again to find the subscription. Without the removal the signals
    // would go on calling a destroyed tracker.
    SceneObject::getSceneObjectAddedSignal().removeDelegate(Hook::fromMethod<&SceneTracker::addObject>(this));
    SceneObject::getSceneObjectRemovedSignal().removeDelegate(
        Hook::fromMethod<&SceneTracker::removeObject>(this));
}

bool SceneTracker::acceptsObject(SceneObject* object) const
{
    if (!object || object->isClientObject() != mIsClientSide)
        return false;
    return (object->getTypeMask() & mTypeMask) != 0;
}

void SceneTracker::trackExistingObjects()
{
    SceneContainer& container = mIsClientSide ? gClientContainer : gServerContainer;
    for (SceneObject* object = container.getFirstObject(); object;)
    {
        // The successor is fetched before addObject runs, so the walk does not depend on what that
        // call does to the object.
        SceneObject* next = container.getNextObject(object);
        // The side needs no test, since the container was chosen by it. Objects whose collision is
        // suspended are passed over.
        if ((object->getTypeMask() & mTypeMask) && object->getCollisionSuspendCount() == 0)
            addObject(object);
        object = next;
    }
}
