// Object handles and the member list of sets.
#include "console/sim/simObjectRef.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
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

std::size_t SimMemberList::KeyTable::home(SimObject* object) const
{
    // Fibonacci hashing: the high bits of the product spread aligned pointers.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - mBits));
}

std::int64_t* SimMemberList::KeyTable::find(SimObject* object)
{
    if (mUsed == 0)
        return nullptr;
    const std::size_t mask = mEntries.size() - 1;
    for (std::size_t i = home(object);; i = (i + 1) & mask)
    {
        if (mEntries[i].object == object)
            return &mEntries[i].key;
        if (!mEntries[i].object)
            return nullptr;
    }
}

bool SimMemberList::KeyTable::insert(SimObject* object, std::int64_t key)
{
    if ((mUsed + 1) * 2 > mEntries.size())
        grow();
    const std::size_t mask = mEntries.size() - 1;
    std::size_t i = home(object);
    for (; mEntries[i].object; i = (i + 1) & mask)
        if (mEntries[i].object == object)
            return false;
    mEntries[i] = {object, key};
    ++mUsed;
    return true;
}

void SimMemberList::KeyTable::erase(SimObject* object)
{
    if (mUsed == 0)
        return;
    const std::size_t mask = mEntries.size() - 1;
    std::size_t hole = home(object);
    while (mEntries[hole].object != object)
    {
        if (!mEntries[hole].object)
            return;
        hole = (hole + 1) & mask;
    }
    // Shift back each later entry of the run that may sit in the hole, so
    // that no probe meets an empty entry before its member.
    for (std::size_t next = (hole + 1) & mask; mEntries[next].object; next = (next + 1) & mask)
    {
        const std::size_t wanted = home(mEntries[next].object);
        if (((next - wanted) & mask) >= ((next - hole) & mask))
        {
            mEntries[hole] = mEntries[next];
            hole = next;
        }
    }
    mEntries[hole] = Entry{};
    --mUsed;
}

void SimMemberList::KeyTable::grow()
{
    std::vector<Entry> old;
    old.swap(mEntries);
    mBits = old.empty() ? 3 : mBits + 1;
    mEntries.assign(std::size_t(1) << mBits, Entry{});
    mUsed = 0;
    for (const Entry& entry : old)
        if (entry.object)
            insert(entry.object, entry.key);
}

std::int64_t* SimMemberList::keyOf(SimObject* object) const
{
    // Only a list that keys its members in themselves reads the object: a
    // set may be asked about a pointer whose object has gone (a menu item's
    // submenu deleted on its own), which only its key table can answer.
    if (!mKeysInMembers)
        return mKeys.find(object);
    if (object->mKeyingList == this)
        return &object->mListKey;
    return mKeys.find(object);
}

bool SimMemberList::insertKey(SimObject* object, std::int64_t key)
{
    if (object->mKeyingList == this)
        return false;
    // Listed in the table when its place was taken at the time.
    if (mKeysInMembers && !object->mKeyingList && !mKeys.find(object))
    {
        object->mKeyingList = this;
        object->mListKey = key;
        return true;
    }
    return mKeys.insert(object, key);
}

void SimMemberList::eraseKey(SimObject* object)
{
    if (object->mKeyingList == this)
        object->mKeyingList = nullptr;
    else
        mKeys.erase(object);
}

void SimMemberList::releaseMemberKeys()
{
    for (std::size_t slot = mHead; slot < mSlots.size(); ++slot)
        if (SimObject* member = mSlots[slot]; member && member->mKeyingList == this)
        {
            mKeys.insert(member, member->mListKey);
            member->mKeyingList = nullptr;
        }
    mKeysInMembers = false;
}

bool SimMemberList::append(SimObject* object)
{
    if (!insertKey(object, mBase + static_cast<std::int64_t>(mSlots.size())))
        return false;
    mSlots.push_back(object);
    ++mCount;
    return true;
}

bool SimMemberList::appendOrMoveToEnd(SimObject* object)
{
    if (!contains(object))
        return append(object);
    if (last() != object)
    {
        removeKeepingOrder(object);
        append(object);
    }
    return false;
}

bool SimMemberList::removeKeepingOrder(SimObject* object)
{
    const std::int64_t* key = keyOf(object);
    if (!key)
        return false;
    const auto slot = static_cast<std::size_t>(*key - mBase);
    eraseKey(object);
    if (--mCount == 0)
    {
        mSlots.clear();
        mHead = 0;
        mHoles = 0;
        mBase = 0;
        return true;
    }
    mSlots[slot] = nullptr;
    ++mHoles;
    // A member stays first and last: each hole is trimmed once.
    while (!mSlots.back())
    {
        mSlots.pop_back();
        --mHoles;
    }
    while (!mSlots[mHead])
    {
        ++mHead;
        --mHoles;
    }
    reclaimFront();
    return true;
}

void SimMemberList::reclaimFront()
{
    if (mHead < 64 || mHead * 2 < mSlots.size())
        return;
    mSlots.erase(mSlots.begin(), mSlots.begin() + static_cast<std::ptrdiff_t>(mHead));
    mBase += static_cast<std::int64_t>(mHead);
    mHead = 0;
}

void SimMemberList::closeHoles() const
{
    if (mHoles == 0)
        return;
    std::size_t out = mHead;
    while (mSlots[out])
        ++out;
    const std::size_t firstHole = out;
    for (std::size_t in = out + 1; in < mSlots.size(); ++in)
        if (mSlots[in])
            mSlots[out++] = mSlots[in];
    mSlots.resize(out);
    mHoles = 0;
    renumberFrom(firstHole);
}

void SimMemberList::renumberFrom(std::size_t slot) const
{
    for (; slot < mSlots.size(); ++slot)
        *keyOf(mSlots[slot]) = mBase + static_cast<std::int64_t>(slot);
}

std::int32_t SimMemberList::indexOf(SimObject* object) const
{
    if (!contains(object))
        return -1;
    closeHoles();
    // Closing holes renumbers, so the key is read after it.
    return static_cast<std::int32_t>(*keyOf(object) - mBase - static_cast<std::int64_t>(mHead));
}

void SimMemberList::moveBefore(SimObject* object, SimObject* target)
{
    closeHoles();
    const auto from = static_cast<std::size_t>(*keyOf(object) - mBase);
    const auto to = static_cast<std::size_t>(*keyOf(target) - mBase);
    const auto at = [this](std::size_t slot) { return mSlots.begin() + static_cast<std::ptrdiff_t>(slot); };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to));
    else
        std::rotate(at(to), at(from), at(from + 1));
    renumberFrom(std::min(from, to));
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
    closeHoles();
    if (mCount > 1)
        std::qsort(mSlots.data() + mHead, mCount, sizeof(SimObject*), compareById);
    renumberFrom(mHead);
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

    closeHoles();
    std::unordered_map<SimObjectId, SimObject*> listed;
    for (SimObject* member : *this)
        listed.emplace(member->getId(), member);
    std::vector<SimObject*> ordered;
    ordered.reserve(size());
    std::unordered_set<SimObject*> placed;
    for (SimObjectId id : ids)
    {
        auto found = listed.find(id);
        if (found == listed.end() || !found->second)
            continue;
        ordered.push_back(found->second);
        placed.insert(found->second);
        found->second = nullptr;
    }
    // Members added by the comparator, and unregistered members sharing id
    // 0, keep their places after the sorted ones.
    for (SimObject* member : *this)
        if (placed.find(member) == placed.end())
            ordered.push_back(member);
    std::copy(ordered.begin(), ordered.end(), mSlots.begin() + static_cast<std::ptrdiff_t>(mHead));
    renumberFrom(mHead);
}
