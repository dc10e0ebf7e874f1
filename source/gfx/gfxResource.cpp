// Linking and unlinking device resources; the list head lives in the device.
#include "gfx/gfxResource.h"

#include "gfx/gfxDevice.h"

GFXResource::~GFXResource()
{
    unlinkFromDevice();
}

// Puts the resource at the head of the device's list. Unlinking first lets a linked resource move
// to another device; a null device leaves it unlinked.
void GFXResource::linkToDevice(GFXDevice* device)
{
    unlinkFromDevice();
    if (!device)
        return;
    mOwningDevice = device;
    mPrevResource = nullptr;
    mNextResource = device->mResourceListHead;
    if (mNextResource)
        mNextResource->mPrevResource = this;
    device->mResourceListHead = this;
}

void GFXResource::unlinkFromDevice()
{
    // Without an owner there are no links to mend, so repeated calls do nothing.
    if (!mOwningDevice)
        return;
    // The head has no previous neighbour, so the device's own pointer must move on.
    if (mOwningDevice->mResourceListHead == this)
        mOwningDevice->mResourceListHead = mNextResource;
    if (mPrevResource)
        mPrevResource->mNextResource = mNextResource;
    if (mNextResource)
        mNextResource->mPrevResource = mPrevResource;
    mPrevResource = nullptr;
    mNextResource = nullptr;
    mOwningDevice = nullptr;
}
