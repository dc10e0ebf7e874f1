// The engine's lock: a recursive mutex with a non-blocking try.
//
// Contract: any thread may lock; the owning thread may lock again, and every
// successful lock needs its own unlock from the same thread. Native failures
// are not reported.
#pragma once

namespace Platform
{
struct NativeMutex;
} // namespace Platform

class Mutex
{
public:
    Mutex();
    virtual ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    /// With block true waits until the lock is held and returns true; with
    /// block false tries once and returns whether the lock is now held.
    virtual bool lock(bool block = true);
    /// Releases one hold of the calling thread.
    virtual void unlock();

private:
    Platform::NativeMutex* mNative;
};
