// Strong (owning) and weak references for engine objects. An object's weak
// reference record outlives it, so weak pointers read null once it is gone.
// Counts are plain integers: an object and its references are used from one
// thread at a time (objects shared between threads use ThreadSafeRefCount).
#pragma once

#include <cstdint>

class WeakRefBase
{
public:
    /// The record weak pointers share. The object holds one count while it
    /// lives and each weak pointer one; the last holder frees it.
    class WeakReference
    {
    public:
        explicit WeakReference(WeakRefBase* object) : mObject(object) {}
        WeakReference(const WeakReference&) = delete;
        WeakReference& operator=(const WeakReference&) = delete;

        /// The object, or null once it was destroyed.
        WeakRefBase* get() const { return mObject; }
        std::uint32_t getRefCount() const { return mRefCount; }
        void incRefCount() { ++mRefCount; }
        /// Frees the record when this was its last holder.
        void decRefCount();

    private:
        friend class WeakRefBase;
        ~WeakReference() = default;

        WeakRefBase* mObject;
        std::uint32_t mRefCount = 0;
    };

    WeakRefBase() = default;
    // A copy is another object with no weak pointers of its own.
    WeakRefBase(const WeakRefBase&) {}
    WeakRefBase& operator=(const WeakRefBase&) { return *this; }
    virtual ~WeakRefBase();

    /// The object's record, created on first use holding the object's own count.
    WeakReference* getWeakReference();

protected:
    /// The weak pointers held so far read null from now on, as when the
    /// object is destroyed; a later getWeakReference makes a new record.
    void releaseWeakReferences();

private:
    WeakReference* mReference = nullptr;
};

static_assert(sizeof(WeakRefBase::WeakReference) == 16);

class StrongRefBase : public WeakRefBase
{
public:
    StrongRefBase() = default;
    // A copy starts unreferenced.
    StrongRefBase(const StrongRefBase& other) : WeakRefBase(other) {}
    StrongRefBase& operator=(const StrongRefBase&) { return *this; }
    ~StrongRefBase() override = default;

    std::uint32_t getRefCount() const { return mRefCount; }
    void incRefCount() { ++mRefCount; }
    /// Dropping the last strong count hands the object to destroySelf.
    void decRefCount()
    {
        if (mRefCount > 0 && --mRefCount == 0)
            destroySelf();
    }

protected:
    /// How an unreferenced object goes away; the default deletes it.
    virtual void destroySelf();

private:
    std::uint32_t mRefCount = 0;
};

/// Holds one strong count on a `StrongRefBase` object.
template <class T>
class StrongRef
{
public:
    StrongRef() = default;
    StrongRef(T* object) { set(object); }
    StrongRef(const StrongRef& other) { set(other.mObject); }
    ~StrongRef() { set(nullptr); }

    StrongRef& operator=(const StrongRef& other)
    {
        set(other.mObject);
        return *this;
    }
    StrongRef& operator=(T* object)
    {
        set(object);
        return *this;
    }

    T* getPointer() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    operator T*() const { return mObject; }
    bool isNull() const { return mObject == nullptr; }

private:
    void set(T* object)
    {
        if (object == mObject)
            return;
        // The new object is counted before the old one may go: destroying the
        // old one could otherwise drop the last count of the new one.
        if (object)
            object->incRefCount();
        T* old = mObject;
        mObject = object;
        if (old)
            old->decRefCount();
    }

    T* mObject = nullptr;
};

/// Holds one count on an object's weak reference record; reads null once the
/// object is destroyed. Pointer types with extra rules on dropping a record
/// (simulation objects) build on setReference.
template <class T>
class WeakRefPtr
{
public:
    WeakRefPtr() = default;
    WeakRefPtr(T* object) { assign(object); }
    WeakRefPtr(const WeakRefPtr& other) { setReference(other.mReference); }
    ~WeakRefPtr() { setReference(nullptr); }

    WeakRefPtr& operator=(const WeakRefPtr& other)
    {
        setReference(other.mReference);
        return *this;
    }
    WeakRefPtr& operator=(T* object)
    {
        assign(object);
        return *this;
    }

    void assign(T* object) { setReference(object ? object->getWeakReference() : nullptr); }
    void release() { setReference(nullptr); }

    T* getPointer() const { return mReference ? static_cast<T*>(mReference->get()) : nullptr; }
    T* operator->() const { return getPointer(); }
    T& operator*() const { return *getPointer(); }
    operator T*() const { return getPointer(); }
    bool isNull() const { return getPointer() == nullptr; }

    WeakRefBase::WeakReference* getReference() const { return mReference; }

protected:
    /// Takes a count on the new record and drops the old one (freeing it at 0).
    /// The new count is taken first so that re-assigning the same record is safe.
    void setReference(WeakRefBase::WeakReference* reference)
    {
        if (reference)
            reference->incRefCount();
        if (mReference)
            mReference->decRefCount();
        mReference = reference;
    }

    WeakRefBase::WeakReference* mReference = nullptr;
};
