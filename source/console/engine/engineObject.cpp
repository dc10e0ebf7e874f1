// Engine objects: allocation through object pools, counting and release.
#include "console/engine/engineObject.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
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

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFreedBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepFreedBlocks = false;
#else
constexpr bool kKeepFreedBlocks = true;
#endif
#else
constexpr bool kKeepFreedBlocks = true;
#endif

// Scripts make and delete objects by the thousand (nodes, records, list
// cells), and the heap's own cache keeps only a few blocks of a size, so a
// tree deleted whole went back to the heap's slow path block by block. The
// blocks of objects up to kKeptObjectSize bytes, in steps of kBlockStep, wait
// in a list of the thread that freed them for the next object of that size,
// up to kKeptBytesPerSize bytes a size; each block starts with a head of
// kBlockStep bytes naming its size (0: a block of the heap alone), since an
// object's memory comes back without its size. A thread's lists go back to
// the heap when it ends. Under AddressSanitizer every block goes back to the
// heap at once, so that an object used after its deletion is still caught.
constexpr std::size_t kBlockStep = alignof(std::max_align_t);
constexpr std::size_t kKeptObjectSize = 1024;
constexpr std::size_t kSizeCount = kKeptObjectSize / kBlockStep;
constexpr std::size_t kKeptBytesPerSize = std::size_t(1) << 20;

struct FreeBlock
{
    FreeBlock* next;
};

/// True once the thread's lists are gone: what is freed after them (objects
/// of other destructors at exit) goes to the heap. A plain flag of its own,
/// so that it can still be read when the lists' destructor has run.
thread_local bool tBlocksGone = false;

struct ThreadBlocks
{
    FreeBlock* lists[kSizeCount] = {};
    std::size_t keptBytes[kSizeCount] = {};

    ~ThreadBlocks()
    {
        tBlocksGone = true;
        for (FreeBlock*& list : lists)
            while (FreeBlock* block = list)
            {
                list = block->next;
                std::free(block);
            }
    }
};

thread_local ThreadBlocks tBlocks;
} // namespace

void* EngineCRuntimeObjectPool::allocateMemory(std::size_t size)
{
    const std::size_t steps = size ? (size + kBlockStep - 1) / kBlockStep : 1;
    std::size_t head = 0;
    std::size_t blockSize = 0;
    if (kKeepFreedBlocks && steps <= kSizeCount)
    {
        head = steps;
        if (!tBlocksGone)
            if (ThreadBlocks& blocks = tBlocks; FreeBlock* block = blocks.lists[steps - 1])
            {
                blocks.lists[steps - 1] = block->next;
                blocks.keptBytes[steps - 1] -= steps * kBlockStep;
                std::memcpy(static_cast<void*>(block), &head, sizeof(head));
                return reinterpret_cast<std::byte*>(block) + kBlockStep;
            }
        blockSize = steps * kBlockStep;
    }
    else if (size <= static_cast<std::size_t>(-1) - kBlockStep)
        blockSize = size;
    else
        return nullptr;
    void* block = std::malloc(blockSize + kBlockStep);
    if (!block)
        return nullptr;
    std::memcpy(block, &head, sizeof(head));
    return static_cast<std::byte*>(block) + kBlockStep;
}

void EngineCRuntimeObjectPool::freeMemory(void* memory)
{
    if (!memory)
        return;
    std::byte* const block = static_cast<std::byte*>(memory) - kBlockStep;
    std::size_t steps = 0;
    std::memcpy(&steps, block, sizeof(steps));
    if (steps != 0 && !tBlocksGone)
    {
        ThreadBlocks& blocks = tBlocks;
        if (blocks.keptBytes[steps - 1] + steps * kBlockStep <= kKeptBytesPerSize)
        {
            auto* kept = reinterpret_cast<FreeBlock*>(block);
            kept->next = blocks.lists[steps - 1];
            blocks.lists[steps - 1] = kept;
            blocks.keptBytes[steps - 1] += steps * kBlockStep;
            return;
        }
    }
    std::free(block);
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
