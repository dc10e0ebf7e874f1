// Mutex over a recursive std::recursive_mutex held behind a pointer, so the
// header stays free of platform types.
#include "platform/threads/mutex.h"

#include <mutex>

namespace Platform
{
struct NativeMutex
{
    std::recursive_mutex lock;
};
} // namespace Platform

Mutex::Mutex() : mNative(new Platform::NativeMutex) {}

Mutex::~Mutex()
{
    delete mNative;
    mNative = nullptr;
}

bool Mutex::lock(bool block)
{
    if (block)
    {
        mNative->lock.lock();
        return true;
    }
    return mNative->lock.try_lock();
}

void Mutex::unlock()
{
    mNative->lock.unlock();
}
