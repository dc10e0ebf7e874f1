// SceneTracker: follows the scene objects of one side that match a type
// mask. It hears of objects entering and leaving the scene through the
// scene object signals, and of box changes through a SceneObjectLink kept on
// each object it tracks.
//
// Contract: main thread only. A link lets go of its object when either is
// destroyed.
#pragma once

#include <cstdint>

class SceneObject;
class SceneTracker;

class SceneObjectLink
{
public:
    /// Pushes the link at the head of the object's list when object is given.
    SceneObjectLink(SceneTracker* tracker, SceneObject* object);
    virtual ~SceneObjectLink();
    SceneObjectLink(const SceneObjectLink&) = delete;
    SceneObjectLink& operator=(const SceneObjectLink&) = delete;

    /// Tells the tracker that the object's box or transform changed.
    void update();
    SceneObject* getObject() const { return mObject; }
    SceneTracker* getTracker() const { return mTracker; }
    SceneObjectLink* getNextLink() const { return mNextLink; }

    /// The object's link to that tracker, or null.
    static SceneObjectLink* findLink(SceneObject* object, SceneTracker* tracker);

private:
    friend class SceneObject;

    SceneObject* mObject;
    SceneTracker* mTracker;
    SceneObjectLink* mNextLink = nullptr;
    SceneObjectLink* mPrevLink = nullptr;
};

class SceneTracker
{
public:
    /// Listens to the scene object signals.
    explicit SceneTracker(bool isClientSide = true, std::uint32_t typeMask = kDefaultTypeMask);
    virtual ~SceneTracker();
    SceneTracker(const SceneTracker&) = delete;
    SceneTracker& operator=(const SceneTracker&) = delete;

    /// Static, water and static-shape objects.
    static constexpr std::uint32_t kDefaultTypeMask = 265;

    /// The object's side must be the tracker's and its type must match.
    virtual bool acceptsObject(SceneObject* object) const;
    /// Offers every matching object already in the side's container.
    virtual void trackExistingObjects();
    virtual void addObject(SceneObject* object) = 0;
    virtual void removeObject(SceneObject* object) = 0;
    virtual void refreshObject(SceneObjectLink* link) = 0;

    bool isClientSide() const { return mIsClientSide; }
    std::uint32_t getTypeMask() const { return mTypeMask; }

protected:
    bool mIsClientSide;
    std::uint32_t mTypeMask;
};
