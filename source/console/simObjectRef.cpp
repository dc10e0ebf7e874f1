// Object handles and the member list of sets.
#include "console/simObjectRef.h"

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/consoleCalls.h"
#include "console/dynamicTypes.h"
#include "console/sim.h"
#include "console/simObject.h"
#include "console/stringStack.h"

// ---------------------------------------------------------------------------
// Object references by name or id

std::int32_t TypeSimObjectRef = -1;

SimObject* SimObjectRef::resolve()
{
    if (!object.getPointer())
    {
        SimObject* found = nullptr;
        if (id != 0)
            found = Sim::lookupObjectById(id);
        else if (!name.isNull() && *name.c_str())
            found = Sim::lookupObject(name.c_str());
        object = found;
    }
    return object.getPointer();
}

// ---------------------------------------------------------------------------
// Handles

void SimObjectHandle::set(SimObject* object)
{
    assign(object ? object->getWeakReference() : nullptr);
}

void SimObjectHandle::assign(WeakRefBase::WeakReference* reference)
{
    if (reference == mReference)
        return;
    if (reference)
        reference->incRefCount();
    release();
    mReference = reference;
}

void SimObjectHandle::release()
{
    WeakRefBase::WeakReference* reference = mReference;
    if (!reference)
        return;
    mReference = nullptr;
    // Exactly the object's own count and this handle's: the last handle goes.
    if (reference->getRefCount() == 2)
    {
        auto* object = static_cast<SimObject*>(static_cast<EngineObject*>(reference->get()));
        if (object && object->isAutoDeleted() && !object->isDeleted())
            object->deleteObject();
    }
    reference->decRefCount();
}

SimObject* SimObjectHandle::getObject() const
{
    if (!mReference || !mReference->get())
        return nullptr;
    return static_cast<SimObject*>(static_cast<EngineObject*>(mReference->get()));
}

// ---------------------------------------------------------------------------
// Member list

bool SimMemberList::append(SimObject* object)
{
    if (contains(object))
        return false;
    push_back(object);
    return true;
}

bool SimMemberList::appendOrMoveToEnd(SimObject* object)
{
    const std::int32_t index = indexOf(object);
    if (index >= 0)
    {
        erase(static_cast<std::uint32_t>(index));
        push_back(object);
        return false;
    }
    push_back(object);
    return true;
}

bool SimMemberList::removeKeepingOrder(SimObject* object)
{
    const std::int32_t index = indexOf(object);
    if (index < 0)
        return false;
    erase(static_cast<std::uint32_t>(index));
    return true;
}

bool SimMemberList::contains(SimObject* object) const
{
    return indexOf(object) >= 0;
}

std::int32_t SimMemberList::indexOf(SimObject* object) const
{
    for (std::uint32_t i = 0; i < size(); ++i)
        if ((*this)[i] == object)
            return static_cast<std::int32_t>(i);
    return -1;
}

namespace
{
int compareById(const void* a, const void* b)
{
    const SimObjectId idA = (*static_cast<SimObject* const*>(a))->getId();
    const SimObjectId idB = (*static_cast<SimObject* const*>(b))->getId();
    return idA < idB ? -1 : (idA > idB ? 1 : 0);
}

// The comparison callback of qsort has no context, so the script function's
// name waits here for the length of one sort. Sorts therefore do not nest.
String gSortFunction;

int compareByScript(const void* a, const void* b)
{
    char idA[64];
    char idB[64];
    std::snprintf(idA, sizeof(idA), "%d", static_cast<int>((*static_cast<SimObject* const*>(a))->getId()));
    std::snprintf(idB, sizeof(idB), "%d", static_cast<int>((*static_cast<SimObject* const*>(b))->getId()));
    ScriptValue cells[3];
    cells[0].setText(gSortFunction.c_str());
    cells[1].setText(idA);
    cells[2].setText(idB);
    ScriptValueRef argv[3] = {&cells[0], &cells[1], &cells[2]};
    ScriptValueRef result = Con::executeFunction(3, argv);
    return static_cast<int>(std::strtol(result.getText(), nullptr, 10));
}
} // namespace

void SimMemberList::sortById()
{
    if (size() > 1)
        std::qsort(address(), size(), sizeof(SimObject*), compareById);
}

void SimMemberList::sortByScript(const char* functionName)
{
    gSortFunction = functionName ? functionName : "";
    if (size() > 1)
        std::qsort(address(), size(), sizeof(SimObject*), compareByScript);
    gSortFunction = "";
}
