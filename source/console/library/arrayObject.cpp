// ArrayObject: pairs, searches, the current position, and its script and
// engine interface (the sorts live in arrayObjectSort.cpp).
#include "console/library/arrayObject.h"

#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Keeps an ordered list of key/value text pairs and offers it to scripts and to the engine
// interface. Calls arrive at small free functions, which forward to the ArrayObject methods
// working on mPairs. Those methods share mCurrentIndex, where searches begin and which the move
// methods step, and mCaseSensitive, which decides through keysEqual when two texts match. Edits
// that go through end in changed(); searches, counts and moves do not call it. An index is checked
// or clamped before it reaches mPairs.
constexpr const char* kArrayObjectDoc = "An object storing an indexed sequence of key/value pairs.";
constexpr const char* kArrayObjectTypeDoc =
    "@brief Data structure for storing indexed sequences of key/value pairs.\n\n"
    "Keys and values can be strings or numbers. The array keeps a current position (its array "
    "pointer), sorts by key or value, adds and removes pairs at either end or anywhere, removes "
    "duplicates, searches and counts, and appends, crops and duplicates other arrays.";

// Initialised from a constant, so it already holds -1 when the constructor of gTypeArrayObjectRef
// below is handed its address.
std::int32_t gTypeArrayObjectRefId = -1;
SimObjectRefConsoleBaseType<ArrayObject> gTypeArrayObjectRef(&gTypeArrayObjectRefId, "TypeArrayObjectRef");

// getKey and getValue return references, so an index out of range needs a String that outlives the
// call. This one is built on first use and shared by both.
const String& emptyArrayText()
{
    static const String sEmpty;
    return sEmpty;
}
} // namespace

ConcreteClassRep<ArrayObject> ArrayObject::sClassRep("ArrayObject", "TypeArrayObject", &SimObject::sClassRep,
                                                     "Core", kArrayObjectDoc);

// Builds the type record on the first call and hands out the same one afterwards. SimObject's type
// is fetched as a constructor argument, so the parent's record is there before this one is made,
// whichever of the two is asked for first.
const EngineTypeInfo* ArrayObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ArrayObject, _Private::_ConcreteClassBase<ArrayObject>>>
        sType("ArrayObject", &EngineExportScope::root(), kArrayObjectTypeDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ArrayObject::getType() const
{
    return staticGetType();
}

ArrayObject::ArrayObject() = default;
ArrayObject::~ArrayObject() = default;

void ArrayObject::registerFields()
{
    addTypedField(
        "caseSensitive", TypeBool, fieldOffset(&ArrayObject::mCaseSensitive),
        "Makes the keys and values case-sensitive.\nBy default, comparison of key and value strings "
        "will be case-insensitive.");
    // The three callbacks make this a way of adding pairs, not a stored value: the setter appends
    // to mPairs and the getter has nothing to read back.
    addGuardedField("key", TypeCaseString, fieldOffset(&ArrayObject::mKeyFieldSlot), &setKeyField,
                    &getKeyField, &writeKeyField, 1,
                    "Helper field which allows you to add new key['keyname'] = value pairs.");
    SimObject::registerFields();
}

// Assigning key[index] appends a pair; nothing is stored in the field itself.
bool ArrayObject::setKeyField(void* object, const char* index, const char* data)
{
    // A null index or null data becomes an empty text, and the pair is still appended. Assigning
    // twice under one index adds two pairs and replaces nothing: key["a"] = 1 followed by key["a"]
    // = 2 leaves a/1 and a/2.
    static_cast<ArrayObject*>(object)->push_back(String(index ? index : ""), String(data ? data : ""));
    return false;
}

// The index is ignored, so reading key[...] looks nothing up. A stored pair is found with
// getIndexFromKey and then getValue.
const char* ArrayObject::getKeyField(void*, const char*)
{
    return "";
}

bool ArrayObject::writeKeyField(void*, InternedString)
{
    return true;
}

// ---------------------------------------------------------------------------
// Reading and writing by index

bool ArrayObject::keysEqual(const String& a, const String& b) const
{
    // One switch governs keys and values alike, since the searches, the counts, removeRepeats and
    // crop all compare here. With mCaseSensitive false, "Door" and "door" are the same key.
    // Changing the switch affects later comparisons only and merges no pairs already stored.
    return a.equal(b, mCaseSensitive ? String::Case : String::NoCase);
}

// The reference points into mPairs, so it holds only until the array is next changed. A caller
// that keeps the text longer needs its own copy, which arrayGetKey makes by returning a String by
// value.
const String& ArrayObject::getKey(std::int32_t index) const
{
    return index >= 0 && index < count() ? mPairs[static_cast<std::uint32_t>(index)].key : emptyArrayText();
}

const String& ArrayObject::getValue(std::int32_t index) const
{
    return index >= 0 && index < count() ? mPairs[static_cast<std::uint32_t>(index)].value : emptyArrayText();
}

// An index out of range is ignored without a message and without changed(), unlike setCurrent,
// which prints an error. Other pairs are not checked for the same key, so this can create
// duplicates.
void ArrayObject::setKey(const String& key, std::int32_t index)
{
    if (index < 0 || index >= count())
        return;
    mPairs[static_cast<std::uint32_t>(index)].key = key;
    changed();
}

void ArrayObject::setValue(const String& value, std::int32_t index)
{
    if (index < 0 || index >= count())
        return;
    mPairs[static_cast<std::uint32_t>(index)].value = value;
    changed();
}

// ---------------------------------------------------------------------------
// Searching and counting

namespace
{
// From the current position to the end, then from the start up to it. A
// position below 0 (left by popping the last pair) starts at 0.
template <class Match>
std::int32_t searchFromCurrent(std::int32_t current, std::int32_t total, Match&& matches)
{
    // With five pairs and a current position of 3, the order tried is 3, 4, 0, 1, 2.
    const std::int32_t start = current < 0 ? 0 : current;
    for (std::int32_t i = start; i < total; ++i)
        if (matches(i))
            return i;
    // The second bound counts when the position lies past the end. With three pairs and a position
    // of 5, the first loop does nothing and this one tries 0, 1, 2 and stops at the total.
    for (std::int32_t i = 0; i < start && i < total; ++i)
        if (matches(i))
            return i;
    return -1;
}
} // namespace

// The search leaves mCurrentIndex where it is, so repeating it gives the same index. To step
// through several equal keys, a caller moves the position past each hit with setCurrent first, and
// must expect the search to wrap round to earlier hits.
std::int32_t ArrayObject::getIndexFromKey(const String& key) const
{
    return searchFromCurrent(mCurrentIndex, count(),
                             [&](std::int32_t i)
                             { return keysEqual(mPairs[static_cast<std::uint32_t>(i)].key, key); });
}

std::int32_t ArrayObject::getIndexFromValue(const String& value) const
{
    return searchFromCurrent(mCurrentIndex, count(),
                             [&](std::int32_t i)
                             { return keysEqual(mPairs[static_cast<std::uint32_t>(i)].value, value); });
}

// Covers the whole array, so unlike the searches the result does not depend on the current
// position.
std::int32_t ArrayObject::countKey(const String& key) const
{
    std::int32_t found = 0;
    for (const Pair& pair : mPairs)
        found += keysEqual(pair.key, key) ? 1 : 0;
    return found;
}

std::int32_t ArrayObject::countValue(const String& value) const
{
    std::int32_t found = 0;
    for (const Pair& pair : mPairs)
        found += keysEqual(pair.value, value) ? 1 : 0;
    return found;
}

// ---------------------------------------------------------------------------
// Adding and removing

void ArrayObject::makeRoom(std::uint32_t extra)
{
    // Summed in 64 bits, because a size near the 32-bit limit plus extra could wrap to a small
    // number and skip the reserve.
    const std::uint64_t needed = std::uint64_t(mPairs.size()) + extra;
    if (needed <= mPairs.capacity())
        return;
    // Growing by half keeps a run of single pushes from reallocating each time: at capacity 8, the
    // ninth pair reserves 12.
    const std::uint64_t grown = std::uint64_t(mPairs.capacity()) + mPairs.capacity() / 2;
    // The larger of the two wins. Eight pairs at capacity 8 with 20 extra reserve 28, not 12, and
    // from capacity 1, where half adds nothing, one extra pair still gets 2. The cap keeps the
    // value within what the cast can hold.
    mPairs.reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max(needed, grown), 0xFFFFFFF0u)));
}

void ArrayObject::push_back(const String& key, const String& value)
{
    makeRoom();
    mPairs.push_back(Pair{key, value});
    changed();
}

// Existing pairs move up by one index while mCurrentIndex keeps its number. With a, b, c and
// position 2 the current pair is c; after x is put in front, position 2 names b.
void ArrayObject::push_front(const String& key, const String& value)
{
    makeRoom();
    mPairs.insert(0, Pair{key, value});
    changed();
}

void ArrayObject::insert(const String& key, const String& value, std::int32_t index)
{
    // A position outside the array is pulled to the nearer end, where setKey and erase would
    // ignore it. With three pairs, -4 inserts at 0 and 9 inserts at 3, behind the last pair.
    const std::int32_t at = index < 0 ? 0 : (index > count() ? count() : index);
    makeRoom();
    mPairs.insert(static_cast<std::uint32_t>(at), Pair{key, value});
    changed();
}

void ArrayObject::pop_back()
{
    if (mPairs.empty())
        return;
    mPairs.pop_back();
    // Removing the pair under the position steps the position back: with three pairs and position
    // 2, it becomes 1. When the only pair goes it becomes -1, which searches treat as 0 and from
    // which moveNext reaches 0 once there is a pair again.
    if (mCurrentIndex >= count())
        mCurrentIndex = count() - 1;
    changed();
}

void ArrayObject::pop_front()
{
    if (mPairs.empty())
        return;
    mPairs.erase(0);
    // The remaining pairs move down while the position keeps its number, so it now names the pair
    // after the former one. It is pulled back only when it would pass the end.
    if (mCurrentIndex >= count())
        mCurrentIndex = count() - 1;
    changed();
}

// Pairs behind the index move down by one. A caller erasing inside a loop therefore stays on the
// same index after an erase, or runs from the end to the start.
void ArrayObject::erase(std::int32_t index)
{
    if (index < 0 || index >= count())
        return;
    mPairs.erase(static_cast<std::uint32_t>(index));
    changed();
}

void ArrayObject::empty()
{
    mPairs.clear();
    // Emptying resets the position to 0, whereas popping the last pair leaves it at -1. changed()
    // follows even when the array was empty already, which pop_back and pop_front avoid.
    mCurrentIndex = 0;
    changed();
}

// Compares each pair with the ones behind it, so the first of a group of equals survives and the
// survivors keep their order. The work grows with the square of the number of pairs.
void ArrayObject::removeRepeats(bool byValue)
{
    for (std::uint32_t i = 0; i < mPairs.size(); ++i)
    {
        // j advances only when nothing was erased, because an erase brings the next pair into slot
        // j and stepping on would skip it. With keys a, a, a, both repeats are erased at j = 1.
        // The size is read again on each pass since it shrinks.
        for (std::uint32_t j = i + 1; j < mPairs.size();)
        {
            const bool repeated = byValue ? keysEqual(mPairs[j].value, mPairs[i].value)
                                          : keysEqual(mPairs[j].key, mPairs[i].key);
            if (repeated)
                mPairs.erase(j);
            else
                ++j;
        }
    }
    changed();
}

void ArrayObject::uniqueKey()
{
    removeRepeats(false);
}

void ArrayObject::uniqueValue()
{
    removeRepeats(true);
}

// ---------------------------------------------------------------------------
// With a second array

bool ArrayObject::duplicate(const ArrayObject* target)
{
    if (!target)
        return false;
    // Emptying first would leave nothing to copy from.
    if (target == this)
        return true;
    // The old pairs go first and the room for the new ones is reserved in one step. mCaseSensitive
    // is not copied, so the two arrays can still compare equal pairs differently.
    mPairs.clear();
    makeRoom(target->mPairs.size());
    for (const Pair& pair : target->mPairs)
        mPairs.push_back(pair);
    // The position comes over with the pairs, so a search here starts where it would start in the
    // target.
    mCurrentIndex = target->mCurrentIndex;
    changed();
    return true;
}

bool ArrayObject::crop(const ArrayObject* target)
{
    if (!target)
        return false;
    // The keys are taken first: the target may be this array.
    Vector<String> keys;
    for (const Pair& pair : target->mPairs)
        keys.push_back(pair.key);
    // Only keys count; values play no part. With keys a, b, c here and b, d in the target, a and c
    // remain. Matching follows this array's mCaseSensitive, not the target's, and cropping an
    // array by itself leaves it with no pairs.
    for (const String& key : keys)
    {
        // As in removeRepeats, the index stays put after an erase so that the pair moved into its
        // place is tested too.
        for (std::uint32_t i = 0; i < mPairs.size();)
        {
            if (keysEqual(mPairs[i].key, key))
                mPairs.erase(i);
            else
                ++i;
        }
    }
    changed();
    return true;
}

bool ArrayObject::append(const ArrayObject* target)
{
    if (!target)
        return false;
    // Appending to itself copies the pairs present at the start, once.
    const std::uint32_t total = target->mPairs.size();
    makeRoom(total);
    // The bound is the saved total. When the target is this array, testing size() here would never
    // end, as each push would raise it by one.
    for (std::uint32_t i = 0; i < total; ++i)
    {
        // Copied out before the push, because with the target being this array a reference into
        // mPairs could be left dangling if the push moved the storage.
        const Pair copy = target->mPairs[i];
        mPairs.push_back(copy);
    }
    changed();
    return true;
}

// ---------------------------------------------------------------------------
// The current position

std::int32_t ArrayObject::moveFirst()
{
    // An empty array also answers 0, so the result does not prove that a pair is there. A loop
    // that starts with moveFirst and runs until -1 should test count() beforehand.
    mCurrentIndex = 0;
    return mCurrentIndex;
}

std::int32_t ArrayObject::moveLast()
{
    // For an empty array this gives 0, the same as moveFirst, and not -1.
    mCurrentIndex = mPairs.empty() ? 0 : count() - 1;
    return mCurrentIndex;
}

std::int32_t ArrayObject::moveNext()
{
    // At the end, -1 is returned but the position stays on the last pair, so getCurrent and later
    // searches still work from there. With three pairs, calls from position 0 return 1, 2 and then
    // -1. In an empty array count() - 1 is -1, so position 0 already counts as the end.
    if (mCurrentIndex >= count() - 1)
        return -1;
    return ++mCurrentIndex;
}

std::int32_t ArrayObject::movePrev()
{
    // Both 0 and the -1 left by popping the last pair count as the start, so the position is never
    // stepped further below zero here.
    if (mCurrentIndex <= 0)
        return -1;
    return --mCurrentIndex;
}

void ArrayObject::setCurrent(std::int32_t index)
{
    // A refused index leaves the position as it was. In an empty array 0 is refused too, although
    // moveFirst sets it there.
    if (index < 0 || index >= count())
    {
        Con::errorLine("ArrayObject::setCurrent( %d ) is out of the array bounds!", index);
        return;
    }
    mCurrentIndex = index;
}

void ArrayObject::echo() const
{
    Con::printLine("ArrayObject Listing:");
    Con::printLine("Index   Key       Value");
    // Lists from index 0 whatever the current position is, and does not move it.
    for (std::uint32_t i = 0; i < mPairs.size(); ++i)
        Con::printLine("%d      [%s]    =>    %s", static_cast<std::int32_t>(i), mPairs[i].key.c_str(),
                       mPairs[i].value.c_str());
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
// These functions give the records below a plain function with the object as its first argument.
// They do not test the object, so it must not be null. Texts come in as Strings by value, so the
// methods' reference parameters refer to a separate String and not to one inside mPairs, which
// makeRoom may move.
std::int32_t arrayCount(ArrayObject* object)
{
    return object->count();
}
String arrayGetKey(ArrayObject* object, std::int32_t index)
{
    return object->getKey(index);
}
String arrayGetValue(ArrayObject* object, std::int32_t index)
{
    return object->getValue(index);
}
void arraySetKey(ArrayObject* object, String key, std::int32_t index)
{
    object->setKey(key, index);
}
void arraySetValue(ArrayObject* object, String value, std::int32_t index)
{
    object->setValue(value, index);
}
std::int32_t arrayGetIndexFromKey(ArrayObject* object, String key)
{
    return object->getIndexFromKey(key);
}
std::int32_t arrayGetIndexFromValue(ArrayObject* object, String value)
{
    return object->getIndexFromValue(value);
}
std::int32_t arrayCountKey(ArrayObject* object, String key)
{
    return object->countKey(key);
}
std::int32_t arrayCountValue(ArrayObject* object, String value)
{
    return object->countValue(value);
}
void arrayPushBack(ArrayObject* object, String key, String value)
{
    object->push_back(key, value);
}
void arrayPushFront(ArrayObject* object, String key, String value)
{
    object->push_front(key, value);
}
void arrayInsert(ArrayObject* object, String key, String value, std::int32_t index)
{
    object->insert(key, value, index);
}
void arrayPopBack(ArrayObject* object)
{
    object->pop_back();
}
void arrayPopFront(ArrayObject* object)
{
    object->pop_front();
}
void arrayErase(ArrayObject* object, std::int32_t index)
{
    object->erase(index);
}
void arrayEmpty(ArrayObject* object)
{
    object->empty();
}
void arrayUniqueKey(ArrayObject* object)
{
    object->uniqueKey();
}
void arrayUniqueValue(ArrayObject* object)
{
    object->uniqueValue();
}
// A null target is passed on as it is; duplicate, crop and append each answer false for it.
bool arrayDuplicate(ArrayObject* object, ArrayObject* target)
{
    return object->duplicate(target);
}
bool arrayCrop(ArrayObject* object, ArrayObject* target)
{
    return object->crop(target);
}
bool arrayAppend(ArrayObject* object, ArrayObject* target)
{
    return object->append(target);
}
std::int32_t arrayMoveFirst(ArrayObject* object)
{
    return object->moveFirst();
}
std::int32_t arrayMoveLast(ArrayObject* object)
{
    return object->moveLast();
}
std::int32_t arrayMoveNext(ArrayObject* object)
{
    return object->moveNext();
}
std::int32_t arrayMovePrev(ArrayObject* object)
{
    return object->movePrev();
}
std::int32_t arrayGetCurrent(ArrayObject* object)
{
    return object->getCurrent();
}
// Nothing is returned for a refused index, so a caller that has to know compares getCurrent with
// what it asked for.
void arraySetCurrent(ArrayObject* object, std::int32_t index)
{
    object->setCurrent(index);
}
void arrayEcho(ArrayObject* object)
{
    object->echo();
}
} // namespace

// Methods without arguments leave the interpreter's count check open (bounds
// 0 and 0), as the class has always registered them.
#define ARRAY_OBJECT_SCRIPT_METHOD0(method, impl, prototype, doc)                                            \
    ENGINE_EXPORT_METHOD0(ArrayObject, method, impl, prototype, doc);                                        \
    using engineScript_ArrayObject_##method =                                                                \
        EngineAPI::ScriptMethod<&impl, &engineDefaults_ArrayObject_##method>;                                \
    static ConsoleConstructor engineScriptRecord_ArrayObject_##method(                                       \
        "ArrayObject", #method, &engineScript_ArrayObject_##method::call, doc, 0, 0)

ENGINE_EXPORT_CREATE(ArrayObject);
ENGINE_EXPORT_STATIC_GET_TYPE(ArrayObject);

// The first macro argument is both part of the generated names and, through #method, the name
// scripts call. Renaming it here therefore renames the method in scripts, while the function
// behind it can be renamed freely.
ARRAY_OBJECT_SCRIPT_METHOD0(count, arrayCount, "virtual S32 count()",
                            "Get the number of elements in the array.");
ENGINE_SCRIPT_METHOD(ArrayObject, getKey, arrayGetKey, "virtual const char* getKey( S32 index )",
                     "Get the key of the array element at the submitted index.\n@return The key, or \"\" "
                     "when the index is out of range.");
ENGINE_SCRIPT_METHOD(ArrayObject, getValue, arrayGetValue, "virtual const char* getValue( S32 index )",
                     "Get the value of the array element at the submitted index.\n@return The value, or \"\" "
                     "when the index is out of range.");
ENGINE_SCRIPT_METHOD(ArrayObject, setKey, arraySetKey, "virtual void setKey( const char* key, S32 index )",
                     "Set the key at the given index.");
ENGINE_SCRIPT_METHOD(ArrayObject, setValue, arraySetValue,
                     "virtual void setValue( const char* value, S32 index )",
                     "Set the value at the given index.");
// The search wraps, so a script may get an index below the current position.
ENGINE_SCRIPT_METHOD(ArrayObject, getIndexFromKey, arrayGetIndexFromKey,
                     "virtual S32 getIndexFromKey( const char* key )",
                     "Search the array from the current position for the key\n@return Index of the first "
                     "element found, or -1 if none");
ENGINE_SCRIPT_METHOD(ArrayObject, getIndexFromValue, arrayGetIndexFromValue,
                     "virtual S32 getIndexFromValue( const char* value )",
                     "Search the array from the current position for the element\n@return Index of the first "
                     "element found, or -1 if none");
ENGINE_SCRIPT_METHOD(ArrayObject, countKey, arrayCountKey, "virtual S32 countKey( const char* key )",
                     "Get the number of times a particular key is found in the array.");
ENGINE_SCRIPT_METHOD(ArrayObject, countValue, arrayCountValue, "virtual S32 countValue( const char* value )",
                     "Get the number of times a particular value is found in the array.");
// Shares arrayPushBack with push_back, so the two names behave alike and a change to that function
// reaches both. The last argument is the default for value, which lets a script give the key
// alone.
ENGINE_SCRIPT_METHOD(ArrayObject, add, arrayPushBack,
                     "virtual void add( const char* key, const char* value )",
                     "Adds a new element to the end of an array (same as push_back()).", "");
ENGINE_SCRIPT_METHOD(ArrayObject, push_back, arrayPushBack,
                     "virtual void push_back( const char* key, const char* value )",
                     "Adds a new element to the end of an array.", "");
ENGINE_SCRIPT_METHOD(ArrayObject, push_front, arrayPushFront,
                     "virtual void push_front( const char* key, const char* value )",
                     "Adds a new element to the front of an array", "");
// No default is listed here, unlike for the two pushes above, so the script states the value and
// the index itself.
ENGINE_SCRIPT_METHOD(ArrayObject, insert, arrayInsert,
                     "virtual void insert( const char* key, const char* value, S32 index )",
                     "Adds a new element to a specified position in the array.");
ARRAY_OBJECT_SCRIPT_METHOD0(pop_back, arrayPopBack, "virtual void pop_back()",
                            "Removes the last element from the array");
ARRAY_OBJECT_SCRIPT_METHOD0(pop_front, arrayPopFront, "virtual void pop_front()",
                            "Removes the first element from the array");
ENGINE_SCRIPT_METHOD(ArrayObject, erase, arrayErase, "virtual void erase( S32 index )",
                     "Removes an element at a specific position from the array.");
ARRAY_OBJECT_SCRIPT_METHOD0(empty, arrayEmpty, "virtual void empty()", "Emptys all elements from an array");
ARRAY_OBJECT_SCRIPT_METHOD0(uniqueKey, arrayUniqueKey, "virtual void uniqueKey()",
                            "Removes any elements that have duplicated keys (leaving the first instance)");
ARRAY_OBJECT_SCRIPT_METHOD0(uniqueValue, arrayUniqueValue, "virtual void uniqueValue()",
                            "Removes any elements that have duplicated values (leaving the first instance)");
// The bool is false only for a null target. Duplicating an array into itself answers true and
// changes nothing.
ENGINE_SCRIPT_METHOD(ArrayObject, duplicate, arrayDuplicate, "virtual bool duplicate( ArrayObject* target )",
                     "Alters array into an exact duplicate of the target array.");
ENGINE_SCRIPT_METHOD(ArrayObject, crop, arrayCrop, "virtual bool crop( ArrayObject* target )",
                     "Removes elements with matching keys from array.");
ENGINE_SCRIPT_METHOD(ArrayObject, append, arrayAppend, "virtual bool append( ArrayObject* target )",
                     "Appends the target array to the array object.");
ARRAY_OBJECT_SCRIPT_METHOD0(moveFirst, arrayMoveFirst, "virtual S32 moveFirst()",
                            "Moves array pointer to start of array\n@return Returns the new array pointer");
ARRAY_OBJECT_SCRIPT_METHOD0(moveLast, arrayMoveLast, "virtual S32 moveLast()",
                            "Moves array pointer to end of array\n@return Returns the new array pointer");
ARRAY_OBJECT_SCRIPT_METHOD0(moveNext, arrayMoveNext, "virtual S32 moveNext()",
                            "Moves array pointer to next position\n@return Returns the new array pointer, or "
                            "-1 if already at the end");
ARRAY_OBJECT_SCRIPT_METHOD0(movePrev, arrayMovePrev, "virtual S32 movePrev()",
                            "Moves array pointer to prev position\n@return Returns the new array pointer, or "
                            "-1 if already at the start");
ARRAY_OBJECT_SCRIPT_METHOD0(getCurrent, arrayGetCurrent, "virtual S32 getCurrent()",
                            "Gets the current pointer index");
// A script sees a refused index only as the printed error line, since the method has no result.
ENGINE_SCRIPT_METHOD(ArrayObject, setCurrent, arraySetCurrent, "virtual void setCurrent( S32 index )",
                     "Sets the current pointer index.");
ARRAY_OBJECT_SCRIPT_METHOD0(echo, arrayEcho, "virtual void echo()",
                            "Echos the array contents to the console");

#undef ARRAY_OBJECT_SCRIPT_METHOD0
