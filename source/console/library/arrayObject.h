// ArrayObject: an ordered sequence of key/value text pairs with a movable
// current position, for scripts that need a list, an ordered table or a
// sortable one. Engine code hands lists to scripts by filling one.
//
// Contract: indices outside 0 … count - 1 read as the empty text and change
// nothing. The current position may lie outside the pairs (-1 after the last
// pair was popped, at or past the count after removals); every reader copes.
// Keys and values compare whole, with or without case as caseSensitive says.
// Sorting works on a copy and is safe against comparison functions that
// answer inconsistently, change the array or delete it. Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "core/util/tVector.h"

class ArrayObject : public SimObject
{
public:
    struct Pair
    {
        String key;
        String value;
    };

    static ConcreteClassRep<ArrayObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// caseSensitive and the key[...] helper, then SimObject's fields.
    static void registerFields();

    ArrayObject();
    ~ArrayObject() override;

    bool isCaseSensitive() const { return mCaseSensitive; }
    void setCaseSensitive(bool caseSensitive) { mCaseSensitive = caseSensitive; }

    // ---- Reading and writing by index ------------------------------------------
    std::int32_t count() const { return static_cast<std::int32_t>(mPairs.size()); }
    const String& getKey(std::int32_t index) const;
    const String& getValue(std::int32_t index) const;
    void setKey(const String& key, std::int32_t index);
    void setValue(const String& value, std::int32_t index);

    // ---- Searching and counting ------------------------------------------------
    /// The first match at or after the current position, wrapping once; -1.
    std::int32_t getIndexFromKey(const String& key) const;
    std::int32_t getIndexFromValue(const String& value) const;
    std::int32_t countKey(const String& key) const;
    std::int32_t countValue(const String& value) const;

    // ---- Adding and removing ---------------------------------------------------
    void push_back(const String& key, const String& value);
    void push_front(const String& key, const String& value);
    /// The index is clamped to 0 … count.
    void insert(const String& key, const String& value, std::int32_t index);
    void pop_back();
    void pop_front();
    void erase(std::int32_t index);
    void empty();
    void uniqueKey();
    void uniqueValue();

    // ---- With a second array (null: false, nothing changes) --------------------
    bool duplicate(const ArrayObject* target);
    bool crop(const ArrayObject* target);
    bool append(const ArrayObject* target);

    // ---- The current position --------------------------------------------------
    std::int32_t moveFirst();
    std::int32_t moveLast();
    std::int32_t moveNext();
    std::int32_t movePrev();
    std::int32_t getCurrent() const { return mCurrentIndex; }
    /// Logs an error and keeps the position for an index outside the pairs.
    void setCurrent(std::int32_t index);

    void echo() const;

    // ---- Sorting (arrayObjectSort.cpp) -------------------------------------------
    void sortPairs(bool byValue, bool ascending, bool numeric);
    /// functionName names a global script function of two texts whose result's
    /// sign orders them (negative: the first goes first).
    void sortPairsByFunction(bool byValue, bool ascending, const char* functionName);

    const Vector<Pair>& getPairs() const { return mPairs; }

private:
    bool keysEqual(const String& a, const String& b) const;
    void removeRepeats(bool byValue);
    /// Every change of the pairs counts, so that a sort can tell whether
    /// its comparison function changed the array under it.
    void changed() { ++mChangeCount; }
    /// Room for extra more pairs, the storage grown by half at least, so that
    /// filling an array one pair at a time costs linear time.
    void makeRoom(std::uint32_t extra = 1);

    static bool setKeyField(void* object, const char* index, const char* data);
    static const char* getKeyField(void* object, const char* data);
    static bool writeKeyField(void* object, InternedString fieldName);

    bool mCaseSensitive = false;
    std::int32_t mCurrentIndex = 0;
    Vector<Pair> mPairs;
    std::uint64_t mChangeCount = 0;
    // Read by the key field's console type before its getter answers; it
    // never holds anything.
    const char* mKeyFieldSlot = "";
};
