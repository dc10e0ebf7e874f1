// The root of the engine's object model: every object exposed to scripts or
// to an embedding host is an EngineObject with a strong count, weak pointers,
// the pool its memory came from and one user-data word.
//
// Contract: dynamically created engine objects are allocated through the
// current pool (operator new of EngineObject), or a pool their class names,
// and return their memory to the pool recorded in them. release of the last strong count runs destroySelf.
// Counts and pools are not locked: one thread at a time (the main thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/util/refBase.h"
#include "core/util/str.h"

class EngineTypeInfo;

/// Where engine objects get their memory.
class IEngineObjectPool
{
public:
    virtual ~IEngineObjectPool() = default;
    /// Memory for size bytes, or null.
    virtual void* allocateMemory(std::size_t size) = 0;
    virtual void freeMemory(void* memory) = 0;

    /// The pool new engine objects come from (the C runtime heap).
    static IEngineObjectPool* getCurrent();
    static IEngineObjectPool* getDefault();
};

/// The C runtime heap as an object pool, which keeps the freed blocks of
/// small objects for the next objects of their size made on the same thread.
class EngineCRuntimeObjectPool : public IEngineObjectPool
{
public:
    void* allocateMemory(std::size_t size) override;
    void freeMemory(void* memory) override;
};

class EngineObject : public StrongRefBase
{
public:
    EngineObject();
    ~EngineObject() override;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    /// Memory from the current pool, recorded in the object before its
    /// constructor runs. Running out of memory ends the process.
    static void* operator new(std::size_t size);
    /// Memory from the given pool, recorded the same way: for a class that
    /// keeps its objects in a pool of its own, whose operator new calls this.
    static void* operator new(std::size_t size, IEngineObjectPool* pool);
    /// Runs the destructors, then hands the memory to the pool recorded in the
    /// object (nothing when none).
    static void operator delete(EngineObject* object, std::destroying_delete_t);
    /// Memory of an object whose construction did not complete.
    static void operator delete(void* memory);
    static void operator delete(void* memory, IEngineObjectPool* pool);
    /// Objects built in given storage record no pool.
    static void* operator new(std::size_t, void* storage) noexcept { return storage; }
    static void operator delete(void*, void*) noexcept {}

    void addRef() { incRefCount(); }
    /// Drops one strong count; the last one runs destroySelf.
    void release() { decRefCount(); }

    void* getUserData() const { return mEngineObjectUserData; }
    void setUserData(void* data) { mEngineObjectUserData = data; }
    IEngineObjectPool* getEngineObjectPool() const { return mEngineObjectPool; }

    /// Runs onDestroy and the destructor, then frees the memory into the recorded pool.
    void destroySelf() override;
    virtual const EngineTypeInfo* getType() const;
    /// Hook run before the object is destroyed.
    virtual void onDestroy() {}
    /// "class: <qualified type name>".
    virtual String describeClass() const;

    static const EngineTypeInfo* staticGetType();

protected:
    /// For objects in static storage, which no pool owns.
    struct StaticStorage
    {
    };
    explicit EngineObject(StaticStorage);

private:
    // Written by operator new before the constructor runs; the ordinary
    // constructor leaves it alone.
    IEngineObjectPool* mEngineObjectPool;
    void* mEngineObjectUserData;
};

/// An engine object in static storage: counted from 1 and never destroyed by release.
class StaticEngineObject : public EngineObject
{
public:
    StaticEngineObject();
    void destroySelf() override {}

    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};
