// Counting semaphore over a POSIX semaphore.
#include "platform/threads/semaphore.h"

#include <cerrno>
#include <climits>
#include <semaphore.h>

struct Semaphore::Holder
{
    sem_t handle;
};

Semaphore::Semaphore(std::int32_t initialCount) : mHolder(std::make_unique<Holder>())
{
    // POSIX caps the count at SEM_VALUE_MAX, which is at least as large as ours on Linux.
    static_assert(SEM_VALUE_MAX >= MaxCount);
    const unsigned count = initialCount < 0 ? 0u : unsigned(initialCount);
    sem_init(&mHolder->handle, 0, count);
}

Semaphore::~Semaphore()
{
    sem_destroy(&mHolder->handle);
}

bool Semaphore::acquire()
{
    // A signal delivered to the waiting thread interrupts the wait; that is no reason to give up.
    while (sem_wait(&mHolder->handle) != 0 && errno == EINTR)
    {
    }
    return true;
}

void Semaphore::release()
{
    // Past the maximum sem_post fails with EOVERFLOW and leaves the count as it is.
    sem_post(&mHolder->handle);
}
