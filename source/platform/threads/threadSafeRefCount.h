// Reference counting for objects shared between threads, and the tagged,
// counted reference slot that the lock-free queues and update lists build on.
//
// Contract:
// - A `ThreadSafeRefCount` word moves in steps of 2; bit 0 marks the object
//   dead. The release that drops the last reference turns the word into 1 and
//   destroys the object through its delete policy, exactly once.
// - A `ThreadSafeRef` is one pointer-sized word: the object pointer with a tag
//   in its lowest bit. It holds one reference; the slot is null when the
//   pointer part is zero, whatever the tag. Every operation on a slot is
//   atomic with full ordering and may run on any number of threads at once.
// - Reading a slot takes a reference speculatively and keeps it only when the
//   slot still holds the object. The object's memory must therefore stay
//   readable while another thread may be replacing it in a slot it is read
//   from: queue nodes are recycled, never freed, while their queue lives, and
//   other objects are kept alive by a reference of their own owner.
#pragma once

#include <atomic>
#include <cstdint>

/// The default delete policy: the object goes through its virtual destructor.
struct DeleteSingle
{
    template <class T>
    static void destroy(T* object)
    {
        delete object;
    }
};

template <class T, class DeletePolicy = DeleteSingle>
class ThreadSafeRefCount
{
public:
    ThreadSafeRefCount() = default;
    // A copy is a new object: it starts without references.
    ThreadSafeRefCount(const ThreadSafeRefCount&) : mRefCount(0) {}
    ThreadSafeRefCount& operator=(const ThreadSafeRefCount&) { return *this; }
    virtual ~ThreadSafeRefCount() = default;

    void addRef() { mRefCount.fetch_add(2); }

    /// Drops one reference; the last one destroys the object. A speculative
    /// reference taken and dropped again on a dead object (word 1) leaves it
    /// dead and never destroys it twice.
    void release()
    {
        if (mRefCount.fetch_sub(2) == 2)
        {
            std::uint32_t expected = 0;
            if (mRefCount.compare_exchange_strong(expected, 1))
                DeletePolicy::destroy(static_cast<T*>(this));
        }
    }

    std::uint32_t getRefCount() const { return mRefCount.load() >> 1; }
    bool isShared() const { return mRefCount.load() > 3; }
    bool isDead() const { return (mRefCount.load() & 1) != 0; }

private:
    std::atomic<std::uint32_t> mRefCount{0};
};

/// How `TaggedRefSlot::compareAndSet` treats the tag of the value it stores and
/// of the value it expects. Numbers fixed: callers pass them as plain values.
enum class TagMode : std::uint32_t
{
    KeepOld = 0,     ///< store with the expected value's tag
    KeepNew = 1,     ///< store with the source's tag
    Set = 2,         ///< store tagged
    Clear = 3,       ///< store untagged
    SetOrFail = 4,   ///< expect the untagged value, store tagged
    ClearOrFail = 5, ///< expect the tagged value, store untagged
    FailIfSet = 6,   ///< fail at once when the expected value is tagged; store untagged
    FailIfClear = 7, ///< fail at once when the expected value is untagged; store untagged
};

template <class T>
class ThreadSafeRef;

/// Tag arithmetic on raw slot values, and the tag-aware compare-and-set.
struct TaggedRefSlot
{
    static constexpr std::uintptr_t TagBit = 1;

    static constexpr bool isTagged(std::uintptr_t value) { return (value & TagBit) != 0; }
    static constexpr std::uintptr_t untagged(std::uintptr_t value) { return value & ~TagBit; }
    static constexpr std::uintptr_t tagged(std::uintptr_t value) { return value | TagBit; }

    template <class T>
    static bool isTagged(T* value)
    {
        return isTagged(reinterpret_cast<std::uintptr_t>(value));
    }
    template <class T>
    static T* untagged(T* value)
    {
        return reinterpret_cast<T*>(untagged(reinterpret_cast<std::uintptr_t>(value)));
    }
    template <class T>
    static T* tagged(T* value)
    {
        return reinterpret_cast<T*>(tagged(reinterpret_cast<std::uintptr_t>(value)));
    }

    /// Takes a new reference from source, tags it by mode and swaps the slot
    /// from expected (a raw value, tag included) to it, once. On success the
    /// reference the slot held is dropped, on failure the new one; callers
    /// retry with a fresh expected value. Mode values outside 0..7 act as
    /// Clear. FailIfSet and FailIfClear fail before taking any reference.
    template <class T>
    static bool compareAndSet(ThreadSafeRef<T>& slot, T* expected, const ThreadSafeRef<T>& source,
                              TagMode mode);
};

template <class T>
class ThreadSafeRef
{
public:
    ThreadSafeRef() = default;
    /// Takes a reference on the object; a tag in the pointer's lowest bit is kept.
    ThreadSafeRef(T* object) : mValue(reinterpret_cast<std::uintptr_t>(object)) { addRefRaw(mValue.load()); }
    ThreadSafeRef(const ThreadSafeRef& other) : mValue(other.acquire()) {}
    ~ThreadSafeRef() { releaseRaw(mValue.load()); }

    ThreadSafeRef& operator=(const ThreadSafeRef& other)
    {
        releaseRaw(mValue.exchange(other.acquire()));
        return *this;
    }

    /// Stores the object (tag in the lowest bit kept) and drops the old one.
    ThreadSafeRef& operator=(T* object)
    {
        const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(object);
        addRefRaw(value);
        std::uintptr_t old = mValue.load();
        while (!mValue.compare_exchange_weak(old, value))
        {
        }
        releaseRaw(old);
        return *this;
    }

    /// The object, without taking a reference.
    T* ptr() const { return reinterpret_cast<T*>(TaggedRefSlot::untagged(mValue.load())); }
    /// The raw slot value, tag included: the expected value of a compare-and-set.
    T* tagged() const { return reinterpret_cast<T*>(mValue.load()); }
    bool isTagged() const { return TaggedRefSlot::isTagged(mValue.load()); }
    bool isNull() const { return ptr() == nullptr; }
    explicit operator bool() const { return !isNull(); }
    T* operator->() const { return ptr(); }
    T& operator*() const { return *ptr(); }

private:
    friend struct TaggedRefSlot;

    static T* objectOf(std::uintptr_t value) { return reinterpret_cast<T*>(TaggedRefSlot::untagged(value)); }

    static void addRefRaw(std::uintptr_t value)
    {
        if (T* object = objectOf(value))
            object->addRef();
    }
    static void releaseRaw(std::uintptr_t value)
    {
        if (T* object = objectOf(value))
            object->release();
    }

    /// Reads the slot with one new reference on its object (null: none). The
    /// reference is kept only when the slot still holds the object afterwards.
    std::uintptr_t acquire() const
    {
        static_assert(alignof(T) >= 2, "the lowest pointer bit holds the tag");
        for (;;)
        {
            const std::uintptr_t value = mValue.load();
            T* object = objectOf(value);
            if (!object)
                return value;
            object->addRef();
            if (objectOf(mValue.load()) == object)
                return value;
            object->release();
        }
    }

    std::atomic<std::uintptr_t> mValue{0};
};

static_assert(sizeof(std::uintptr_t) == sizeof(void*));

template <class T>
bool TaggedRefSlot::compareAndSet(ThreadSafeRef<T>& slot, T* expected, const ThreadSafeRef<T>& source,
                                  TagMode mode)
{
    std::uintptr_t expect = reinterpret_cast<std::uintptr_t>(expected);
    if (mode == TagMode::FailIfSet && isTagged(expect))
        return false;
    if (mode == TagMode::FailIfClear && !isTagged(expect))
        return false;

    const std::uintptr_t sourceValue = source.acquire();
    std::uintptr_t store = untagged(sourceValue);
    switch (mode)
    {
    case TagMode::KeepOld:
        store |= expect & TagBit;
        break;
    case TagMode::KeepNew:
        store = sourceValue;
        break;
    case TagMode::Set:
        store = tagged(store);
        break;
    case TagMode::SetOrFail:
        store = tagged(store);
        expect = untagged(expect);
        break;
    case TagMode::ClearOrFail:
        expect = tagged(expect);
        break;
    default: // Clear, FailIfSet, FailIfClear and unknown modes store untagged
        break;
    }

    if (slot.mValue.compare_exchange_strong(expect, store))
    {
        ThreadSafeRef<T>::releaseRaw(expect);
        return true;
    }
    ThreadSafeRef<T>::releaseRaw(store);
    return false;
}
