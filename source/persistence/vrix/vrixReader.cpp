// The read-back rules of both Vrix forms.
#include "persistence/vrix/vrixReader.h"

#include <iterator>

#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simDictionary.h"
#include "console/sim/simGroup.h"
#include "persistence/vrix/vrix.h"
#include "persistence/vrix/vrixCustomNodes.h"

// Turns decoded object entries into registered objects and keeps the records needed to undo a
// read. createObject lists a new object in mMade with id 0, and registerObject later fills in the
// real id and enters the object for findReference. A read ends in deleteMadeObjects, which
// destroys what was made, or in keepMadeObjects, which finds owners for it; both leave the lists
// empty for the next read.
SimObject* VrixReader::findReference(std::uint32_t refId)
{
    const auto found = mReferences.find(refId);
    if (found == mReferences.end())
    {
        Con::warnLine("Vrix: Could not find a reference Id of '%d'", static_cast<std::int32_t>(refId));
        return nullptr;
    }
    return found->second;
}

SimObject* VrixReader::createObject(const char* className)
{
    SimObject* object = mVrix.createType(className);
    if (!object)
        return nullptr;
    // Listed before the first callback runs, so a failed read can delete the object from here on.
    // Id 0 marks it as not yet registered.
    mMade.push_back({object, 0});
    object->onVrixPreRead();
    return object;
}

void VrixReader::setField(SimObject* object, const char* name, const char* value)
{
    object->setPrefixedDataField(StringTable::get().insert(name), value);
}

bool VrixReader::registerObject(SimObject* object, const char* name, std::uint32_t refId)
{
    bool rejected = false;
    if (name && *name)
    {
        // Two objects of one name would leave the earlier one unreachable by
        // name; the new one stays unnamed instead.
        SimNameDictionary* names = Sim::getNameDictionary();
        if (names && names->find(StringTable::get().insert(name)))
            rejected = true;
        else
            object->assignName(name);
    }
    if (!object->addToSim())
    {
        // A refused registration has already run removeFromSim.
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
            if (it->object == object)
            {
                // A reverse iterator's base() lies one element past the one it denotes, hence the
                // step by std::next: for the last of three entries, base() is the end, while
                // next(it).base() is index 2. The entry must go before the object is deleted, or
                // deleteMadeObjects would delete it again.
                mMade.erase(std::next(it).base());
                break;
            }
        object->deleteObject();
        return false;
    }
    for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
        if (it->object == object)
        {
            it->id = object->getId();
            break;
        }
    // Reported after registration, since the message says that the instance was registered.
    if (rejected)
        Con::warnLine(
            "Vrix::parseElement() - Registered an instance of type '%s' but a request to name it '%s' was "
            "rejected.  This is typically because an object of that name already exists.",
            object->getClassName(), name);
    // Id 0 means that the entry carries no id. If an id occurs twice, emplace keeps the first
    // object.
    if (refId != 0)
        mReferences.emplace(refId, object);
    return true;
}

void VrixReader::attachChild(SimObject* parent, SimObject* child)
{
    auto* children = dynamic_cast<VrixChildren*>(parent);
    if (!children || !child)
        return;
    // Without a restriction a child of whatever class is accepted.
    AbstractClassRep* allowed =
        parent->getClassRep() ? parent->getClassRep()->childClassRestriction(true) : nullptr;
    if (allowed && !(child->getClassRep() && child->getClassRep()->isDerivedFrom(allowed->getClassName())))
    {
        Con::warnLine(
            "Vrix: Child element '%s' found under parent '%s' but object is restricted to children of "
            "type '%s'.",
            child->getClassName(), parent->getClassName(), allowed->getClassName().c_str());
        // The refused child stays registered and listed in mMade, so the end of the read still
        // deals with it.
        return;
    }
    children->addVrixChild(child);
    child->onVrixAddParent(parent);
}

void VrixReader::finishObject(SimObject* object, VrixCustomNodes& customNodes)
{
    object->onVrixPostRead(&customNodes);
    customNodes.resetState();
}

void VrixReader::deleteMadeObjects()
{
    // Newest first, so members leave their sets before the sets go; an object
    // that something else already deleted is no longer found under its id.
    for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
    {
        // An unregistered object cannot be looked up by id, so it is deleted directly. For the
        // others the stored pointer is compared, not followed, until the lookup has confirmed it.
        if (it->id == 0)
            it->object->deleteObject();
        else if (Sim::lookupObjectById(it->id) == it->object)
            it->object->deleteObject();
    }
    mMade.clear();
    mReferences.clear();
}

void VrixReader::keepMadeObjects(SimObject* root)
{
    SimGroup* group = Sim::getRootGroup();
    // The order of the tests matters: getGroup is called on the object only after the lookup has
    // shown that it still exists.
    for (const Made& made : mMade)
        if (made.object != root && made.id != 0 && group && Sim::lookupObjectById(made.id) == made.object &&
            !made.object->getGroup())
            group->addObject(made.object);
    clear();
}

void VrixReader::clear()
{
    mMade.clear();
    mReferences.clear();
}
