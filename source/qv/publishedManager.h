// The base of the game singleton's managers: each publishes itself through
// T::get() while it exists, so game code never passes managers around.
// Main thread only.
#pragma once

#include "krn_common/gameSystemsOnFirstUse.h"

/// A member that publishes itself through T::get() while it exists.
template <class T>
class PublishedManager
{
public:
    // The cast waits for get(): during the base's construction the object is
    // not yet a T, which matters for a polymorphic T. A plain script's first
    // ask builds the managers.
    static T* get()
    {
        if (!sInstance)
            startGameSystemsOnFirstUse();
        return static_cast<T*>(sInstance);
    }

    PublishedManager(const PublishedManager&) = delete;
    PublishedManager& operator=(const PublishedManager&) = delete;

protected:
    // A second instance (a test's stand-in) publishes itself over the first
    // and hands the place back when it goes.
    PublishedManager() : mPrevious(sInstance) { sInstance = this; }
    ~PublishedManager()
    {
        if (sInstance == this)
            sInstance = mPrevious;
    }
    /// For a manager whose readers must lose it before its members go.
    static void withdraw() { sInstance = nullptr; }

private:
    PublishedManager* mPrevious = nullptr;
    static inline PublishedManager* sInstance = nullptr;
};
