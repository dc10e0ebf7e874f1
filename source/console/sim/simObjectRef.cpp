// Object handles and the member list of sets.
#include "console/sim/simObjectRef.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"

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

/// The script comparator's verdict on two members: negative puts a first.
std::int32_t compareByScript(const char* functionName, SimObjectId a, SimObjectId b)
{
    char idA[16];
    char idB[16];
    std::snprintf(idA, sizeof(idA), "%d", static_cast<int>(a));
    std::snprintf(idB, sizeof(idB), "%d", static_cast<int>(b));
    ScriptValue cells[3];
    cells[0].setText(functionName);
    cells[1].setText(idA);
    cells[2].setText(idB);
    ScriptValueRef argv[3] = {&cells[0], &cells[1], &cells[2]};
    ScriptValueRef result = Con::executeFunction(3, argv);
    return static_cast<std::int32_t>(std::strtol(result.getText(), nullptr, 10));
}

/// Merge sort of ids: whatever the comparator answers (inconsistent or
/// changing verdicts included), it touches only the two given arrays.
void mergeSortIds(std::vector<SimObjectId>& ids, const char* functionName)
{
    std::vector<SimObjectId> scratch(ids.size());
    for (std::size_t width = 1; width < ids.size(); width *= 2)
    {
        for (std::size_t left = 0; left < ids.size(); left += 2 * width)
        {
            const std::size_t middle = std::min(left + width, ids.size());
            const std::size_t right = std::min(left + 2 * width, ids.size());
            std::size_t i = left, j = middle, out = left;
            while (i < middle && j < right)
                scratch[out++] = compareByScript(functionName, ids[j], ids[i]) < 0 ? ids[j++] : ids[i++];
            while (i < middle)
                scratch[out++] = ids[i++];
            while (j < right)
                scratch[out++] = ids[j++];
        }
        ids.swap(scratch);
    }
}
} // namespace

void SimMemberList::sortById()
{
    if (size() > 1)
        std::qsort(address(), size(), sizeof(SimObject*), compareById);
}

void SimMemberList::sortByScript(const char* functionName)
{
    if (size() < 2)
        return;
    // The comparator is script: it may add, remove or delete members while
    // the sort runs. The sort therefore orders a snapshot of ids, and the
    // list is rebuilt from the members that are still listed afterwards.
    const String name(functionName ? functionName : "");
    std::vector<SimObjectId> ids;
    ids.reserve(size());
    for (SimObject* member : *this)
        ids.push_back(member->getId());
    mergeSortIds(ids, name.c_str());

    std::unordered_map<SimObjectId, SimObject*> listed;
    for (SimObject* member : *this)
        listed.emplace(member->getId(), member);
    std::vector<SimObject*> ordered;
    ordered.reserve(size());
    for (SimObjectId id : ids)
    {
        auto found = listed.find(id);
        if (found == listed.end() || !found->second)
            continue;
        ordered.push_back(found->second);
        found->second = nullptr;
    }
    // Members added by the comparator keep their places after the sorted ones.
    for (SimObject* member : *this)
        if (listed[member->getId()] != nullptr)
            ordered.push_back(member);
    for (std::size_t i = 0; i < ordered.size(); ++i)
        (*this)[static_cast<std::uint32_t>(i)] = ordered[i];
}
