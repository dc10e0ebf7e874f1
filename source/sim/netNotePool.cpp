// The net events' engine-object pool and the event class's operators.
#include "sim/netNotePool.h"

#include "sim/netEvent.h"

#include <cstdlib>
#include <cstring>

NetEventPool& NetEventPool::get()
{
    // Never destroyed: events released by other objects' destructors at exit
    // still find it.
    static NetEventPool* const pool = new NetEventPool();
    return *pool;
}

NetSlotPool& NetEventPool::slots(std::size_t sizeClass)
{
    if (!mSlots[sizeClass])
        mSlots[sizeClass] = std::make_unique<NetSlotPool>((sizeClass + 2) * Step);
    return *mSlots[sizeClass];
}

void* NetEventPool::allocateMemory(std::size_t size)
{
    // Head value 0 names the heap, n a piece of the slot pool of class n - 1.
    const std::size_t steps = size ? (size + Step - 1) / Step : 1;
    std::size_t head = 0;
    void* piece = nullptr;
    if (steps <= ClassCount)
    {
        head = steps;
        piece = slots(steps - 1).take();
    }
    else if (size <= static_cast<std::size_t>(-1) - Step)
        piece = std::malloc(size + Step);
    if (!piece)
        return nullptr;
    std::memcpy(piece, &head, sizeof(head));
    return static_cast<std::byte*>(piece) + Step;
}

void NetEventPool::freeMemory(void* memory)
{
    if (!memory)
        return;
    std::byte* piece = static_cast<std::byte*>(memory) - Step;
    std::size_t head = 0;
    std::memcpy(&head, piece, sizeof(head));
    if (head == 0)
        std::free(piece);
    else
        slots(head - 1).give(piece);
}

// Out of line: seen through, the pair looks mismatched to the compiler.
void* NetEvent::operator new(std::size_t size)
{
    return EngineObject::operator new(size, &NetEventPool::get());
}

void NetEvent::operator delete(void* memory)
{
    EngineObject::operator delete(memory, &NetEventPool::get());
}
