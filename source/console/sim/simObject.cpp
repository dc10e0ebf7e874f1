// SimObject: registration, naming, deletion, notification links and flags.
#include "console/sim/simObject.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/engine/typeValidators.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptNumbers.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "console/sim/simDictionary.h"
#include "console/sim/simEvents.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObjectTextForm.h"
#include "console/sim/simPersistID.h"
#include "core/util/chunkAllocator.h"

namespace
{
// Notify links of every object come from here; the blocks live until exit.
struct NotifyPool
{
    ChunkAllocator allocator{SimObject::NotifyBlockSize};
    SimObject::Notify* freeList = nullptr;
};

NotifyPool& notifyPool()
{
    static NotifyPool* pool = new NotifyPool;
    return *pool;
}

SimObject* const kNotInTable = reinterpret_cast<SimObject*>(~std::uintptr_t(0));

InternedString internOrEmpty(const char* text)
{
    return StringTable::get().insert(text ? text : "");
}
} // namespace

namespace
{
// Shared by the class record and the type record; the type record may be
// made during static initialisation, before the class record exists.
constexpr const char* kSimObjectDoc =
    "@brief Base class for almost all objects involved in the simulation.\n\n@ingroup Console\n";
} // namespace

ConcreteClassRep<SimObject> SimObject::sClassRep("SimObject", "TypeSimObject", nullptr, "", kSimObjectDoc);

const EngineTypeInfo* SimObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SimObject, _Private::_ConcreteClassBase<SimObject>>> sType(
        "SimObject", &EngineExportScope::root(), kSimObjectDoc, ConsoleObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimObject::getType() const
{
    return staticGetType();
}

void SimObject::write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    SimObjectText::writeObject(this, stream, tabStop, flags);
}

void SimObject::writeFieldLines(Stream& stream, std::uint32_t tabStop)
{
    SimObjectText::writeFieldLines(this, stream, tabStop);
}

bool SimObject::save(const char* fileName, bool selectedOnly, const char* preAppend)
{
    return SimObjectText::save(this, fileName, selectedOnly, preAppend);
}

SimObject::SimObject() : mNextGroupNameObject(kNotInTable), mNextNameObject(kNotInTable) {}

SimObject::~SimObject()
{
    // An object destroyed without deleteObject must not stay findable.
    if (mFlags & Added)
        removeFromSim();
    // An object deleted while unregistered (never added, or removed and then
    // given new links) must not leave others pointing at it.
    if (mNotifyList || mGroup)
        detachFromOthers();
    if (hadQueuedEvents())
        Sim::cancelPendingEvents(this);
    delete mFieldDictionary;
    mFieldDictionary = nullptr;
    // Releasing the copy source may delete it when it waits for its last reference.
    if (mCopySource)
        mCopySource->unregisterReference(&mCopySource);
    // The record outlives the object while others wait for its UUID.
    if (mPersistentId)
    {
        mPersistentId->setObject(nullptr);
        mPersistentId->decRefCount();
        mPersistentId = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Registration and deletion

void SimObject::writeIdString() const
{
    // "%u" of the id, written by hand.
    static_assert(sizeof(mIdString) >= 11, "an id has up to 10 digits");
    char digits[10];
    const char* const first = ScriptNumbers::writeDigitsBefore(digits + sizeof(digits), mId);
    const auto count = static_cast<std::size_t>(digits + sizeof(digits) - first);
    std::memcpy(mIdString, first, count);
    mIdString[count] = 0;
}

void SimObject::learnClass()
{
    const AbstractClassRep* rep = getClassRep();
    mAddedClassRep = rep;
    setFlag(PlainFieldAccess, rep && rep->hasPlainFieldAccess(typeid(*this)));
    setFlag(PlainMethodRouting, rep && rep->hasPlainMethodRouting(typeid(*this)));
}

bool SimObject::addToSim()
{
    mFlags &= ~(Deleted | Removed);

    SimObjectId forced = 0;
    if (Sim::takeForcedId(forced))
        setId(forced);
    if (mId == 0)
    {
        mId = Sim::takeNextObjectId();
        mIdString[0] = 0;
    }

    if (SimIdDictionary* ids = Sim::getIdDictionary())
        ids->insert(this);
    // Most objects have no name: the name tables hold none of them.
    if (!mObjectName.isNull())
        if (SimNameDictionary* names = Sim::getNameDictionary())
            names->insert(this);

    // An object's class is that of its dynamic type, fixed for its life:
    // learnt once, by its declaration or at its first registration.
    if (!mAddedClassRep)
        learnClass();

    // A script callback of onAdd may delete the object: it stays held
    // until onAdd has returned.
    ++mCallHolds;
    const bool added = onAdd();
    --mCallHolds;
    if (mFlags & DeletePending) [[unlikely]]
    {
        // Deleted by its own onAdd, so out of the simulation already: the
        // registration failed, and the caller disposes of the object as of
        // any refused one. An outer hold still frees it when it ends.
        if (mCallHolds == 0)
            mFlags &= ~(Deleted | DeletePending);
        return false;
    }
    if (!added)
        removeFromSim();
    return added;
}

bool SimObject::addToSim(SimObjectId id)
{
    setId(id);
    return addToSim();
}

bool SimObject::addToSim(const char* name)
{
    assignName(name);
    return addToSim();
}

void SimObject::removeFromSim()
{
    mFlags |= Removed;
    onRemove();
    detachFromOthers();
    if (!mObjectName.isNull())
        if (SimNameDictionary* names = Sim::getNameDictionary())
            names->remove(this);
    if (SimIdDictionary* ids = Sim::getIdDictionary())
        ids->remove(this);
    // Most objects never had an event queued: the queue holds none of theirs.
    if (hadQueuedEvents())
        Sim::cancelPendingEvents(this);
}

void SimObject::detachFromOthers()
{
    // Drop the watches this object made.
    for (Notify* node = mNotifyList; node;)
    {
        Notify* next = node->next;
        if (node->type == Notify::Watching)
        {
            // An object watching itself holds both halves in this list.
            if (next == node->partner)
                next = next->next;
            dropWatch(node, this);
        }
        node = next;
    }

    if (mGroup)
        mGroup->removeObject(this);

    // Tell the watchers and clear the references, front to back. A watcher
    // may change this list from onDeleteNotify, so the head is read afresh.
    while (Notify* node = mNotifyList)
    {
        if (node->type == Notify::WatchedBy)
        {
            auto* watcher = static_cast<SimObject*>(node->ptr);
            dropWatch(node, this);
            watcher->onDeleteNotify(this);
        }
        else
        {
            unlinkNotify(node);
            if (node->type == Notify::ObjectRef)
                *static_cast<SimObject**>(node->ptr) = nullptr;
            freeNotify(node);
        }
    }
}

void SimObject::onDestroy()
{
    mFlags |= Deleted;
    if (mFlags & Added)
        removeFromSim();
}

void SimObject::deleteObject()
{
    if (mFlags & Deleted)
        return;
    // The same path as EngineObject::destroySelf, which SimObject disables.
    onDestroy();
    if (mCallHolds)
    {
        // Engine code still runs on the object: it is gone for everyone
        // else, and its memory goes when the last hold ends.
        mFlags |= DeletePending;
        releaseWeakReferences();
        return;
    }
    freeDeleted();
}

void SimObject::freeDeleted()
{
    IEngineObjectPool* pool = getEngineObjectPool();
    this->~SimObject();
    if (pool)
        pool->freeMemory(this);
}

void SimObject::scheduleDelete()
{
    Sim::queueEvent(this, new SimObjectDeleteEvent, Sim::getCurrentTime() + 1);
}

bool SimObject::onAdd()
{
    mFlags |= Added;
    linkNamespaces();
    return true;
}

void SimObject::onRemove()
{
    mFlags &= ~Added;
    unlinkNamespaces();
}

// ---------------------------------------------------------------------------
// Identity and names

void SimObject::setId(SimObjectId id)
{
    if (mFlags & Added)
    {
        SimIdDictionary* ids = Sim::getIdDictionary();
        if (ids)
            ids->remove(this);
        mId = id == 0 ? Sim::takeNextObjectId() : id;
        if (ids)
            ids->insert(this);
    }
    else
        mId = id;
    mIdString[0] = 0;
}

bool SimObject::assignName(const char* name)
{
    if (!mObjectName.isNull() && !isNameChangeAllowed())
    {
        Con::errorLine("SimObject::assignName - not allowed to change name of object '%s'",
                       mObjectName.c_str());
        return false;
    }
    const InternedString className = getClassNameEntry();
    if (name && !className.isNull() && strcasecmp(name, className.c_str()) == 0)
        Con::errorLine(
            "SimObject::assignName - Assigning name '%s' to instance of object with type '%s'. This "
            "can cause namespace linking issues.",
            className.c_str(), name);

    InternedString newName;
    if (name && *name)
        newName = StringTable::get().insert(name);

    onNameChange(newName.c_str());

    if (mGroup)
        mGroup->mNameDictionary.remove(this);
    if (mFlags & Added)
    {
        unlinkNamespaces();
        if (Sim::getNameDictionary())
            Sim::getNameDictionary()->remove(this);
    }

    mObjectName = newName;

    if (mGroup)
        mGroup->mNameDictionary.insert(this);
    if (mFlags & Added)
    {
        if (Sim::getNameDictionary())
            Sim::getNameDictionary()->insert(this);
        linkNamespaces();
    }
    return true;
}

void SimObject::setInternalName(const char* name)
{
    mInternalName = internOrEmpty(name);
}

void SimObject::setDeclaredName(const char* name)
{
    mDeclaredName = internOrEmpty(name);
}

void SimObject::setFilename(const char* file)
{
    mFilename = internOrEmpty(file);
}

bool SimObject::isChildOfGroup(SimGroup* group) const
{
    if (!group)
        return false;
    if (static_cast<const SimObject*>(group) == this)
        return true;
    for (SimGroup* walk = mGroup; walk; walk = walk->getGroup())
        if (walk == group)
            return true;
    return false;
}

InternedString SimObject::getClassNameEntry() const
{
    const AbstractClassRep* rep = getClassRep();
    return rep ? rep->getClassName() : InternedString();
}

// ---------------------------------------------------------------------------
// Flags

void SimObject::setSelected(bool selected)
{
    if (isSelected() == selected)
        return;
    setFlag(Selected, selected);
    if (selected)
        onSelected();
    else
        onUnselected();
}

bool SimObject::isSelectedInHierarchy() const
{
    if (isSelected())
        return true;
    for (SimGroup* walk = mGroup; walk; walk = walk->getGroup())
        if (walk->isSelected())
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Notification links

SimObject::Notify* SimObject::allocNotify()
{
    NotifyPool& pool = notifyPool();
    Notify* node = pool.freeList;
    if (node)
        pool.freeList = node->next;
    else
        node = static_cast<Notify*>(pool.allocator.alloc(sizeof(Notify)));
    node->type = Notify::Free;
    node->ptr = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
    node->partner = nullptr;
    return node;
}

void SimObject::freeNotify(Notify* notify)
{
    notify->type = Notify::Free;
    notify->ptr = nullptr;
    notify->prev = nullptr;
    notify->partner = nullptr;
    NotifyPool& pool = notifyPool();
    notify->next = pool.freeList;
    pool.freeList = notify;
}

void SimObject::pushNotify(Notify* node)
{
    node->prev = nullptr;
    node->next = mNotifyList;
    if (mNotifyList)
        mNotifyList->prev = node;
    mNotifyList = node;
}

void SimObject::unlinkNotify(Notify* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        mNotifyList = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

void SimObject::dropWatch(Notify* node, SimObject* owner)
{
    // The partner lives in the list of the object the node points at.
    Notify* partner = node->partner;
    owner->unlinkNotify(node);
    static_cast<SimObject*>(node->ptr)->unlinkNotify(partner);
    freeNotify(partner);
    freeNotify(node);
}

SimObject::Notify* SimObject::removeNotify(void* ptr, Notify::Type type)
{
    for (Notify* node = mNotifyList; node; node = node->next)
        if (node->ptr == ptr && node->type == type)
        {
            unlinkNotify(node);
            return node;
        }
    return nullptr;
}

void SimObject::notifyOnDeletionOf(SimObject* other)
{
    if (!other)
        return;
    Notify* watchedBy = allocNotify();
    watchedBy->type = Notify::WatchedBy;
    watchedBy->ptr = this;
    Notify* watching = allocNotify();
    watching->type = Notify::Watching;
    watching->ptr = other;
    watchedBy->partner = watching;
    watching->partner = watchedBy;
    other->pushNotify(watchedBy);
    pushNotify(watching);
}

void SimObject::cancelDeletionNotice(SimObject* other)
{
    if (!other)
        return;
    // A set watches each of its thousands of members, while a member is
    // watched by a few sets: walking both lists in step finds the watch in
    // the time of the shorter walk; when that one ends without a match there
    // is no watch. Both halves of a watch are pushed together, so the first
    // match in either list is the first in the other.
    for (Notify *watched = other->mNotifyList, *watching = mNotifyList; watched && watching;
         watched = watched->next, watching = watching->next)
    {
        if (watched->type == Notify::WatchedBy && watched->ptr == this)
        {
            dropWatch(watched, other);
            return;
        }
        if (watching->type == Notify::Watching && watching->ptr == other)
        {
            dropWatch(watching, this);
            return;
        }
    }
}

void SimObject::registerReference(SimObject** slot)
{
    Notify* node = allocNotify();
    node->type = Notify::ObjectRef;
    node->ptr = slot;
    pushNotify(node);
}

void SimObject::unregisterReference(SimObject** slot)
{
    if (Notify* node = removeNotify(slot, Notify::ObjectRef))
        freeNotify(node);
    if (!isAutoDeleted() || isDeleted())
        return;
    for (Notify* walk = mNotifyList; walk; walk = walk->next)
        if (walk->type == Notify::ObjectRef)
            return;
    deleteObject();
}

void SimObject::setCopySource(SimObject* object)
{
    if (mCopySource)
        mCopySource->unregisterReference(&mCopySource);
    mCopySource = object;
    if (mCopySource)
        mCopySource->registerReference(&mCopySource);
}

// ---------------------------------------------------------------------------
// Dynamic fields

InternedString SimObject::joinedFieldName(InternedString slotName, const char* array)
{
    // Every indexed field read and write (%node.child[%i]) names one, and
    // a script names the same few again and again: the joined names of
    // short indexes are remembered by the name and the index's bytes, in
    // places spread by the name's hash and every byte of the index, enough
    // for a loop over a few hundred elements to find each one's. An
    // answer holds for good while no text of the table has a second
    // spelling (then each text has one entry, which never goes); otherwise
    // the table decides each time which spelling a text finds.
    struct Remembered
    {
        const char* base;
        InternedString joined;
        std::uint32_t indexLength;
        char index[12];
    };
    static thread_local Remembered remembered[256];
    const char* base = slotName.isNull() ? "" : slotName.c_str();
    // The index's bytes, zero-padded, measured and copied in one pass: an
    // index is a digit or two, and the padded copy compares as a whole.
    char index[sizeof(Remembered::index)] = {};
    static_assert(sizeof(index) == 12, "read as one word and a half below");
    std::size_t arrayLength = 0;
    while (arrayLength < sizeof(index) && array[arrayLength])
    {
        index[arrayLength] = array[arrayLength];
        ++arrayLength;
    }
    if (arrayLength == sizeof(index))
        arrayLength += std::strlen(array + arrayLength);
    StringTable& table = StringTable::get();
    const bool memoable = arrayLength < sizeof(Remembered::index) && !table.hasCaseVariants();
    Remembered* slot = nullptr;
    if (memoable)
    {
        // Keyed by the name's text, not its address: which names share a
        // place does not move with where the heap put them.
        std::uint64_t head;
        std::uint32_t tail;
        std::memcpy(&head, index, sizeof(head));
        std::memcpy(&tail, index + sizeof(head), sizeof(tail));
        const std::uint64_t named = slotName.isNull() ? 0 : StringTable::hashOfEntry(base);
        const std::uint64_t key = (head ^ (std::uint64_t(tail) << 32 | named)) * 0x9E3779B97F4A7C15ull +
                                  (named ^ tail) * 0xC2B2AE3D27D4EB4Full;
        slot = &remembered[key >> 56];
        if (slot->base == base && slot->indexLength == arrayLength &&
            std::memcmp(slot->index, index, sizeof(index)) == 0)
            return slot->joined;
    }
    // Joined in place: the interpreter's index texts are short.
    const std::size_t baseLength = std::strlen(base);
    char joined[320];
    InternedString name;
    if (baseLength + arrayLength >= sizeof(joined))
    {
        const String whole = String(base) + array;
        name = table.insert(whole.c_str());
    }
    else
    {
        std::memcpy(joined, base, baseLength);
        std::memcpy(joined + baseLength, array, arrayLength + 1);
        name = table.insertn(joined, baseLength + arrayLength);
    }
    if (slot && !table.hasCaseVariants())
    {
        slot->base = base;
        slot->joined = name;
        slot->indexLength = static_cast<std::uint32_t>(arrayLength);
        std::memcpy(slot->index, index, sizeof(index));
    }
    return name;
}

namespace
{
const AbstractClassRep::Field* findStaticField(const SimObject* object, InternedString name)
{
    const AbstractClassRep* rep = object->getClassRep();
    return rep ? rep->lookupField(name) : nullptr;
}

/// The text a field's element reads as: through the type, then the getter.
/// A field without storage reads through its getter alone.
const char* readElement(SimObject* object, const AbstractClassRep::Field& field, std::uint32_t index)
{
    const char* text =
        field.noStorage ? ""
                        : Con::getTypedValueText(field.type, reinterpret_cast<char*>(object) + field.offset,
                                                 index, field.table, field.flags);
    if (field.getter)
        text = field.getter(object, text);
    return text;
}

/// Prepares the value into one buffer, copies it into a second and asks the
/// field's setter with that copy; true when the value is then to be stored
/// through the type. Both buffers hold the whole value, and what a file-name
/// type's expansion adds to it: a setter never sees a cut value.
bool askSetter(SimObject* object, const AbstractClassRep::Field& field, const char* array, const char* value)
{
    if (!field.setter)
        return true;
    const std::size_t length = value ? std::strlen(value) : 0;
    const std::size_t size = std::max<std::size_t>(2048, length + 1 + Con::PathBufferSize);
    if (size > 0xFFFFFFFFu)
        return false;
    // Every object given a class or a name comes here: a value of common
    // length is prepared on the stack, and the preparation terminates what
    // it writes, so nothing is cleared first.
    char local[2048 + Con::PathBufferSize];
    std::vector<char> large;
    char* prepared = local;
    if (size > sizeof(local))
    {
        large.resize(size);
        prepared = large.data();
    }
    prepared[0] = '\0';
    ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
    const char* prep = type ? type->prepData(value, prepared, static_cast<std::uint32_t>(size)) : value;
    std::string copy(prep ? prep : "");
    return field.setter(object, array, copy.data());
}
} // namespace

namespace
{
/// getDataField past the memo: static fields first, then the dictionary
/// (whose finding for a plain name is remembered).
[[gnu::noinline]] const char* findDataField(SimObject* object, InternedString slotName, const char* array)
{
    SimFieldDictionary* dictionary = object->getFieldDictionary();
    // Whether the name is a static field, looked up once: most reads are of
    // dynamic fields, and the memo below needs the same answer.
    bool staticLooked = false;
    if (object->getFlags() & SimObject::StaticFieldsModifiable)
    {
        staticLooked = true;
        if (const AbstractClassRep::Field* field = findStaticField(object, slotName))
        {
            if (field->isMarker())
                return "";
            const long index = array ? std::strtol(array, nullptr, 10) : -1;
            if (index == -1)
                return field->elementCount == 1 ? readElement(object, *field, 0) : "";
            if (index < 0 || index >= field->elementCount)
                return "";
            return readElement(object, *field, static_cast<std::uint32_t>(index));
        }
    }
    if ((object->getFlags() & SimObject::DynamicFieldsModifiable) && dictionary)
    {
        if (!array)
        {
            SimFieldDictionary::Entry* entry = dictionary->findDynamicField(slotName);
            if (!slotName.isNull() && (staticLooked || !findStaticField(object, slotName)))
                dictionary->fieldMemo(slotName) = {dictionary, dictionary->getVersion(), slotName.c_str(),
                                                   entry};
            return entry && entry->value() ? entry->value() : "";
        }
        if (const char* value = dictionary->getFieldValue(SimObject::joinedFieldName(slotName, array)))
            return value;
    }
    return "";
}
} // namespace

const char* SimObject::getDataField(InternedString slotName, const char* array)
{
    if (!array && mFieldDictionary && (mFlags & DynamicFieldsModifiable))
        if (const SimFieldDictionary::FieldMemo* memo = mFieldDictionary->heldFieldMemo(slotName))
            return memo->entry && memo->entry->value() ? memo->entry->value() : "";
    return findDataField(this, slotName, array);
}

void SimObject::setDataField(InternedString slotName, const char* array, const char* value)
{
    // A field that exists takes a value that fits its buffer in place.
    if (!array && mFieldDictionary && (mFlags & DynamicFieldsModifiable))
        if (const SimFieldDictionary::FieldMemo* memo = mFieldDictionary->heldFieldMemo(slotName))
            if (mFieldDictionary->replaceValueInPlace(memo->entry, value))
            {
                onDynamicModified(slotName.c_str(), value);
                return;
            }
    if (mFlags & StaticFieldsModifiable)
    {
        if (const AbstractClassRep::Field* field = findStaticField(this, slotName))
        {
            if (field->isMarker())
                return;
            const long index = array ? std::strtol(array, nullptr, 10) : 0;
            void* storage = reinterpret_cast<char*>(this) + field->offset;
            if (index >= 0 && index < field->elementCount &&
                askSetter(this, *field, array, value ? value : "") && !field->noStorage)
            {
                const char* argv[1] = {value ? value : ""};
                Con::setTypedValue(field->type, storage, static_cast<std::uint32_t>(index), 1, argv,
                                   field->table, field->flags);
            }
            // The validator is told of every write, also one to an index
            // outside the field, which stores nothing: it then checks the
            // field's first element.
            if (field->validator && !field->noStorage)
            {
                const ConsoleBaseType* type = ConsoleBaseType::getType(field->type);
                const long checked = index >= 0 && index < field->elementCount ? index : 0;
                if (type)
                    field->validator->validateType(this, static_cast<char*>(storage) +
                                                             checked * type->getTypeSize());
            }
            onStaticModified(slotName.c_str(), value);
            return;
        }
    }
    if (!(mFlags & DynamicFieldsModifiable))
        return;
    if (!mFieldDictionary)
        mFieldDictionary = new SimFieldDictionary;
    if (!array)
    {
        mFieldDictionary->setFieldValue(slotName, value);
        onDynamicModified(slotName.c_str(), value);
        return;
    }
    const InternedString name = joinedFieldName(slotName, array);
    mFieldDictionary->setFieldValue(name, value);
    onDynamicModified(name.c_str(), value);
}

const char* SimObject::readDataField(InternedString slotName, const char* array)
{
    if (const SimFieldDictionary::FieldMemo* memo = plainFieldMemo(slotName, array))
        return memo->entry && memo->entry->value() ? memo->entry->value() : "";
    return getDataField(slotName, array);
}

void SimObject::writeDataField(InternedString slotName, const char* array, const char* value)
{
    if (const SimFieldDictionary::FieldMemo* memo = plainFieldMemo(slotName, array))
        if (mFieldDictionary->replaceValueInPlace(memo->entry, value))
            return;
    setDataField(slotName, array, value);
}

std::int32_t SimObject::getDataFieldType(InternedString slotName)
{
    if (const AbstractClassRep::Field* field = findStaticField(this, slotName))
        return field->type;
    return mFieldDictionary ? mFieldDictionary->getFieldType(slotName) : 0;
}

void SimObject::setDataFieldType(std::int32_t typeId, InternedString slotName, const char* array)
{
    if (!mFieldDictionary)
        return;
    mFieldDictionary->setFieldType(array && *array ? joinedFieldName(slotName, array) : slotName, typeId);
    onDynamicModified(slotName.c_str(), mFieldDictionary->getFieldValue(slotName));
}

void SimObject::assignFieldsFrom(SimObject* source)
{
    if (!source)
        return;
    const AbstractClassRep* sourceRep = source->getClassRep();
    const AbstractClassRep* rep = getClassRep();
    bool related = false;
    for (const AbstractClassRep* walk = rep; walk && sourceRep; walk = walk->getParentClass())
        if (walk == sourceRep)
            related = true;

    if (!related)
        Con::errorLine(
            "SimObject::assignFieldsFrom() - cannot assigned fields from object of type '%s' to object "
            "of type '%s'",
            source->getClassName(), getClassName());
    else
    {
        const InternedString nameField = StringTable::get().insert("name");
        const InternedString persistentIdField = StringTable::get().insert("persistentId");
        for (const AbstractClassRep::Field& field : sourceRep->getFieldList())
        {
            if (field.isMarker() || field.name == nameField || field.name == persistentIdField)
                continue;
            for (std::int32_t i = 0; i < field.elementCount; ++i)
            {
                const char* text = readElement(source, field, static_cast<std::uint32_t>(i));
                if (!text)
                    continue;
                if (*text && !fieldWriteFilter(field.name, text))
                    continue;
                // The type's text lives in a shared buffer: keep a copy.
                const String value(text);
                if (!askSetter(this, field, nullptr, value.c_str()) || field.noStorage)
                    continue;
                const char* argv[1] = {value.c_str()};
                Con::setTypedValue(field.type, reinterpret_cast<char*>(this) + field.offset,
                                   static_cast<std::uint32_t>(i), 1, argv, field.table, field.flags);
            }
        }
    }
    assignDynamicFieldsFrom(source);
}

bool SimObject::setFieldByName(const char* fieldName, const char* value)
{
    if (!fieldName || !*fieldName || !value)
        return false;
    const InternedString name = StringTable::get().lookup(fieldName);
    const AbstractClassRep::Field* field = name.isNull() ? nullptr : findStaticField(this, name);
    if (!field || field->isMarker())
        return false;
    if (field->noStorage)
    {
        // Nothing to store into: the setter is the field.
        (void)askSetter(this, *field, nullptr, value);
        return true;
    }
    const char* argv[1] = {value};
    Con::setTypedValue(field->type, reinterpret_cast<char*>(this) + field->offset, 0, 1, argv, field->table,
                       field->flags);
    return true;
}

void SimObject::assignDynamicFieldsFrom(SimObject* source)
{
    if (!source || !source->mFieldDictionary)
        return;
    if (!mFieldDictionary)
        mFieldDictionary = new SimFieldDictionary;
    mFieldDictionary->assignFrom(source->mFieldDictionary);
}

bool SimObject::isField(InternedString fieldName, bool includeStatic, bool includeDynamic)
{
    if (includeStatic)
        if (const AbstractClassRep::Field* field = findStaticField(this, fieldName))
            if (!field->isMarker())
                return true;
    return includeDynamic && mFieldDictionary && mFieldDictionary->findDynamicField(fieldName);
}

bool SimObject::fieldWriteFilter(InternedString slotName, const char* value)
{
    if (!value || !*value)
        return false;
    const char* name = slotName.c_str();
    if (!name)
        return true;
    if (strcasecmp(name, "owner") == 0 || strcasecmp(name, "parentGroup") == 0 ||
        strcasecmp(name, "name") == 0 || strcasecmp(name, "className") == 0)
        return false;
    if ((strcasecmp(name, "hidden") == 0 || strcasecmp(name, "locked") == 0) &&
        !(strcasecmp(value, "true") == 0 || std::strtol(value, nullptr, 10) != 0))
        return false;
    return true;
}

bool SimObject::isMethod(const char* methodName)
{
    if (!methodName || !*methodName || !mNameSpace)
        return false;
    return mNameSpace->findEntry(StringTable::get().insert(methodName)) != nullptr;
}

// ---------------------------------------------------------------------------
// Namespaces

Namespace* SimObject::getClassRepNamespace() const
{
    const AbstractClassRep* rep = getClassRep();
    return rep ? rep->getNamespace() : nullptr;
}

void SimObject::linkNamespaces()
{
    if (mNameSpace)
    {
        Con::warnLine("SimObject::linkNamespaces -- Namespace linkage already in place %s",
                      mNameSpace->mName.c_str() ? mNameSpace->mName.c_str() : "");
        return;
    }
    Namespace* parent = getClassRepNamespace();

    if (!mSuperClassName.isNull() && *mSuperClassName.c_str())
    {
        Namespace* superNs = Namespace::find(mSuperClassName);
        Namespace* root = superNs->getPackageRoot();
        if (!root->mParent)
            (void)superNs->linkToParent(parent); // a refusal prints its own error
        else
        {
            // Already linked by another object: count this one on every
            // namespace of the chain up to the class's own.
            for (Namespace* walk = superNs; walk && walk != parent; walk = walk->mParent)
                if (walk->mPackage.isNull())
                    ++walk->mRefCountToParent;
        }
        parent = superNs;
    }

    if (!mClassName.isNull() && *mClassName.c_str())
    {
        Namespace* classNs = Namespace::find(mClassName);
        if (classNs->linkToParent(parent))
            parent = classNs;
        else
            mClassName = InternedString();
    }

    if (!mObjectName.isNull())
    {
        Namespace* nameNs = Namespace::find(mObjectName);
        if (nameNs->linkToParent(parent))
            parent = nameNs;
    }
    mNameSpace = parent;
}

void SimObject::unlinkNamespaces()
{
    if (!mNameSpace)
        return;
    Namespace* classRoot = getClassRepNamespace();
    if (!mSuperClassName.isNull() && *mSuperClassName.c_str())
    {
        for (Namespace* walk = Namespace::find(mSuperClassName); walk && walk != classRoot;)
        {
            Namespace* next = walk->mParent;
            if (walk->mPackage.isNull())
                (void)walk->unlinkClass(nullptr); // never refused without a parent to check
            walk = next;
        }
    }
    if (!mClassName.isNull() && *mClassName.c_str())
        (void)Namespace::find(mClassName)->unlinkClass(nullptr);
    if (!mObjectName.isNull())
        (void)mNameSpace->unlinkClass(nullptr);
    mNameSpace = nullptr;
}

void SimObject::setClassNamespace(const char* name)
{
    const InternedString newName = StringTable::get().insert(name ? name : "");
    if (newName == mClassName)
        return;
    const InternedString previous = mClassName;
    const bool added = (mFlags & Added) != 0;
    if (added)
        unlinkNamespaces();
    mClassName = newName;
    if (!added)
        return;
    linkNamespaces();
    if (mClassName != newName)
    {
        // The new class namespace has another parent: go back to the old one.
        unlinkNamespaces();
        mClassName = previous;
        linkNamespaces();
    }
}

void SimObject::setSuperClassNamespace(const char* name)
{
    const InternedString newName = StringTable::get().insert(name ? name : "");
    if (newName == mSuperClassName)
        return;
    const bool added = (mFlags & Added) != 0;
    if (added)
        unlinkNamespaces();
    mSuperClassName = newName;
    if (added)
        linkNamespaces();
}

bool SimObject::isInNamespaceHierarchy(const char* name) const
{
    if (!name)
        return false;
    for (Namespace* walk = mNameSpace; walk; walk = walk->mParent)
        if (walk->mName.c_str() && strcasecmp(walk->mName.c_str(), name) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Copies and descriptions

SimObject* SimObject::clone()
{
    const AbstractClassRep* rep = getClassRep();
    ConsoleObject* instance = rep ? rep->create() : nullptr;
    if (!instance)
        return nullptr;
    auto* copy = dynamic_cast<SimObject*>(instance);
    if (!copy)
    {
        delete instance;
        return nullptr;
    }
    copy->assignFieldsFrom(this);
    copy->assignName(Sim::getUniqueName(mObjectName.c_str()).c_str());
    if (!copy->addToSim())
    {
        copy->deleteObject();
        return nullptr;
    }
    if (mGroup)
        mGroup->addObject(copy);
    return copy;
}

String SimObject::describeClass() const
{
    String text = EngineObject::describeClass();
    if (mId)
        text = String::format("%s|id: %i", text.c_str(), static_cast<int>(mId));
    if (!mObjectName.isNull())
        text = String::format("%s|name: %s", text.c_str(), mObjectName.c_str());
    if (!mInternalName.isNull())
        text = String::format("%s|internal: %s", text.c_str(), mInternalName.c_str());
    if (mNameSpace)
        text = String::format("%s|nspace: %s", text.c_str(), mNameSpace->mName.c_str());
    if (mGroup)
    {
        const char* groupName = mGroup->getName().c_str();
        text = String::format("%s|group: %s", text.c_str(), groupName ? groupName : "(null)");
    }
    if (mCopySource)
    {
        const char* copyName = mCopySource->getName().c_str();
        text = String::format("%s|copy: %s", text.c_str(), copyName ? copyName : "(null)");
    }
    if (mPersistentId)
        text = String::format("%s|pid: %s", text.c_str(), mPersistentId->getUUID().toString().c_str());
    return text;
}

String SimObject::debugDescription(const char* format, std::va_list args) const
{
    String message = String::formatV(format, args);
    const InternedString className = getClassNameEntry();
    return String::format("%s - %s(%i) - %s", className.isNull() ? "UnknownClass" : className.c_str(),
                          mObjectName.isNull() ? "Unnamed" : mObjectName.c_str(), static_cast<int>(mId),
                          message.c_str());
}

void SimObject::dumpGroupHierarchy()
{
    const InternedString className = getClassNameEntry();
    Con::warnLine("[%i] %s - %s ->", static_cast<int>(mId), className.isNull() ? "" : className.c_str(),
                  mObjectName.isNull() ? "" : mObjectName.c_str());
    if (mGroup)
        mGroup->dumpGroupHierarchy();
}

// ---------------------------------------------------------------------------
// Script fields

namespace
{
bool parseFlag(const char* text)
{
    return text && (strcasecmp(text, "true") == 0 || std::strtol(text, nullptr, 10) != 0);
}

bool setNameField(void* object, const char*, const char* data)
{
    auto* simObject = static_cast<SimObject*>(object);
    if (simObject->isProperlyAdded())
        simObject->assignName(data);
    return false;
}

const char* getNameField(void* object, const char*)
{
    const char* name = static_cast<SimObject*>(object)->getName().c_str();
    return name ? name : "";
}

bool setParentGroup(void* object, const char*, const char* data)
{
    auto* simObject = static_cast<SimObject*>(object);
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject(data)))
        group->addObject(simObject);
    return false;
}

bool setClass(void* object, const char*, const char* data)
{
    static_cast<SimObject*>(object)->setClassNamespace(data);
    return false;
}

bool setSuperClass(void* object, const char*, const char* data)
{
    static_cast<SimObject*>(object)->setSuperClassNamespace(data);
    return false;
}

bool setHiddenField(void* object, const char*, const char* data)
{
    static_cast<SimObject*>(object)->setHidden(parseFlag(data));
    return false;
}

const char* getHiddenField(void* object, const char*)
{
    return static_cast<SimObject*>(object)->isHidden() ? "1" : "0";
}

bool setLockedField(void* object, const char*, const char* data)
{
    static_cast<SimObject*>(object)->setLocked(parseFlag(data));
    return false;
}

const char* getLockedField(void* object, const char*)
{
    return static_cast<SimObject*>(object)->isLocked() ? "1" : "0";
}

bool setCanSaveField(void* object, const char*, const char* data)
{
    static_cast<SimObject*>(object)->setCanSave(parseFlag(data));
    return false;
}

const char* getCanSaveField(void* object, const char*)
{
    return static_cast<SimObject*>(object)->getCanSave() ? "1" : "0";
}
} // namespace

void SimObject::registerFields()
{
    // "hidden", "locked" and "canSave" live in the flags word: their setters
    // store them and their getters read them, so the type only ever reads a
    // real bool (never written) at the offset they are given.
    const std::int32_t flagFieldOffset = fieldOffset(&SimObject::mCanSaveFieldDictionary);

    addGuardedField("name", TypeName, fieldOffset(&SimObject::mObjectName), setNameField, getNameField,
                    "Optional global name of this object.");

    beginFieldGroup("Object");
    addTypedField("internalName", TypeString, fieldOffset(&SimObject::mInternalName),
                  "Optional name that may be used to lookup this object within a SimSet.");
    addGuardedField("parentGroup", ConcreteClassRep<SimObject>::getTypeId(), fieldOffset(&SimObject::mGroup),
                    setParentGroup, nullptr, "Group hierarchy parent of the object.");
    addGuardedField("class", TypeString, fieldOffset(&SimObject::mClassName), setClass, nullptr,
                    "Script class of object.");
    addGuardedField("superClass", TypeString, fieldOffset(&SimObject::mSuperClassName), setSuperClass,
                    nullptr, "Script super-class of object.");
    addGuardedField("className", TypeString, fieldOffset(&SimObject::mClassName), setClass, nullptr, nullptr,
                    1, "Script class of object.", 1);
    endFieldGroup("Object");

    beginFieldGroup("Editing");
    addGuardedField("hidden", TypeBool, flagFieldOffset, setHiddenField, getHiddenField,
                    "Whether the object is visible.");
    addGuardedField("locked", TypeBool, flagFieldOffset, setLockedField, getLockedField,
                    "Whether the object can be edited.");
    endFieldGroup("Editing");

    beginFieldGroup("Persistence");
    addGuardedField(
        "canSave", TypeBool, flagFieldOffset, setCanSaveField, getCanSaveField,
        "Whether the object can be saved out. If false, the object is purely transient in nature.");
    addTypedField("canSaveDynamicFields", TypeBool, fieldOffset(&SimObject::mCanSaveFieldDictionary),
                  "True if dynamic fields (added at runtime) should be saved. Defaults to true.");
    addGuardedField("persistentId", TypePID, fieldOffset(&SimObject::mPersistentId), setPersistentIdField,
                    nullptr, "The universally unique identifier for the object.");
    endFieldGroup("Persistence");
}

// ---------------------------------------------------------------------------
// Prefixed field access and class queries

void SimObject::setDataFieldTypeByName(InternedString slotName, const char* typeName)
{
    if (mFieldDictionary)
        mFieldDictionary->setFieldType(slotName, typeName);
}

const char* SimObject::getDataFieldPrefix(InternedString slotName)
{
    const AbstractClassRep::Field* field = findStaticField(this, slotName);
    ConsoleBaseType* type = field && !field->isMarker() ? ConsoleBaseType::getType(field->type) : nullptr;
    const char* prefix = type ? type->typePrefix().c_str() : nullptr;
    return prefix ? prefix : "";
}

const char* SimObject::getPrefixedDataField(InternedString slotName, const char* array)
{
    const char* value = getDataField(slotName, array);
    if (!*value)
        return "";
    // One shared buffer, grown in 2 KB steps, overwritten by the next call.
    static char* buffer = nullptr;
    static std::size_t capacity = 0;
    const char* prefix = getDataFieldPrefix(slotName);
    const std::size_t needed = std::strlen(prefix) + std::strlen(value) + 1;
    if (needed > capacity)
    {
        const std::size_t grown = (needed + 2047) / 2048 * 2048;
        char* larger = static_cast<char*>(std::realloc(buffer, grown));
        if (!larger)
            return "";
        buffer = larger;
        capacity = grown;
    }
    std::snprintf(buffer, capacity, "%s%s", prefix, value);
    return buffer;
}

void SimObject::setPrefixedDataField(InternedString slotName, const char* value)
{
    const char* prefix = getDataFieldPrefix(slotName);
    const std::size_t length = std::strlen(prefix);
    if (value && *value && length && strncasecmp(value, prefix, length) == 0)
        value += length;
    setDataField(slotName, nullptr, value);
}

bool SimObject::isMemberOfClass(const char* className) const
{
    if (!className)
        return false;
    for (const AbstractClassRep* walk = getClassRep(); walk; walk = walk->getParentClass())
        if (strcasecmp(walk->getClassName().c_str(), className) == 0)
            return true;
    return false;
}

void SimObject::dumpClassHierarchy()
{
    for (const AbstractClassRep* walk = getClassRep(); walk; walk = walk->getParentClass())
        Con::warnLine("%s ->", walk->getClassName().c_str());
}

void SimObject::copyScriptClassesTo(SimObject* target)
{
    if (!target)
        return;
    // Relinking the target (rather than this object, which is linked
    // already) gives it the chain its new names describe.
    const bool added = target->isProperlyAdded();
    if (added)
        target->unlinkNamespaces();
    target->mClassName = mClassName;
    target->mSuperClassName = mSuperClassName;
    if (added)
        target->linkNamespaces();
}
