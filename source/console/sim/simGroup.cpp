// SimGroup: exclusive membership, member names and deletion of members.
#include "console/sim/simGroup.h"

#include <cstring>
#include <vector>

#include "console/console.h"

namespace
{
class GroupLock
{
public:
    explicit GroupLock(SimSet* set) : mSet(set) { mSet->lock(); }
    ~GroupLock() { mSet->unlock(); }
    GroupLock(const GroupLock&) = delete;
    GroupLock& operator=(const GroupLock&) = delete;

private:
    SimSet* mSet;
};

// Deleting a group deletes its members inside its own deletion, so the
// depth of nested clears follows the nesting of groups. Past this many, a
// group hands its members to the outermost clear, which deletes them after
// the deeper deletions have returned: depth stays bounded for any nesting.
constexpr int kMaxNestedGroupClears = 64;
int gNestedGroupClears = 0;
// The members handed over, in the order they are deleted; weak, since a
// script may delete one before its turn comes.
std::vector<SimObjectPtr<SimObject>>* gHandedOverMembers = nullptr;
} // namespace

ConcreteClassRep<SimGroup> SimGroup::sClassRep("SimGroup", "TypeSimGroup", &SimSet::sClassRep);

SimGroup::SimGroup()
{
    mObjectList.keepKeysInMembers();
}

SimGroup::~SimGroup()
{
    // Members are left only when the group dies without leaving the
    // simulation (it was never registered): let them go rather than leave
    // them pointing at a dead group.
    mObjectList.releaseMemberKeys();
    for (SimObject* member : mObjectList)
    {
        mNameDictionary.remove(member);
        if (member->mGroup == this)
        {
            member->mGroup = nullptr;
            member->decRefCount();
        }
    }
}

void SimGroup::addObject(SimObject* object)
{
    if (!object)
        return;
    if (object == this)
    {
        Con::errorLine("SimGroup::addObject - (%d) can't add self!", static_cast<std::int32_t>(getId()));
        return;
    }
    if (object->getGroup() == this)
        return;
    if (wouldMakeCycle(object, "SimGroup::addObject"))
        return;

    GroupLock lock(this);
    object->incRefCount();
    if (SimGroup* previous = object->getGroup())
        previous->removeObject(object);

    // Every member has this group as its group, so an object that had
    // another one (or none) is not in the list.
    mObjectList.append(object);
    // Most members have no name: the group's name table holds none of them.
    if (!object->getName().isNull())
        mNameDictionary.insert(object);
    object->mGroup = this;
    object->onGroupAdd();
    raiseAdded(object);
}

void SimGroup::removeObject(SimObject* object)
{
    if (!object)
        return;
    GroupLock lock(this);
    if (object->getGroup() != this)
        return;
    object->onGroupRemove();
    if (!object->getName().isNull())
        mNameDictionary.remove(object);
    mObjectList.removeKeepingOrder(object);
    object->mGroup = nullptr;
    raiseRemoved(object);
    object->decRefCount();
}

void SimGroup::removeLastObject()
{
    GroupLock lock(this);
    if (mObjectList.empty())
        return;
    SimObject* object = mObjectList.last();
    mObjectList.pop_back();
    object->onGroupRemove();
    object->mGroup = nullptr;
    cancelDeletionNotice(object);
    mNameDictionary.remove(object);
    raiseRemoved(object);
    object->decRefCount();
}

void SimGroup::clear()
{
    const bool outermost = gNestedGroupClears == 0;
    std::vector<SimObjectPtr<SimObject>> handedOver;
    if (outermost)
        gHandedOverMembers = &handedOver;
    const bool handOver = gNestedGroupClears >= kMaxNestedGroupClears;
    ++gNestedGroupClears;
    {
        GroupLock lock(this);
        while (!mObjectList.empty())
        {
            SimObject* object = mObjectList.last();
            mObjectList.pop_back();
            object->onGroupRemove();
            mNameDictionary.remove(object);
            object->mGroup = nullptr;
            raiseRemoved(object);
            if (handOver)
                gHandedOverMembers->emplace_back(object);
            else
                object->deleteObject();
        }
    }
    if (outermost)
    {
        // Deleting one may hand over more.
        for (std::size_t i = 0; i < handedOver.size(); ++i)
        {
            SimObject* object = handedOver[i];
            handedOver[i] = nullptr;
            if (object)
                object->deleteObject();
        }
        gHandedOverMembers = nullptr;
    }
    --gNestedGroupClears;
    mSetModificationSignal.notify(SetCleared, this, nullptr);
}

void SimGroup::onRemove()
{
    {
        GroupLock lock(this);
        if (!mObjectList.empty())
        {
            // Members go from the highest id down.
            mObjectList.sortById();
            clear();
        }
    }
    SimObject::onRemove();
}

SimObject* SimGroup::findChildByPath(const char* path)
{
    if (!path)
        return nullptr;
    const char* slash = std::strchr(path, '/');
    const std::size_t length = slash ? static_cast<std::size_t>(slash - path) : std::strlen(path);
    const InternedString name = StringTable::get().lookupn(path, length);
    if (name.isNull())
        return nullptr;
    SimObject* found = mNameDictionary.find(name);
    if (found && slash)
        return found->findChildByPath(slash + 1);
    return found;
}

SimObject* SimGroup::clone()
{
    SimObject* copy = SimObject::clone();
    if (!copy)
        return nullptr;
    auto* group = dynamic_cast<SimGroup*>(copy);
    if (!group)
    {
        copy->deleteObject();
        return nullptr;
    }
    return group;
}

SimObject* SimGroup::deepClone()
{
    SimObject* copy = clone();
    if (!copy)
        return nullptr;
    auto* group = static_cast<SimGroup*>(copy);
    for (std::uint32_t i = 0; i < size(); ++i)
        if (SimObject* memberCopy = at(i)->deepClone())
            group->addObject(memberCopy);
    return group;
}
