// The base of every object that owns memory or state inside a graphics
// device. Resources link themselves into an intrusive list the device keeps,
// so the device can release and recreate them around a reset and list them
// for diagnostics.
//
// Contract: main thread only. A resource is in at most one list and never
// owned by it; destroying a resource unlinks it. A device that goes first
// detaches its remaining resources, which then touch no device.
#pragma once

#include "core/util/str.h"

class GFXDevice;

class GFXResource
{
public:
    GFXResource() = default;
    GFXResource(const GFXResource&) = delete;
    GFXResource& operator=(const GFXResource&) = delete;
    /// Unlinks the resource from its device's list.
    virtual ~GFXResource();

    /// Releases the device-side objects before a device reset, keeping
    /// enough to recreate them.
    virtual void releaseForReset() = 0;
    /// Recreates the device-side objects after the reset.
    virtual void resurrect() = 0;
    /// One line for resource listings.
    virtual String describeResource() = 0;

    /// Puts the resource at the head of the device's list, owned by it.
    /// Linking again first leaves the old list.
    void linkToDevice(GFXDevice* device);
    /// Leaves the device's list; nothing when not linked.
    void unlinkFromDevice();

    GFXResource* getPrevResource() const { return mPrevResource; }
    GFXResource* getNextResource() const { return mNextResource; }
    GFXDevice* getOwningDevice() const { return mOwningDevice; }
    bool isFlagged() const { return mFlagged; }
    void setFlag(bool flagged) { mFlagged = flagged; }

private:
    friend class GFXDevice;

    GFXResource* mPrevResource = nullptr;
    GFXResource* mNextResource = nullptr;
    GFXDevice* mOwningDevice = nullptr;
    bool mFlagged = false;
};
