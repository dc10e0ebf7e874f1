// Engine objects: allocation through object pools, counting and release.
#include "console/engine/engineObject.h"

#include <cstdlib>
#include <new>

#include "console/console.h"
#include "console/engine/engineTypeInfo.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformAssert.h"

namespace
{
EngineCRuntimeObjectPool gDefaultPool;
IEngineObjectPool* gCurrentPool = &gDefaultPool;
} // namespace

IEngineObjectPool* IEngineObjectPool::getCurrent()
{
    return gCurrentPool;
}

IEngineObjectPool* IEngineObjectPool::getDefault()
{
    return &gDefaultPool;
}

void* EngineCRuntimeObjectPool::allocateMemory(std::size_t size)
{
    return std::malloc(size);
}

void EngineCRuntimeObjectPool::freeMemory(void* memory)
{
    std::free(memory);
}

// ===========================================================================
// EngineObject

// The pool travels from operator new to the object through a side slot: the
// constructor must not write the field (operator new already did), and
// reading raw memory before construction is not something C++ promises.
namespace
{
thread_local IEngineObjectPool* tPendingPool = nullptr;
} // namespace

EngineObject::EngineObject() : mEngineObjectPool(tPendingPool), mEngineObjectUserData(nullptr)
{
    tPendingPool = nullptr;
}

EngineObject::EngineObject(StaticStorage) : mEngineObjectPool(nullptr), mEngineObjectUserData(nullptr) {}

EngineObject::~EngineObject() = default;

void* EngineObject::operator new(std::size_t size)
{
    return operator new(size, IEngineObjectPool::getCurrent());
}

void* EngineObject::operator new(std::size_t size, IEngineObjectPool* pool)
{
    void* memory = pool->allocateMemory(size);
    if (!memory)
    {
        Platform::showInfoBox("Quenor Memory Error", "Out of memory. Shutting down.\n");
        Platform::exitProcess(-1);
    }
    tPendingPool = pool;
    return memory;
}

void EngineObject::operator delete(EngineObject* object, std::destroying_delete_t)
{
    IEngineObjectPool* pool = object->mEngineObjectPool;
    void* memory = dynamic_cast<void*>(object);
    object->~EngineObject();
    if (pool)
        pool->freeMemory(memory);
}

void EngineObject::operator delete(void* memory)
{
    operator delete(memory, IEngineObjectPool::getCurrent());
}

void EngineObject::operator delete(void* memory, IEngineObjectPool* pool)
{
    tPendingPool = nullptr;
    pool->freeMemory(memory);
}

void EngineObject::destroySelf()
{
    onDestroy();
    IEngineObjectPool* pool = mEngineObjectPool;
    void* memory = dynamic_cast<void*>(this);
    this->~EngineObject();
    if (pool)
        pool->freeMemory(memory);
}

const EngineTypeInfo* EngineObject::getType() const
{
    return staticGetType();
}

String EngineObject::describeClass() const
{
    const EngineTypeInfo* type = getType();
    return String::format("class: %s", type ? type->getFullyQualifiedExportName().c_str() : "");
}

StaticEngineObject::StaticEngineObject() : EngineObject(StaticStorage{})
{
    addRef();
}

const EngineTypeInfo* StaticEngineObject::getType() const
{
    return staticGetType();
}
