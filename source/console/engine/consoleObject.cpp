// Class records, the field lists they collect, class lookup and network class
// ids, ConsoleObject, and the script functions that query the registry.
#include "console/engine/consoleObject.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>
#include <strings.h>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/engine/typeValidators.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/stringStack.h"
#include "console/sim/simObject.h"
#include "core/strings/stringFunctions.h"

using _Private::_AbstractClassBase;

namespace
{
// The fields of the class whose registerFields runs; filled only during initializeAll.
Vector<AbstractClassRep::Field>& tempFieldList()
{
    static Vector<AbstractClassRep::Field> list;
    return list;
}

// True while a record that keeps its fields from an earlier start-up runs its
// registration again.
bool gFieldsAlreadyMade = false;

// A class's fields are the same at every start-up (its registration names
// only fixed names, offsets, types and functions), and making them was most
// of a start-up's time. So the first start-up's list and index are set aside
// at shutdown and taken up again by the next start-up, whose registration
// runs only for what it does besides adding fields (console variables and
// constants): the field calls add nothing then.
struct MadeFields
{
    std::vector<AbstractClassRep::FieldRun> runs;
    std::vector<AbstractClassRep::Field> own;
    bool listMade = false;
    AbstractClassRep::FieldList list;
    Vector<std::uint32_t> slots;
    /// What each removeField of the first registration answered, in order:
    /// the same registration asks the same questions in the same order.
    Vector<bool> removeAnswers;
};

std::unordered_map<const AbstractClassRep*, MadeFields>& madeFields()
{
    // Never destroyed: what it keeps serves a later start-up in the same
    // process, and freeing its thousands of pieces one by one was a sixth
    // of an empty script's exit.
    static auto* made = new std::unordered_map<const AbstractClassRep*, MadeFields>();
    return *made;
}

// The made fields of the record whose registration runs in initializeAll,
// and how many of its recorded removeField answers a repeat has given.
MadeFields* gRegistering = nullptr;
std::uint32_t gAnswersGiven = 0;

// One table per (group, kind), ordered by class id.
struct ClassTable
{
    Vector<AbstractClassRep*> classes;
    std::uint32_t bitSize = 0;
};

ClassTable gClassTables[AbstractClassRep::GroupCount][AbstractClassRep::KindCount];

// Every class registers its parent's fields again, so registration interns
// the same few thousand names, passed as the same texts, tens of thousands of
// times. A slot chosen by the texts' addresses remembers the entry interned
// there last; it is taken when it spells the name exactly, which is what the
// table answers: until a text is interned with its case kept, an entry is the
// only spelling of its text. Only the spelling decides, never the addresses.
// spelledAsText, when given, is set true when the entry is known to spell
// the text exactly (a remembered entry was checked against it), and false
// when the caller has to compare.
InternedString internRegistered(const char* text, const void* first, const void* second,
                                bool* spelledAsText = nullptr)
{
    static InternedString sRecent[8192];
    StringTable& names = StringTable::get();
    if (spelledAsText)
        *spelledAsText = false;
    if (names.hasCaseVariants())
        return names.insert(text);
    const auto key = reinterpret_cast<std::uintptr_t>(first) * 31u + reinterpret_cast<std::uintptr_t>(second);
    InternedString& recent = sRecent[(static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 51];
    if (recent.isNull() || std::strcmp(recent.c_str(), text) != 0)
        recent = names.insert(text);
    else if (spelledAsText)
        *spelledAsText = true;
    return recent;
}

// Group and array names with blanks replaced, then the marker suffix.
InternedString decoratedName(const char* name, const char* suffix)
{
    // Every class start-up makes these for each of its groups: the common
    // short names are put together without a heap text.
    const std::size_t nameLength = name ? std::strlen(name) : 0;
    const std::size_t suffixLength = std::strlen(suffix);
    char shortText[256];
    if (nameLength + suffixLength < sizeof(shortText))
    {
        for (std::size_t i = 0; i < nameLength; ++i)
            shortText[i] = name[i] == ' ' ? '_' : name[i];
        std::memcpy(shortText + nameLength, suffix, suffixLength + 1);
        return internRegistered(shortText, name, suffix);
    }
    String text(name ? name : "");
    text.replace(' ', '_');
    text += suffix;
    return StringTable::get().insert(text.c_str());
}

/// A lasting copy of a field name spelled otherwise than its interned entry.
const char* keptSpelling(const char* text)
{
    static std::unordered_set<std::string> sSpellings;
    return sSpellings.insert(text).first->c_str();
}

AbstractClassRep::Field& appendField(const char* name)
{
    // Every class adds its ancestors' fields again: tens of thousands of
    // fields at each start-up, made in place in the list.
    Vector<AbstractClassRep::Field>& list = tempFieldList();
    list.increment();
    AbstractClassRep::Field& field = list.last();
    const char* text = name ? name : "";
    bool spelledAsText = false;
    field.name = internRegistered(text, text, nullptr, &spelledAsText);
    field.spelling = spelledAsText || std::strcmp(field.name.c_str(), text) == 0 ? field.name.c_str()
                                                                                  : keptSpelling(text);
    return field;
}

// A group or array marker, kept without its name: every class start-up
// adds a few dozen of them again with its ancestors' fields, and a class
// whose list is never asked for never needs their names. The name follows
// from the group's text and the marker's kind (see markerName) and is given
// when the list is made.
AbstractClassRep::Field& appendMarker(const char* groupName, std::int32_t type)
{
    Vector<AbstractClassRep::Field>& list = tempFieldList();
    list.increment();
    AbstractClassRep::Field& field = list.last();
    field.groupName = groupName;
    field.type = type;
    return field;
}

/// True for a group or array marker still without its name.
bool isUnnamedMarker(const AbstractClassRep::Field& field)
{
    return field.name.isNull() && field.type >= AbstractClassRep::ArrayBeginMarker &&
           field.type <= AbstractClassRep::GroupEndMarker;
}

/// The name of a group or array marker: the group's text with blanks
/// replaced, then the suffix of its kind.
InternedString markerName(const AbstractClassRep::Field& field)
{
    const char* suffix = "_endgroup";
    if (field.type == AbstractClassRep::GroupBeginMarker)
        suffix = "_begingroup";
    else if (field.type == AbstractClassRep::ArrayBeginMarker)
        suffix = "_beginarray";
    else if (field.type == AbstractClassRep::ArrayEndMarker)
        suffix = "_endarray";
    return decoratedName(field.groupName, suffix);
}

const EnumTable* enumTableOf(std::int32_t type)
{
    const ConsoleBaseType* consoleType = ConsoleBaseType::getType(type);
    const EngineTypeInfo* engineType = consoleType ? consoleType->getEngineTypeInfo() : nullptr;
    return engineType ? engineType->getEnumTable() : nullptr;
}

// Not networked first, then objects, datablocks and events; within a kind by
// name in natural order, without case. Network class ids depend on this order.
bool classOrder(const AbstractClassRep* a, const AbstractClassRep* b)
{
    if (a->getClassKind() != b->getClassKind())
        return a->getClassKind() < b->getClassKind();
    return compareNaturalNoCase(a->getClassName().c_str(), b->getClassName().c_str()) < 0;
}

const char* joinClassNames(Vector<AbstractClassRep*>& classes)
{
    std::sort(classes.begin(), classes.end(), classOrder);
    std::size_t length = 0;
    for (AbstractClassRep* rep : classes)
        length += std::strlen(rep->getClassName().c_str()) + 1;
    char* buffer = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(length + 2048));
    if (!buffer)
        return "";
    char* out = buffer;
    for (std::uint32_t i = 0; i < classes.size(); ++i)
    {
        if (i > 0)
            *out++ = '\t';
        const char* name = classes[i]->getClassName().c_str();
        const std::size_t n = std::strlen(name);
        std::memcpy(out, name, n);
        out += n;
    }
    *out = '\0';
    return buffer;
}
} // namespace

// ---------------------------------------------------------------------------
// Class records

AbstractClassRep::AbstractClassRep(std::int32_t* idVariable, const char* typeName)
    : ConsoleBaseType(static_cast<std::int32_t>(sizeof(void*)), idVariable, typeName)
{
}

AbstractClassRep::~AbstractClassRep() = default;

void AbstractClassRep::registerClassRep(const char* className, const char* category, const char* description,
                                        const EngineTypeInfo* type, std::uint32_t groupMask,
                                        std::int32_t classKind, std::int32_t eventDirection,
                                        AbstractClassRep* parent, std::int32_t instanceSize)
{
    mClassName = StringTable::get().insert(className);
    mCategory = category ? category : "";
    mDescription = description;
    mTypeInfo = type;
    mClassGroupMask = groupMask;
    mClassKind = classKind;
    mEventDirection = eventDirection;
    for (std::int32_t& id : mClassId)
        id = -1;
    mParentClass = parent;
    mInstanceSize = instanceSize;
    mNextClass = smClassList;
    smClassList = this;
}

const char* AbstractClassRep::getDocString() const
{
    const char* doc = mTypeInfo ? mTypeInfo->getDocString() : nullptr;
    return doc ? doc : "";
}

namespace
{
/// Where a key's probe starts in a table of mask + 1 slots.
inline std::uint32_t slotOfKey(std::uintptr_t bits, std::uint32_t mask)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(bits) * 0x9E3779B97F4A7C15ull) >> 40) &
           mask;
}

/// Where a name's probe starts in a table of mask + 1 slots.
inline std::uint32_t fieldSlotOf(InternedString name, std::uint32_t mask)
{
    return slotOfKey(reinterpret_cast<std::uintptr_t>(name.c_str()), mask);
}

/// What places a field in a plan's index: its name, or for a marker not
/// named yet its group's text and kind (equal fields have equal keys).
inline std::uintptr_t planKey(const AbstractClassRep::Field& field)
{
    if (!field.name.isNull())
        return reinterpret_cast<std::uintptr_t>(field.name.c_str());
    return reinterpret_cast<std::uintptr_t>(field.groupName) ^ static_cast<std::uint32_t>(field.type);
}
} // namespace

std::uint32_t AbstractClassRep::fieldCount() const
{
    std::uint32_t count = 0;
    for (const FieldRun& run : mFieldRuns)
        count += run.count;
    return count;
}

void AbstractClassRep::collectFields(std::uint32_t start, std::uint32_t count,
                                     Vector<const Field*>& out) const
{
    // Always through the runs, made list or not: plans compare the fields
    // as registered (markers without their names).
    const std::uint32_t end = start + count;
    std::uint32_t position = 0;
    for (const FieldRun& run : mFieldRuns)
    {
        if (position >= end)
            break;
        const std::uint32_t from = std::max(start, position);
        const std::uint32_t to = std::min(end, position + run.count);
        if (from < to)
        {
            const std::uint32_t offset = run.start + (from - position);
            if (run.from)
                run.from->collectFields(offset, to - from, out);
            else
                for (std::uint32_t i = offset; i < offset + (to - from); ++i)
                    out.push_back(&mOwnFields[i]);
        }
        position += run.count;
    }
}

namespace
{
static_assert(std::has_unique_object_representations_v<AbstractClassRep::Field>,
              "AbstractClassRep::Field - padding would make equal fields' bytes differ");

/// Field equality, byte for byte (the record has no padding), sixteen
/// bytes at a time without a call; fields of other names differ at once.
inline bool sameField(const AbstractClassRep::Field& a, const AbstractClassRep::Field& b)
{
    using Block = std::uint64_t __attribute__((vector_size(16)));
    constexpr std::size_t kBlocks = sizeof(AbstractClassRep::Field) / sizeof(Block);
    static_assert(kBlocks * sizeof(Block) == sizeof(AbstractClassRep::Field));
    if (a.name != b.name)
        return false;
    const auto* left = reinterpret_cast<const unsigned char*>(&a);
    const auto* right = reinterpret_cast<const unsigned char*>(&b);
    Block differ = {0, 0};
    for (std::size_t i = 0; i < kBlocks; ++i)
    {
        Block x;
        Block y;
        std::memcpy(&x, left + i * sizeof x, sizeof x);
        std::memcpy(&y, right + i * sizeof y, sizeof y);
        differ |= x ^ y;
    }
    return (differ[0] | differ[1]) == 0;
}

/// A record's field list as a plan over it reads it: the fields in order,
/// and where each key stands (the first position by key, then each
/// position's next of the same key).
struct PlanIndex
{
    const AbstractClassRep* base = nullptr;
    Vector<const AbstractClassRep::Field*> fields;
    std::vector<std::uint32_t> firstSlots;
    std::vector<std::uint32_t> nextOfKey;
    std::uint32_t mask = 0;
    std::uint64_t lastUse = 0;
};

constexpr std::uint32_t kNoPosition = ~0u;

// The indexes of the last few records planned over: the classes registered
// one after another are mostly relatives planned over the same record, whose
// list was collected and indexed anew for each of them. Emptied when the
// registry's start-up ends (the fields they point to may move after it).
PlanIndex gPlanIndexes[8];
std::uint64_t gPlanUses = 0;

void forgetPlanIndexes()
{
    for (PlanIndex& index : gPlanIndexes)
        index = PlanIndex();
}
} // namespace

std::uint32_t AbstractClassRep::planFieldRuns(const Vector<Field>& fields, const AbstractClassRep* base,
                                              std::vector<FieldRun>& runs)
{
    runs.clear();
    const std::uint32_t count = fields.size();
    if (!base)
    {
        if (count)
            runs.push_back({nullptr, 0, count});
        return count;
    }
    // A stretch can only start where the base has the field's key, and a
    // class's list holds each name once or a few times, so only those
    // places are tried.
    PlanIndex* index = &gPlanIndexes[0];
    for (PlanIndex& candidate : gPlanIndexes)
    {
        if (candidate.base == base)
        {
            index = &candidate;
            break;
        }
        if (candidate.lastUse < index->lastUse)
            index = &candidate;
    }
    index->lastUse = ++gPlanUses;
    const Vector<const Field*>& baseFields = index->fields;
    if (index->base != base)
    {
        index->base = base;
        index->fields.setSize(0);
        index->fields.reserve(base->fieldCount());
        base->collectFields(0, base->fieldCount(), index->fields);
        std::uint32_t size = 8;
        while (size < baseFields.size() * 2)
            size *= 2;
        index->mask = size - 1;
        index->firstSlots.assign(size, kNoPosition);
        index->nextOfKey.assign(baseFields.size(), kNoPosition);
        for (std::uint32_t j = baseFields.size(); j-- > 0;)
        {
            const std::uintptr_t key = planKey(*baseFields[j]);
            std::uint32_t slot = slotOfKey(key, index->mask);
            while (index->firstSlots[slot] != kNoPosition &&
                   planKey(*baseFields[index->firstSlots[slot]]) != key)
                slot = (slot + 1) & index->mask;
            index->nextOfKey[j] = index->firstSlots[slot];
            index->firstSlots[slot] = j;
        }
    }
    const std::vector<std::uint32_t>& firstSlots = index->firstSlots;
    const std::vector<std::uint32_t>& nextOfKey = index->nextOfKey;
    const std::uint32_t mask = index->mask;
    const auto firstOfKey = [&](std::uintptr_t key)
    {
        std::uint32_t slot = slotOfKey(key, mask);
        while (firstSlots[slot] != kNoPosition && planKey(*baseFields[firstSlots[slot]]) != key)
            slot = (slot + 1) & mask;
        return firstSlots[slot];
    };
    std::uint32_t ownCount = 0;
    for (std::uint32_t i = 0; i < count;)
    {
        // The longest stretch of the base's list that starts with this field
        // (the first such place on a tie).
        std::uint32_t bestStart = 0;
        std::uint32_t bestLength = 0;
        for (std::uint32_t j = firstOfKey(planKey(fields[i])); j != kNoPosition && bestLength < count - i;
             j = nextOfKey[j])
        {
            std::uint32_t length = 0;
            while (i + length < count && j + length < baseFields.size() &&
                   sameField(*baseFields[j + length], fields[i + length]))
                ++length;
            if (length > bestLength)
            {
                bestStart = j;
                bestLength = length;
            }
        }
        if (bestLength)
        {
            runs.push_back({base, bestStart, bestLength});
            i += bestLength;
            continue;
        }
        if (runs.empty() || runs.back().from)
            runs.push_back({nullptr, ownCount, 0});
        ++runs.back().count;
        ++ownCount;
        ++i;
    }
    return ownCount;
}

void AbstractClassRep::keepFieldRuns(const Vector<Field>& fields, const std::vector<FieldRun>& runs,
                                     std::uint32_t ownCount)
{
    // In one exact allocation.
    mFieldRuns.clear();
    mFieldRuns.shrink_to_fit();
    mFieldRuns.assign(runs.begin(), runs.end());
    // The own fields, in one exact allocation.
    mOwnFields.clear();
    mOwnFields.shrink_to_fit();
    mOwnFields.reserve(ownCount);
    std::uint32_t position = 0;
    for (const FieldRun& run : mFieldRuns)
    {
        if (!run.from)
            mOwnFields.insert(mOwnFields.end(), fields.begin() + position,
                              fields.begin() + position + run.count);
        position += run.count;
    }
    mFieldList.clear();
    mFieldSlots.clear();
    mFieldListMade = false;
}

void AbstractClassRep::makeFieldList() const
{
    Vector<const Field*> fields;
    const std::uint32_t count = fieldCount();
    fields.reserve(count);
    collectFields(0, count, fields);
    mFieldList.clear();
    mFieldList.reserve(count);
    for (const Field* field : fields)
    {
        mFieldList.push_back(*field);
        if (isUnnamedMarker(*field))
            mFieldList.last().name = markerName(*field);
    }
    indexFields();
    mFieldListMade = true;
}

void AbstractClassRep::indexFields() const
{
    mFieldSlots.clear();
    if (mFieldList.empty())
        return;
    std::uint32_t size = 8;
    while (size < mFieldList.size() * 2)
        size *= 2;
    mFieldSlots.setSize(size);
    for (std::uint32_t& slot : mFieldSlots)
        slot = 0;
    const std::uint32_t mask = size - 1;
    for (std::uint32_t i = 0; i < mFieldList.size(); ++i)
    {
        const InternedString name = mFieldList[i].name;
        if (name.isNull())
            continue;
        // The first field of a name is the one found, as a walk of the list finds it.
        std::uint32_t slot = fieldSlotOf(name, mask);
        while (mFieldSlots[slot] && mFieldList[mFieldSlots[slot] - 1].name != name)
            slot = (slot + 1) & mask;
        if (!mFieldSlots[slot])
            mFieldSlots[slot] = i + 1;
    }
}

const AbstractClassRep::Field* AbstractClassRep::lookupField(InternedString name) const
{
    if (!mFieldListMade)
        makeFieldList();
    if (name.isNull() || mFieldSlots.empty())
        return nullptr;
    const std::uint32_t mask = mFieldSlots.size() - 1;
    // Interned: pointer equality is name equality.
    for (std::uint32_t slot = fieldSlotOf(name, mask); mFieldSlots[slot]; slot = (slot + 1) & mask)
    {
        const Field& field = mFieldList[mFieldSlots[slot] - 1];
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

const AbstractClassRep* AbstractClassRep::findFieldOwner(InternedString name) const
{
    if (!lookupField(name))
        return nullptr;
    const AbstractClassRep* owner = this;
    while (owner->mParentClass && owner->mParentClass->lookupField(name))
        owner = owner->mParentClass;
    return owner;
}

bool AbstractClassRep::isDerivedFrom(InternedString className) const
{
    for (const AbstractClassRep* walk = this; walk; walk = walk->mParentClass)
        if (walk->mClassName == className)
            return true;
    return false;
}

void AbstractClassRep::linkToParentNamespace()
{
    // A refusal has printed its error; the class keeps its namespace unlinked.
    if (mNamespace && mParentClass && mParentClass->mNamespace)
        (void)mNamespace->linkToParent(mParentClass->mNamespace);
}

void AbstractClassRep::initClassHook()
{
    static const InternedString sceneObject = StringTable::get().insert("SceneObject");
    if (!isDerivedFrom(sceneObject))
        return;
    // Every scene class's start-up names its two variables: put together
    // directly, not through a format, and for the usual short class names
    // without a heap text.
    const char* className = mClassName.c_str();
    const std::size_t length = std::strlen(className);
    const auto addFlag = [&](const char* suffix, bool* storage, const char* usage)
    {
        const std::size_t suffixLength = std::strlen(suffix);
        char shortName[256];
        if (length + suffixLength + 2 <= sizeof(shortName))
        {
            shortName[0] = '$';
            std::memcpy(shortName + 1, className, length);
            std::memcpy(shortName + 1 + length, suffix, suffixLength + 1);
            Con::addVariable(shortName, TypeBool, storage, usage);
        }
        else
            Con::addVariable((std::string("$") + className + suffix).c_str(), TypeBool, storage, usage);
    };
    addFlag("::isRenderable", &mIsRenderEnabled,
            "@brief Disables rendering of all instances of this type.\n\n");
    addFlag("::isSelectable", &mIsSelectionEnabled,
            "@brief Disables selection of all instances of this type.\n\n");
}

bool AbstractClassRep::lookupForSetData(std::int32_t argc, const char** argv, SimObject*& found)
{
    if (argc != 1 || !argv)
    {
        Con::errorLine("Cannot set multiple args to a single ConsoleObject*.");
        return false;
    }
    found = Sim::lookupObject(argv[0]);
    return true;
}

const char* AbstractClassRep::getObjectData(const SimObject* object)
{
    if (!object)
        return "";
    const char* text = object->getName().isNull() ? object->getIdString() : object->getName().c_str();
    return Con::copyToScratchText(text);
}

// ---------------------------------------------------------------------------
// The registry

namespace
{
/// What the registry's start-up notes of each record it meets: whether it
/// is registered yet, and the first registered record of its tree (null
/// while none is). In one table of the start-up's own, by address: every
/// class's registration asks for a few notes and adds a few.
class RecordNotes
{
public:
    struct Note
    {
        const AbstractClassRep* record = nullptr;
        const AbstractClassRep* firstOfTree = nullptr;
        bool registered = false;
    };

    explicit RecordNotes(std::uint32_t records)
    {
        std::uint32_t size = 16;
        while (size < records * 2)
            size *= 2;
        mSlots.assign(size, Note());
    }

    /// Null when the record has no note.
    const Note* find(const AbstractClassRep* record) const
    {
        const Note& slot = mSlots[slotOf(record)];
        return slot.record ? &slot : nullptr;
    }

    /// The record's note, made empty when it has none.
    Note& note(const AbstractClassRep* record)
    {
        if ((mCount + 1) * 2 > mSlots.size())
            grow();
        Note& slot = mSlots[slotOf(record)];
        if (!slot.record)
        {
            slot.record = record;
            ++mCount;
        }
        return slot;
    }

private:
    /// The record's slot, or the free one where it would go.
    std::uint32_t slotOf(const AbstractClassRep* record) const
    {
        const std::uint32_t mask = static_cast<std::uint32_t>(mSlots.size()) - 1;
        std::uint32_t slot = slotOfKey(reinterpret_cast<std::uintptr_t>(record), mask);
        while (mSlots[slot].record && mSlots[slot].record != record)
            slot = (slot + 1) & mask;
        return slot;
    }

    void grow()
    {
        std::vector<Note> old(mSlots.size() * 2);
        old.swap(mSlots);
        for (const Note& note : old)
            if (note.record)
                mSlots[slotOf(note.record)] = note;
    }

    std::vector<Note> mSlots;
    std::uint32_t mCount = 0;
};

/// The classes by interned name, for lookupClass: every `new` looks its
/// class up. Made again whenever a class has been registered since
/// (registering only ever puts a class at the head of the list); the first
/// class of a name in the list is the one kept.
const std::unordered_map<const char*, AbstractClassRep*>& classesByName(AbstractClassRep* head)
{
    // Never destroyed: a class may still be looked up while the process ends.
    static auto* byName = new std::unordered_map<const char*, AbstractClassRep*>();
    static AbstractClassRep* madeFor = nullptr;
    if (madeFor != head)
    {
        byName->clear();
        for (AbstractClassRep* walk = head; walk; walk = walk->getNextClass())
            byName->try_emplace(walk->getClassName().c_str(), walk);
        madeFor = head;
    }
    return *byName;
}
} // namespace

AbstractClassRep* AbstractClassRep::lookupClass(const char* className)
{
    if (!className)
        return nullptr;
    // A script's declarations name the same few classes over and over: the
    // text last found (spelled as it was) answers again while no class has
    // been registered since.
    struct Memo
    {
        AbstractClassRep* list = nullptr;
        AbstractClassRep* rep = nullptr;
        char text[48] = {};
    };
    static thread_local Memo memo;
    if (memo.rep && memo.list == smClassList && std::strcmp(memo.text, className) == 0)
        return memo.rep;
    // Interning ignores case, so the index is keyed by the interned text; a
    // text that was never interned names no class (and is not added to the
    // table).
    const InternedString name = StringTable::get().lookup(className);
    if (name.isNull())
        return nullptr;
    const auto& byName = classesByName(smClassList);
    const auto found = byName.find(name.c_str());
    AbstractClassRep* rep = found == byName.end() ? nullptr : found->second;
    const std::size_t length = std::strlen(className);
    if (rep && length < sizeof(memo.text))
    {
        std::memcpy(memo.text, className, length + 1);
        memo.list = smClassList;
        memo.rep = rep;
    }
    return rep;
}

AbstractClassRep* AbstractClassRep::classAtId(std::uint32_t group, std::uint32_t kind, std::uint32_t classId)
{
    if (group >= GroupCount || kind >= KindCount)
        return nullptr;
    const Vector<AbstractClassRep*>& classes = gClassTables[group][kind].classes;
    return classId < classes.size() ? classes[classId] : nullptr;
}

std::uint32_t AbstractClassRep::getClassCount(std::uint32_t group, std::uint32_t kind)
{
    return group < GroupCount && kind < KindCount ? gClassTables[group][kind].classes.size() : 0;
}

std::uint32_t AbstractClassRep::getClassBitSize(std::uint32_t group, std::uint32_t kind)
{
    return group < GroupCount && kind < KindCount ? gClassTables[group][kind].bitSize : 0;
}

void AbstractClassRep::initializeAll()
{
    // Made here, on the engine's thread, before anything looks a class up.
    classesByName(smClassList);
    for (AbstractClassRep* walk = smClassList; walk; walk = walk->mNextClass)
    {
        walk->mNamespace = Namespace::find(walk->mClassName);
        walk->mNamespace->setUsage(walk->getDocString(), false);
        walk->mNamespace->mClassRep = walk;
    }

    // One store for every class's list as it is made: grown anew from
    // nothing for each class, in the vector's small steps, it was
    // reallocated a dozen times per class at every start-up.
    Vector<AbstractClassRep::Field>& fields = tempFieldList();
    fields.clear();
    fields.reserve(1024);
    // The records registered so far, and for each class the first of them
    // derived from it (or itself): a list is kept as runs over a relative's.
    std::uint32_t recordCount = 0;
    for (AbstractClassRep* walk = smClassList; walk; walk = walk->mNextClass)
        ++recordCount;
    RecordNotes notes(recordCount);
    // The plans of each class, kept from one class to the next.
    std::vector<FieldRun> runs;
    std::vector<FieldRun> over;
    // The kept lists go back first, all of them: a list's runs may name a
    // record that comes later in the walk.
    for (AbstractClassRep* walk = smClassList; walk; walk = walk->mNextClass)
    {
        const auto made = madeFields().find(walk);
        // Set aside by shutdown, or still in place when the registry is
        // initialised twice without one.
        if (made != madeFields().end() && walk->mFieldRuns.empty() && walk->mFieldList.empty())
        {
            walk->mFieldRuns = std::move(made->second.runs);
            walk->mOwnFields = std::move(made->second.own);
            walk->mFieldListMade = made->second.listMade;
            walk->mFieldList = std::move(made->second.list);
            walk->mFieldSlots = std::move(made->second.slots);
        }
    }
    for (AbstractClassRep* walk = smClassList; walk; walk = walk->mNextClass)
    {
        const auto [found, first] = madeFields().try_emplace(walk);
        MadeFields& made = found->second;
        gRegistering = &made;
        gAnswersGiven = 0;
        if (!first)
        {
            gFieldsAlreadyMade = true;
            walk->init();
            gFieldsAlreadyMade = false;
        }
        else
        {
            fields.setSize(0);
            walk->init();
            // Over whichever registered relative leaves the fewest fields of
            // its own: a class derived from this one (its list holds this
            // one's), the nearest ancestor, or, when that ancestor is not
            // registered yet, a class derived from it (it holds the
            // ancestor's list; on another branch than this class, it shares
            // no more of this class's fields than the ancestor does).
            const AbstractClassRep* candidates[3] = {};
            if (const RecordNotes::Note* below = notes.find(walk))
                candidates[0] = below->firstOfTree;
            for (const AbstractClassRep* up = walk->mParentClass; up; up = up->mParentClass)
            {
                if (const RecordNotes::Note* kin = notes.find(up); kin && kin->firstOfTree)
                {
                    candidates[1] = kin->registered ? up : nullptr;
                    candidates[2] = candidates[1] ? nullptr : kin->firstOfTree;
                    break;
                }
            }
            std::uint32_t ownCount = planFieldRuns(fields, nullptr, runs);
            for (const AbstractClassRep* candidate : candidates)
            {
                if (!candidate || ownCount == 0)
                    continue;
                const std::uint32_t overOwn = planFieldRuns(fields, candidate, over);
                if (overOwn < ownCount)
                {
                    runs.swap(over);
                    ownCount = overOwn;
                }
            }
            walk->keepFieldRuns(fields, runs, ownCount);
#ifndef NDEBUG
            Vector<const Field*> kept;
            walk->collectFields(0, walk->fieldCount(), kept);
            assert(kept.size() == fields.size() &&
                   "AbstractClassRep::initializeAll - field runs lost fields");
            for (std::uint32_t i = 0; i < kept.size(); ++i)
                assert(*kept[i] == fields[i] && "AbstractClassRep::initializeAll - field runs differ");
#endif
        }
        gRegistering = nullptr;
        notes.note(walk).registered = true;
        // This record is the first of its own tree and of each ancestor's
        // tree not yet named (an ancestor named already has all above it).
        for (const AbstractClassRep* up = walk; up; up = up->mParentClass)
        {
            RecordNotes::Note& note = notes.note(up);
            if (note.firstOfTree)
                break;
            note.firstOfTree = walk;
        }
    }
    fields.clear();
    forgetPlanIndexes();

    for (std::uint32_t group = 0; group < GroupCount; ++group)
    {
        for (std::uint32_t kind = 0; kind < KindCount; ++kind)
        {
            ClassTable& table = gClassTables[group][kind];
            table.classes.clear();
            for (AbstractClassRep* walk = smClassList; walk; walk = walk->mNextClass)
                if (walk->mClassKind == static_cast<std::int32_t>(kind) &&
                    (walk->mClassGroupMask & (1u << group)))
                    table.classes.push_back(walk);
            std::sort(table.classes.begin(), table.classes.end(), classOrder);
            for (std::uint32_t i = 0; i < table.classes.size(); ++i)
                table.classes[i]->mClassId[group] = static_cast<std::int32_t>(i);

            // Ids 0..count-1 plus one spare value, so count + 1 must fit.
            table.bitSize = 0;
            if (!table.classes.empty())
                while ((1u << table.bitSize) < table.classes.size() + 1)
                    ++table.bitSize;
        }
    }
}

void AbstractClassRep::shutdown()
{
    // Back to the records as constructed, so that the next initializeAll
    // starts from the same state as the first.
    for (AbstractClassRep* walk = smClassList; walk; walk = walk->mNextClass)
    {
        if (walk->mNamespace)
            walk->mNamespace->mClassRep = nullptr;
        walk->mNamespace = nullptr;
        auto made = madeFields().find(walk);
        if (made != madeFields().end() && (!walk->mFieldRuns.empty() || !walk->mFieldList.empty()))
        {
            made->second.runs = std::move(walk->mFieldRuns);
            made->second.own = std::move(walk->mOwnFields);
            made->second.listMade = walk->mFieldListMade;
            made->second.list = std::move(walk->mFieldList);
            made->second.slots = std::move(walk->mFieldSlots);
        }
        walk->mFieldRuns.clear();
        walk->mOwnFields.clear();
        walk->mFieldListMade = false;
        walk->mFieldList.clear();
        walk->mFieldList.compact();
        walk->mFieldSlots.clear();
        walk->mFieldSlots.compact();
        for (std::int32_t& id : walk->mClassId)
            id = -1;
    }
    for (auto& row : gClassTables)
    {
        for (ClassTable& table : row)
        {
            table.classes.clear();
            table.classes.compact();
            table.bitSize = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// ConsoleObject

const EngineTypeInfo* ConsoleObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ConsoleObject, _AbstractClassBase<ConsoleObject>>> sType(
        "ConsoleObject", &EngineExportScope::root(), "Legacy console system root class.  Will disappear.",
        EngineObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ConsoleObject::getType() const
{
    return staticGetType();
}

String ConsoleObject::debugDescription(const char* format, std::va_list args) const
{
    const AbstractClassRep* rep = getClassRep();
    const String message = String::formatV(format, args);
    return String::format("%s - Object at %" PRIxPTR " - %s",
                          rep ? rep->getClassName().c_str() : "UnknownClass",
                          reinterpret_cast<std::uintptr_t>(this), message.c_str());
}

const char* ConsoleObject::getClassName() const
{
    const AbstractClassRep* rep = getClassRep();
    return rep ? rep->getClassName().c_str() : "UnknownClass";
}

void ConsoleObject::logWarning(const char* format, ...) const
{
    std::va_list args;
    va_start(args, format);
    const String text = debugDescription(format, args);
    va_end(args);
    Con::warnLine("%s", text.c_str());
}

void ConsoleObject::logError(const char* format, ...) const
{
    std::va_list args;
    va_start(args, format);
    const String text = debugDescription(format, args);
    va_end(args);
    Con::errorLine("%s", text.c_str());
}

void ConsoleObject::addTypedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                                  std::int32_t elementCount, const char* docs, std::uint32_t flags)
{
    if (gFieldsAlreadyMade)
        return;
    AbstractClassRep::Field& field = appendField(fieldName);
    field.docs = docs;
    field.type = type;
    field.offset = offset;
    field.elementCount = elementCount;
    field.table = enumTableOf(type);
    field.flags = flags;
}

void ConsoleObject::addTypedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                                  const char* docs, std::uint32_t flags)
{
    addTypedField(fieldName, type, offset, 1, docs, flags);
}

void ConsoleObject::addGuardedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                                    AbstractClassRep::SetDataNotify setter,
                                    AbstractClassRep::GetDataNotify getter,
                                    AbstractClassRep::WriteDataNotify writeCheck, std::int32_t elementCount,
                                    const char* docs, std::uint32_t flags)
{
    if (gFieldsAlreadyMade)
        return;
    addTypedField(fieldName, type, offset, elementCount, docs, flags);
    AbstractClassRep::Field& field = tempFieldList().last();
    field.setter = setter;
    field.getter = getter;
    field.writeCheck = writeCheck;
}

void ConsoleObject::addGuardedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                                    AbstractClassRep::SetDataNotify setter,
                                    AbstractClassRep::GetDataNotify getter, const char* docs,
                                    std::uint32_t flags)
{
    addGuardedField(fieldName, type, offset, setter, getter, nullptr, 1, docs, flags);
}

void ConsoleObject::addStoragelessField(const char* fieldName, std::int32_t type,
                                        AbstractClassRep::SetDataNotify setter,
                                        AbstractClassRep::GetDataNotify getter, const char* docs,
                                        std::uint32_t flags)
{
    if (gFieldsAlreadyMade)
        return;
    addGuardedField(fieldName, type, 0, setter, getter, nullptr, 1, docs, flags);
    tempFieldList().last().noStorage = true;
}

void ConsoleObject::addValidatedField(const char* fieldName, std::int32_t type, std::int32_t offset,
                                      TypeValidator* validator, const char* docs)
{
    if (gFieldsAlreadyMade)
        return;
    const std::uint32_t index = tempFieldList().size();
    AbstractClassRep::Field& field = appendField(fieldName);
    field.docs = docs;
    field.type = type;
    field.offset = offset;
    field.elementCount = 1;
    field.validator = validator;
    if (validator)
        validator->fieldIndex = static_cast<std::int32_t>(index);
}

void ConsoleObject::markFieldDeprecated(const char* fieldName)
{
    if (gFieldsAlreadyMade)
        return;
    AbstractClassRep::Field& field = appendField(fieldName);
    field.type = AbstractClassRep::DeprecatedMarker;
}

void ConsoleObject::beginFieldGroup(const char* groupName, const char* docs)
{
    if (gFieldsAlreadyMade)
        return;
    appendMarker(groupName, AbstractClassRep::GroupBeginMarker).docs = docs;
}

void ConsoleObject::endFieldGroup(const char* groupName)
{
    if (gFieldsAlreadyMade)
        return;
    appendMarker(groupName, AbstractClassRep::GroupEndMarker);
}

void ConsoleObject::beginFieldArray(const char* arrayName, std::int32_t count)
{
    if (gFieldsAlreadyMade)
        return;
    appendMarker(arrayName, AbstractClassRep::ArrayBeginMarker).elementCount = count;
}

void ConsoleObject::endFieldArray(const char* arrayName)
{
    if (gFieldsAlreadyMade)
        return;
    appendMarker(arrayName, AbstractClassRep::ArrayEndMarker);
}

namespace
{
bool removeNamedField(const char* fieldName, bool last)
{
    if (gFieldsAlreadyMade)
    {
        // The kept list had the field removed when it was made: the same
        // registration asks the same questions in the same order.
        const Vector<bool>& answers = gRegistering->removeAnswers;
        return gAnswersGiven < answers.size() && answers[gAnswersGiven++];
    }
    bool removed = false;
    Vector<AbstractClassRep::Field>& list = tempFieldList();
    std::uint32_t found = list.size();
    for (std::uint32_t i = 0; fieldName && i < list.size(); ++i)
        if (strcasecmp((isUnnamedMarker(list[i]) ? markerName(list[i]) : list[i].name).c_str(), fieldName) ==
            0)
        {
            found = i;
            if (!last)
                break;
        }
    if (found < list.size())
    {
        list.erase(found);
        removed = true;
    }
    if (gRegistering)
        gRegistering->removeAnswers.push_back(removed);
    return removed;
}
} // namespace

bool ConsoleObject::removeField(const char* fieldName)
{
    return removeNamedField(fieldName, false);
}

bool ConsoleObject::removeLastField(const char* fieldName)
{
    return removeNamedField(fieldName, true);
}

ConsoleObject* ConsoleObject::createByName(const char* className)
{
    AbstractClassRep* rep = AbstractClassRep::lookupClass(className);
    return rep ? rep->create() : nullptr;
}

ConsoleObject* ConsoleObject::createById(std::uint32_t group, std::uint32_t kind, std::uint32_t classId)
{
    AbstractClassRep* rep = AbstractClassRep::classAtId(group, kind, classId);
    return rep ? rep->create() : nullptr;
}

// ---------------------------------------------------------------------------
// Script functions

namespace
{
const ConsoleExportHeader<bool(const char*)> kIsClass{"bool", "( const char* identifier )", ""};
const ConsoleExportHeader<bool(const char*, const char*)> kIsMemberOfClass{
    "bool", "( const char* className, const char* superClassName )", ""};
const ConsoleExportHeader<const char*(const char*)> kGetDescriptionOfClass{"const char*",
                                                                           "( const char* className )", ""};
const ConsoleExportHeader<const char*(const char*)> kGetCategoryOfClass{"const char*",
                                                                        "( const char* className )", ""};
const ConsoleExportHeader<const char*(const char*)> kEnumerateConsoleClasses{"const char*",
                                                                             "( const char* className )", ""};
const ConsoleExportHeader<const char*(String)> kEnumerateConsoleClassesByCategory{"const char*",
                                                                                  "( String category )", ""};
const ConsoleExportHeader<void()> kDumpNetStats{"void", "()", ""};
const ConsoleExportHeader<std::int32_t(const char*)> kSizeof{"S32", "( const char *objectOrClass )", ""};
const ConsoleExportHeader<bool(String, String)> kLinkNamespaces{
    "bool", "( String childNSName, String parentNSName )", ""};
} // namespace

ConsoleFunction(isClass, bool, 2, 2,
                "@brief Returns true if the passed identifier is the name of a declared class.\n\n"
                "@ingroup Console",
                Exported, &kIsClass)
{
    return AbstractClassRep::lookupClass(argv[1].getText()) != nullptr;
}

ConsoleFunction(isMemberOfClass, bool, 3, 3,
                "@brief Returns true if the class is derived from the super class.\n\n"
                "If either class doesn't exist this returns false.\n"
                "@param className The class name.\n"
                "@param superClassName The super class to look for.\n"
                "@ingroup Console",
                Exported, &kIsMemberOfClass)
{
    const char* superClassName = argv[2].getText();
    for (AbstractClassRep* walk = AbstractClassRep::lookupClass(argv[1].getText()); walk;
         walk = walk->getParentClass())
        if (strcasecmp(walk->getClassName().c_str(), superClassName) == 0)
            return true;
    return false;
}

ConsoleFunction(getDescriptionOfClass, const char*, 2, 2,
                "@brief Returns the description string for the named class.\n\n"
                "@param className The name of the class.\n"
                "@return The class description in string format.\n"
                "@ingroup Console",
                Exported, &kGetDescriptionOfClass)
{
    const char* className = argv[1].getText();
    AbstractClassRep* rep = AbstractClassRep::lookupClass(className);
    if (!rep)
    {
        Con::errorLine("getDescriptionOfClass - no class called '%s'", className);
        return "";
    }
    return rep->getDescription() ? rep->getDescription() : "";
}

ConsoleFunction(getCategoryOfClass, const char*, 2, 2,
                "@brief Returns the category of the given class.\n\n"
                "@param className The name of the class.\n"
                "@return The class category in string format.\n"
                "@ingroup Console",
                Exported, &kGetCategoryOfClass)
{
    const char* className = argv[1].getText();
    AbstractClassRep* rep = AbstractClassRep::lookupClass(className);
    if (!rep)
    {
        Con::errorLine("getCategoryOfClass - no class called '%s'", className);
        return "";
    }
    return rep->getCategory();
}

ConsoleFunction(enumerateConsoleClasses, const char*, 1, 2,
                "@brief Returns a list of classes that derive from the named class.\n\n"
                "If the named class is omitted this dumps all the classes.\n"
                "@param className The optional base class name.\n"
                "@return A tab delimited list of classes.\n"
                "@ingroup Editors\n@internal",
                Exported, &kEnumerateConsoleClasses)
{
    AbstractClassRep* base = nullptr;
    if (argc > 1 && *argv[1].getText())
    {
        base = AbstractClassRep::lookupClass(argv[1].getText());
        if (!base)
            return "";
    }
    Vector<AbstractClassRep*> classes;
    for (AbstractClassRep* walk = AbstractClassRep::getClassList(); walk; walk = walk->getNextClass())
        if (!base || walk->isDerivedFrom(base->getClassName()))
            classes.push_back(walk);
    return joinClassNames(classes);
}

ConsoleFunction(enumerateConsoleClassesByCategory, const char*, 2, 2,
                "@brief Provide a list of classes that belong to the given category.\n\n"
                "@param category The category name.\n"
                "@return A tab delimited list of classes.\n"
                "@ingroup Editors\n@internal",
                Exported, &kEnumerateConsoleClassesByCategory)
{
    const char* category = argv[1].getText();
    const std::size_t length = std::strlen(category);
    Vector<AbstractClassRep*> classes;
    for (AbstractClassRep* walk = AbstractClassRep::getClassList(); walk; walk = walk->getNextClass())
    {
        const char* own = walk->getCategory();
        if (strncasecmp(own, category, length) == 0 && (own[length] == '\0' || own[length] == ' '))
            classes.push_back(walk);
    }
    return joinClassNames(classes);
}

ConsoleFunction(sizeof, std::int32_t, 2, 2,
                "@brief Determines the memory consumption of a class or object.\n\n"
                "@param objectOrClass The object or class being measured.\n"
                "@return Returns the total size of an object in bytes.\n"
                "@ingroup Debugging\n",
                Exported, &kSizeof)
{
    const char* text = argv[1].getText();
    AbstractClassRep* rep = nullptr;
    if (SimObject* object = Sim::lookupObject(text))
        rep = object->getClassRep();
    else
        rep = AbstractClassRep::lookupClass(text);
    if (rep)
        return rep->getSizeof();
    if (strcasecmp(text, "ConsoleObject") == 0)
        return static_cast<std::int32_t>(sizeof(ConsoleObject));
    Con::warnLine("could not find a class rep for that object or class name.");
    return 0;
}

ConsoleFunction(linkNamespaces, bool, 3, 3,
                "@brief Links childNS to parentNS.\n\n"
                "Links childNS to parentNS, or nothing if parentNS is NULL.\n"
                "Will unlink the namespace from previous namespace if a parent already exists.\n"
                "@internal\n",
                Exported, &kLinkNamespaces)
{
    Namespace* child = Namespace::find(StringTable::get().insert(argv[1].getText()));
    Namespace* parent = Namespace::find(StringTable::get().insert(argv[2].getText()));
    if (child->getPackageRoot()->getParent() == parent)
        return true;
    if (child->getPackageRoot()->getParent() && !child->unlinkClass(nullptr))
        return false;
    return child->linkToParent(parent);
}

ConsoleFunction(dumpNetStats, void, 0, 0,
                "@brief Dumps network statistics for each class to the console.\n\n"
                "Does nothing in this build.\n"
                "@ingroup Networking",
                Exported, &kDumpNetStats)
{
}
